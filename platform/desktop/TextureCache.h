#pragma once
// The GPU pictures of sprites: content files decoded with SDL_image and run-time pixels, uploaded on first
// use. Content pictures share a few atlas pages (each picture with a copy of its edge around it, so smooth
// filtering never reaches a neighbour), which lets the UI draw many of them in one call; a picture too large
// for a page and run-time pixels keep a texture of their own. A sprite that is missing or will not decode
// draws as a magenta checkerboard, so the fault shows.
#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/desktop/AtlasPacker.h"
#include "platform/ui/Sprite.h"

namespace vantrel {

class TextureCache {
public:
    // Atlas pages are this size at most (smaller where the GPU's textures must be), with this margin; pictures
    // past the last page keep textures of their own.
    static constexpr int PageWidth = 2048;
    static constexpr int PageHeight = 1024;
    static constexpr int Padding = 2;
    static constexpr int MaxPages = 4;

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
    // drawn, each atlas picture in the place it had; Init again for the built-in ones.
    void ContextLost();

private:
    struct Entry {
        std::weak_ptr<const Sprite> source;
        GLuint texture = 0;  // own texture, or the placeholder; 0 for an atlas picture
        bool owned = false;
        int page = -1;  // the atlas page, or -1
        glm::ivec2 at{0};
        glm::ivec2 size{0};
        bool uploaded = false;
    };
    struct Page {
        GLuint texture = 0;
        int pictures = 0;
    };
    struct Pixels {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;
    };
    static bool Decode(const Sprite& sprite, Pixels& out);
    static GLuint Upload(int width, int height, const unsigned char* rgba, bool smooth);
    // Makes the entry for a sprite not seen before (or seen before a context loss, when it keeps its place).
    void Load(const Sprite& sprite, Entry& e);
    bool UploadToPage(Entry& e, const Pixels& pixels);
    void Forget(Entry& e);

    std::unordered_map<const Sprite*, Entry> entries_;
    AtlasPacker packer_{PageWidth, PageHeight, Padding, MaxPages};
    std::vector<Page> pages_;
    std::vector<unsigned char> staging_;
    GLuint white_ = 0;
    GLuint placeholder_ = 0;
};

}  // namespace vantrel
