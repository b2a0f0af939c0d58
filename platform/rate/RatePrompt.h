#pragma once
// Asks the player to rate the game, unless they have rated, said never, or said later too recently. Its
// record is one entry ("RatePrompt") of the preference store, so clearing the saved game clears it too.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rate/RateDialog.h"

namespace vantrel {

class RatePrompt {
public:
    // Puts the dialog up when the record allows; returns whether it did. "Rate" opens the store page (the
    // settings' "links.store", "{0}" standing for the package the prompt rates).
    static bool Show();
    // The prompt's own settings record ("rate" in the settings): the store package it rates
    // ("android_package", the app identifier when unset or not a package name), the iOS store id
    // ("ios_identifier", carried for an iOS build) and the contact address the dialog shows ("contact_email").
    static std::string Package();
    static std::string IosIdentifier();
    static std::string ContactEmail();
    // Dialogs put up in this run.
    static int Offers();
    // A HeadlessRateDialog answering "later" until another is set.
    static void SetDialog(std::unique_ptr<RateDialog> dialog);
    // Seconds since 1970; the system clock unless replaced (tests). Null restores the system clock.
    static void SetClock(std::function<int64_t()> now);
    // Forgets the run's state (offers, an open dialog), not the stored record.
    static void Reset();

    static constexpr std::string_view PrefsKey = "RatePrompt";
    // After "later", the prompt stays away this long unless the settings say otherwise
    // ("rate.later_interval_hours").
    static constexpr double DefaultLaterHours = 72;
};

}  // namespace vantrel
