#include "engine/store/sqlite_store.h"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/message_text.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks the file as ours, so a foreign database is not taken for empty progress.
constexpr int64_t kApplicationId = 0x42525344;  // "BRSD"
constexpr int64_t kLayoutVersion = 1;
// STRICT keeps every value's type exactly as written: the text "42" stays text.
constexpr const char* kCreateTable =
    "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL, "
    "CHECK (typeof(value) = 'text' OR (typeof(value) = 'integer' AND "
    "value BETWEEN -2147483648 AND 2147483647))) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO entries (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// Lets a copy of the game that is just closing hand the file over; a running
// one holds it for good, so waiting longer would only stall start-up.
constexpr int kBusyTimeoutMs = 250;
// SQLite replays a leftover -wal into whatever main file it finds next to it,
// so these always move together with the main file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += std::string(suffix);
  return result;
}

bool pathExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// First column of every row, as text. Only ever given fixed SQL.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  rows.clear();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    rows.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
  }
  sqlite3_finalize(raw);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int queryInt(sqlite3* db, const char* sql, int64_t& value) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) value = sqlite3_column_int64(raw, 0);
  sqlite3_finalize(raw);
  return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

std::string describe(sqlite3* db, int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "it is in use by another running copy of the game";
    case SQLITE_READONLY:
      return "it is read-only";
  }
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  if (int system = db ? sqlite3_system_errno(db) : 0; system != 0)
    text += ": " + std::error_code(system, std::generic_category()).message();
  return text;
}

bool bindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // A null pointer would bind SQL NULL, and an empty view may carry one.
  const char* data = text.empty() ? "" : text.data();
  return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
         SQLITE_OK;
}

// "file:<path>?mode=ro&immutable=1", the path escaped as a URI wants it.
std::string immutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7f)
      uri += fmt::format("%{:02X}", c);
    else
      uri += static_cast<char>(c);
  }
  return uri + "?mode=ro&immutable=1";
}

// A free "<file>.damaged-<timestamp>[-n]", with no companions either.
std::optional<fs::path> damagedName(const fs::path& file, std::string& error) {
  const std::string stamp = fmt::format("{:%Y%m%d-%H%M%S}", fmt::localtime(std::time(nullptr)));
  for (int n = 1; n <= 1000; ++n) {
    fs::path target =
        withSuffix(file, n == 1 ? ".damaged-" + stamp : fmt::format(".damaged-{}-{}", stamp, n));
    bool taken = pathExists(target);
    for (const char* companion : kCompanions)
      taken = taken || pathExists(withSuffix(target, companion));
    if (!taken) return target;
  }
  error = "no free name for the copy";
  return std::nullopt;
}

// The 100-byte SQLite header tells a newer layout of ours before SQLite opens
// the file, since opening a WAL file would create a -wal beside it.
std::optional<int64_t> newerLayoutInHeader(const fs::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return std::nullopt;
  unsigned char header[100];
  const size_t got = std::fread(header, 1, sizeof header, in);
  std::fclose(in);
  if (got != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;
  auto at = [&](int offset) {
    return static_cast<int64_t>(static_cast<int32_t>(
        (uint32_t{header[offset]} << 24) | (uint32_t{header[offset + 1]} << 16) |
        (uint32_t{header[offset + 2]} << 8) | uint32_t{header[offset + 3]}));
  };
  const int64_t version = at(60);
  if (at(68) == kApplicationId && version > kLayoutVersion) return version;
  return std::nullopt;
}

// A page-for-page copy of the open database, as it was found.
bool copyDatabase(sqlite3* from, const fs::path& to, std::string& error) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(to.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> target(raw, sqlite3_close_v2);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", from, "main");
    if (!backup) {
      rc = sqlite3_errcode(target.get());
    } else {
      sqlite3_backup_step(backup, -1);
      rc = sqlite3_backup_finish(backup);
    }
  }
  if (rc == SQLITE_OK) return true;
  error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
  target.reset();
  std::error_code ec;
  fs::remove(to, ec);
  return false;
}

