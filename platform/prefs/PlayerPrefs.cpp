#include "platform/prefs/PlayerPrefs.h"

#include <SDL_filesystem.h>
#include <SDL_error.h>
#include <SDL_stdinc.h>
#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <variant>
#include <vector>

#include <unistd.h>

#include "platform/base/Log.h"
#include "platform/prefs/SqliteBlocks.h"
#include "platform/system/Services.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// "VNTR": tells our store files apart from any other SQLite database at the same path.
constexpr int ApplicationId = 0x564E5452;
constexpr int KindInt = 0;
constexpr int KindText = 1;

constexpr const char* SchemaSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " int_value INTEGER,"
    " text_value TEXT,"
    " CHECK ((kind = 0 AND typeof(int_value) = 'integer' AND text_value IS NULL) OR"
    "        (kind = 1 AND int_value IS NULL AND typeof(text_value) = 'text'))"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1447973970;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(ApplicationId == 1447973970 && PlayerPrefs::FormatVersion == 1, "keep SchemaSql in step");

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

using Value = std::variant<int, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// sqlite3_close_v2 defers the close until the statements are finalized, so members may go in any order.
struct Connection {
    Db db;
    Stmt replace;
    Stmt remove;
    Stmt remove_all;
    // Kept compiled like the rest: a save comes with every kill, and compiling takes the heap each time.
    Stmt begin;
    Stmt commit;
};

using KeySet = std::set<std::string, std::less<>>;

// The store's memory and its file, kept by the host's Services.
struct Store : Service {
    Values values;
    // Keys set or deleted since the last save, and whether everything was deleted first.
    KeySet dirty;
    // The nodes of keys already saved, with their names' room, for the next keys set: the saves that come
    // with every kill then mark their keys without the heap.
    std::vector<KeySet::node_type> spare_keys;
    bool cleared = false;
    std::string path;
    Connection connection;
    // The file was loaded but cannot be written (read-only file or folder, full disk): every Save tries again.
    bool unsaved = false;
    // Open was asked for a file and could not use one: the session runs in memory and the player is told.
    bool open_failed = false;
};

Store& State() {
    return Services::Current().Get<Store>();
}

// Unreadable: the file is damaged or not our store, so it is moved aside. Failed: the file may be fine but
// cannot be used now (no permission, locked, a directory), so it is left untouched.
enum class Outcome { Ok, Unreadable, Failed };

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string reason;
    Connection connection;
    Values values;
    int malformed = 0;
};

Outcome Classify(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? Outcome::Unreadable : Outcome::Failed;
}

// A statement of ours that does not compile against a file claiming to be ours (no such table or column)
// means the file is damaged; any other error (busy, I/O) says nothing about the file.
Outcome ClassifyPrepare(int rc) {
    return (rc & 0xff) == SQLITE_ERROR ? Outcome::Unreadable : Classify(rc);
}

bool Fail(Attempt& attempt, Outcome outcome, std::string reason) {
    attempt.outcome = outcome;
    attempt.reason = std::move(reason);
    return false;
}

bool FailSql(Attempt& attempt, sqlite3* db, int rc) {
    return Fail(attempt, Classify(rc), sqlite3_errmsg(db));
}

Stmt Prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return Stmt(stmt);
}

// Runs a statement whose first row's first column is wanted.
bool QueryFirst(Attempt& attempt, sqlite3* db, const char* sql, std::string* text, sqlite3_int64* number) {
    int rc = SQLITE_OK;
    Stmt stmt = Prepare(db, sql, rc);
    if (rc != SQLITE_OK) return FailSql(attempt, db, rc);
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return FailSql(attempt, db, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    if (text) {
        auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        *text = chars ? chars : "";
    }
    if (number) *number = sqlite3_column_int64(stmt.get(), 0);
    return true;
}

bool LoadRows(Attempt& attempt, sqlite3* db) {
    int rc = SQLITE_OK;
    Stmt stmt = Prepare(db, "SELECT key, kind, int_value, text_value FROM prefs", rc);
    if (rc != SQLITE_OK) return Fail(attempt, ClassifyPrepare(rc), sqlite3_errmsg(db));
    sqlite3_stmt* row = stmt.get();
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            ++attempt.malformed;
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                        sqlite3_column_bytes(row, 0));
        sqlite3_int64 kind = sqlite3_column_int64(row, 1);
        if (kind == KindInt && sqlite3_column_type(row, 2) == SQLITE_INTEGER) {
            sqlite3_int64 number = sqlite3_column_int64(row, 2);
            if (number >= INT_MIN && number <= INT_MAX) {
                attempt.values.emplace(std::move(key), static_cast<int>(number));
                continue;
            }
        } else if (kind == KindText && sqlite3_column_type(row, 3) == SQLITE_TEXT) {
            auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(row, 3));
            attempt.values.emplace(std::move(key), std::string(chars, sqlite3_column_bytes(row, 3)));
            continue;
        }
        ++attempt.malformed;
    }
    return rc == SQLITE_DONE || FailSql(attempt, db, rc);
}

