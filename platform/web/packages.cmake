# The libraries of the browser build: Bullet, pugixml and SQLite compiled with
# Emscripten by scripts/web-deps.sh into BROADSIDE_WEB_DEPS; fmt, nlohmann-json
# and stb as headers; OpenAL and the GL headers from Emscripten itself.
set(BROADSIDE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Libraries built for the browser by scripts/web-deps.sh")
if(NOT EXISTS "${BROADSIDE_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "${BROADSIDE_WEB_DEPS} holds no browser libraries; run scripts/web-deps.sh")
endif()
set(_web_inc "${BROADSIDE_WEB_DEPS}/include")
set(_web_lib "${BROADSIDE_WEB_DEPS}/lib")

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE ${_web_inc})
target_link_libraries(SQLite::SQLite3 INTERFACE ${_web_lib}/libsqlite3.a)

add_library(pugixml::pugixml INTERFACE IMPORTED)
target_include_directories(pugixml::pugixml SYSTEM INTERFACE ${_web_inc})
target_link_libraries(pugixml::pugixml INTERFACE ${_web_lib}/libpugixml.a)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_web_inc})

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${_web_inc})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)

add_library(Threads::Threads INTERFACE IMPORTED)

set(BULLET_INCLUDE_DIRS ${_web_inc}/bullet)
set(BULLET_LIBRARIES ${_web_lib}/libBulletDynamics.a ${_web_lib}/libBulletCollision.a
                     ${_web_lib}/libLinearMath.a)

# The renderer's GL comes from Emscripten's GLES 3 headers (WebGL 2).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${_web_inc}/stb)

# Emscripten's OpenAL on Web Audio.
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)
# What CMake's FindOpenAL would look for, so the sound library's search succeeds.
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include" CACHE PATH "")
set(OPENAL_LIBRARY openal CACHE STRING "")

# Exceptions are caught (a bad content file is reported, not fatal).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Routines hand over to each other by tail call (symmetric transfer), which
# needs WebAssembly's tail calls. Only those: clang 14 turns ordinary calls
# into tail calls too, and then a struct passed by value on the caller's stack
# is overwritten before the callee reads it (an overlap query at the wrong
# place, no turret ever finding a target).
add_compile_options(-mtail-call -fno-optimize-sibling-calls)
add_link_options(-mtail-call)
# The coroutine library of this libc++ is the experimental one (engine/core/coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Floating-point to_chars and from_chars, missing from this C++ library.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/compat/charconv_float.h")
