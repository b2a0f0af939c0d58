#pragma once
// The point registry: its children are the numbered places of the campaign, found by the digits in their
// names. The authoring commands resolve the mission list's point numbers through it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Fields.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Transform.h"

namespace vantrel {

class MissionPoints : public Behaviour {
public:
    struct Point {
        std::string key;
        Ref<Transform> t_point;
        void Visit(Fields& f) {
            f("key", key);
            f("t_point", t_point);
        }
    };

    // Kept for display; the dictionary is what lookups use.
    std::vector<Point> points;

    void Visit(Fields& f) override;

    // Registers the children by the first run of digits in their names. False, with `error` naming the
    // child, at the first key that is already registered; the children after it stay out.
    bool InitPoints(std::string& error);
    // The registered point, or the registry's own transform.
    Transform& operator[](const std::string& key);
    bool Contains(const std::string& key) const { return Points.count(key) > 0; }
    bool Built() const { return built; }

private:
    std::map<std::string, Ref<Transform>> Points;
    bool built = false;
};

}  // namespace vantrel