bool CheckIdentity(Attempt& attempt, sqlite3* db, bool& is_new) {
    std::string check;
    if (!QueryFirst(attempt, db, "PRAGMA quick_check", &check, nullptr)) return false;
    if (check != "ok") return Fail(attempt, Outcome::Unreadable, "integrity check: " + check);
    sqlite3_int64 app_id = 0, version = 0, objects = 0;
    if (!QueryFirst(attempt, db, "PRAGMA application_id", nullptr, &app_id) ||
        !QueryFirst(attempt, db, "PRAGMA user_version", nullptr, &version) ||
        !QueryFirst(attempt, db, "SELECT count(*) FROM sqlite_schema", nullptr, &objects))
        return false;
    is_new = app_id == 0 && version == 0 && objects == 0;
    if (is_new) return true;
    if (app_id != ApplicationId) return Fail(attempt, Outcome::Unreadable, "not a preference store");
    if (version > PlayerPrefs::FormatVersion)
        return Fail(attempt, Outcome::Unreadable, Str("written in a newer format (version ", version, ")"));
    if (version < 1) return Fail(attempt, Outcome::Unreadable, Str("unknown format version ", version));
    return true;
}

// A path as an SQLite URI, so query options can follow it.
std::string FileUri(const std::string& path, const char* options) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?" + options;
}

bool LoadRows(Attempt& attempt, sqlite3* db);
bool CheckIdentity(Attempt& attempt, sqlite3* db, bool& is_new);

