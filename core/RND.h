#pragma once
// A coin flip on the game's seeded random generator.
namespace vantrel::Lib {

class RND {
public:
    // True when a uniform value in [0, 1] is above one half.
    static bool FlipCoin();
};

}  // namespace vantrel::Lib
