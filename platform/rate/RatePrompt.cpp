#include "platform/rate/RatePrompt.h"

#include <charconv>
#include <cctype>
#include <chrono>
#include <string>

#include "platform/base/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/system/Application.h"
#include "platform/system/Services.h"
#include "platform/system/Settings.h"

namespace vantrel {
namespace {

// The dialog and this run's offers, kept by the host's Services.
struct State : Service {
    std::unique_ptr<RateDialog> dialog = std::make_unique<HeadlessRateDialog>();
    std::function<int64_t()> clock;
    int offers = 0;
    // Counts dialogs put up, so an answer that comes twice or for an old dialog is ignored.
    uint64_t open = 0;
    uint64_t serial = 0;
};

State& S() {
    return Services::Current().Get<State>();
}

int64_t Now() {
    if (S().clock) return S().clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The record: "rated", "never", or "later:<seconds since 1970>". The time is text because the store's ints
// are 32 bits.
bool Allowed() {
    std::string record = PlayerPrefs::GetString(RatePrompt::PrefsKey);
    if (record.empty()) return true;
    if (record == "rated" || record == "never") return false;
    if (record.starts_with("later:")) {
        int64_t when = 0;
        const char* first = record.data() + 6;
        const char* last = record.data() + record.size();
        auto [end, ec] = std::from_chars(first, last, when);
        int64_t since = 0;
        // A time before 1970 was never written by us; an extreme one must not overflow the difference.
        if (ec == std::errc() && end == last && first != last && when >= 0 &&
            !__builtin_sub_overflow(Now(), when, &since)) {
            double hours = Settings::GetNumber("rate.later_interval_hours", RatePrompt::DefaultLaterHours);
            // A clock set back before the answer would otherwise keep the prompt away for as long again.
            return since < 0 || double(since) >= hours * 3600.0;
        }
    }
    Log::Warning(Str("rate prompt: unreadable record in '", RatePrompt::PrefsKey, "'; starting afresh"));
    return true;
}

void Answer(uint64_t serial, RateChoice choice) {
    if (S().open != serial) return;
    S().open = 0;
    switch (choice) {
        case RateChoice::Rate: {
            PlayerPrefs::SetString(RatePrompt::PrefsKey, "rated");
            std::string url = Settings::GetString(Settings::StoreUrl);
            if (size_t at = url.find("{0}"); at != std::string::npos) url.replace(at, 3, RatePrompt::Package());
            if (url.empty())
                Log::Warning(
                    Str("rate prompt: no store address in the settings ('", Settings::StoreUrl, "')"));
            else
                Application::OpenURL(url);
            break;
        }
        case RateChoice::Later:
            PlayerPrefs::SetString(RatePrompt::PrefsKey, Str("later:", Now()));
            break;
        case RateChoice::Never:
            PlayerPrefs::SetString(RatePrompt::PrefsKey, "never");
            break;
    }
    PlayerPrefs::Save();
}

// A store package name: letters, digits, '_' and '.', so it goes into the store address as it stands.
bool IsPackageName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
    return true;
}

}  // namespace

std::string RatePrompt::Package() {
    std::string package = Settings::GetString("rate.android_package");
    if (package.empty()) return Application::identifier();
    if (IsPackageName(package)) return package;
    Log::Warning(Str("rate prompt: 'rate.android_package' is not a package name ('", package,
                     "'); rating the app identifier"));
    return Application::identifier();
}

std::string RatePrompt::IosIdentifier() {
    return Settings::GetString("rate.ios_identifier");
}

std::string RatePrompt::ContactEmail() {
    return Settings::GetString("rate.contact_email");
}

bool RatePrompt::Show() {
    State& s = S();
    if (s.open || !Allowed()) return false;
    uint64_t serial = ++s.serial;
    s.open = serial;
    ++s.offers;
    s.dialog->contact_email = ContactEmail();
    s.dialog->Present([serial](RateChoice choice) { Answer(serial, choice); });
    return true;
}

int RatePrompt::Offers() {
    return S().offers;
}

void RatePrompt::SetDialog(std::unique_ptr<RateDialog> dialog) {
    S().dialog = dialog ? std::move(dialog) : std::make_unique<HeadlessRateDialog>();
    S().open = 0;
}

void RatePrompt::SetClock(std::function<int64_t()> now) {
    S().clock = std::move(now);
}

void RatePrompt::Reset() {
    S().offers = 0;
    S().open = 0;
}

}  // namespace vantrel
