#pragma once
// The player's four needs: a current and a maximum value each, with every write of a current value announced
// through OnValueChanged. StatType names the needs everywhere; StatValuePair pairs one with an amount.
#include <array>
#include <map>
#include <string>

#include "platform/base/Event.h"
#include "platform/content/Fields.h"

namespace vantrel {

enum class StatType : int { health = 0, energy = 1, hunger = 2, water = 3 };

inline constexpr int StatTypeCount = 4;
inline constexpr std::array<StatType, StatTypeCount> AllStatTypes{StatType::health, StatType::energy,
                                                                  StatType::hunger, StatType::water};

// A need and the amount an item gives for it (food data).
struct StatValuePair {
    StatType type = StatType::health;
    int value = 0;

    void Visit(Fields& f) {
        f("type", type);
        f("value", value);
    }
};

class PlayerStats {
public:
    // Every need starts full.
    PlayerStats(int max_hp, int max_en, int max_hunger, int max_water);
    // Each entry sets both the current and the maximum value; a need the map leaves out starts at 0 of 0.
    explicit PlayerStats(const std::map<StatType, int>& values);

    PlayerStats(PlayerStats&&) noexcept = default;
    PlayerStats& operator=(PlayerStats&&) noexcept = default;

    // Lets `stats[StatType::water] = 10` write through SetCurrentValue, so the write is clamped and
    // announced.
    class CurrentValue {
    public:
        CurrentValue& operator=(int value) {
            stats_.SetCurrentValue(type_, value);
            return *this;
        }
        operator int() const { return stats_.GetCurrentValue(type_); }

    private:
        friend class PlayerStats;
        CurrentValue(PlayerStats& stats, StatType type) : stats_(stats), type_(type) {}
        PlayerStats& stats_;
        StatType type_;
    };

    int operator[](StatType type) const { return GetCurrentValue(type); }
    CurrentValue operator[](StatType type) { return CurrentValue(*this, type); }

    int GetCurrentValue(StatType type) const;
    int GetMaxValue(StatType type) const;

    // All writes clamp to [0, maximum] and raise OnValueChanged once with the stored value, changed or not.
    void SetCurrentValue(StatType type, int value);
    void AddValue(StatType type, int value);
    void Incriment(StatType type);
    void Decriment(StatType type);

    // Changes the maximum only: no clamp of the current value and no event until the next write.
    void SetMaxValue(StatType type, int value);

    Event<StatType, int> OnValueChanged;

private:
    // Writes clamp(value) and announces it; the sum is taken in 64 bits so that no addition overflows.
    void Store(StatType type, long long value);
    static bool Valid(StatType type, const char* operation);

    std::array<int, StatTypeCount> current_values{};
    std::array<int, StatTypeCount> max_values{};
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::StatType, "health", "energy", "hunger", "water");

namespace vantrel {
// The need's name for log lines; any other value reads as its number.
inline std::string StatTypeName(StatType type) {
    int i = int(type);
    if (i >= 0 && i < StatTypeCount) return std::string(EnumNames<StatType>::names[size_t(i)]);
    return std::to_string(i);
}
}  // namespace vantrel
