// The dump's `render` section: what drawing cost, per frame, where a backend draws (null headless).
#include "platform/headless/DumpSections.h"
#include "platform/render/RenderSystem.h"

namespace vantrel {

VANTREL_DUMP_SECTION(render) {
    const RenderStats& s = RenderSystem::Get().stats;
    if (s.frames == 0) return;
    const double frames = double(s.frames);
    section = Json{{"draws", s.draws},
                   {"triangles", s.triangles},
                   {"frames", s.frames},
                   {"mean_draws", double(s.total_draws) / frames},
                   {"mean_triangles", double(s.total_triangles) / frames},
                   {"max_draws", s.max_draws},
                   {"max_triangles", s.max_triangles}};
}

}  // namespace vantrel
