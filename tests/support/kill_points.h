#pragma once
// Kills the process at a chosen write or sync of the SQLite files, as a crash
// or a power cut between two system calls would. A SQLite VFS that wraps the
// system's one counts every xWrite and xSync of every file once armed, and
// raises SIGKILL instead of performing the one numbered `killAt`.
//
// `runKilledAt(n, body)` forks; the child runs `body` (which arms the count
// with `arm(n)` just before the operation under test) and exits 0 if it got
// through. The result says whether the child was killed.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/store/sqlite_store.h"

namespace test_support::kill_points {

struct State {
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
  long killAt = 0;  // 0: disarmed
  long count = 0;
};

inline State& state() {
  static State s;
  return s;
}

inline void countCall() {
  State& s = state();
  if (s.killAt > 0 && ++s.count >= s.killAt) raise(SIGKILL);
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
};

inline sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int xClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
inline int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return realOf(f)->pMethods->xRead(realOf(f), b, n, o);
}
inline int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  countCall();
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  countCall();
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
inline int xSync(sqlite3_file* f, int flags) {
  countCall();
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
inline int xLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
inline int xFileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
inline int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) {
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
inline int xShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return realOf(f)->pMethods->xShmMap(realOf(f), i, size, extend, p);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
inline int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
  return realOf(f)->pMethods->xFetch(realOf(f), o, n, p);
}
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return realOf(f)->pMethods->xUnfetch(realOf(f), o, p);
}

inline const sqlite3_io_methods& methods() {
  static const sqlite3_io_methods m = {3,
                                       xClose,
                                       xRead,
                                       xWrite,
                                       xTruncate,
                                       xSync,
                                       xFileSize,
                                       xLock,
                                       xUnlock,
                                       xCheckReservedLock,
                                       xFileControl,
                                       xSectorSize,
                                       xDeviceCharacteristics,
                                       xShmMap,
                                       xShmLock,
                                       xShmBarrier,
                                       xShmUnmap,
                                       xFetch,
                                       xUnfetch};
  return m;
}

inline int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  int rc = state().real->xOpen(state().real, name, file->real, flags, outFlags);
  // SQLite calls xClose only when pMethods is set.
  file->base.pMethods = file->real->pMethods ? &methods() : nullptr;
  (void)vfs;
  return rc;
}

inline int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
  countCall();
  return state().real->xDelete(state().real, name, syncDir);
}

// Makes the counting VFS SQLite's default, once per process.
inline void install() {
  State& s = state();
  if (s.real) return;
  s.real = sqlite3_vfs_find(nullptr);
  s.vfs = *s.real;
  s.vfs.zName = "kill-points";
  s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
  s.vfs.xOpen = xOpen;
  s.vfs.xDelete = xDelete;
  sqlite3_vfs_register(&s.vfs, 1);
}

// From now on the `killAt`-th write, truncation, deletion or sync kills the process.
inline void arm(long killAt) {
  state().count = 0;
  state().killAt = killAt;
}

// True when the child was killed; false when `body` ran to its end.
inline bool runKilledAt(long killAt, const std::function<void(long)>& body) {
  install();
  const pid_t child = fork();
  if (child == 0) {
    body(killAt);
    state().killAt = 0;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The integer keys `names` as the file holds them; absent ones read as
// INT32_MIN so that "absent" and 0 differ.
inline std::map<std::string, int32_t> readInts(const std::filesystem::path& file,
                                               const std::vector<std::string>& names,
                                               bool* opened) {
  std::map<std::string, int32_t> out;
  auto store = engine::SqliteStore::open(file);
  *opened = store != nullptr;
  if (!store) return out;
  for (const std::string& name : names) out[name] = store->getInt(name, INT32_MIN);
  return out;
}

}  // namespace test_support::kill_points
