#include "platform/desktop/DesktopOptions.h"

#include <charconv>
#include <string_view>

namespace vantrel {

namespace {
template <class T>
bool Number(std::string_view text, T& out, T min, T max) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}
}  // namespace

const char* DesktopOptions::Usage() {
    return "usage: vantrel [--content DIR] [--scene NAME] [--prefs PATH] [--seed N] [--fullscreen]\n"
           "               [--width W] [--height H] [--dev] [--screenshot FILE] [--frames N]\n"
           "keys: WASD or arrows move, R/F or PageUp/PageDown fly up/down, Space jump, J attack, K "
           "fireball,\n"
           "      E eat, Q ally, Escape back, F12 screenshot\n";
}

std::optional<DesktopOptions> DesktopOptions::Parse(int argc, const char* const* argv, std::string& error) {
    DesktopOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--dev")
            o.dev = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--content" || a == "--scene" || a == "--prefs" || a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = std::string(a) + " needs a value";
                return std::nullopt;
            }
            std::string& field = a == "--content" ? o.content
                                 : a == "--scene" ? o.scene
                                 : a == "--prefs" ? o.prefs
                                                  : o.screenshot;
            field = std::string(v);
        } else if (a == "--seed") {
            uint32_t seed = 0;
            if (!value(v)) return std::nullopt;
            if (!Number<uint32_t>(v, seed, 0, UINT32_MAX)) {
                error = "--seed takes a whole number from 0 to 4294967295";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--width" || a == "--height" || a == "--frames") {
            if (!value(v)) return std::nullopt;
            int n = 0;
            bool frames = a == "--frames";
            if (!Number<int>(v, n, frames ? 1 : 64, frames ? 100000000 : 16384)) {
                error =
                    std::string(a) + (frames ? " takes a count from 1" : " takes pixels from 64 to 16384");
                return std::nullopt;
            }
            (a == "--width" ? o.width : a == "--height" ? o.height : o.frames) = n;
        } else {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace vantrel
