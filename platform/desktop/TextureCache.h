#pragma once
// The GPU pictures of sprites: content files decoded with SDL_image and run-time pixels, uploaded on first
// use. A sprite that is missing or will not decode draws as a magenta checkerboard, so the fault shows.
#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "platform/ui/Sprite.h"

namespace vantrel {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    bool Init();
    GLuint White() const { return white_; }
    GLuint Placeholder() const { return placeholder_; }

    struct Picture {
        GLuint texture = 0;
        // The sprite's part of the picture; uv_min at its bottom left corner.
        glm::vec2 uv_min{0.0f};
        glm::vec2 uv_max{1.0f};
    };
    Picture Get(const std::shared_ptr<const Sprite>& sprite);
    void Prune();
    // The GL context went with every picture: they are forgotten without deleting and load again when
    // drawn; Init again for the built-in ones.
    void ContextLost();

private:
    struct Entry {
        std::weak_ptr<const Sprite> source;
        GLuint texture = 0;
        bool owned = false;
    };
    GLuint Load(const Sprite& sprite);
    static GLuint Upload(int width, int height, const unsigned char* rgba, bool smooth);
    std::unordered_map<const Sprite*, Entry> entries_;
    GLuint white_ = 0;
    GLuint placeholder_ = 0;
};

}  // namespace vantrel
