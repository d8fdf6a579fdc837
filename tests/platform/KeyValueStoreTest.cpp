/*
 * Runs the key-value store against real SQLite files in temporary folders, from plain round trips
 * to damaged, locked and unreachable files. Most tests write through one store object, then open a
 * second on the same path, so that what they read must have come from the file. The failure tests
 * separate three outcomes: a corrupt file is moved aside and replaced, a sound file that cannot be
 * written is opened read-only, and a path where nothing can be created gives a store in memory.
 * Captured log lines confirm which way was taken.
 */
#include "platform/KeyValueStore.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <limits>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::KeyValueStore;
using platform_test::TempDir;

namespace {

// Returns full paths, so the result can be passed straight to readFile. The rfind call with
// position 0 tests only the start of the name, and the order of the result is whatever the
// directory listing gives.
std::vector<std::string> asideFiles(const TempDir& dir, const std::string& base) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (name.rfind(base + ".corrupt-", 0) == 0) found.push_back(e.path().string());
    }
    return found;
}

}  // namespace

TEST(KeyValueStore, EveryTypeRoundTripsAcrossReopening) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // "a".
    const std::string binary("a\0b\xff", 4);
    {
        KeyValueStore store(path);
        store.setBool("isLogin", true);
        store.setBool("off", false);
        store.setInt("level", -42);
        store.setInt("max", std::numeric_limits<int>::max());
        store.setFloat("scale", 0.82f);
        store.setDouble("pi", 3.141592653589793);
        // The smallest positive double: any rounding on the way to the file or back would turn it
        // into 0.
        store.setDouble("tiny", 5e-324);
        store.setString("usrconf", "eyJhIjoxfQ==");
        store.setString("name", "战士");
        store.setString("empty", "");
        store.setString("binary", binary);
        EXPECT_TRUE(store.flush());
    }
    KeyValueStore store(path);
    EXPECT_FALSE(store.inMemory());
    EXPECT_TRUE(store.getBool("isLogin"));
    // The default is the opposite of the stored value, so a key lost from the file would show up
    // as true.
    EXPECT_FALSE(store.getBool("off", true));
    EXPECT_EQ(store.getInt("level"), -42);
    EXPECT_EQ(store.getInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.getFloat("scale"), 0.82f);
    EXPECT_EQ(store.getDouble("pi"), 3.141592653589793);
    EXPECT_EQ(store.getDouble("tiny"), 5e-324);
    EXPECT_EQ(store.getString("usrconf"), "eyJhIjoxfQ==");
    EXPECT_EQ(store.getString("name"), "战士");
    EXPECT_TRUE(store.contains("empty"));
    // An empty string is a stored value, so the default must not replace it.
    EXPECT_EQ(store.getString("empty", "default"), "");
    EXPECT_EQ(store.getString("binary"), binary);
}

TEST(KeyValueStore, DefaultsForAbsentKeysAndRemove) {
    TempDir dir;
    KeyValueStore store(dir / "prefs.db");
    EXPECT_TRUE(store.getBool("missing", true));
    EXPECT_EQ(store.getInt("missing", 7), 7);
    EXPECT_EQ(store.getFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store.getDouble("missing", 2.5), 2.5);
    EXPECT_EQ(store.getString("missing", "x"), "x");
    EXPECT_FALSE(store.contains("missing"));

    store.setInt("zero", 0);
    EXPECT_EQ(store.getInt("zero", 9), 0) << "a stored 0 is a value";
    store.setString("k", "first");
    store.setString("k", "second");
    EXPECT_EQ(store.getString("k"), "second");
    store.remove("k");
    EXPECT_FALSE(store.contains("k"));
    EXPECT_EQ(store.getString("k", "gone"), "gone");
    store.flush();
}

TEST(KeyValueStore, KeysAreBoundNotSpliced) {
    TempDir dir;
    KeyValueStore store(dir / "prefs.db");
    // Pasted into an SQL statement, the quote in this key would end the literal and the rest would
    // run as a command. Reading "other" afterwards shows that the table is still there.
    const std::string evil = "x'); DROP TABLE prefs; --";
    store.setString(evil, "v");
    store.setString("other", "kept");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.getString(evil), "v");
    EXPECT_EQ(store.getString("other"), "kept");
}

