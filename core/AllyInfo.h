#pragma once
// How many companions and babies the player has, and how many the player level allows.
#include <array>

namespace vantrel {

class AllyInfo {
public:
    // Player levels that each open one more companion place, and one more baby place.
    static constexpr std::array<int, 4> levels_to_ally{5, 15, 25, 35};
    static constexpr std::array<int, 3> levels_to_child{10, 20, 30};

    // Sets both counts without saving (the store's load uses it).
    void Init(int ally_count, int child_count);

    int AllyCount() const { return ally_count; }
    int ChildCount() const { return child_count; }
    // Store the count and save the whole progress.
    void SetAllyCount(int value);
    void SetChildCount(int value);

    int AllyCapacity() const;
    int ChildCapacity() const;
    bool AllyAllowed() const { return ally_count < AllyCapacity(); }
    bool ChildAllowed() const { return child_count < ChildCapacity(); }
    // The player level that opens the next place; 0 once every place is open.
    int NextAllyLevel() const;
    int NextChildLevel() const;

private:
    int ally_count = 0;
    int child_count = 0;
};

}  // namespace vantrel
