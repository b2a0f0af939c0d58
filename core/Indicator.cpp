/*
 * Passes a need's value to an image fill and its low state to an animator, remembering both even
 * without either part.
 */
#include "core/Indicator.h"

#include "platform/content/ComponentRegistry.h"

namespace vantrel {

VANTREL_COMPONENT(Indicator);

void Indicator::Visit(Fields& f) {
    f("fill", fill);
    f("anim", anim);
}

void Indicator::SetValue(float v) {
    if (fill) fill->SetFillAmount(v);
    value = v;
}

void Indicator::SetPanic(bool p) {
    if (p == panic) return;
    if (anim) anim->SetBool("LOW", p);
    panic = p;
}

}  // namespace vantrel
