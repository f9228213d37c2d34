/*
 * Tables of values for the two roundings from double to int, which differ only at exact halves;
 * both clamp values beyond the int range and turn NaN into 0.
 */
#include "Util/Rounding.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
struct RoundCase
{
    double value;
    int expected;
};

TEST (RoundHalfEven, HalvesGoToTheEvenNeighbourAndTheRangeIsClampedFirst)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Halves are exact in binary, so these are true ties: 48.5 goes down to 48 and 49.5 up to 50.
    // 2.4999 and 2.5001 are no ties and go to the nearest.
    const RoundCase cases[] = {
        { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 3.5, 4 }, { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 },
        { 2.4999, 2 }, { 2.5001, 3 }, { 49.5, 50 }, { 48.5, 48 },
        { 1.0e12, std::numeric_limits<int>::max() }, { -1.0e12, std::numeric_limits<int>::min() },
        { inf, std::numeric_limits<int>::max() }, { -inf, std::numeric_limits<int>::min() },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (marivolute::roundHalfEven (c.value), c.expected) << c.value;
}

TEST (RoundHalfAwayFromZero, HalvesGoAwayFromZeroAndTheRangeIsClampedFirst)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The negative halves catch the floor (x + 0.5) shortcut, which turns -2.5 into -2 where -3 is
    // expected.
    const RoundCase cases[] = {
        { 0.5, 1 }, { 1.5, 2 }, { 2.5, 3 }, { -0.5, -1 }, { -2.5, -3 }, { 160.5, 161 }, { -160.5, -161 },
        { 2.4999, 2 }, { -2.4999, -2 },
        { 1.0e12, std::numeric_limits<int>::max() }, { -inf, std::numeric_limits<int>::min() },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (marivolute::roundHalfAwayFromZero (c.value), c.expected) << c.value;
}
} // namespace