// quick_check lines that concern single rows of the entries table, which can
// be removed one by one; anything else damages the file as a whole.
bool onlyBadRows(const std::vector<std::string>& complaints) {
  for (const std::string& line : complaints) {
    const bool row =
        line == "CHECK constraint failed in entries" ||
        line.starts_with("NULL value in entries.") ||
        (line.starts_with("non-") && line.find(" value in entries.") != std::string::npos);
    if (!row) return false;
  }
  return !complaints.empty();
}

// Renames the file and its companions to "<file>.damaged-<timestamp>[-n]".
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
  const std::optional<fs::path> name = damagedName(file, error);
  if (!name) return std::nullopt;
  const fs::path target = *name;
  std::error_code ec;
  // Companions first: a main file left behind is only found damaged again.
  for (const char* companion : kCompanions) {
    const fs::path from = withSuffix(file, companion);
    if (!pathExists(from)) continue;
    fs::rename(from, withSuffix(target, companion), ec);
    if (ec) {
      error = fmt::format("{}: {}", from.string(), ec.message());
      return std::nullopt;
    }
  }
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  return target;
}

}  // namespace

struct SqliteStore::Attempt {
  enum class Problem {
    None,
    Damaged,     // contents unusable: move aside, start afresh
    Unreadable,  // cannot be read at all: move aside, start afresh
    LeaveAlone,  // not ours to replace (in use, newer, not creatable): no store
    ReadOnly,    // cannot be written: try again reading only
  };
  std::unique_ptr<SqliteStore> store;
  Problem problem = Problem::None;
  std::string reason;
};

void SqliteStore::CloseDb::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqliteStore::SqliteStore(fs::path file, Db db, Statement upsert, MemoryStore cache)
    : file_(std::move(file)),
      db_(std::move(db)),
      upsert_(std::move(upsert)),
      cache_(std::move(cache)) {}

SqliteStore::~SqliteStore() = default;

SqliteStore::FileLock::~FileLock() {
  if (fd >= 0) ::close(fd);
}

SqliteStore::FileLock& SqliteStore::FileLock::operator=(FileLock&& other) noexcept {
  std::swap(fd, other.fd);
  return *this;
}

