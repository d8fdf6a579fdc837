/*
 * Keeps typed values in the table prefs of one SQLite connection, through three statements
 * prepared once and reused. The constructor settles the mode: the file itself, a fresh file after
 * a damaged one was moved aside, the file read-only, or memory. Reads go through lookup(), whose
 * statement must be reset after use; writes go through writable(), a bind and finishWrite(), with
 * failures remembered in writeFailed_ until flush() reports and clears them. Statements and
 * connection are shared without a lock, so calls must not overlap.
 */
#include "platform/KeyValueStore.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        error = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

std::string stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A file name as the path of a "file:" address: '%', '?' and '#' escaped.
std::string uriPath(const std::string& file) {
    std::string out;
    for (char c : file) {
        if (c == '%') out += "%25";
        else if (c == '?') out += "%3f";
        else if (c == '#') out += "%23";
        else out += c;
    }
    return out;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call; with the
// length given, it needs no terminating zero either.
void bindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) createDirectory(parent.string());
    std::string error;
    int rc = openAt(path_, error, false);
    if (rc == SQLITE_OK) return;
    std::error_code ec;
    const bool exists = fs::exists(fs::symlink_status(path_, ec));
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
        // Only a file SQLite itself finds damaged is set aside; it is kept for inspection.
        log("store: cannot use '{}' ({}); moving it aside and starting afresh", path_, error);
        moveAside();
        if (openAt(path_, error, false) == SQLITE_OK) return;
        log("store: cannot create '{}' ({}); settings are kept in memory for this run", path_, error);
    } else if (exists && (rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_AUTH)) {
        // A sound store where nothing may be written: read it, save nothing.
        std::string readError;
        if (openAt(path_, readError, true) == SQLITE_OK) {
            readOnly_ = true;
            log("store: '{}' cannot be written ({}); settings are read from it and not saved", path_, error);
            return;
        }
        log("store: cannot use '{}' ({}); settings are kept in memory for this run", path_, readError);
    } else {
        // Busy, locked, out of memory or disk, an I/O error: the file may be sound, leave it be.
        log("store: cannot use '{}' now ({}); settings are kept in memory for this run", path_, error);
    }
    // Reached by every branch that has not returned. The table starts empty and setters and
    // getters work as usual, but path_ still names the file that could not be used.
    if (openAt(":memory:", error, false) == SQLITE_OK) {
        inMemory_ = true;
        return;
    }
    log("store: no store at all ({})", error);
}

KeyValueStore::~KeyValueStore() { close(); }

int KeyValueStore::openAt(const std::string& file, std::string& error, bool readOnly) {
    close();
    // Keeps a message the failing step has already left and fills in the general text only when
    // there is none. SQLITE_OK becomes SQLITE_ERROR, because the caller takes OK to mean that the
    // store is ready, while close() has just dropped the connection.
    auto fail = [&](int rc) {
        if (error.empty()) error = sqlite3_errstr(rc);
        close();
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    };
    error.clear();
    // Read-only: as an immutable file, since a folder that cannot be written has no room for the
    // shared-memory file a journal needs.
    int rc = readOnly ? sqlite3_open_v2(("file:" + uriPath(file) + "?immutable=1").c_str(), &db_,
                                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                      : sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (db_) error = sqlite3_errmsg(db_);
        return fail(rc);
    }
    // The constructor compares with primary codes such as SQLITE_READONLY; an extended code
    // carries further bits and would miss those branches.
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, 2000);
    // WAL with full sync: every write is on disk when it returns, and readers never wait.
    if (!readOnly && (!exec(db_, "PRAGMA journal_mode=WAL", error) || !exec(db_, "PRAGMA synchronous=FULL", error)))
        return fail(sqlite3_errcode(db_));
    // A file opened for writing that SQLite can only read (write-protected) is read-only.
    if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file is write-protected";
        return fail(SQLITE_READONLY);
    }
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    int step = rc == SQLITE_OK ? sqlite3_step(check) : rc;
    bool sound = step == SQLITE_ROW;
    if (sound) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        // quick_check steps without an error even when it finds damage, and describes the damage
        // in its rows; a healthy file gives the single text "ok". The code is therefore set to
        // SQLITE_CORRUPT by hand, which is what makes the constructor move the file aside.
        sound = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok";
        if (!sound) {
            error = "integrity check failed";
            step = SQLITE_CORRUPT;
        }
    } else {
        error = sqlite3_errmsg(db_);
    }
    // Finalized before any return: an open statement would keep the connection, and with it the
    // file, alive past sqlite3_close_v2().
    sqlite3_finalize(check);
    if (!sound) return fail(step);
    // The table must exist before the statements below are prepared. A read-only opening cannot
    // create it, so a file without prefs fails at the SELECT and the constructor falls back to
    // memory.
    if (!readOnly &&
        !exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", error))
        return fail(sqlite3_errcode(db_));
    if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &set_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return fail(sqlite3_errcode(db_));
    }
    return SQLITE_OK;
}

// Statements go before their connection. Finalizing null does nothing and the pointers are cleared
// afterwards, so this can run on a half-opened store and more than once.
void KeyValueStore::close() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(del_);
    get_ = set_ = del_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyValueStore::moveAside() {
    std::string aside = path_ + ".corrupt-" + stamp();
    std::error_code ec;
    // The stamp counts whole seconds, so a name already taken gets -1, -2 and so on; the rename
    // could otherwise replace an earlier copy.
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = path_ + ".corrupt-" + stamp() + "-" + std::to_string(n);
    if (fs::exists(fs::symlink_status(path_, ec))) {
        fs::rename(path_, aside, ec);
        if (ec) {
            log("store: cannot move '{}' aside: {}", path_, ec.message());
            return;
        }
        log("store: kept the unusable store as '{}'", aside);
    }
    // The journal files belong to the old file; they must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = path_ + suffix;
        if (fs::exists(fs::symlink_status(side, ec))) fs::rename(side, aside + suffix, ec);
    }
}

