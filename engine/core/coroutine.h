#pragma once
// The coroutine library under its C++20 names. libc++ 14 (the browser
// build's) has only the earlier <experimental/coroutine>, which clang accepts
// in C++20; its names are brought into std so routines are written one way.

#if __has_include(<coroutine>)
#include <coroutine>
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#error "no coroutine library"
#endif
