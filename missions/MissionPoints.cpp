/*
 * Maps the digits in child names to the children's transforms. InitPoints fills the map, and until
 * it has run every lookup falls back to the registry's own transform.
 */
#include "missions/MissionPoints.h"

#include "missions/authoring/MissionText.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(MissionPoints);

void MissionPoints::Visit(Fields& f) {
    f("points", points);
}

bool MissionPoints::InitPoints(std::string& error) {
    points.clear();
    Points.clear();
    built = true;
    for (const auto& child : gameObject().children()) {
        std::string key(FirstDigitRun(child->name()));
        // The list takes the entry before the map tests the key, so after a duplicate it holds one
        // entry the map lacks.
        points.push_back({key, &child->transform()});
        if (!Points.emplace(key, &child->transform()).second) {
            error = Str("child '", child->name(), "': the point number '", key, "' is already registered");
            return false;
        }
    }
    return true;
}

Transform& MissionPoints::operator[](const std::string& key) {
    auto it = Points.find(key);
    if (it != Points.end() && it->second) return *it->second;
    return transform();
}

}  // namespace vantrel
