// The four-samples-a-step filter against the same state-space recursion run
// one sample at a time in double: every order, one and two channels, calls
// of every length (the groups of four start wherever a call starts), and its
// state carried from call to call.

#include "../../../../Source/DSP/Stages/BlockFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    for (const auto& f : designs())
    {
        BlockFilter filter;
        filter.setDesign (f.order, f.a, f.b, f.c, f.d);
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
        size_t start = 0;
        for (size_t call = 0; start < left.size(); ++call)
        {
            const int n = (int) std::min ((size_t) calls[call % calls.size()], left.size() - start);
            filter.run (left.data() + start, right.data() + start, stateA, stateB, n);
            filter.run (lone.data() + start, stateLone, n);
            filter.run (loneRight.data() + start, stateLoneRight, n);
            start += (size_t) n;
        }

        double worst = 0.0, peak = 0.0;
        for (size_t k = 0; k < left.size(); ++k)
        {
            worst = std::max ({ worst, std::abs (left[k] - wantLeft[k]), std::abs (right[k] - wantRight[k]) });
            peak = std::max ({ peak, std::abs (wantLeft[k]), std::abs (wantRight[k]) });
            ASSERT_EQ (lone[k], left[k]) << f.name << ": one channel alone gives the pair's bits, sample " << k;
            ASSERT_EQ (loneRight[k], right[k]) << f.name << ": the pair's second channel alone, sample " << k;
        }
        EXPECT_LT (worst, 2.0e-6 * peak) << f.name;
    }
}
} // namespace
