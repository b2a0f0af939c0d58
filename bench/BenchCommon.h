#pragma once
// What every benchmark executable shares: its peak memory figure and the reading of its "--name value"
// options, so that each reports and parses the same way.
#include <functional>
#include <string_view>
#include <vector>

namespace vantrel {

class BenchCommon {
public:
    // The process's peak resident memory so far, in MiB.
    static double PeakRssMb();

    // A whole decimal integer in [min, max]; false (out untouched) for anything else.
    static bool ParseInt(const char* text, long min, long max, long& out);
    // A whole number in [min, max], such as a time in seconds; false (out untouched) for anything else.
    static bool ParseNumber(const char* text, double min, double max, double& out);
    // Comma-separated integers in [min, max], at least one; false for anything else.
    static bool ParseIntList(const char* text, long min, long max, std::vector<int>& out);

    // Hands each "--name value" pair after the program name to take, in order; false as soon as an option
    // lacks its value or take refuses it (an unknown name or a bad value), when the caller prints its usage.
    static bool ReadOptions(int argc, char** argv,
                            const std::function<bool(std::string_view name, const char* value)>& take);
};

}  // namespace vantrel
