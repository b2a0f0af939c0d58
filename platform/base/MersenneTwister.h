#pragma once
// The 32-bit Mersenne Twister, drawing exactly the numbers std::mt19937 draws from the same seed or state, with
// its 624 words kept as 32-bit words so that a draw inlines to a load and the tempering, and a refill of the
// words runs four at a time. It reads and writes the standard engine's text form, and converts to it.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <random>

namespace vantrel {

class MersenneTwister {
public:
    using result_type = uint32_t;
    static constexpr size_t StateSize = 624;
    static constexpr uint32_t DefaultSeed = 5489u;

    // Constant: the game's generator is seeded before any code runs.
    constexpr explicit MersenneTwister(uint32_t seed = DefaultSeed) { this->seed(seed); }
    explicit MersenneTwister(const std::mt19937& other);

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xffffffffu; }

    constexpr void seed(uint32_t seed) {
        words_[0] = seed;
        for (size_t i = 1; i < StateSize; ++i)
            words_[i] = 1812433253u * (words_[i - 1] ^ (words_[i - 1] >> 30)) + uint32_t(i);
        index_ = StateSize;
    }
    result_type operator()() {
        if (index_ >= StateSize) [[unlikely]]
            Refill();
        uint32_t z = words_[index_++];
        z ^= z >> 11;
        z ^= (z << 7) & 0x9d2c5680u;
        z ^= (z << 15) & 0xefc60000u;
        z ^= z >> 18;
        return z;
    }
    void discard(unsigned long long count) {
        for (; count > 0; --count) (*this)();
    }

    // The same state as a standard engine, for code that wants the standard type.
    operator std::mt19937() const;

    friend bool operator==(const MersenneTwister& a, const MersenneTwister& b);
    // The standard engine's form: the words, then the position, separated by spaces.
    friend std::ostream& operator<<(std::ostream& out, const MersenneTwister& engine);
    // Leaves the engine as it was and sets the stream's failbit when the text is not a whole state.
    friend std::istream& operator>>(std::istream& in, MersenneTwister& engine);

private:
    void Refill();

    alignas(16) uint32_t words_[StateSize];
    size_t index_ = StateSize;
};

}  // namespace vantrel
