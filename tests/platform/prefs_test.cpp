/*
 * These tests drive PlayerPrefs through its static calls, first as a plain in-memory store and
 * then backed by a SQLite file. The store is one shared state per process, so tests close it
 * before and after use, and the fixture gives each of its tests a private folder. A typical test
 * sets values, calls Save or Close, and then checks the result either by reopening the store or
 * through a second SQLite connection that bypasses it. Two tests move the work into a child
 * process, one to kill it in the middle of saving and one to run without root.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/SqliteBlocks.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/platform/AsNobody.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A second connection to the store file, to see what is really on disk.
class RawDb {
public:
    // Creates the file when it is missing, so code that must not create one checks for existence
    // first. The check is EXPECT because a gtest ASSERT returns from its function and does not
    // compile in a constructor.
    explicit RawDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK)
            << path;
    }
    // SQLite usually hands out a handle even when opening fails, and it must still be closed;
    // closing a null handle does nothing.
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Returns the first column of the first row as text, or "<error>" when the statement does not
    // compile or yields no row, so a failed query shows up as a mismatch in the caller's
    // comparison. The text is read as a C string and ends at the first NUL.
    std::string Text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string result = "<error>";
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The column text belongs to the statement, so it is copied into result before this call
        // frees it.
        sqlite3_finalize(stmt);
        return result;
    }
    void Exec(const char* sql) {
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

private:
    sqlite3* db_ = nullptr;
};

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller opens it as a store.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class PlayerPrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // An earlier test in the same process may have left the store open, and its pending
        // changes belong to that test's file.
        PlayerPrefs::Close();
        // The process id and test name keep test binaries running side by side out of each other's
        // folders.
        dir =
            fs::temp_directory_path() / Str("vantrel-prefs-", getpid(), "-",
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run with the same process id could have left files here.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "prefs.sqlite").string();
    }
    void TearDown() override {
        // Must come before the folder is removed, since closing writes pending changes to the
        // file.
        PlayerPrefs::Close();
        fs::remove_all(dir);
    }

    // Lists the stores that were moved aside in a folder. The "-wal" and "-shm" companions SQLite
    // keeps beside a database are left out, so one moved store counts once.
    std::vector<fs::path> AsideFiles(const fs::path& folder) const {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                found.push_back(entry.path());
        }
        // Directory iteration has no defined order.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir;
    std::string path;
};

TEST(PlayerPrefs, KeysHoldOneTypeAndReadTheDefaultAsTheOther) {
    // From here on no file is open, so the whole test runs against memory.
    PlayerPrefs::Close();
    PlayerPrefs::SetInt("gold", 7);
    PlayerPrefs::SetString("allies", "0,2");
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 7);
    // There is no conversion between types: the stored 7 does not come back as "7" but as the
    // caller's default.
    EXPECT_EQ(PlayerPrefs::GetString("gold", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetString("allies"), "0,2");
    EXPECT_EQ(PlayerPrefs::GetInt("allies", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

    // A write of the other type replaces the key's type.
    PlayerPrefs::SetString("gold", "lots");
    EXPECT_EQ(PlayerPrefs::GetInt("gold", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("gold"), "lots");

    PlayerPrefs::DeleteKey("gold");
    EXPECT_FALSE(PlayerPrefs::HasKey("gold"));
    EXPECT_TRUE(PlayerPrefs::HasKey("allies"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("allies"));

    // Without a file nothing is durable, and Save says so.
    EXPECT_TRUE(PlayerPrefs::Path().empty());
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::Close();
}

// The platform's preference folder is the very file saved games have always used on the desktop, so a saved
// game already there keeps loading.
TEST_F(PlayerPrefsFile, DefaultPathIsTheFolderSavedGamesAlwaysUsed) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;  // empty: no folder is known, with an error line
    };
    const std::string home = (dir / "home").string(), data = (dir / "data").string();
    // An absolute XDG_DATA_HOME wins over HOME, and HOME serves when it is unset. A relative
    // XDG_DATA_HOME yields no path at all, even though HOME is usable there.
    const Case cases[] = {
        {data, home, data + "/vantrel/prefs.sqlite"},
        {std::nullopt, home, home + "/.local/share/vantrel/prefs.sqlite"},
        {"relative/dir", home, ""},
        {std::nullopt, std::nullopt, ""},
    };
    // The value is copied because later setenv calls may invalidate the pointer getenv returns.
    // nullopt keeps an unset variable distinct from an empty one, so the original state can be
    // restored exactly.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto set = [](const char* name, const std::optional<std::string>& value) {
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    };
    const std::optional<std::string> old_xdg = saved("XDG_DATA_HOME"), old_home = saved("HOME");
    // A relative folder would land in the working folder.
    const fs::path old_cwd = fs::current_path();
    fs::current_path(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        // Plants a store at the literal expected path before asking for the default one. Reading
        // 12 back through DefaultPath below then shows that both name the same file.
        if (!c.expected.empty()) {
            fs::create_directories(fs::path(c.expected).parent_path());
            ASSERT_TRUE(PlayerPrefs::Open(c.expected));
            PlayerPrefs::SetInt("HigestLevel", 12);
            ASSERT_TRUE(PlayerPrefs::Save());
            PlayerPrefs::Close();
        }
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // Created after the planting step, so the error count covers just the DefaultPath call.
        Log::Capture cap;
        const std::string found = PlayerPrefs::DefaultPath();
        EXPECT_EQ(found, c.expected);
        if (c.expected.empty()) {
            EXPECT_EQ(cap.Count(LogLevel::Error), 1);
            continue;
        }
        EXPECT_TRUE(PlayerPrefs::Open(found));
        EXPECT_EQ(PlayerPrefs::GetInt("HigestLevel"), 12);
        PlayerPrefs::Close();
    }
    // TearDown deletes dir, and a process whose working folder is gone can no longer resolve
    // relative paths.
    fs::current_path(old_cwd);
    set("XDG_DATA_HOME", old_xdg);
    set("HOME", old_home);
}

TEST_F(PlayerPrefsFile, ValuesSurviveReopeningTheFile) {
    // Neither "a" nor "b" exists yet, so Open has to create the missing parent folders.
    std::string nested = (dir / "a" / "b" / "prefs.sqlite").string();
    // Would break out of a quoted SQL literal if text were pasted into statements. It is used both
    // as a value and as a key, because both reach the database.
    const std::string tricky = "it's \"quoted\"'); DROP TABLE prefs; --";
    // The explicit length keeps the bytes after the NUL; without it the string would be just "a".
    const std::string with_nul("a\0b", 3);
    ASSERT_TRUE(PlayerPrefs::Open(nested));
    EXPECT_EQ(PlayerPrefs::Path(), nested);
    PlayerPrefs::SetInt("max", INT_MAX);
    PlayerPrefs::SetInt("min", INT_MIN);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetString("tricky", tricky);
    PlayerPrefs::SetString(tricky, "key too");
    PlayerPrefs::SetString("nul", with_nul);
    PlayerPrefs::SetString("utf8", "Drache \xE2\x9C\x93");
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    // Closing empties the memory copy, so the reads after the next Open must come from the file.
    EXPECT_FALSE(PlayerPrefs::HasKey("max"));

    ASSERT_TRUE(PlayerPrefs::Open(nested));
    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), INT_MIN);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // A stored empty string is a value, not a missing key, so the default "x" is not used.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "x"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("empty", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("tricky"), tricky);
    EXPECT_EQ(PlayerPrefs::GetString(tricky), "key too");
    EXPECT_EQ(PlayerPrefs::GetString("nul"), with_nul);
    EXPECT_EQ(PlayerPrefs::GetString("utf8"), "Drache \xE2\x9C\x93");
    PlayerPrefs::Close();

    // These checks pin the layout on disk: write-ahead logging, the format number in user_version,
    // and kind 0 for integers, which makes the row for INT_MAX read "0:2147483647".
    RawDb raw(nested);
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("PRAGMA user_version"), std::to_string(PlayerPrefs::FormatVersion));
    EXPECT_EQ(raw.Text("SELECT kind || ':' || int_value FROM prefs WHERE key = 'max'"), "0:2147483647");
}

TEST_F(PlayerPrefsFile, OnlySavedChangesReachTheFile) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetString("c", "three");
    ASSERT_TRUE(PlayerPrefs::Save());
    // This connection stays open across the later saves. Each query finishes its statement, so it
    // holds no old snapshot and the next one sees the latest commit.
    RawDb raw(path);
    auto on_disk = [&] {
        // The inner query fixes the order, since group_concat alone promises none.
        return raw.Text("SELECT group_concat(key, ',') FROM (SELECT key FROM prefs ORDER BY key)");
    };
    EXPECT_EQ(on_disk(), "a,b,c");

    PlayerPrefs::SetInt("d", 4);
    PlayerPrefs::DeleteKey("a");
    // The set and the delete are still only in memory.
    EXPECT_EQ(on_disk(), "a,b,c");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(on_disk(), "b,c,d");

    // Deleting everything, then writing again, leaves only the new key.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("e", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(on_disk(), "e");

    // Close keeps pending changes.
    PlayerPrefs::SetInt("f", 6);
    PlayerPrefs::Close();
    EXPECT_EQ(on_disk(), "e,f");
}

// A kill saves the gold: once the store has saved its keys before, marking and writing them again takes
// nothing from the heap, neither in the store nor inside SQLite (whose blocks the counter sees under the
// sanitizer).
TEST_F(PlayerPrefsFile, ASteadySaveOfTheSameKeysTakesNoHeap) {
    // SQLite takes its allocator only before it starts; a run of every test in one process may start it
    // first.
    if (!SqliteBlocks::Install()) GTEST_SKIP() << "SQLite was started before the store in this process";
    // The allocator has to be installed before this, as opening the store starts SQLite.
    ASSERT_TRUE(PlayerPrefs::Open(path));
    // Longer than a string keeps in place, so its node's room for the name counts too.
    const char* const keys[] = {"GoldCurrent", "GoldTotal", "KillsOfTheLongestNamedKind"};
    size_t allocations = 0;
    // Rounds 0 and 1 warm up and rounds 2 to 5 are counted. The values differ every round, so each
    // save has something to write; the last round leaves 5 * 10 + k, that is 50, 51 and 52.
    for (int round = 0; round < 6; ++round) {
        AllocationCounter counter;
        for (int k = 0; k < 3; ++k) PlayerPrefs::SetInt(keys[k], round * 10 + k);
        ASSERT_TRUE(PlayerPrefs::Save());
        // The first saves meet each size of block for the first time.
        if (round >= 2) allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    RawDb raw(path);
    EXPECT_EQ(
        raw.Text("SELECT group_concat(key || '=' || int_value, ',') FROM (SELECT * FROM prefs ORDER BY key)"),
        "GoldCurrent=50,GoldTotal=51,KillsOfTheLongestNamedKind=52");
}

TEST_F(PlayerPrefsFile, FailedSaveIsReportedAndRetriedByTheNextSave) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("gold", 10);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("gold", 20);
    {
        // Another writer holds the file: the save cannot take its lock.
        RawDb other(path);
        // Takes the write lock at once without changing anything. SQLite allows one writer at a
        // time, even with write-ahead logging.
        other.Exec("BEGIN IMMEDIATE");
        Log::Capture cap;
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(cap.Count(LogLevel::Error), 1);
        EXPECT_TRUE(cap.Contains(path));
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 20);
    // Nothing is set again before this call, so it succeeds in writing 20 only if the failed save
    // left the key marked as changed.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(RawDb(path).Text("SELECT int_value FROM prefs WHERE key = 'gold'"), "20");
}

// Loops saves of one counter into many keys until killed. Reports each finished save through the pipe.
[[noreturn]] void RunSaver(const std::string& path, int report_fd) {
    // Never outlive a test binary that dies early.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Log::SetEcho(false);
    if (!PlayerPrefs::Open(path)) _exit(2);
    // Carries on from the last value on disk, so the counter keeps growing from one killed child
    // to the next.
    int n = PlayerPrefs::GetInt("k0");
    // Bounds the loop if no kill comes. The child then exits normally, which the parent reports as
    // a failure.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        ++n;
        // All 50 keys and the label carry the same n, so a save that landed in part would show up
        // as differing values.
        for (int k = 0; k < 50; ++k) PlayerPrefs::SetInt(Str("k", k), n);
        PlayerPrefs::SetString("label", Str("save ", n));
        if (!PlayerPrefs::Save()) _exit(3);
        // Sent only after Save returned, so a number in the pipe stands for a finished save. The
        // child leaves through _exit to skip the exit handlers and static destructors it inherited
        // from the test binary.
        if (write(report_fd, &n, sizeof n) != sizeof n) _exit(4);
    }
    _exit(0);
}

TEST_F(PlayerPrefsFile, KilledDuringSavesLeavesTheLastCompleteSave) {
    // The kill delays come from a fixed seed, so a failing run can be repeated with the seed it names;
    // VANTREL_KILL_SEED=N tries others.
    const char* seed_text = std::getenv("VANTREL_KILL_SEED");
    // Text that is not a number gives seed 0.
    unsigned seed = seed_text ? unsigned(std::strtoul(seed_text, nullptr, 10)) : 20261225u;
    SCOPED_TRACE(Str("seed ", seed, " (VANTREL_KILL_SEED)"));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    // The value found on disk after the last round; a later round must not fall below it.
    int previous = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(Str("round ", round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The store is closed at this point in every round, because an SQLite connection must not
        // be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunSaver(path, fds[1]);
        }
        // The parent's copy of the write end has to go, or the loop that drains the pipe after the
        // kill would wait forever instead of reaching end of file.
        close(fds[1]);
        // The first round may kill the child while it creates the file; later ones wait for saves to flow.
        int reported = 0, n = 0;
        if (round > 0) {
            // Blocks until the child has finished one save, so the random delay starts while saves
            // are under way.
            ASSERT_EQ(read(fds[0], &reported, sizeof reported), ssize_t(sizeof reported));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped, its file locks are gone and no more reports can arrive, so the
        // drain below gets the final count.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "saver exited with " << status;
        while (read(fds[0], &n, sizeof n) == ssize_t(sizeof n)) reported = n;
        close(fds[0]);

        // Opening a RawDb would create a missing file and hide that the child died before making
        // one.
        if (fs::exists(path)) {
            EXPECT_EQ(RawDb(path).Text("PRAGMA integrity_check"), "ok");
        }
        ASSERT_TRUE(PlayerPrefs::Open(path));
        int saved = PlayerPrefs::GetInt("k0");
        // A save that returned is kept; at most the one in flight may have landed too.
        EXPECT_GE(saved, std::max(reported, previous));
        // The kill can fall between Save returning and the report being written. With 41 as the
        // last report, the file may hold 41 or 42, but not 43.
        EXPECT_LE(saved, reported + 1);
        for (int k = 0; k < 50; ++k) {
            std::string key = Str("k", k);
            // A value of 0 means no save ever landed, and then none of the keys may exist.
            EXPECT_EQ(PlayerPrefs::HasKey(key), saved > 0) << key;
            EXPECT_EQ(PlayerPrefs::GetInt(key), saved) << key;
        }
        EXPECT_EQ(PlayerPrefs::GetString("label"), saved > 0 ? Str("save ", saved) : "");
        previous = saved;
        PlayerPrefs::Close();
    }
    // Guards against a run in which no child saved anything and the other checks held trivially.
    EXPECT_GT(previous, 0);
}

TEST_F(PlayerPrefsFile, UnreadableFileIsMovedAsideAndTheStoreStartsFresh) {
    // A valid store big enough to span many pages, to cut short below.
    std::string valid_path = (dir / "valid.sqlite").string();
    ASSERT_TRUE(PlayerPrefs::Open(valid_path));
    // The values alone take 300 * 100 = 30000 bytes; keys and page overhead lift the file past the
    // 32768 bytes required below.
    for (int k = 0; k < 300; ++k) PlayerPrefs::SetString(Str("key", k), std::string(100, 'x'));
    PlayerPrefs::Close();
    const std::string valid = ReadBytes(valid_path);
    // Also shows that closing moved the data into the main file, since bytes left in the
    // write-ahead log would be missing from this copy.
    ASSERT_GT(valid.size(), 8 * 4096u);

    std::string foreign_path = (dir / "foreign.sqlite").string();
    // The temporary connection closes at the end of the statement, so the file is complete when it
    // is read below.
    RawDb(foreign_path).Exec("CREATE TABLE scores (name TEXT, score INTEGER)");
    std::string newer_path = (dir / "newer.sqlite").string();
    ASSERT_TRUE(PlayerPrefs::Open(newer_path));
    PlayerPrefs::Close();
    RawDb(newer_path).Exec("PRAGMA user_version = 99");

    std::mt19937 rng(7);
    std::string garbage(10000, '\0');
    for (char& c : garbage) c = char(rng());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases fail at different depths. SQLite's header is 100 bytes long, so 60 bytes cut into
    // it, while the longer cuts keep a valid header and lack later pages. The last two are sound
    // databases that this store must not take over.
    const Case cases[] = {
        {"garbage", garbage},
        {"text", "GoldCurrent=100\n"},
        {"cut inside the header", valid.substr(0, 60)},
        {"cut to the first page", valid.substr(0, 4096)},
        {"cut in half", valid.substr(0, valid.size() / 2)},
        {"cut by one page", valid.substr(0, valid.size() - 4096)},
        {"another program's database", ReadBytes(foreign_path)},
        {"a newer format", ReadBytes(newer_path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = dir / "case";
        // An empty folder per case lets the number of files set aside equal the attempt number.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string store = (folder / "prefs.sqlite").string();
        // Twice in a row, so a second bad file must not take the first one's place.
        for (size_t attempt = 1; attempt <= 2; ++attempt) {
            // On the second attempt this replaces the fresh store that the first one created.
            WriteBytes(store, c.bytes);
            Log::Capture cap;
            ASSERT_TRUE(PlayerPrefs::Open(store));
            std::vector<fs::path> aside = AsideFiles(folder);
            ASSERT_EQ(aside.size(), attempt);
            // Starting over is a warning, not an error, because the store is usable again
            // afterwards.
            EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
            EXPECT_EQ(cap.Count(LogLevel::Error), 0);
            EXPECT_TRUE(cap.Contains(store));
            // Looks for a file that is named in the log and still holds the bad bytes unchanged.
            // Both files match in content on the second attempt, but the capture is new, so the
            // name has to come from this attempt's log lines.
            bool names_new_aside = false;
            for (auto& file : aside)
                names_new_aside |= cap.Contains(file.string()) && ReadBytes(file) == c.bytes;
            EXPECT_TRUE(names_new_aside);

            // The shortened copies once held key0; nothing is salvaged from a file that was set
            // aside.
            EXPECT_FALSE(PlayerPrefs::HasKey("key0"));
            PlayerPrefs::SetInt("fresh", int(attempt));
            PlayerPrefs::Close();
            ASSERT_TRUE(PlayerPrefs::Open(store));
            EXPECT_EQ(PlayerPrefs::GetInt("fresh"), int(attempt));
            PlayerPrefs::Close();
        }
    }
}

TEST_F(PlayerPrefsFile, EntriesOutsideTheStoredTypesAreSkipped) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("good", 3);
    PlayerPrefs::Close();
    // Kind 0 marks an integer, but 9000000000 is above INT_MAX (2147483647), so the row cannot be
    // held as an int.
    RawDb(path).Exec("INSERT INTO prefs VALUES ('huge', 0, 9000000000, NULL)");
    Log::Capture cap;
    ASSERT_TRUE(PlayerPrefs::Open(path));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("huge"));
    // One bad row costs that entry alone; the file itself stays in use.
    EXPECT_TRUE(AsideFiles(dir).empty());
}

TEST_F(PlayerPrefsFile, UnusableLocationFallsBackToMemory) {
    // Each obstacle blocks the store differently: a folder at the store's own path, a plain file
    // where a parent folder is needed, and a named pipe.
    fs::create_directories(dir / "folder" / "prefs.sqlite");
    WriteBytes(dir / "file", "not a folder");
    // Opening a pipe for reading normally waits for a writer, so a store that simply tried it
    // could hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        LogLevel level;
    };
    const Case cases[] = {
        {(dir / "folder" / "prefs.sqlite").string(), LogLevel::Error},
        {(dir / "file" / "prefs.sqlite").string(), LogLevel::Error},
        {(dir / "pipe").string(), LogLevel::Error},
        {"", LogLevel::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Log::Capture cap;
        EXPECT_FALSE(PlayerPrefs::Open(c.path));
        EXPECT_EQ(cap.Count(c.level), 1);
        // Together with the count above, this rules out further lines at any other level.
        EXPECT_EQ(int(cap.lines().size()), 1);
        EXPECT_TRUE(cap.Contains(c.path));
        EXPECT_TRUE(PlayerPrefs::Path().empty());
        // Never a silent in-memory game: the game tells the player progress is not kept.
        EXPECT_TRUE(PlayerPrefs::CannotSave());
        PlayerPrefs::SetInt("gold", 5);
        EXPECT_EQ(PlayerPrefs::GetInt("gold"), 5);
        EXPECT_FALSE(PlayerPrefs::Save());
        PlayerPrefs::Close();
        // The flag belongs to the failed Open and is cleared by Close, so the next case starts
        // clean.
        EXPECT_FALSE(PlayerPrefs::CannotSave());
    }
    // Whatever blocked the path is left where it was and is not moved aside like an unreadable
    // store.
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "prefs.sqlite"));
    EXPECT_TRUE(fs::is_empty(dir / "folder" / "prefs.sqlite"));
    EXPECT_EQ(ReadBytes(dir / "file"), "not a folder");
}

// A store that can be read but not written keeps the saved progress, tries every save again and writes
// everything once the file can be written. Run in a child without root, for whom permissions do not count.
TEST_F(PlayerPrefsFile, ReadOnlyStoreLoadsAndSavesOnceItCanBeWritten) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("gold", 7);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    // The child reports through its exit code, since failed gtest checks there would not reach
    // this process. Besides the codes named in the message below, 11 and 17 mean chmod failed, 14
    // that CannotSave was false after the read-only open, and 16 that the failed saves lost the
    // new value or cleared the flag.
    const int code = RunAsNobody({dir, path}, [&] {
        // The folder is locked as well because SQLite creates its "-wal" and "-shm" files next to
        // the database.
        if (chmod(path.c_str(), 0444) != 0 || chmod(dir.c_str(), 0555) != 0) return 11;
        if (!PlayerPrefs::Open(path)) return 12;
        if (PlayerPrefs::GetInt("gold") != 7) return 13;
        if (!PlayerPrefs::CannotSave()) return 14;
        PlayerPrefs::SetInt("gold", 9);
        if (PlayerPrefs::Save() || PlayerPrefs::Save()) return 15;
        if (PlayerPrefs::GetInt("gold") != 9 || !PlayerPrefs::CannotSave()) return 16;
        if (chmod(dir.c_str(), 0755) != 0 || chmod(path.c_str(), 0644) != 0) return 17;
        // No new set and no reopen happens first: the pending 9 is still marked as changed, and
        // the successful save also clears CannotSave.
        if (!PlayerPrefs::Save() || PlayerPrefs::CannotSave()) return 18;
        PlayerPrefs::Close();
        if (!PlayerPrefs::Open(path) || PlayerPrefs::GetInt("gold") != 9) return 19;
        PlayerPrefs::Close();
        return 0;
    });
    EXPECT_EQ(code, 0) << "10 cannot drop root, 12 not opened, 13 progress not loaded, "
                          "15 a save claimed success, 18 no save once writable, 19 lost";
    // A child that stopped early leaves the folder without write permission, which would keep an
    // owner other than root from deleting its files in TearDown.
    fs::permissions(dir, fs::perms::owner_all);
}

}  // namespace
}  // namespace vantrel