TEST(KeyValueStore, WrittenValuesSurviveACrash) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    // A child process writes and dies without closing anything.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Allocated and never deleted, so the store's destructor does not run, and _exit skips the
        // exit handlers too. The values set after the flush must therefore reach the file without
        // a flush or a close.
        KeyValueStore* store = new KeyValueStore(path);
        store->setString("usrconf", "first");
        store->setInt("count", 3);
        store->flush();
        store->setString("usrconf", "saved");
        store->remove("count");
        _exit(0);
    }
    int status = 0;
    // The parent opens its own store only once the child is gone. An SQLite connection must not be
    // carried across a fork, so no store may be opened before the fork either.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    KeyValueStore store(path);
    EXPECT_EQ(store.getString("usrconf"), "saved");
    EXPECT_FALSE(store.contains("count"));
}

TEST(KeyValueStore, TwoClientsShareOneFile) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    platform::LogCapture logs;
    KeyValueStore a(path);
    a.setString("LastServer", "7");
    KeyValueStore b(path);
    EXPECT_FALSE(b.inMemory());
    EXPECT_EQ(b.getString("LastServer"), "7");
    b.setString("LastServer", "8");
    EXPECT_TRUE(b.flush());
    // The first store must see what the second wrote, so a value it has already written or read
    // cannot be answered from a stale copy.
    EXPECT_EQ(a.getString("LastServer"), "8");
    a.setInt("n", 1);
    EXPECT_TRUE(a.flush());
    EXPECT_FALSE(logs.contains("moving it aside"));
}

TEST(KeyValueStore, AFailedWriteIsReportedAndKeepsTheOldValue) {
    TempDir dir;
    KeyValueStore store(dir / "prefs.db");
    store.setString("usrconf", "old");
    ASSERT_TRUE(store.flush());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignoring
    // it turns the event into an ordinary write error that the store can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The value
    // written below is 1 MiB, far above these 64 KiB.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    platform::LogCapture logs;
    store.setString("usrconf", std::string(1 << 20, 'x'));
    // The limit goes back before the signal handler does; the other way round, a large write in
    // between could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(logs.contains("store: cannot write 'usrconf'"));
    EXPECT_EQ(store.getString("usrconf"), "old");
    store.setString("usrconf", "new");
    EXPECT_TRUE(store.flush()) << "a flush reports the writes since the last one";
    EXPECT_EQ(KeyValueStore(dir / "prefs.db").getString("usrconf"), "new");
    EXPECT_TRUE(asideFiles(dir, "prefs.db").empty()) << "a failed write never sets a sound store aside";
}

TEST(KeyValueStore, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::string contents;
    };
    std::string truncatedDb;
    {
        // A real store cut short inside its pages.
        TempDir src;
        {
            KeyValueStore store(src / "prefs.db");
            // 40 values of 2500 bytes make at least 100000 bytes, so that half the file still
            // holds many pages to damage.
            for (int i = 0; i < 40; ++i) store.setString("key" + std::to_string(i), std::string(2500, 'v'));
            store.flush();
        }
        sqlite3* db = nullptr;
        sqlite3_open((src / "prefs.db").c_str(), &db);
        // Brings everything into the main file and leaves write-ahead logging, because only
        // prefs.db itself is read below and content still in the log would be missed.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        truncatedDb = *platform::readFile(src / "prefs.db");
        truncatedDb.resize(truncatedDb.size() / 2);
        // Overwrites one byte in every 97 but leaves the first 4196 alone. SQLite's 100-byte
        // header stays whole, so the file still looks like a database and the damage shows only
        // further in.
        for (size_t i = 4096 + 100; i < truncatedDb.size(); i += 97) truncatedDb[i] = '\x5a';
    }
    const Case cases[] = {
        {"garbage", std::string(3000, '\x13')},
        {"text file", "this is not a database\n"},
        {"damaged pages", truncatedDb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "prefs.db";
        ASSERT_TRUE(platform::writeFile(path, c.contents));
        platform::LogCapture logs;
        {
            KeyValueStore store(path);
            // The store must start again on disk at the same path, not fall back to memory.
            EXPECT_FALSE(store.inMemory());
            EXPECT_TRUE(logs.contains("store: cannot use"));
            store.setString("fresh", "yes");
            EXPECT_TRUE(store.flush());
        }
        auto aside = asideFiles(dir, "prefs.db");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(*platform::readFile(aside[0]), c.contents) << "the old file is kept as it was";
        KeyValueStore again(path);
        EXPECT_EQ(again.getString("fresh"), "yes");
    }
}

