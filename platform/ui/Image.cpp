/*
 * Reads an image's content fields and works out how much of its rectangle a straight fill shows.
 * The amount is held within 0 to 1, so the filled part stays inside the rectangle.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"

VANTREL_ENUM_NAMES(vantrel::ImageType, "Simple", "Filled");
VANTREL_ENUM_NAMES(vantrel::FillMethod, "Horizontal", "Vertical", "Radial360");

namespace vantrel {

VANTREL_COMPONENT(Image);

void Image::Visit(Fields& f) {
    Graphic::Visit(f);
    f("sprite", sprite);
    // "type" in content names the component itself.
    f("image_type", type);
    f("fill_method", fill_method);
    f("fill_origin", fill_origin);
    f("fill_clockwise", fill_clockwise);
    f("fill_amount", fill_amount_);
}

// Content writes the field directly; bring it into range once it is read.
void Image::Awake() {
    SetFillAmount(fill_amount_);
}

void Image::SetFillAmount(float amount) {
    // NaN and infinities of either sign become 0, an empty fill.
    fill_amount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

UiRect Image::FilledRect(const UiRect& rect) const {
    if (type != ImageType::Filled || fill_method == FillMethod::Radial360) return rect;
    int axis = fill_method == FillMethod::Horizontal ? 0 : 1;
    UiRect out = rect;
    float shown = rect.size()[axis] * fill_amount_;
    // For x from 100 to 300 and amount 0.25, 50 units show: 250 to 300 with origin 1, 100 to 150
    // with another value.
    if (fill_origin == 1)
        out.min[axis] = rect.max[axis] - shown;
    else
        out.max[axis] = rect.min[axis] + shown;
    return out;
}

}  // namespace vantrel
