// The authoring tool: runs the mission controller's, point registry's and level switcher's authoring commands
// on a stored scene file, as the scene editor would, and writes the scene back when every command succeeded.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "missions/authoring/AuthoringCommands.h"
#include "missions/authoring/SceneDocument.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace {

// The caller picks the stream: requested help goes to stdout, a usage error to stderr. The command
// names come from the session's own list, so this text follows it.
void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: vantrel-author [--content DIR] --scene NAME COMMAND [ARG]\n"
                 "       vantrel-author [--content DIR] --scene NAME --run COMMAND,COMMAND,...\n"
                 "Runs authoring commands on content/scenes/NAME.json in one load and writes the scene back when\n"
                 "all of them succeed; on a failure it prints where, leaves the file as it was and exits 1.\n"
                 "Commands:");
    // A string_view need not end in a zero byte, hence the printing by explicit length.
    for (std::string_view c : vantrel::AuthoringSession::Commands())
        std::fprintf(to, " %.*s", int(c.size()), c.data());
    std::fprintf(to, "\nSetMission takes an optional task index (else the controller's `mission`).\n");
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// The result therefore has at least one element, and judging the pieces is left to the command
// check in main.
std::vector<std::string> SplitCommas(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        out.emplace_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

}  // namespace

// Exit codes: 0 for help, a written scene or one that needed no change; 1 when a command or the
// save fails; 2 for bad arguments or a scene that cannot be loaded.
int main(int argc, char** argv) {
    using namespace vantrel;
    std::string content, scene;
    std::vector<std::string> commands;
    // Optional, so that a missing argument stays distinct from an empty one.
    std::optional<std::string> arg;
    bool run_list = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        }
        // Checked ahead of the branches below, which step to the next argument without looking
        // whether there is one.
        if ((a == "--content" || a == "--scene" || a == "--run") && i + 1 >= argc) {
            std::fprintf(stderr, "vantrel-author: %s needs a value\n", argv[i]);
            return 2;
        }
        if (a == "--content") {
            content = argv[++i];
        } else if (a == "--scene") {
            scene = argv[++i];
        } else if (a == "--run") {
            run_list = true;
            // A repeated --run adds to the list, so its commands run after those of the earlier
            // one.
            for (std::string& c : SplitCommas(argv[++i])) commands.push_back(c);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "vantrel-author: unknown option %s\n", argv[i]);
            Usage(stderr);
            return 2;
        } else {
            // Words with a single dash land here too, so "-1" can be given as a command's
            // argument.
            positional.emplace_back(a);
        }
    }
    if (!run_list) {
        if (positional.empty() || positional.size() > 2) {
            Usage(stderr);
            return 2;
        }
        commands.push_back(positional[0]);
        if (positional.size() == 2) arg = positional[1];
    } else if (!positional.empty()) {
        std::fprintf(stderr, "vantrel-author: --run takes its commands in one comma-separated list\n");
        return 2;
    }
    if (scene.empty()) {
        std::fprintf(stderr, "vantrel-author: --scene NAME is required\n");
        Usage(stderr);
        return 2;
    }
    // The name becomes part of a file name under content/scenes, so separators and the two dot
    // names are refused to keep it a single path component.
    if (scene.find('/') != std::string::npos || scene.find('\\') != std::string::npos || scene == ".." ||
        scene == ".") {
        std::fprintf(stderr, "vantrel-author: a scene is named, not given as a path: %s\n", scene.c_str());
        return 2;
    }
    // All names are checked before the scene is loaded, so a misspelt third command stops the run
    // before the first has done anything.
    for (const std::string& c : commands)
        if (!AuthoringSession::IsCommand(c)) {
            std::fprintf(stderr, "vantrel-author: unknown command '%s'\n", c.c_str());
            Usage(stderr);
            return 2;
        }
    if (!content.empty()) Content::SetRoot(content);

    SceneDocument document;
    std::string error;
    if (!document.Load(scene, error)) {
        std::fprintf(stderr, "vantrel-author: %s\n", error.c_str());
        return 2;
    }
    AuthoringSession session(document);
    // Notes pile up over the session. This index remembers how many are printed: with 3 shown and
    // 2 added, the next call prints entries 3 and 4.
    size_t shown = 0;
    auto show_notes = [&] {
        for (; shown < session.notes().size(); ++shown) std::printf("%s\n", session.notes()[shown].c_str());
    };
    for (const std::string& c : commands) {
        bool ok = session.Run(c, run_list ? std::nullopt : arg);
        // Printed before the result is looked at, so the notes of a failing command appear as
        // well.
        show_notes();
        if (!ok) {
            std::fprintf(stderr, "%s\nvantrel-author: %s failed; %s is unchanged\n", session.error().c_str(), c.c_str(),
                         document.path().c_str());
            // Leaves before Save, so changes that earlier commands made in memory never reach the
            // file.
            return 1;
        }
    }
    if (!document.Changed()) {
        std::printf("%s: unchanged\n", document.path().c_str());
        return 0;
    }
    if (!document.Save(error)) {
        std::fprintf(stderr, "vantrel-author: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: written\n", document.path().c_str());
    return 0;
}
