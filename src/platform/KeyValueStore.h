#pragma once

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The preference store: typed values under text keys in one SQLite file. Each write is its own
// synced transaction, so a written value survives a crash of the client (or of the machine) and
// several processes can share one file. Main thread only.
class KeyValueStore {
public:
    // Opens or creates the store at path. A file SQLite reports as corrupt (or not a database) is
    // moved aside (renamed with ".corrupt-" and a time stamp, kept) with a console line, and a
    // fresh store starts. A readable store that cannot be written (its folder or the file itself)
    // is opened read-only: its values are read and no write is saved. Any other failure (busy,
    // disk full, I/O) leaves the file alone and the store lives in memory for this run.
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The value under key, or def when the key is absent.
    bool getBool(std::string_view key, bool def = false);
    int getInt(std::string_view key, int def = 0);
    float getFloat(std::string_view key, float def = 0.0f);
    double getDouble(std::string_view key, double def = 0.0);
    std::string getString(std::string_view key, std::string_view def = {});
    // True when a value is stored under key.
    bool contains(std::string_view key);

    // Stores a value under key, on disk when the call returns; failures are console lines.
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);
    // Removes the key and its value.
    void remove(std::string_view key);

    // Ends a group of writes: true when every write since the last flush reached the disk.
    bool flush();

    // The file of the store.
    const std::string& path() const { return path_; }
    // True when the store could not use its file and keeps values in memory only.
    bool inMemory() const { return inMemory_; }
    // True when the store reads its file but cannot write it; writes are not saved.
    bool readOnly() const { return readOnly_; }

private:
    // SQLite's result code of the first failing step; SQLITE_OK when the store is ready.
    int openAt(const std::string& file, std::string& error, bool readOnly);
    // True when a write may go ahead; otherwise marks the write failed (reported once for a
    // read-only store).
    bool writable();
    void close();
    void moveAside();
    sqlite3_stmt* lookup(std::string_view key);
    void finishWrite(sqlite3_stmt* stmt, std::string_view key);
    sqlite3_stmt* prepareSet(std::string_view key);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    bool writeFailed_ = false;
    bool inMemory_ = false;
    bool readOnly_ = false;
    bool notSavedReported_ = false;
};

// The client's store, opened on first use at defaultDataPath() + "preferences.db". It lives
// beside the writable folder, not in it, so that clearing the writable folder keeps the settings.
KeyValueStore& userDefault();
// Reopens the client's store at another file (tests, tools).
void setUserDefaultPath(const std::string& path);

}  // namespace platform
