// Any bytes as a picture: the structure check, then the decoding the game does for downloaded and content
// pictures. A picture that passes the check must decode in bounded time (libFuzzer's -timeout catches a
// decoder that spins), and a decoded one matches the size the check read.
#include <SDL_image.h>

#include "fuzz/FuzzSupport.h"
#include "platform/base/ImageCheck.h"
#include "platform/net/Http.h"

using namespace vantrel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int64_t kMaxPixels = 512 * 512;
    const ImageCheck check = CheckImage(fuzz::Text(data, size), kMaxPixels);
    if (check.ok()) {
        fuzz::Require(check.type != nullptr);
        fuzz::Require(uint64_t(check.width) * check.height <= uint64_t(kMaxPixels));
    }
    RgbaImage image;
    const std::string error = Http::DecodeImage(fuzz::Text(data, size), kMaxPixels, image);
    if (!check.ok()) fuzz::Require(error == check.error);
    if (error.empty()) {
        fuzz::Require(image.width == int(check.width) && image.height == int(check.height));
        fuzz::Require(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4);
    }
    return 0;
}