bool SqliteStore::FileLock::acquire(const fs::path& file) {
  // flock() is apart from SQLite's own byte-range locks, so the two never meet.
  fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened at all is for SQLite to report on.
  if (fd < 0) return true;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

SqliteStore::Attempt SqliteStore::attempt(const fs::path& file, bool readOnly) {
  using Problem = Attempt::Problem;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status))
    return {nullptr, Problem::Unreadable,
            fs::is_directory(status) ? "it is a folder, not a file" : "it is not a regular file"};
  if (existed)
    if (auto version = newerLayoutInHeader(file))
      return {nullptr, Problem::LeaveAlone,
              fmt::format("it was written by a newer version of the game (layout {})", *version)};

  // Taken before SQLite reads a byte: two copies that both read first would
  // each hold a shared lock, wait for the other to let go, and both give up.
  FileLock lock;
  if (!lock.acquire(file))
    return {nullptr, Problem::LeaveAlone, "it is in use by another running copy of the game"};

  sqlite3* raw = nullptr;
  int rc = SQLITE_OK;
  if (!readOnly) {
    rc = sqlite3_open_v2(file.c_str(), &raw,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                         nullptr);
  } else if (pathExists(withSuffix(file, "-wal"))) {
    Attempt read = readThroughCopy(file);
    // The original stays locked, not the copy nobody else can see.
    if (read.store) read.store->lock_ = std::move(lock);
    return read;
  } else {
    // Without a -wal every commit is in the main file, and SQLite, which
    // cannot create the -wal or -shm of a WAL file where nothing may be
    // written, reads it as it stands.
    rc = sqlite3_open_v2(immutableUri(file).c_str(), &raw,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE, nullptr);
  }
  Db db(raw);
  auto fail = [&](int code) -> Attempt {
    Problem problem = Problem::LeaveAlone;
    switch (code & 0xff) {
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
      case SQLITE_FORMAT:
        problem = Problem::Damaged;
        break;
      case SQLITE_READONLY:
        problem = Problem::ReadOnly;
        break;
      case SQLITE_IOERR:
      case SQLITE_CANTOPEN:
      case SQLITE_PERM:
      case SQLITE_AUTH:
        // A file that cannot be opened for writing may still be read.
        problem = readOnly ? Problem::Unreadable : Problem::ReadOnly;
        break;
    }
    // Nothing to move aside when it was never there.
    if (!existed) problem = Problem::LeaveAlone;
    return {nullptr, problem, describe(db.get(), code)};
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Until the file proves sound, closing must not delete its -wal: that too
  // is moved aside as found.
  int keepWal = 1;
  sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);
  if (!readOnly && sqlite3_db_readonly(db.get(), "main") == 1)
    return {nullptr, existed ? Problem::ReadOnly : Problem::LeaveAlone, "it is read-only"};

  // Held for the store's lifetime: one writer per file, and no shared-memory
  // index, so the WAL works on any file system. Reading only, the flock is
  // lock enough: exclusive mode would ask for write locks that a read-only
  // descriptor cannot take.
  if (!readOnly && (rc = sqlite3_exec(db.get(), "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr,
                                      nullptr)) != SQLITE_OK)
    return fail(rc);
  std::vector<std::string> rows;
  if ((rc = queryColumn(db.get(), "PRAGMA quick_check", rows)) != SQLITE_OK) return fail(rc);
  // Rows of the wrong type or range are dropped below, one by one.
  const bool badRowsReported = onlyBadRows(rows);
  if (!badRowsReported && (rows.size() != 1 || rows[0] != "ok"))
    return {nullptr, Problem::Damaged,
            "integrity check failed: " + (rows.empty() ? std::string("no result") : rows[0])};

  // Checked before anything is written, so a foreign file is kept exactly as it was.
  int64_t applicationId = 0;
  int64_t layoutVersion = 0;
  int64_t objectCount = 0;
  if ((rc = queryInt(db.get(), "PRAGMA application_id", applicationId)) != SQLITE_OK ||
      (rc = queryInt(db.get(), "PRAGMA user_version", layoutVersion)) != SQLITE_OK ||
      (rc = queryInt(db.get(), "SELECT count(*) FROM sqlite_schema", objectCount)) != SQLITE_OK ||
      (rc = queryColumn(db.get(),
                        "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'entries'",
                        rows)) != SQLITE_OK)
    return fail(rc);
  const bool fresh = objectCount == 0 && applicationId == 0 && layoutVersion == 0;
  if (!fresh) {
    if (applicationId != kApplicationId)
      return {nullptr, Problem::Damaged, "it holds some other kind of database"};
    if (layoutVersion > kLayoutVersion)
      return {
          nullptr, Problem::LeaveAlone,
          fmt::format("it was written by a newer version of the game (layout {})", layoutVersion)};
    if (layoutVersion != kLayoutVersion || rows.size() != 1 || rows[0] != kCreateTable)
      return {nullptr, Problem::Damaged, "its table layout is not the expected one"};
  } else if (readOnly) {
    return {nullptr, Problem::LeaveAlone, "it is read-only and holds no progress"};
  }

  if (!readOnly) {
    // FULL also syncs each commit, so even power loss keeps acknowledged writes.
    if ((rc = queryColumn(db.get(), "PRAGMA journal_mode = WAL", rows)) != SQLITE_OK ||
        (rc = sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) !=
            SQLITE_OK)
      return fail(rc);
  }
  if (fresh) {
    const std::string create = fmt::format(
        "BEGIN IMMEDIATE; {}; PRAGMA application_id = {}; PRAGMA user_version = {}; COMMIT",
        kCreateTable, kApplicationId, kLayoutVersion);
    if ((rc = sqlite3_exec(db.get(), create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
      Attempt failed = fail(rc);
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return failed;
    }
  }

  sqlite3_stmt* statement = nullptr;
  if ((rc = sqlite3_prepare_v3(db.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr)) != SQLITE_OK)
    return fail(rc);
  Statement upsert(statement);

  if ((rc = sqlite3_prepare_v2(db.get(), "SELECT key, value FROM entries", -1, &statement,
                               nullptr)) != SQLITE_OK)
    return fail(rc);
  Statement select(statement);
  MemoryStore cache;
  std::vector<std::string> badKeys;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    const std::string_view key(keyText ? keyText : "",
                               static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
    switch (sqlite3_column_type(select.get(), 1)) {
      case SQLITE_INTEGER: {
        const int64_t value = sqlite3_column_int64(select.get(), 1);
        if (value < INT32_MIN || value > INT32_MAX)
          badKeys.emplace_back(key);
        else
          cache.setInt(key, static_cast<int32_t>(value));
        break;
      }
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        cache.setString(
            key, std::string_view(text ? text : "",
                                  static_cast<size_t>(sqlite3_column_bytes(select.get(), 1))));
        break;
      }
      default:
        badKeys.emplace_back(key);
    }
  }
  if (rc != SQLITE_DONE) return fail(rc);
  select.reset();
  if (badRowsReported && badKeys.empty())
    return {nullptr, Problem::Damaged, "integrity check failed: a row breaks the table's rules"};

  if (!badKeys.empty()) {
    std::string names;
    for (const std::string& key : badKeys)
      names += (names.empty() ? "" : ", ") + quoteForMessage(key);
    if (readOnly) {
      log::error(
          fmt::format("Saved progress file {} holds unusable values for {}; they are "
                      "ignored for this session.",
                      file.string(), names));
    } else {
      // The original is kept whole before the first row goes.
      std::string error;
      std::optional<fs::path> copy = damagedName(file, error);
      if (!copy || !copyDatabase(db.get(), *copy, error))
        return {nullptr, Problem::LeaveAlone,
                fmt::format("it holds unusable values for {} and no copy could be kept ({})", names,
                            error)};
      rc = sqlite3_exec(db.get(),
                        "BEGIN IMMEDIATE; DELETE FROM entries WHERE NOT (typeof(value) = 'text' OR "
                        "(typeof(value) = 'integer' AND value BETWEEN -2147483648 AND "
                        "2147483647)); COMMIT",
                        nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        Attempt failed = fail(rc);
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return failed;
      }
      log::error(fmt::format(
          "Saved progress file {} held unusable values for {}; only those keys were reset, the "
          "rest of the progress is kept, and a copy of the file as found is at {}.",
          file.string(), names, copy->string()));
    }
  }
  keepWal = 0;
  sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);

  auto store = std::unique_ptr<SqliteStore>(
      new SqliteStore(file, std::move(db), std::move(upsert), std::move(cache)));
  store->lock_ = std::move(lock);
  store->readOnly_ = readOnly;
  return {std::move(store), Problem::None, ""};
}

