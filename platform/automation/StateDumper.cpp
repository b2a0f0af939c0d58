/*
 * Writes one snapshot of the game as a line of JSON and flushes it, so a program reading along
 * gets it at once.
 */
#include "platform/automation/StateDumper.h"

#include <string>

#include "platform/content/Json.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace vantrel {

void StateDumper::Write() {
    Json dump = Json::object();
    dump["t"] = Time::time();
    dump["time_scale"] = Time::timeScale();
    dump["scene"] = Engine::Get().activeScene().name();
    Json log = Json::array();
    for (auto& line : capture_.lines())
        log.push_back({{"level", Log::LevelName(line.level)}, {"text", line.text}});
    // Cleared before the sections run, so lines logged while they are written are left for the
    // next dump.
    capture_.Clear();
    dump["log"] = std::move(log);
    sections_.WriteAll(dump);
    std::string text = dump.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

}  // namespace vantrel
