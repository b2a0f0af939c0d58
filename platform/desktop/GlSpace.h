#pragma once
// The one place where our left-handed world (+X right, +Y up, +Z ahead) meets OpenGL's conventions: the
// projection into GL's clip space, the winding GL must treat as front-facing, and the screen's pixel space.
#include <GLES3/gl3.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

namespace vantrel::gl_space {

// Camera space (+Z ahead) to GL clip space (x right, y up, depth -1 near to 1 far). The left-handed
// projection keeps +Z ahead, so nothing is mirrored on the way.
inline glm::mat4 ClipFromCamera(float fov_degrees, float aspect, float near_plane, float far_plane) {
    return glm::perspectiveLH_NO(glm::radians(fov_degrees), aspect, near_plane, far_plane);
}

// Our meshes wind (b - a) x (c - a) out of the surface. Seen from outside through a left-handed view, such a
// face runs clockwise on screen.
constexpr GLenum FrontFace = GL_CW;

// Screen pixels, origin bottom left and +Y up (as the UI measures them; GL's window origin is also there).
inline glm::mat4 ClipFromScreen(float width, float height) {
    return glm::ortho(0.0f, width, 0.0f, height, -1.0f, 1.0f);
}

}  // namespace vantrel::gl_space
