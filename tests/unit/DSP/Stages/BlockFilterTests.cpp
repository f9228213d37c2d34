// The group-a-step filter (groups of four, and of eight where the processor
// runs them) against the same state-space recursion run one sample at a
// time in double: every order, one and two channels, calls of every length,
// and its state carried from call to call. Its groups follow the channel's
// own sample count: any cutting into calls gives the same bits, also where
// another form runs some samples in between.

#include "../../../../Source/DSP/Stages/BlockFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Design
{
    std::string name;
    int order;
    BlockFilter::Matrix a;
    BlockFilter::Vector b, c;
    double d;
};

/** A one-pole, a resonant low-pass in the transposed form's state, a third
    order mix and a fourth-order chain of two one-poles into a peak filter,
    as the output and colour stages use them. */
std::vector<Design> designs()
{
    const double a1 = -1.6, a2 = 0.81, b0 = 0.05, b1 = 0.1, b2 = 0.05;
    return {
        { "one-pole", 1, { { { 0.97, 0, 0, 0 } } }, { 0.03, 0, 0, 0 }, { 0.9 * 0.97, 0, 0, 0 }, 0.4 },
        { "biquad", 2, { { { -a1, 1, 0, 0 }, { -a2, 0, 0, 0 } } }, { b1 - b0 * a1, b2 - b0 * a2, 0, 0 }, { 1, 0, 0, 0 }, b0 },
        { "third", 3, { { { 0.5, 0.2, 0, 0 }, { -0.3, 0.6, 0.1, 0 }, { 0, 0.25, 0.7, 0 } } }, { 1, -0.5, 0.25, 0 }, { 0.3, 0.2, -0.1, 0 }, 0.1 },
        { "fourth", 4, { { { 0.99, 0, 0, 0 }, { -0.2, 0.8, 0, 0 }, { -0.1, 0.4, 1.7, 1 }, { 0.05, -0.2, -0.9, 0 } } }, { 0.01, 0.18, 0.09, -0.04 }, { 0.1, 0.4, 0.8, 0 }, 0.3 },
    };
}

/** The recursion sample by sample in double. */
/** Both group sizes; where the processor lacks the wider, both run four. */
const std::vector<int> groupSizes { 4, 8 };

std::vector<double> reference (const Design& f, const std::vector<float>& x)
{
    std::vector<double> y (x.size());
    double s[4] {};
    for (size_t k = 0; k < x.size(); ++k)
    {
        double out = f.d * x[k], next[4] {};
        for (int j = 0; j < f.order; ++j)
            out += f.c[(size_t) j] * s[j];
        for (int r = 0; r < f.order; ++r)
        {
            next[r] = f.b[(size_t) r] * x[k];
            for (int j = 0; j < f.order; ++j)
                next[r] += f.a[(size_t) r][(size_t) j] * s[j];
        }
        std::copy (next, next + 4, s);
        y[k] = out;
    }
    return y;
}

TEST (BlockFilter, FollowsTheRecursionAcrossCallsOfEveryLength)
{
    const std::vector<int> calls { 1, 3, 4, 7, 64, 2, 255, 5, 256, 9 };
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (const int groupSize : groupSizes)
    for (const auto& f : designs())
    {
        BlockFilter filter;
        filter.setDesign (f.order, f.a, f.b, f.c, f.d, groupSize);
        std::vector<float> left (4000), right (4000);
        for (size_t k = 0; k < left.size(); ++k)
        {
            left[k] = dist (gen);
            right[k] = 0.5f * std::sin ((float) k * 0.01f);
        }
        const auto wantLeft = reference (f, left), wantRight = reference (f, right);

        // Left and right side by side (two channels run as one wider
        // register where the processor allows); lone copies of each as one
        // channel.
        auto lone = left, loneRight = right;
        float stateA[4] {}, stateB[4] {}, stateLone[4] {}, stateLoneRight[4] {};
        BlockFilter::Carry carryA, carryB, carryLone, carryLoneRight;
        size_t start = 0;
        for (size_t call = 0; start < left.size(); ++call)
        {
            const int n = (int) std::min ((size_t) calls[call % calls.size()], left.size() - start);
            filter.run (left.data() + start, right.data() + start, stateA, stateB, carryA, carryB, n);
            filter.run (lone.data() + start, stateLone, carryLone, n);
            filter.run (loneRight.data() + start, stateLoneRight, carryLoneRight, n);
            start += (size_t) n;
        }

        double worst = 0.0, peak = 0.0;
        for (size_t k = 0; k < left.size(); ++k)
        {
            worst = std::max ({ worst, std::abs (left[k] - wantLeft[k]), std::abs (right[k] - wantRight[k]) });
            peak = std::max ({ peak, std::abs (wantLeft[k]), std::abs (wantRight[k]) });
            ASSERT_EQ (lone[k], left[k]) << f.name << " in groups of " << groupSize << ": one channel alone gives the pair's bits, sample " << k;
            ASSERT_EQ (loneRight[k], right[k]) << f.name << " in groups of " << groupSize << ": the pair's second channel alone, sample " << k;
        }
        EXPECT_LT (worst, 2.0e-6 * peak) << f.name << " in groups of " << groupSize;
    }
}

