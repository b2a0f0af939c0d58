/*
 * Keeps the current and maximum values in two arrays indexed by the number of the StatType. The
 * getters and setters first ask Valid, which keeps a number outside the enum away from the arrays.
 * Every write of a current value after construction ends in Store, which clamps, stores and then
 * announces.
 */
#include "core/PlayerStats.h"

#include "platform/base/Log.h"

namespace vantrel {

namespace {
size_t Index(StatType type) {
    return size_t(type);
}
}  // namespace

PlayerStats::PlayerStats(int max_hp, int max_en, int max_hunger, int max_water)
    : current_values{max_hp, max_en, max_hunger, max_water},
      max_values{max_hp, max_en, max_hunger, max_water} {}

PlayerStats::PlayerStats(const std::map<StatType, int>& values) {
    for (auto& [type, value] : values) {
        if (!Valid(type, "PlayerStats")) continue;
        current_values[Index(type)] = value;
        max_values[Index(type)] = value;
    }
    // The arrays start zeroed, so a need left out is already 0 of 0. Writes to it clamp back to 0
    // until SetMaxValue raises its maximum.
    for (StatType type : AllStatTypes)
        if (!values.count(type))
            Log::Warning(
                Str("PlayerStats: no value given for ", StatTypeName(type), "; it starts at 0 of 0"));
}

bool PlayerStats::Valid(StatType type, const char* operation) {
    if (int(type) >= 0 && int(type) < StatTypeCount) return true;
    Log::Error(Str("PlayerStats.", operation, ": ", int(type), " is not a need; ignored"));
    return false;
}

int PlayerStats::GetCurrentValue(StatType type) const {
    return Valid(type, "GetCurrentValue") ? current_values[Index(type)] : 0;
}

int PlayerStats::GetMaxValue(StatType type) const {
    return Valid(type, "GetMaxValue") ? max_values[Index(type)] : 0;
}

void PlayerStats::Store(StatType type, long long value) {
    long long max = max_values[Index(type)];
    if (value < 0)
        value = 0;
    else if (value > max)
        value = max;
    int stored = int(value);
    current_values[Index(type)] = stored;
    // Raised after the array is written, so a handler that reads the need back gets the new
    // amount.
    OnValueChanged.Invoke(type, stored);
}

void PlayerStats::SetCurrentValue(StatType type, int value) {
    if (Valid(type, "SetCurrentValue")) Store(type, value);
}

void PlayerStats::AddValue(StatType type, int value) {
    // With 90 of 100, adding 30 passes 120 to Store, which keeps and announces 100.
    if (Valid(type, "AddValue")) Store(type, (long long)current_values[Index(type)] + value);
}

void PlayerStats::Incriment(StatType type) {
    if (Valid(type, "Incriment")) Store(type, (long long)current_values[Index(type)] + 1);
}

void PlayerStats::Decriment(StatType type) {
    if (Valid(type, "Decriment")) Store(type, (long long)current_values[Index(type)] - 1);
}

void PlayerStats::SetMaxValue(StatType type, int value) {
    if (Valid(type, "SetMaxValue")) max_values[Index(type)] = value;
}

}  // namespace vantrel