// Returns get_ standing on the found row; the caller must reset it once the value is read. Null
// means no connection, no row, a stored NULL or a failed read, and only the last is logged. The
// reset comes before the bind because SQLite refuses to bind a statement that is still running.
sqlite3_stmt* KeyValueStore::lookup(std::string_view key) {
    if (!db_) return nullptr;
    sqlite3_reset(get_);
    bindKey(get_, key);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) != SQLITE_NULL) return get_;
    sqlite3_reset(get_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) log("store: cannot read '{}': {}", key, sqlite3_errmsg(db_));
    return nullptr;
}

namespace {
// Ends the read so that no statement stays open across a commit.
struct Row {
    sqlite3_stmt* s;
    ~Row() {
        if (s) sqlite3_reset(s);
    }
};
}  // namespace

bool KeyValueStore::getBool(std::string_view key, bool def) {
    Row row{lookup(key)};
    sqlite3_stmt* s = row.s;
    return s ? sqlite3_column_int64(s, 0) != 0 : def;
}

// The stored type need not match the getter: SQLite converts, so the text "12" reads as 12 and a
// text that starts with no number as 0. def is returned only when lookup() finds nothing.
int KeyValueStore::getInt(std::string_view key, int def) {
    Row row{lookup(key)};
    sqlite3_stmt* s = row.s;
    return s ? static_cast<int>(sqlite3_column_int64(s, 0)) : def;
}

float KeyValueStore::getFloat(std::string_view key, float def) {
    Row row{lookup(key)};
    sqlite3_stmt* s = row.s;
    return s ? static_cast<float>(sqlite3_column_double(s, 0)) : def;
}

double KeyValueStore::getDouble(std::string_view key, double def) {
    Row row{lookup(key)};
    sqlite3_stmt* s = row.s;
    return s ? sqlite3_column_double(s, 0) : def;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view def) {
    Row row{lookup(key)};
    sqlite3_stmt* s = row.s;
    if (!s) return std::string(def);
    // The size is asked for after the text, since fetching the text may convert the value and so
    // change its length.
    const unsigned char* text = sqlite3_column_text(s, 0);
    int size = sqlite3_column_bytes(s, 0);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

bool KeyValueStore::contains(std::string_view key) {
    Row row{lookup(key)};
    return row.s != nullptr;
}

bool KeyValueStore::writable() {
    if (db_ && !readOnly_) return true;
    // Set for each refused write, so that flush() reports the loss even when the console line has
    // already been given.
    writeFailed_ = true;
    if (readOnly_ && !notSavedReported_) {
        notSavedReported_ = true;
        log("store: settings not saved: '{}' cannot be written", path_);
    }
    return false;
}

sqlite3_stmt* KeyValueStore::prepareSet(std::string_view key) {
    if (!writable()) return nullptr;
    sqlite3_reset(set_);
    bindKey(set_, key);
    return set_;
}

// Resets the statement and clears its bindings whatever the result, so that it can be bound again
// and the copied key and value are released. Anything but SQLITE_DONE counts as a failed write.
void KeyValueStore::finishWrite(sqlite3_stmt* stmt, std::string_view key) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return;
    writeFailed_ = true;
    log("store: cannot write '{}' to '{}': {}", key, path_, sqlite3_errmsg(db_));
}

void KeyValueStore::setBool(std::string_view key, bool value) { setInt(key, value ? 1 : 0); }

void KeyValueStore::setInt(std::string_view key, int value) {
    if (sqlite3_stmt* s = prepareSet(key)) {
        sqlite3_bind_int64(s, 2, value);
        finishWrite(s, key);
    }
}

void KeyValueStore::setFloat(std::string_view key, float value) { setDouble(key, static_cast<double>(value)); }

void KeyValueStore::setDouble(std::string_view key, double value) {
    if (sqlite3_stmt* s = prepareSet(key)) {
        sqlite3_bind_double(s, 2, value);
        finishWrite(s, key);
    }
}

void KeyValueStore::setString(std::string_view key, std::string_view value) {
    if (sqlite3_stmt* s = prepareSet(key)) {
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        finishWrite(s, key);
    }
}

void KeyValueStore::remove(std::string_view key) {
    if (!writable()) return;
    sqlite3_reset(del_);
    bindKey(del_, key);
    finishWrite(del_, key);
}

// Writes nothing itself, as each setter has already committed; it gives the outcome since the last
// call and starts afresh, so a second call in a row does not repeat an old failure.
bool KeyValueStore::flush() {
    bool ok = db_ && !writeFailed_;
    writeFailed_ = false;
    return ok;
}

namespace {
std::unique_ptr<KeyValueStore>& defaultStore() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
}  // namespace

KeyValueStore& userDefault() {
    auto& store = defaultStore();
    if (!store) store = std::make_unique<KeyValueStore>(defaultDataPath() + "preferences.db");
    return *store;
}

void setUserDefaultPath(const std::string& path) {
    auto& store = defaultStore();
    // The old store closes before the new one opens, so one path never has both connections at
    // once. References from earlier userDefault() calls end here.
    store.reset();
    store = std::make_unique<KeyValueStore>(path);
}

}  // namespace platform
