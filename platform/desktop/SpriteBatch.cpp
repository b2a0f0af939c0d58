/*
 * Gathers triangles in two CPU lists and sends them to GL as one indexed draw per Flush. Begin
 * sets the matrix and fog, Use picks the texture and mode stamped on the vertices that follow, and
 * the shape methods append to the lists. A draw sees the uniforms and textures in force when it is
 * issued, so older triangles must go out before either changes. Triangles wait until a Flush, the
 * next Begin or a Use that replaces a texture they sample, so a run of drawing ends with Flush.
 */
#include "platform/desktop/SpriteBatch.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/Shaders.h"

namespace vantrel {

namespace {
// Clamps first, so the cast stays in range, then rounds to nearest: 0.5 gives 128 and 1.7 gives
// 255.
uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

SpriteBatch::~SpriteBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

// The names are zeroed so the destructor cannot delete objects of a new context that reuse them.
// The plain texture is forgotten as well, so SetPlainTexture is needed again besides Init.
void SpriteBatch::ContextLost() {
    program_.ContextLost();
    vao_ = vbo_ = ibo_ = 0;
    texture_ = glyphs_ = plain_ = 0;
    pictures_pending_ = glyphs_pending_ = false;
    vertices_.clear();
    indices_.clear();
}

bool SpriteBatch::Init() {
    if (!program_.Build("sprite", shaders::SpriteVertex, shaders::SpriteFragment)) return false;
    u_matrix_ = program_.Uniform("u_matrix");
    u_texture_ = program_.Uniform("u_texture");
    u_glyphs_ = program_.Uniform("u_glyphs");
    u_camera_ = program_.Uniform("u_camera");
    u_fog_ = program_.Uniform("u_fog");
    u_fog_color_ = program_.Uniform("u_fog_color");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this binding, so it must be made while vao_ is bound; Flush then
    // gets the index buffer back with vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised, so byte 255 reaches the shader as 1.0; the mode below is not, so 2 arrives as
    // 2.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, mode)));
    glBindVertexArray(0);
    // Room for 1024 quads, at 4 vertices and 6 indices each.
    vertices_.reserve(4096);
    indices_.reserve(6144);
    return true;
}

void SpriteBatch::Begin(const glm::mat4& matrix, const glm::vec3& camera, const glm::vec4& fog,
                        const glm::vec3& fog_color) {
    // Triangles already collected belong to the old matrix and fog, so they are drawn before the
    // uniforms change.
    Flush();
    program_.Use();
    glUniformMatrix4fv(u_matrix_, 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(u_texture_, 0);
    glUniform1i(u_glyphs_, 1);
    glUniform3fv(u_camera_, 1, glm::value_ptr(camera));
    glUniform4fv(u_fog_, 1, glm::value_ptr(fog));
    glUniform3fv(u_fog_color_, 1, glm::value_ptr(fog_color));
    texture_ = glyphs_ = 0;
}

void SpriteBatch::Use(GLuint texture, SpriteMode mode) {
    // The mode goes with each vertex, and a soft spot samples nothing: only another texture of the kind the
    // collected triangles sample needs a draw of its own.
    // A plain white picture is the vertex colour alone: nothing to sample either.
    if (mode == SpriteMode::Texture && texture == plain_ && plain_ != 0) mode = SpriteMode::Plain;
    mode_ = mode;
    if (mode == SpriteMode::Texture && texture != texture_) {
        // Flushes while texture_ still names the old picture. With only glyphs or soft spots
        // collected, the picture can change without a draw: picture 5, glyph page 9 and picture 5
        // again stay one run, and picture 6 then ends it.
        if (pictures_pending_) Flush();
        texture_ = texture;
    } else if (mode == SpriteMode::Glyph && texture != glyphs_) {
        if (glyphs_pending_) Flush();
        glyphs_ = texture;
    }
}

void SpriteBatch::MarkPending() {
    if (mode_ == SpriteMode::Texture) pictures_pending_ = true;
    if (mode_ == SpriteMode::Glyph) glyphs_pending_ = true;
}

void SpriteBatch::Push(const glm::vec3& p, const glm::vec2& uv, const uint8_t c[4]) {
    vertices_.push_back({p, uv, {c[0], c[1], c[2], c[3]}, {uint8_t(mode_), 0, 0, 0}});
}

void SpriteBatch::Quad(const glm::vec3 p[4], const glm::vec2 uv[4], const Color& color) {
    uint8_t c[4] = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    // An alpha below about 0.002 rounds to 0. Returning before MarkPending keeps an invisible
    // shape from forcing a draw later.
    if (c[3] == 0) return;
    uint32_t base = uint32_t(vertices_.size());
    MarkPending();
    for (int i = 0; i < 4; ++i) Push(p[i], uv[i], c);
    // Two triangles share the diagonal from corner 0 to corner 2: with base 8 the indices are 8,
    // 9, 10 and 8, 10, 11.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// uv_min belongs to the min corner and need not be the smaller value: a picture whose rows run
// downwards passes a larger v there.
void SpriteBatch::Rect(glm::vec2 min, glm::vec2 max, glm::vec2 uv_min, glm::vec2 uv_max, const Color& color) {
    const glm::vec3 p[4] = {{min.x, min.y, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}, {min.x, max.y, 0}};
    const glm::vec2 uv[4] = {
        {uv_min.x, uv_min.y}, {uv_max.x, uv_min.y}, {uv_max.x, uv_max.y}, {uv_min.x, uv_max.y}};
    Quad(p, uv, color);
}

void SpriteBatch::Triangle(const glm::vec3 p[3], const glm::vec2 uv[3], const Color& color) {
    uint8_t c[4] = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    if (c[3] == 0) return;
    uint32_t base = uint32_t(vertices_.size());
    MarkPending();
    for (int i = 0; i < 3; ++i) Push(p[i], uv[i], c);
    indices_.insert(indices_.end(), {base, base + 1, base + 2});
}

void SpriteBatch::Flush() {
    pictures_pending_ = glyphs_pending_ = false;
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    // Another program may have been put in use since Begin; the uniforms set there stay with this
    // one.
    program_.Use();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphs_);
    // Unit 0 stays the active one, which the rest of the renderer binds on.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Fresh storage each time: the driver need not wait for the previous draw to finish with the old one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, nullptr);
    ++draw_calls_;
    triangles_ += (long long)(indices_.size() / 3);
    glBindVertexArray(0);
    vertices_.clear();
    indices_.clear();
}

}  // namespace vantrel