// Reads a store that cannot be written, so the progress in it still counts. The second form also works where
// the folder is read-only and the WAL's shared-memory file cannot be made.
Attempt ReadOnlyFile(const std::string& path) {
    Attempt attempt;
    for (const char* options : {"mode=ro", "immutable=1"}) {
        attempt = {};
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(FileUri(path, options).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) {
            Fail(attempt, Outcome::Failed, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
            continue;
        }
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_busy_timeout(raw, 250);
        bool is_new = false;
        if (!CheckIdentity(attempt, raw, is_new)) continue;
        if (is_new) {
            Fail(attempt, Outcome::Failed, "an empty file");
            continue;
        }
        if (LoadRows(attempt, raw)) return attempt;
    }
    return attempt;
}

Attempt OpenFile(const std::string& path) {
    Attempt attempt;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        Fail(attempt, Outcome::Failed, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return attempt;
    }
    sqlite3_extended_result_codes(raw, 1);
    // The file comes from outside: its schema may not run functions or alter our connection.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(raw, 250);
    if (sqlite3_db_readonly(raw, "main") == 1) {
        Fail(attempt, Outcome::Failed, "the file is read-only");
        return attempt;
    }

    // Identity first, so a file that is not ours is not switched to WAL before it is moved aside.
    bool is_new = false;
    if (!CheckIdentity(attempt, raw, is_new)) return attempt;
    std::string mode;
    if (!QueryFirst(attempt, raw, "PRAGMA journal_mode = WAL", &mode, nullptr)) return attempt;
    if (mode != "wal") Log::Warning(Str("PlayerPrefs: ", path, " runs in journal mode ", mode, ", not WAL"));
    if ((rc = sqlite3_exec(raw, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        FailSql(attempt, raw, rc);
        return attempt;
    }
    if (is_new && (rc = sqlite3_exec(raw, SchemaSql, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        FailSql(attempt, raw, rc);
        if (!sqlite3_get_autocommit(raw)) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return attempt;
    }
    if (!LoadRows(attempt, raw)) return attempt;

    Connection& c = attempt.connection;
    c.replace = Prepare(
        raw, "INSERT OR REPLACE INTO prefs (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4)", rc);
    if (rc == SQLITE_OK) c.remove = Prepare(raw, "DELETE FROM prefs WHERE key = ?1", rc);
    if (rc == SQLITE_OK) c.remove_all = Prepare(raw, "DELETE FROM prefs", rc);
    if (rc == SQLITE_OK) c.begin = Prepare(raw, "BEGIN IMMEDIATE", rc);
    if (rc == SQLITE_OK) c.commit = Prepare(raw, "COMMIT", rc);
    if (rc != SQLITE_OK) {
        Fail(attempt, ClassifyPrepare(rc), sqlite3_errmsg(raw));
        c = {};
        return attempt;
    }
    c.db = std::move(db);
    return attempt;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Renames the store and its WAL and shared-memory files to a name not yet taken. The WAL must go with it:
// left behind, it would be replayed into the fresh store.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    std::string base = path + ".corrupt-" + Timestamp();
    aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) aside = Str(base, "-", n);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string from = path + suffix;
        if (*suffix && !fs::exists(from, ec)) continue;
        fs::rename(from, aside + suffix, ec);
        if (ec) {
            error = Str("cannot move ", from, ": ", ec.message());
            return false;
        }
    }
    return true;
}

int Step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The text stays where it is until Step has run and cleared the bindings, so SQLite need not copy it.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int WriteKey(Connection& c, const std::string& key, const Value* value) {
    if (!value) {
        BindText(c.remove.get(), 1, key);
        return Step(c.remove.get());
    }
    sqlite3_stmt* stmt = c.replace.get();
    BindText(stmt, 1, key);
    if (const int* number = std::get_if<int>(value)) {
        sqlite3_bind_int(stmt, 2, KindInt);
        sqlite3_bind_int(stmt, 3, *number);
        sqlite3_bind_null(stmt, 4);
    } else {
        sqlite3_bind_int(stmt, 2, KindText);
        sqlite3_bind_null(stmt, 3);
        BindText(stmt, 4, std::get<std::string>(*value));
    }
    return Step(stmt);
}

void MarkDirty(Store& s, std::string_view key) {
    auto at = s.dirty.lower_bound(key);
    if (at != s.dirty.end() && *at == key) return;
    if (s.spare_keys.empty()) {
        s.dirty.emplace_hint(at, key);
        return;
    }
    KeySet::node_type node = std::move(s.spare_keys.back());
    s.spare_keys.pop_back();
    node.value().assign(key);
    s.dirty.insert(at, std::move(node));
}

void ClearDirty(Store& s) {
    while (!s.dirty.empty()) s.spare_keys.push_back(s.dirty.extract(s.dirty.begin()));
}

void Set(std::string_view key, Value value) {
    Store& s = State();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        s.values.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        return;
    }
    MarkDirty(s, key);
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int default_value) {
    const Values& values = State().values;
    auto it = values.find(key);
    const int* number = it == values.end() ? nullptr : std::get_if<int>(&it->second);
    return number ? *number : default_value;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view default_value) {
    const Values& values = State().values;
    auto it = values.find(key);
    const std::string* text = it == values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return text ? *text : std::string(default_value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return State().values.contains(key);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& s = State();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    MarkDirty(s, key);
}

void PlayerPrefs::DeleteAll() {
    Store& s = State();
    s.values.clear();
    ClearDirty(s);
    s.cleared = true;
}

// A store loaded read-only becomes writable again once the file can be written (space freed, permission
// given back): the progress of the session is written then, not lost.
bool Reconnect(Store& s) {
    std::error_code ec;
    const fs::path folder = fs::path(s.path).parent_path();
    if (::access(s.path.c_str(), W_OK) != 0 || ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        return false;
    Attempt attempt = OpenFile(s.path);
    if (attempt.outcome != Outcome::Ok) return false;
    // The file's rows are what this session loaded; the session's changes go on top of them.
    s.connection = std::move(attempt.connection);
    Log::Info(Str("PlayerPrefs: ", s.path, " can be written again"));
    return true;
}

bool PlayerPrefs::Save() {
    Store& s = State();
    Connection& c = s.connection;
    if (!c.db && (!s.unsaved || !Reconnect(s))) return false;
    if (!s.cleared && s.dirty.empty()) return true;
    sqlite3* db = c.db.get();
    int rc = Step(c.begin.get());
    if (rc == SQLITE_OK && s.cleared) rc = Step(c.remove_all.get());
    for (auto key = s.dirty.begin(); rc == SQLITE_OK && key != s.dirty.end(); ++key) {
        auto it = s.values.find(*key);
        rc = WriteKey(c, *key, it == s.values.end() ? nullptr : &it->second);
    }
    if (rc == SQLITE_OK) rc = Step(c.commit.get());
    if (rc != SQLITE_OK) {
        std::string error = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!s.unsaved) Log::Error(Str("PlayerPrefs: saving to ", s.path, " failed: ", error));
        s.unsaved = true;
        return false;
    }
    ClearDirty(s);
    s.cleared = false;
    s.unsaved = false;
    return true;
}

// Open's work once the store is empty: true when the store is backed by the file.
static bool OpenStore(const std::string& path) {
    const char* in_memory = "; progress is kept in memory only this session";
    if (path.empty()) {
        Log::Error(Str("PlayerPrefs: no folder for the saved game is known", in_memory));
        return false;
    }
    // Before this process's first connection: SQLite takes its allocator only before it starts.
    SqliteBlocks::Install();
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec) && !fs::create_directories(folder, ec) && ec) {
        Log::Error(Str("PlayerPrefs: cannot create the folder of ", path, ": ", ec.message(), in_memory));
        return false;
    }
    // A folder, device or pipe is never moved aside, and a pipe would block the first read.
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
        Log::Error(Str("PlayerPrefs: cannot use ", path, ": it is not a regular file", in_memory));
        return false;
    }
    Attempt attempt = OpenFile(path);
    if (attempt.outcome == Outcome::Unreadable) {
        std::string aside, error;
        if (!MoveAside(path, aside, error)) {
            attempt.outcome = Outcome::Failed;
            attempt.reason += "; " + error;
        } else {
            Log::Warning(Str("PlayerPrefs: ", path, " is unreadable (", attempt.reason, "); moved it to ",
                             aside, " and starting a fresh store"));
            attempt = OpenFile(path);
        }
    }
    if (attempt.outcome == Outcome::Failed && fs::is_regular_file(path, ec)) {
        // Readable but not writable: the saved progress still loads, and every save tries the file again.
        Attempt read = ReadOnlyFile(path);
        if (read.outcome == Outcome::Ok) {
            Log::Error(Str("PlayerPrefs: ", path, " cannot be written (", attempt.reason,
                           "); the saved progress is loaded and saving will be tried again"));
            Store& s = State();
            s.values = std::move(read.values);
            s.path = path;
            s.unsaved = true;
            return true;
        }
    }
    if (attempt.outcome != Outcome::Ok) {
        Log::Error(Str("PlayerPrefs: cannot use ", path, " (", attempt.reason, ")", in_memory));
        return false;
    }
    if (attempt.malformed > 0)
        Log::Warning(Str("PlayerPrefs: ignored ", attempt.malformed, " malformed entries in ", path));
    Store& s = State();
    s.values = std::move(attempt.values);
    s.connection = std::move(attempt.connection);
    s.path = path;
    Log::Info(Str("PlayerPrefs: opened ", path, " (", s.values.size(), " keys)"));
    return true;
}

