/*
 * Pushes the distances set in content to the camera found in Start, once there and then from each
 * Update.
 */
#include "core/CullDistances.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(CullDistances);

void CullDistances::Visit(Fields& f) { f("distances", distances); }

void CullDistances::Start() {
    camera = GetComponent<Camera>();
    Apply();
}

void CullDistances::Update() { Apply(); }

void CullDistances::Apply() {
    // Comparing first spares the setter call on frames where nothing changed.
    if (camera && camera->layer_cull_distances != distances) camera->SetLayerCullDistances(distances);
}

}  // namespace vantrel