/** Runs a stereo signal through the filter in calls of the given lengths
    (cycled). Between fromSample and toSample another form runs the
    samples, one at a time in float, as a ramp or an exact form would; at
    zeroAt the state is set to zero, as a snap or reset would. */
struct Cut
{
    std::vector<int> calls;
    bool pair;
};

std::vector<float> renderCut (const Design& f, int groupSize, const Cut& cut, const std::vector<float>& input, int fromSample, int toSample, int zeroAt)
{
    BlockFilter filter;
    filter.setDesign (f.order, f.a, f.b, f.c, f.d, groupSize);
    auto left = input, right = input;
    std::reverse (right.begin(), right.end());
    float stateA[4] {}, stateB[4] {};
    BlockFilter::Carry carryA, carryB;
    const auto foreign = [&] (float* x, float* s, BlockFilter::Carry& carry)
    {
        float next[4] {};
        float y = (float) f.d * *x;
        for (int j = 0; j < f.order; ++j)
            y += (float) f.c[(size_t) j] * s[j];
        for (int r = 0; r < f.order; ++r)
        {
            next[r] = (float) f.b[(size_t) r] * *x;
            for (int j = 0; j < f.order; ++j)
                next[r] += (float) f.a[(size_t) r][(size_t) j] * s[j];
        }
        std::copy (next, next + f.order, s);
        *x = y;
        carry.skip (1);
    };
    const int length = (int) input.size();
    size_t call = 0;
    for (int start = 0; start < length;)
    {
        if (start == zeroAt)
            std::fill (std::begin (stateA), std::end (stateA), 0.0f), std::fill (std::begin (stateB), std::end (stateB), 0.0f);
        if (start >= fromSample && start < toSample)
        {
            foreign (&left[(size_t) start], stateA, carryA);
            foreign (&right[(size_t) start], stateB, carryB);
            ++start;
            continue;
        }
        int n = std::min (cut.calls[call++ % cut.calls.size()], length - start);
        for (const int edge : { fromSample, zeroAt })
            if (start < edge)
                n = std::min (n, edge - start);
        if (cut.pair)
        {
            filter.run (left.data() + start, right.data() + start, stateA, stateB, carryA, carryB, n);
        }
        else
        {
            filter.run (left.data() + start, stateA, carryA, n);
            filter.run (right.data() + start, stateB, carryB, n);
        }
        start += n;
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

TEST (BlockFilter, EveryCuttingIntoCallsGivesTheBitsOfOneCall)
{
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> input (1200);
    for (auto& v : input)
        v = dist (gen);
    // Exact zeros too: a group's zero outputs have one sign however it was cut.
    std::fill (input.begin() + 900, input.end(), 0.0f);
    input[950] = -0.0f;

    const std::vector<Cut> cuts { { { 1 }, true },       { { 37 }, true },        { { 2, 3, 5, 1, 64 }, true }, { { 3 }, false },
                                  { { 6, 1, 1 }, false }, { { 513, 7 }, true },   { { 4 }, true },             { { 7, 9, 12 }, true },
                                  { { 8 }, false } };
    // Another form from sample 301 to 306 (ends off the grid), a snap at 611
    // (off the grid of eight).
    for (const int groupSize : groupSizes)
    for (const auto& f : designs())
    {
        const auto whole = renderCut (f, groupSize, { { 100000 }, true }, input, 301, 306, 611);
        for (const auto& cut : cuts)
        {
            const auto other = renderCut (f, groupSize, cut, input, 301, 306, 611);
            for (size_t k = 0; k < whole.size(); ++k)
                ASSERT_EQ (std::memcmp (&whole[k], &other[k], sizeof (float)), 0)
                    << f.name << " in groups of " << groupSize << ", calls of " << cut.calls[0] << (cut.pair ? " as a pair" : " alone") << ": sample " << k << " is " << other[k]
                    << " against " << whole[k];
        }
    }
}
} // namespace