SqliteStore::Attempt SqliteStore::readThroughCopy(const fs::path& file) {
  // SQLite needs a -shm it may write to read a WAL file: a private copy of
  // both files, with the -wal replayed into it, is read in their place. The
  // copy's names are gone at once; its open descriptors live with the store.
  static int copies = 0;
  const fs::path dir =
      fs::temp_directory_path() / fmt::format("broadside-progress-{}-{}", ::getpid(), ++copies);
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path copy = dir / "progress.sqlite";
  if (!ec) fs::copy_file(file, copy, ec);
  if (!ec) fs::copy_file(withSuffix(file, "-wal"), withSuffix(copy, "-wal"), ec);
  // The copies take the originals' modes; this copy of the game must write them.
  for (const fs::path& made : {copy, withSuffix(copy, "-wal")})
    if (!ec) fs::permissions(made, fs::perms::owner_read | fs::perms::owner_write, ec);
  Attempt read;
  if (ec) {
    read = {nullptr, Attempt::Problem::LeaveAlone,
            fmt::format("it cannot be copied to be read ({})", ec.message())};
  } else {
    read = attempt(copy, false);
  }
  fs::remove_all(dir, ec);
  if (read.store) {
    read.store->file_ = file;
    read.store->readOnly_ = true;
  } else if (read.problem != Attempt::Problem::Damaged) {
    read.problem = Attempt::Problem::LeaveAlone;
  }
  return read;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& file, std::string* whyNot) {
  using Problem = Attempt::Problem;
  Attempt first = attempt(file, false);
  if (first.store) return std::move(first.store);
  auto refuse = [&](std::string reason) {
    if (whyNot) *whyNot = std::move(reason);
    return nullptr;
  };
  if (first.problem == Problem::ReadOnly) {
    // A sound file that cannot be written is still the player's progress.
    Attempt reading = attempt(file, true);
    if (reading.store) {
      log::error(fmt::format(
          "Saved progress file {} cannot be written ({}); the game goes on with the progress in "
          "it, but changes cannot be saved.",
          file.string(), first.reason));
      return std::move(reading.store);
    }
    // Moved aside only when reading proved it damaged: a file this copy may
    // not write is not this copy's to replace on a mere failure to read.
    if (reading.problem != Problem::Damaged)
      return refuse(
          fmt::format("{}, and reading it failed too ({})", first.reason, reading.reason));
    first = std::move(reading);
  }
  if (first.problem == Problem::LeaveAlone) return refuse(first.reason);

  const char* state = first.problem == Problem::Damaged ? "damaged" : "unreadable";
  std::string moveError;
  const std::optional<fs::path> moved = moveAside(file, moveError);
  if (!moved)
    return refuse(fmt::format("it is {} ({}) and could not be moved aside ({})", state,
                              first.reason, moveError));
  Attempt fresh = attempt(file, false);
  if (!fresh.store)
    return refuse(
        fmt::format("it was {} ({}) and was moved to {}; a new file cannot be created ({})", state,
                    first.reason, moved->string(), fresh.reason));
  log::error(fmt::format(
      "Saved progress file {} is {} ({}); it was moved to {} and the game starts with empty "
      "progress.",
      file.string(), state, first.reason, moved->string()));
  return std::move(fresh.store);
}

