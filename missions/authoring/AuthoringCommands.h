#pragma once
// The authoring commands of the mission controller, the point registry and the level switcher, run on a
// scene file's document. One session is one load of the scene: the point registry's dictionary, built by
// InitPoints, lives only as long as the session, as it lives only as long as an editor session.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "missions/authoring/SceneDocument.h"

namespace vantrel {

class AuthoringSession {
public:
    explicit AuthoringSession(SceneDocument& document) : doc(document) {}

    // The commands by name, in the usual authoring order.
    static const std::vector<std::string_view>& Commands();
    static bool IsCommand(std::string_view name);

    // Runs one command; false when it failed, with error() saying where (file and line, or the child) and why.
    bool Run(std::string_view command, const std::optional<std::string>& arg = std::nullopt);
    const std::string& error() const { return error_; }
    // Lines for the user about what the commands did (summaries, previews, what was skipped).
    const std::vector<std::string>& notes() const { return notes_; }

private:
    using Doc = SceneDocument::Doc;
    using Pointer = SceneDocument::Pointer;

    bool InitPoints();
    bool ParseMissions();
    bool ParseDescriptions();
    bool SetReward();
    bool SetMission(const std::optional<std::string>& arg);
    bool DestroyOldMission();
    bool InstatuateSetActiveObj();
    bool Sort();
    bool InitSetActiveObj();

    bool Fail(std::string where, std::string message);
    bool Controller(Pointer& node, Doc*& component);
    bool Registry(Pointer& node);
    bool Switcher(Pointer& node, Doc*& component);
    // Reads the text file a controller field names; `assigned` is false when the field names none.
    bool ReadText(Doc& controller, const char* field, const char* what, std::string& path, std::string& text,
                  bool& assigned);
    Doc& Tasks(Doc& controller);

    SceneDocument& doc;
    std::string error_;
    std::vector<std::string> notes_;
    // InitPoints' dictionary: point number to reference, and the registry's own reference.
    std::optional<std::map<std::string, std::string>> points_;
    std::string registry_ref_;
};

}  // namespace vantrel
