#pragma once
// Collects textured, coloured triangles (UI rectangles, glyphs, sprites, particles) and draws them in as few
// calls as the texture changes allow. A picture and a glyph page are bound at once (the vertex's mode picks
// which one it samples), so text between pictures breaks a run only when another page of either is needed.
// Its vertex and index lists are kept between frames, so steady drawing allocates nothing.
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/content/Fields.h"
#include "platform/desktop/GlProgram.h"

namespace vantrel {

// Plain: the vertex colour alone, what a white picture gives; the batch picks it for its plain texture.
enum class SpriteMode { Texture = 0, Glyph = 1, SoftSpot = 2, Plain = 3 };

class SpriteBatch {
public:
    SpriteBatch() = default;
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    bool Init();
    // The all-white picture: drawing with it samples nothing, so it never breaks a run of drawing.
    void SetPlainTexture(GLuint white) { plain_ = white; }
    // The GL context went with the program and buffers: forgets them without deleting; Init again after.
    void ContextLost();

    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        uint8_t color[4];
        uint8_t mode[4];  // the SpriteMode, padded
    };

    // Starts a run of drawing with a matrix into clip space; fog applies in world space (3D sprites).
    void Begin(const glm::mat4& matrix, const glm::vec3& camera = glm::vec3(0.0f),
               const glm::vec4& fog = glm::vec4(0.0f), const glm::vec3& fog_color = glm::vec3(0.0f));
    // Texture and mode for what follows: a picture for Texture, a glyph page for Glyph. Draws what was
    // collected first only when it samples another texture of that kind.
    void Use(GLuint texture, SpriteMode mode);
    // Corners counter-clockwise from the first; uv in the same order.
    void Quad(const glm::vec3 p[4], const glm::vec2 uv[4], const Color& color);
    // An axis-aligned rectangle in the plane z = 0 (screen space).
    void Rect(glm::vec2 min, glm::vec2 max, glm::vec2 uv_min, glm::vec2 uv_max, const Color& color);
    void Triangle(const glm::vec3 p[3], const glm::vec2 uv[3], const Color& color);
    void Flush();
    // Draws and triangles since the counters were last reset, for the frame's cost.
    int draw_calls() const { return draw_calls_; }
    long long triangles() const { return triangles_; }
    void ResetCounters() { draw_calls_ = 0, triangles_ = 0; }

private:
    void Push(const glm::vec3& p, const glm::vec2& uv, const uint8_t c[4]);

    GlProgram program_;
    void MarkPending();

    GLint u_matrix_ = -1, u_texture_ = -1, u_glyphs_ = -1, u_camera_ = -1, u_fog_ = -1, u_fog_color_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint texture_ = 0;  // the picture, on unit 0
    GLuint glyphs_ = 0;   // the glyph page, on unit 1
    GLuint plain_ = 0;
    // Whether what was collected samples the picture, the glyph page.
    bool pictures_pending_ = false, glyphs_pending_ = false;
    SpriteMode mode_ = SpriteMode::Texture;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    int draw_calls_ = 0;
    long long triangles_ = 0;
};

}  // namespace vantrel
