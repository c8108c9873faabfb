#pragma once
// The key-value store kept in one SQLite file.
//
// Every write is committed to disk before it returns (WAL journal,
// synchronous=FULL), so killing the process right after loses nothing. Reads
// are served from an in-memory mirror loaded at open. The file stays locked
// while the store lives: a second process gets no store rather than a second
// writer whose mirror would go stale. Not thread-safe; use it from one thread.
//
// A transaction (beginTransaction/commitTransaction) gathers its writes in the
// mirror and commits them to disk in one SQLite transaction: a kill at any
// point leaves the file before or after all of them.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/store/key_value_store.h"
#include "engine/store/memory_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStore final : public KeyValueStore {
 public:
  // Opens `file`, creating it when missing. A damaged or unreadable file is
  // renamed to "<file>.damaged-<timestamp>" (with its -wal/-shm/-journal
  // files), one error line says so, and an empty store starts in its place.
  // Rows that break the layout (a wrong type, an integer out of range) are
  // removed one by one, after a copy of the whole file was kept under that
  // name; the good rows stay. A sound file that cannot be written (read-only
  // file, folder or mount) is used read-only: one error line says changes
  // cannot be saved, and `readOnly()` is true.
  // Returns nullptr when no usable file can be had: the folder is not
  // writable and no file exists, another process holds the file, or a newer
  // game version wrote it. `whyNot` then receives the reason; nothing is
  // logged, the caller decides what happens next. A refused file is left
  // exactly as it was.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file,
                                           std::string* whyNot = nullptr);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool hasKey(std::string_view key) const override;
  int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override;
  void setInt(std::string_view key, int32_t value) override;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const override;
  void setString(std::string_view key, std::string_view value) override;
  void beginTransaction() override;
  void commitTransaction() override;
  bool isSaved(std::string_view key) const override;

  const std::filesystem::path& file() const { return file_; }
  size_t keyCount() const { return cache_.size(); }
  uint64_t revision() const override { return cache_.revision(); }  // reads come from there
  bool readOnly() const { return readOnly_; }

 private:
  struct CloseDb {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Db = std::unique_ptr<sqlite3, CloseDb>;
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  struct Attempt;
  // An exclusive flock() on the file, held from before SQLite opens it until
  // after SQLite has closed it (a close of any descriptor of the file would
  // drop SQLite's own locks).
  struct FileLock {
    int fd = -1;
    FileLock() = default;
    FileLock(FileLock&& other) noexcept : fd(other.fd) { other.fd = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();
    // False when another holder keeps it past the busy timeout.
    bool acquire(const std::filesystem::path& file);
  };

  SqliteStore(std::filesystem::path file, Db db, Statement upsert, MemoryStore cache);
  static Attempt attempt(const std::filesystem::path& file, bool readOnly);
  static Attempt readThroughCopy(const std::filesystem::path& file);

  void put(std::string_view key, MemoryStore::Value value);
  bool persist(std::string_view key, const MemoryStore::Value& value);
  // Writes every unsaved key in one transaction; false leaves them unsaved.
  bool persistUnsaved();

  std::filesystem::path file_;
  FileLock lock_;  // declared before the database so it is released after it
  Db db_;          // declared before the statement so it is closed after it
  Statement upsert_;
  MemoryStore cache_;
  // Keys whose latest value is in the mirror only, after a failed write.
  std::unordered_set<std::string, KeyHash, std::equal_to<>> unsaved_;
  int transactionDepth_ = 0;
  bool readOnly_ = false;
};

}  // namespace engine
