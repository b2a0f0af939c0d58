#pragma once
// The game's data files, read through one layer so that they can come from a folder or a phone's package.
// Every read of content goes through here; nothing lists a folder at run time (a folder that is walked has an
// index file, see List). Safe to call from any thread: the scene loader and the HTTP worker read too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Content {
public:
    // Where the bytes come from. Folder reads files of the content folder directly; RWops reads through SDL's
    // file streams, which on a phone open the files packed inside the app (the root is then a path inside the
    // package, usually empty) and on the desktop open the same files as Folder does.
    enum class Backend { Folder, RWops };

    // The content folder; defaults to ./content, or $VANTREL_CONTENT when set. On a phone the default is the
    // package's own files (an empty root).
    static void SetRoot(std::string root);
    static std::string Root();
    // Defaults to RWops on Android and to Folder elsewhere, or to $VANTREL_CONTENT_BACKEND ("folder" or
    // "rwops") when set.
    static void SetBackend(Backend backend);
    static Backend CurrentBackend();
    static const char* BackendName(Backend backend);

    // The file's full name, for log lines and as a cache key.
    static std::string PathOf(std::string_view relative);
    static bool Exists(std::string_view relative);
    static std::optional<std::string> ReadText(std::string_view relative);
    static std::optional<std::vector<unsigned char>> ReadBytes(std::string_view relative);

    // The file names (not paths) a folder's index file lists (`<folder>/index.txt`, one name per line, written
    // by the generator that fills the folder) that end with the extension, sorted. A folder without an index
    // lists nothing, with an error line.
    static std::vector<std::string> List(std::string_view folder, std::string_view extension);
    static constexpr std::string_view IndexFile = "index.txt";
    // The scene the game starts in: "menu", else "game", else "demo", the first the content has.
    static std::string StartScene();
};

}  // namespace vantrel
