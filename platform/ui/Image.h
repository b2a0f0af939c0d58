#pragma once
// A sprite drawn in a UI rectangle, tinted by its colour; a filled image shows only part of it (a bar, a
// cooldown sweep) by its fill amount.
#include "platform/content/Fields.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace vantrel {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    // No sprite draws a plain rectangle of the colour.
    Asset<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fill_method = FillMethod::Radial360;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left, sweeping fill_amount * 360 degrees.
    int fill_origin = 0;
    bool fill_clockwise = true;

    void Visit(Fields& f) override;
    void Awake() override;

    float fill_amount() const { return fill_amount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

    // What the renderer draws: the sprite a selectable swapped in, else `sprite`.
    const Asset<Sprite>& DrawSprite() const { return override_sprite_ ? override_sprite_ : sprite; }
    void SetOverrideSprite(const Asset<Sprite>& s) {
        if (!(override_sprite_ == s)) override_sprite_ = s;
    }
    // The part of `rect` a horizontal or vertical fill shows; the whole of it otherwise.
    UiRect FilledRect(const UiRect& rect) const;

private:
    float fill_amount_ = 1.0f;
    Asset<Sprite> override_sprite_;
};

}  // namespace vantrel