// A sound store that cannot be written (its folder, or the file itself) is read, not moved aside;
// writes are not saved and say so once.
TEST(KeyValueStore, ReadableStoreThatCannotBeWrittenIsOpenedReadOnly) {
    struct Case {
        const char* what;
        mode_t folderMode, fileMode;
    };
    for (const Case& c : {Case{"folder not writable", 0555, 0644}, Case{"file write-protected", 0777, 0444},
                          Case{"neither", 0555, 0444}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The test does not create the "ro" folder, so the store has to make it on its first open.
        const std::string folder = dir / "ro", path = folder + "/prefs.db";
        {
            KeyValueStore store(path);
            store.setString("usrconf", "saved");
            store.setInt("n", 7);
            ASSERT_TRUE(store.flush());
        }
        // Taken after the first store has closed, so these are the settled bytes to compare with
        // at the end.
        const std::string before = *platform::readFile(path);
        platform::LogCapture logs;
        {
            // Declared before the store, so it is destroyed after it: the store also has to close
            // while the rights are still missing.
            platform_test::WithoutWriteRights locked(folder, c.folderMode, path, c.fileMode);
            KeyValueStore store(path);
            EXPECT_FALSE(store.inMemory());
            EXPECT_TRUE(store.readOnly());
            EXPECT_EQ(store.getString("usrconf"), "saved");
            EXPECT_EQ(store.getInt("n"), 7);
            store.setString("usrconf", "changed");
            store.remove("n");
            EXPECT_FALSE(store.flush());
            store.setInt("n", 8);
            EXPECT_FALSE(store.flush());
            EXPECT_EQ(store.getString("usrconf"), "saved");
        }
        // Three changes are refused across two flushes, yet just one line may say so.
        size_t notSaved = 0;
        for (const auto& line : logs.lines()) notSaved += line.find("settings not saved") != std::string::npos;
        EXPECT_EQ(notSaved, 1u) << "reported once";
        EXPECT_FALSE(logs.contains("moving it aside"));
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
        EXPECT_EQ(*platform::readFile(path), before) << "the file is left as it was";
        KeyValueStore again(path);
        EXPECT_FALSE(again.readOnly());
        EXPECT_EQ(again.getString("usrconf"), "saved");
    }
}

TEST(KeyValueStore, UnusablePathFallsBackToMemory) {
    TempDir dir;
    // The file's folder is a regular file: nothing can be created there.
    ASSERT_TRUE(platform::writeFile(dir / "blocker", "x"));
    platform::LogCapture logs;
    KeyValueStore store(dir / "blocker/prefs.db");
    EXPECT_TRUE(store.inMemory());
    // The fallback still has to work as a store for as long as the object lives.
    store.setInt("n", 5);
    EXPECT_EQ(store.getInt("n"), 5);
    EXPECT_TRUE(logs.contains("in memory"));
}

TEST(KeyValueStore, UserDefaultCanBePointedAtATestFile) {
    TempDir dir;
    platform::setUserDefaultPath(dir / "ud.db");
    platform::userDefault().setBool("1.0.0", true);
    platform::userDefault().flush();
    // Setting the same path again must not lose the value saved under it.
    platform::setUserDefaultPath(dir / "ud.db");
    EXPECT_TRUE(platform::userDefault().getBool("1.0.0"));
    EXPECT_EQ(platform::userDefault().path(), dir / "ud.db");
    platform::setUserDefaultPath(dir / "other.db");
}
