#pragma once
// A picture that images and sprite renderers draw: a content file sprites/NAME.png, or pixels made at run
// time (a downloaded banner). A name without a file still gives a sprite, flagged missing, so a typo shows on
// screen (the renderer draws a placeholder) while the game runs on.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/net/Http.h"

namespace vantrel {

// A content sprite larger than this (8192 x 8192) is refused before it is decoded.
inline constexpr int64_t kMaxSpritePixels = int64_t(8192) * 8192;

class Sprite {
public:
    // One sprite per file, shared. A missing or unreadable file logs one warning and gives a missing sprite;
    // an empty name gives none.
    static std::shared_ptr<const Sprite> LoadAsset(std::string_view name);
    // A sprite over part of a picture: rect (x, y, width, height) and pivot in pixels of the picture, clamped
    // to it. The renderer uploads the pixels once per sprite.
    static std::shared_ptr<const Sprite> FromPixels(std::shared_ptr<const RgbaImage> pixels, glm::vec4 rect,
                                                    glm::vec2 pivot, std::string name = "runtime");

    const std::string& AssetName() const { return name_; }
    // Content-relative file, "sprites/NAME.png"; empty for run-time sprites.
    const std::string& path() const { return path_; }
    bool missing() const { return missing_; }
    // Size of the whole picture; 0 when missing.
    int width() const { return width_; }
    int height() const { return height_; }
    glm::vec4 rect() const { return rect_; }
    glm::vec2 pivot() const { return pivot_; }
    // Run-time pixels; null for file sprites, whose picture the renderer reads from path().
    const RgbaImage* pixels() const { return pixels_.get(); }

private:
    std::string name_;
    std::string path_;
    bool missing_ = false;
    int width_ = 0;
    int height_ = 0;
    glm::vec4 rect_{0.0f};
    glm::vec2 pivot_{0.0f};
    std::shared_ptr<const RgbaImage> pixels_;
};

}  // namespace vantrel
