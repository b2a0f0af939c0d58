#pragma once
// Text in the 3D world (floating numbers over creatures): laid out in the Transform's XY plane and readable
// to a viewer looking along its forward axis (+Z); ordered against sprites by its sorting order.
#include <string>
#include <vector>

#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/TextAnchor.h"

namespace vantrel {

enum class TextAlignment { Left, Center, Right };

class TextMesh : public Component {
public:
    std::string text;
    std::string font;
    // 0 is the font's own size.
    int font_size = 0;
    // World units per font unit.
    float character_size = 1.0f;
    // The point of the text block that sits at the Transform.
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Color color = Color::White();
    // A dark rim keeps a floating number readable over sky and snow; its alpha follows the text's. Clear
    // draws none.
    Color outline_color = Color::Clear();
    int sorting_order = 0;

    void Visit(Fields& f) override;

    // Live ones, for the renderer.
    static const TrackedList<TextMesh>& Live();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
