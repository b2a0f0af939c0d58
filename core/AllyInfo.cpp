/*
 * Turns the player level into places for companions and babies by walking two threshold tables,
 * and holds the counts that fill them. Capacities are worked out from StaticData::PlayerLevel on
 * each call, so a level change needs no update here.
 */
#include "core/AllyInfo.h"

#include <cstddef>

#include "core/StaticData.h"

namespace vantrel {

namespace {
// Index of the first threshold above the player level, or the table's length once all are reached.
template <size_t N>
int Capacity(const std::array<int, N>& levels) {
    // The table must ascend, since the first unreached threshold ends the count: level 15 passes 5
    // and 15 but not 25, giving 2.
    for (size_t i = 0; i < N; ++i)
        if (levels[i] > StaticData::PlayerLevel) return int(i);
    return int(N);
}

template <size_t N>
int NextLevel(const std::array<int, N>& levels) {
    // The capacity doubles as the index of the next threshold.
    int capacity = Capacity(levels);
    return capacity < int(N) ? levels[size_t(capacity)] : 0;
}
}  // namespace

void AllyInfo::Init(int ally_count_value, int child_count_value) {
    ally_count = ally_count_value;
    child_count = child_count_value;
}

void AllyInfo::SetAllyCount(int value) {
    ally_count = value;
    StaticData::Save();
}

void AllyInfo::SetChildCount(int value) {
    child_count = value;
    StaticData::Save();
}

int AllyInfo::AllyCapacity() const {
    return Capacity(levels_to_ally);
}
int AllyInfo::ChildCapacity() const {
    return Capacity(levels_to_child);
}
int AllyInfo::NextAllyLevel() const {
    return NextLevel(levels_to_ally);
}
int AllyInfo::NextChildLevel() const {
    return NextLevel(levels_to_child);
}

}  // namespace vantrel
