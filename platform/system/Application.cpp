/*
 * Answers app-wide requests from state held by the current Services, with defaults from the
 * settings. OpenURL and CheckUrl share one check that both judges an address and builds its
 * encoded form, so they cannot disagree. Only OpenURL logs, records the result and passes it to
 * the opener.
 */
#include "platform/system/Application.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/system/Services.h"
#include "platform/system/Settings.h"
#include "platform/system/Uri.h"
#include "platform/system/UrlOpener.h"

namespace vantrel {
namespace {

// Kept by the host's Services.
struct State : Service {
    bool quit_requested = false;
    std::optional<bool> development;
    std::unique_ptr<UrlOpener> opener;
    std::vector<std::string> opened;
};

State& S() {
    return Services::Current().Get<State>();
}

std::vector<std::string> AllowedSchemes() {
    auto schemes = Settings::GetStrings(Settings::UrlSchemes, {"https", "http", "market"});
    // The colon makes each entry parse like the start of an address, so both sides of the
    // comparison have the same form. An entry that does not parse becomes empty.
    for (auto& s : schemes) s = Uri::Scheme(s + ":").value_or("");
    return schemes;
}

enum class Refusal { None, Empty, TooLong, Control, NoScheme, Scheme, NoBody };

// `out` is complete only when the result is None. `scheme` is also set for Scheme and NoBody, so
// the warnings can name it.
Refusal Check(std::string_view url, std::string& out, std::string& scheme) {
    if (url.empty()) return Refusal::Empty;
    // Limits the raw address; encoding can make the result up to three times as long.
    if (url.size() > Application::MaxUrlLength) return Refusal::TooLong;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return Refusal::Control;
    auto s = Uri::Scheme(url);
    if (!s) return Refusal::NoScheme;
    scheme = *s;
    auto allowed = AllowedSchemes();
    if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end()) return Refusal::Scheme;
    // Skips the scheme and its colon.
    std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.empty()) return Refusal::NoBody;
    static constexpr char Hex[] = "0123456789ABCDEF";
    out = scheme + ":";
    for (char ch : rest) {
        auto b = static_cast<unsigned char>(ch);
        // '%' is not in the list, so an existing "%20" passes unchanged while a space becomes
        // "%20". The UTF-8 bytes C3 A9 become "%C3%A9".
        if (b >= 0x80 || std::string_view(" \"<>\\^`{|}").find(ch) != std::string_view::npos) {
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        } else {
            out += ch;
        }
    }
    return Refusal::None;
}

}  // namespace

void Application::Quit() {
    S().quit_requested = true;
}

bool Application::quitRequested() { return S().quit_requested; }

void Application::ClearQuit() { S().quit_requested = false; }

std::string Application::identifier() {
    return Settings::GetString(Settings::AppIdentifier);
}

bool Application::isDevelopmentBuild() {
    // The override wins while it holds a value; setting it to nullopt brings the settings' flag
    // back.
    if (S().development) return *S().development;
    return Settings::GetBool(Settings::DevelopmentBuild, false);
}

void Application::OverrideDevelopmentBuild(std::optional<bool> development) {
    S().development = development;
}

std::optional<std::string> Application::CheckUrl(std::string_view url) {
    std::string out, scheme;
    if (Check(url, out, scheme) != Refusal::None) return std::nullopt;
    return out;
}

bool Application::OpenURL(std::string_view url) {
    std::string out, scheme;
    // The address itself stays out of the log: it may be long, and it is outside text.
    switch (Check(url, out, scheme)) {
        case Refusal::None:
            break;
        case Refusal::Empty:
            Log::Warning("OpenURL: refused an empty address");
            return false;
        case Refusal::TooLong:
            Log::Warning("OpenURL: refused an address that is too long");
            return false;
        case Refusal::Control:
            Log::Warning("OpenURL: refused an address with control characters");
            return false;
        case Refusal::NoScheme:
            Log::Warning("OpenURL: refused an address without a scheme");
            return false;
        case Refusal::Scheme:
            // Cut to 24 characters, as the scheme is outside text of almost any length.
            Log::Warning(Str("OpenURL: refused a '", scheme.substr(0, 24), "' address (scheme not allowed)"));
            return false;
        case Refusal::NoBody:
            Log::Warning(Str("OpenURL: refused an empty '", scheme, "' address"));
            return false;
    }
    // Recorded before the opener runs, so an address stays listed even when Open returns false.
    S().opened.push_back(out);
    if (!S().opener) return true;
    return S().opener->Open(out);
}

void Application::SetUrlOpener(std::unique_ptr<UrlOpener> opener) {
    S().opener = std::move(opener);
}

const std::vector<std::string>& Application::OpenedUrls() {
    return S().opened;
}

void Application::ClearOpenedUrls() {
    S().opened.clear();
}

}  // namespace vantrel
