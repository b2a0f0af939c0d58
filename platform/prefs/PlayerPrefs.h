#pragma once
// The preference store: ints and strings by key, read from memory and saved to one SQLite file (the saved
// game). Game thread only. Before Open (and after a failed Open) it works purely in memory.
#include <string>
#include <string_view>

namespace vantrel {

class PlayerPrefs {
public:
    // A key holds either an int or a string: reading it as the other type yields the default.
    static int GetInt(std::string_view key, int default_value = 0);
    static std::string GetString(std::string_view key, std::string_view default_value = "");
    static bool HasKey(std::string_view key);

    // Writes change memory only, until the next Save.
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every change since the last Save as one transaction. True once the changes are on disk; false
    // when the store runs in memory or the write failed (logged, and the changes stay pending for a retry).
    static bool Save();

    // Loads the store file, creating it and its folders when missing. A file that is not a readable store is
    // moved aside and the store starts fresh; when the file cannot be used at all (or the path is empty: no
    // folder is known), the store runs in memory with an error line, and CannotSave says so.
    // A file that can be read but not written is loaded and saved to once it can be (see CannotSave).
    // Returns whether the store is backed by the file. Discards whatever was in memory before.
    static bool Open(const std::string& path);
    // Saves pending changes, closes the file and leaves an empty in-memory store.
    static void Close();
    // True while progress does not reach the device: the last Open could not use its file (the session runs in
    // memory), or the file could be read but the last save could not be written (a read-only file or folder, a
    // full disk; the changes are kept and every Save tries again).
    static bool CannotSave();
    // The file in use, or empty when the store runs in memory.
    static const std::string& Path();
    // The per-user store file, prefs.sqlite in the folder the platform gives the app for its data (SDL's
    // preference folder): on a Linux desktop $XDG_DATA_HOME/vantrel/, else ~/.local/share/vantrel/, as it has
    // always been. Empty, with an error line, when the platform knows none.
    static std::string DefaultPath();
    // The app's name for that folder.
    static constexpr const char* PrefFolderApp = "vantrel";

    // The format version written to PRAGMA user_version.
    static constexpr int FormatVersion = 1;
};

}  // namespace vantrel