bool SqliteStore::hasKey(std::string_view key) const { return cache_.hasKey(key); }

int32_t SqliteStore::getInt(std::string_view key, int32_t defaultValue) const {
  return cache_.getInt(key, defaultValue);
}

std::string SqliteStore::getString(std::string_view key, std::string_view defaultValue) const {
  return cache_.getString(key, defaultValue);
}

void SqliteStore::setInt(std::string_view key, int32_t value) { put(key, value); }

void SqliteStore::setString(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

void SqliteStore::beginTransaction() { ++transactionDepth_; }

void SqliteStore::commitTransaction() {
  if (transactionDepth_ == 0) return;
  if (--transactionDepth_ == 0 && !unsaved_.empty() && !readOnly_) persistUnsaved();
}

bool SqliteStore::isSaved(std::string_view key) const {
  return !readOnly_ && cache_.hasKey(key) && !unsaved_.contains(key);
}

void SqliteStore::put(std::string_view key, MemoryStore::Value value) {
  const MemoryStore::Value* current = cache_.find(key);
  if (current && *current == value && !unsaved_.contains(key)) return;  // already on disk
  // The session goes on with the new value even when the disk refuses it.
  cache_.set(key, std::move(value));
  unsaved_.emplace(key);
  // Values the disk refused earlier go along with this one, in one commit.
  if (transactionDepth_ == 0 && !readOnly_) persistUnsaved();
}

bool SqliteStore::persistUnsaved() {
  int rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  bool saved = rc == SQLITE_OK;
  for (auto it = unsaved_.begin(); saved && it != unsaved_.end(); ++it)
    saved = persist(*it, *cache_.find(*it));
  if (saved) {
    // The commit syncs the WAL before it returns.
    rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    saved = rc == SQLITE_OK;
  } else if (rc == SQLITE_OK) {
    rc = sqlite3_errcode(db_.get());
  }
  if (saved) {
    unsaved_.clear();
    return true;
  }
  const std::string reason = describe(db_.get(), rc);
  if (sqlite3_get_autocommit(db_.get()) == 0)
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  std::string names;
  size_t listed = 0;
  for (const std::string& key : unsaved_) {
    if (++listed > 5) {
      names += fmt::format(" and {} more", unsaved_.size() - 5);
      break;
    }
    names += (names.empty() ? "" : ", ") + quoteForMessage(key);
  }
  log::error(fmt::format(
      "Saved progress file {} could not store {} ({}); the values are kept for this session "
      "only.",
      file_.string(), names, reason));
  return false;
}

bool SqliteStore::persist(std::string_view key, const MemoryStore::Value& value) {
  sqlite3_stmt* statement = upsert_.get();
  bool bound = bindText(statement, 1, key);
  if (const int32_t* number = std::get_if<int32_t>(&value))
    bound = bound && sqlite3_bind_int(statement, 2, *number) == SQLITE_OK;
  else
    bound = bound && bindText(statement, 2, std::get<std::string>(value));
  const bool saved = bound && sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return saved;
}

}  // namespace engine