bool PlayerPrefs::Open(const std::string& path) {
    Close();
    const bool opened = OpenStore(path);
    State().open_failed = !opened;
    return opened;
}

void PlayerPrefs::Close() {
    Store& s = State();
    if (s.connection.db) Save();
    s.connection = {};
    s.values.clear();
    ClearDirty(s);
    s.cleared = false;
    s.path.clear();
    s.unsaved = false;
    s.open_failed = false;
}

bool PlayerPrefs::CannotSave() {
    const Store& s = State();
    return s.unsaved || s.open_failed;
}

const std::string& PlayerPrefs::Path() {
    return State().path;
}

std::string PlayerPrefs::DefaultPath() {
    // No organisation folder: on a Linux desktop SDL then answers $XDG_DATA_HOME/vantrel/ or
    // ~/.local/share/vantrel/, the folder saved games have always lived in; a phone answers the app's own
    // storage.
    std::unique_ptr<char, decltype(&SDL_free)> folder(SDL_GetPrefPath("", PrefFolderApp), &SDL_free);
    if (!folder) {
        Log::Error(Str("PlayerPrefs: the platform names no folder for saved games (", SDL_GetError(), ")"));
        return {};
    }
    fs::path path = fs::path(folder.get()) / "prefs.sqlite";
    // Only a relative $XDG_DATA_HOME, invalid by the XDG rules, gives a relative folder: the save would move
    // with the working folder.
    if (path.is_relative()) {
        Log::Error(Str("PlayerPrefs: the folder for saved games, ", folder.get(), ", is relative; not using it"));
        return {};
    }
    return path.string();
}

}  // namespace vantrel
