/*
 * Reads the current framebuffer back from GL and writes it as an opaque PNG, and makes a file name
 * from the local time. Save must run with the GL context current and before the buffers are
 * swapped.
 */
#include "platform/desktop/Screenshot.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <ctime>
#include <vector>

#include "platform/base/Log.h"

namespace vantrel {

bool Screenshot::Save(const std::string& path, glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) {
        Log::Error(Str("Screenshot: nothing drawn to save to ", path));
        return false;
    }
    size_t row = size_t(size.x) * 4;
    std::vector<unsigned char> pixels(row * size_t(size.y));
    // Rows are packed with no padding, matching the size of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom to top, a file's top to bottom; the window shows no transparency, nor should the
    // file.
    std::vector<unsigned char> flipped(pixels.size());
    // With a height of 3, file row 0 comes from GL row 2. Alpha is forced to 255.
    for (int y = 0; y < size.y; ++y) {
        const unsigned char* src = &pixels[size_t(size.y - 1 - y) * row];
        unsigned char* dst = &flipped[size_t(y) * row];
        for (size_t x = 0; x < row; x += 4) {
            dst[x] = src[x], dst[x + 1] = src[x + 1], dst[x + 2] = src[x + 2], dst[x + 3] = 255;
        }
    }
    // The surface borrows the pixels without copying, so `flipped` must outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), size.x, size.y, 32, int(row),
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(Str("Screenshot: ", SDL_GetError()));
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (ok)
        Log::Info(Str("Screenshot: saved ", size.x, "x", size.y, " to ", path));
    else
        Log::Error(Str("Screenshot: cannot write ", path, " (", IMG_GetError(), ")"));
    return ok;
}

std::string Screenshot::DefaultName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    // Names go down to the second, so two calls within one second give the same name.
    std::strftime(name, sizeof(name), "vantrel-%Y%m%d-%H%M%S.png", &local);
    return name;
}

}  // namespace vantrel
