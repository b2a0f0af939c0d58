#pragma once
// How the sky looks: a gradient from the colour overhead through the horizon to the colour below, and an
// optional sun disc placed opposite the sun light's direction. Content file skies/NAME.json, shared by name.
#include <memory>
#include <string>
#include <string_view>

#include "platform/content/Fields.h"

namespace vantrel {

class SkyMaterial {
public:
    Color top{0.25f, 0.5f, 0.9f, 1.0f};
    Color horizon{0.75f, 0.85f, 0.95f, 1.0f};
    Color bottom{0.45f, 0.45f, 0.5f, 1.0f};
    // Above 1 the horizon band narrows; below 1 it widens.
    float horizon_sharpness = 1.0f;
    bool sun = true;
    Color sun_color{1.0f, 0.95f, 0.8f, 1.0f};
    // Angular radius of the disc, degrees.
    float sun_size = 3.0f;

    void Visit(Fields& f);

    // Cached by name. A missing or malformed file gives null, logged once.
    static std::shared_ptr<const SkyMaterial> LoadAsset(std::string_view name);
    // Null, with an error line naming `name`, when the text is not a JSON object; unknown or bad fields are
    // logged and keep their defaults.
    static std::shared_ptr<const SkyMaterial> FromText(std::string_view text, std::string name);
    const std::string& AssetName() const { return name_; }

    // The colour seen looking in a direction with this upward component (-1 straight down .. 1 straight up).
    Color GradientAt(float up) const;

private:
    std::string name_;
};

}  // namespace vantrel
