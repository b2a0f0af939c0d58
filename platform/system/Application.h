#pragma once
// App services: quit, the app identifier, the development-build flag and opening addresses with the system,
// which passes only addresses whose scheme is on the allow-list ("url_schemes" in the settings).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class UrlOpener;

class Application {
public:
    // Asks the host to end the app after the current frame; the host reads quitRequested().
    static void Quit();
    static bool quitRequested();
    static void ClearQuit();

    // From the settings.
    static std::string identifier();
    // The settings' flag, unless the host overrode it (the runner's --release and --dev).
    static bool isDevelopmentBuild();
    static void OverrideDevelopmentBuild(std::optional<bool> development);

    // Opens an address with the system. Refused, with a warning, when it is empty, longer than MaxUrlLength,
    // holds control characters, or has no scheme or one that is not allowed. Scheme letters are compared and
    // passed on in lower case; spaces, non-ASCII bytes and the other characters an address may not hold are
    // percent-encoded, so the system is always handed a plain ASCII address. True when it was handed over.
    static bool OpenURL(std::string_view url);
    // The address OpenURL would hand over, or nothing when it would refuse; does not log.
    static std::optional<std::string> CheckUrl(std::string_view url);
    static constexpr size_t MaxUrlLength = 8192;

    // Null: addresses are only recorded (headless runs).
    static void SetUrlOpener(std::unique_ptr<UrlOpener> opener);
    // Every address handed over, in order.
    static const std::vector<std::string>& OpenedUrls();
    static void ClearOpenedUrls();
};

}  // namespace vantrel
