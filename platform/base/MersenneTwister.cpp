#include "platform/base/MersenneTwister.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

namespace vantrel {
namespace {

constexpr size_t N = MersenneTwister::StateSize;
constexpr size_t M = 397;
constexpr uint32_t Matrix = 0x9908b0dfu;
constexpr uint32_t Upper = 0x80000000u;
constexpr uint32_t Lower = 0x7fffffffu;

uint32_t Next(uint32_t here, uint32_t after, uint32_t far) {
    const uint32_t y = (here & Upper) | (after & Lower);
    return far ^ (y >> 1) ^ ((y & 1u) ? Matrix : 0u);
}

// Four words at a time in the compiler's portable vectors (SSE2 here, NEON on phones).
using Words4 = uint32_t __attribute__((vector_size(16)));

Words4 Load(const uint32_t* p) {
    Words4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store(uint32_t* p, Words4 v) { std::memcpy(p, &v, sizeof v); }

// Word k from words k, k + 1 and the far one, for four k at once.
void Next4(uint32_t* x, size_t k, const uint32_t* far) {
    const Words4 y = (Load(x + k) & Upper) | (Load(x + k + 1) & Lower);
    const Words4 odd = -(y & 1u);
    Store(x + k, Load(far) ^ (y >> 1) ^ (odd & Matrix));
}

}  // namespace

MersenneTwister::MersenneTwister(const std::mt19937& other) {
    std::stringstream text;
    text << other;
    text >> *this;
}

// The same recurrence as the standard engine, in the same order. Word k takes the word M ahead, still old, up to
// N - M; from there the word N - M behind, already new. Neither run reads a word of its own batch of four.
void MersenneTwister::Refill() {
    constexpr size_t FirstBatches = (N - M) / 4 * 4;
    static_assert((N - 1 - (N - M)) % 4 == 0, "the second run is whole batches");
    uint32_t* x = words_;
    for (size_t k = 0; k < FirstBatches; k += 4) Next4(x, k, x + k + M);
    for (size_t k = FirstBatches; k < N - M; ++k) x[k] = Next(x[k], x[k + 1], x[k + M]);
    for (size_t k = N - M; k < N - 1; k += 4) Next4(x, k, x + k + M - N);
    x[N - 1] = Next(x[N - 1], x[0], x[M - 1]);
    index_ = 0;
}

MersenneTwister::operator std::mt19937() const {
    std::stringstream text;
    text << *this;
    std::mt19937 standard;
    text >> standard;
    return standard;
}

bool operator==(const MersenneTwister& a, const MersenneTwister& b) {
    return a.index_ == b.index_ && std::memcmp(a.words_, b.words_, sizeof a.words_) == 0;
}

std::ostream& operator<<(std::ostream& out, const MersenneTwister& engine) {
    const auto flags = out.flags();
    const auto fill = out.fill();
    out.flags(std::ios_base::dec | std::ios_base::left);
    out.fill(' ');
    for (uint32_t w : engine.words_) out << w << ' ';
    out << engine.index_;
    out.flags(flags);
    out.fill(fill);
    return out;
}

std::istream& operator>>(std::istream& in, MersenneTwister& engine) {
    const auto flags = in.flags();
    in.flags(std::ios_base::dec | std::ios_base::skipws);
    MersenneTwister read;
    for (uint32_t& w : read.words_) in >> w;
    in >> read.index_;
    if (in) engine = read;
    in.flags(flags);
    return in;
}

}  // namespace vantrel
