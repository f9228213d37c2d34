// The real FFT against a direct DFT in double precision and against
// juce::dsp::FFT, whose layout and scaling it has to keep.

#include "DSP/RealFft.h"
#include "TestSupport.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
// Sizes from 2 to 4096. Order 0 can't join the list: its n + 2 = 3 floats would overrun the 2n = 2
// that the JUCE buffer holds in the inverse test.
constexpr int orders[] = { 1, 2, 3, 4, 5, 6, 9, 10, 11, 12 };

std::vector<float> randomSignal (int n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = dist (gen);
    return x;
}

/** Bins 0 .. N/2 of the DFT with exp(-2 pi i k n / N), in double. */
std::vector<std::complex<double>> directDft (const std::vector<float>& x)
{
    const int n = (int) x.size();
    std::vector<std::complex<double>> table ((size_t) n);
    for (int i = 0; i < n; ++i)
        table[(size_t) i] = std::polar (1.0, -juce::MathConstants<double>::twoPi * i / n);
    std::vector<std::complex<double>> bins ((size_t) (n / 2 + 1));
    // The exponential repeats every N steps, so k i is reduced to a table index: for N = 8, k = 3
    // and i = 5, 15 % 8 = 7. At N = 4096 the product peaks at 2048 * 4095, well within int.
    for (int k = 0; k <= n / 2; ++k)
        for (int i = 0; i < n; ++i)
            bins[(size_t) k] += (double) x[(size_t) i] * table[(size_t) ((k * i) % n)];
    return bins;
}

/** The real signal whose spectrum has bins 0 .. N/2 (imaginary parts of bins
    0 and N/2 play no part), in double. */
std::vector<double> directInverse (const std::vector<float>& interleaved, int n)
{
    std::vector<double> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // Bins 0 and N/2 have no mirror bin and count once. Bin N/2 has its real part at index 2
        // (N/2) = N, and its cosine alternates between 1 and -1 from sample to sample.
        double sum = interleaved[0] + interleaved[(size_t) n] * ((i & 1) ? -1.0 : 1.0);
        for (int k = 1; k < n / 2; ++k)
        {
            const double angle = juce::MathConstants<double>::twoPi * (double) ((k * i) % n) / n;
            // Each inner bin also stands for its conjugate at N - k. The two sum to twice the real
            // part of the bin times the rotating exponential, where the imaginary part enters with
            // a minus.
            sum += 2.0 * (interleaved[(size_t) (2 * k)] * std::cos (angle) - interleaved[(size_t) (2 * k + 1)] * std::sin (angle));
        }
        // Dividing by N makes this undo the unscaled forward sum. For N = 2 the loop above is
        // empty, and bins 3 and 1 give samples 2 and 1.
        x[(size_t) i] = sum / n;
    }
    return x;
}

constexpr int guardFloats = 16;
// A bin of the random signals can't exceed N = 4096 in size, so a correct forward result never
// equals the sentinel. It is exact in float, which allows comparing with equality.
constexpr float sentinel = 12345.0f;
} // namespace

TEST (RealFft, ForwardMatchesTheDirectDftAndJuce)
{
    for (int order : orders)
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        const auto x = randomSignal (n, (unsigned) order);
        const auto reference = directDft (x);

        RealFft fft (order);
        ASSERT_EQ (fft.getSize(), n);
        // N/2 + 1 complex bins take N + 2 floats: for N = 8, indices 0 to 9, with the guard from
        // 10 to 25.
        std::vector<float> ours ((size_t) (n + 2 + guardFloats), sentinel);
        std::copy (x.begin(), x.end(), ours.begin());
        fft.forward (ours.data());

        juce::dsp::FFT juceFft (order);
        std::vector<float> theirs ((size_t) (2 * n), 0.0f);
        std::copy (x.begin(), x.end(), theirs.begin());
        juceFft.performRealOnlyForwardTransform (theirs.data(), false);

        double peak = 0.0, errorToDft = 0.0, errorToJuce = 0.0;
        for (int k = 0; k <= n / 2; ++k)
        {
            const std::complex<double> got (ours[(size_t) (2 * k)], ours[(size_t) (2 * k + 1)]);
            const std::complex<double> juceBin (theirs[(size_t) (2 * k)], theirs[(size_t) (2 * k + 1)]);
            // Errors are measured against the largest bin, because a bin near zero would make its
            // own relative error meaningless.
            peak = std::max (peak, std::abs (reference[(size_t) k]));
            errorToDft = std::max (errorToDft, std::abs (got - reference[(size_t) k]));
            errorToJuce = std::max (errorToJuce, std::abs (got - juceBin));
        }
        EXPECT_LT (errorToDft / peak, 1.0e-6);
        // This difference contains the rounding of two float transforms, so its bound is wider
        // than the one against the double reference.
        EXPECT_LT (errorToJuce / peak, 2.0e-6);
        // DC and Nyquist come out real, as exact zeros.
        EXPECT_EQ (ours[1], 0.0f);
        EXPECT_EQ (ours[(size_t) (n + 1)], 0.0f);
        for (int i = n + 2; i < n + 2 + guardFloats; ++i)
            ASSERT_EQ (ours[(size_t) i], sentinel) << "wrote past bin N/2 at " << i;
    }
}

TEST (RealFft, InverseMatchesTheDirectInverseAndJuce)
{
    // An arbitrary spectrum, imaginary parts of DC and Nyquist included: a
    // real signal cannot have them, so both transforms must ignore them.
    for (int order : orders)
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        const auto spectrum = randomSignal (n + 2, 100u + (unsigned) order);
        const auto reference = directInverse (spectrum, n);

        RealFft fft (order);
        std::vector<float> ours ((size_t) (n + 2 + guardFloats), sentinel);
        std::copy (spectrum.begin(), spectrum.end(), ours.begin());
        fft.inverse (ours.data());

        juce::dsp::FFT juceFft (order);
        std::vector<float> theirs ((size_t) (2 * n), 0.0f);
        std::copy (spectrum.begin(), spectrum.end(), theirs.begin());
        juceFft.performRealOnlyInverseTransform (theirs.data());

        double peak = 0.0, errorToDirect = 0.0, errorToJuce = 0.0;
        for (int i = 0; i < n; ++i)
        {
            peak = std::max (peak, std::abs (reference[(size_t) i]));
            errorToDirect = std::max (errorToDirect, std::abs (ours[(size_t) i] - reference[(size_t) i]));
            errorToJuce = std::max (errorToJuce, (double) std::abs (ours[(size_t) i] - theirs[(size_t) i]));
        }
        EXPECT_LT (errorToDirect / peak, 1.0e-6);
        EXPECT_LT (errorToJuce / peak, 2.0e-6);
        // Samples fill indices 0 to N - 1. The two floats after them held bin N/2 and may contain
        // anything, so the guard check starts behind them.
        for (int i = n + 2; i < n + 2 + guardFloats; ++i)
            ASSERT_EQ (ours[(size_t) i], sentinel) << "wrote past bin N/2 at " << i;
    }
}

TEST (RealFft, RoundTripsWithoutAllocatingOrLocking)
{
    for (int order : orders)
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        const auto x = randomSignal (n, 200u + (unsigned) order);
        // Built outside the guard's scope, so what the constructor allocates isn't counted.
        const RealFft fft (order);
        std::vector<float> data ((size_t) (n + 2));
        std::copy (x.begin(), x.end(), data.begin());

        long allocations = 0, locks = 0;
        {
            testsupport::AudioThreadGuard guard;
            for (int pass = 0; pass < 3; ++pass)
            {
                fft.forward (data.data());
                fft.inverse (data.data());
            }
            allocations = guard.allocations();
            locks = guard.locks();
        }
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);

        float error = 0.0f;
        for (int i = 0; i < n; ++i)
            error = std::max (error, std::abs (data[(size_t) i] - x[(size_t) i]));
        // An absolute bound works because the samples lie within -1 to 1: it allows about 17 float
        // epsilons after three round trips.
        EXPECT_LT (error, 2.0e-6f);
    }
}

TEST (RealFft, BothLoopWidthsGiveTheSameBits)
{
    // The butterflies run two complex values a register in the baseline
    // build and four in AVX2, each lane with the same operations.
    if (! coresupport::hasAvx2Loops())
        GTEST_SKIP() << "this processor has no AVX2";
    for (int order : orders)
    {
        RealFft baseline (order), wide (order);
        baseline.setLoopWidth (coresupport::LoopWidth::baseline);
        wide.setLoopWidth (coresupport::LoopWidth::avx2);
        const int n = 1 << order;
        auto a = randomSignal (n, (unsigned) order);
        // Room for bin N/2 is added before the copy is made, so both buffers start identical.
        a.resize ((size_t) n + 2, 0.0f);
        auto b = a;
        baseline.forward (a.data());
        wide.forward (b.data());
        EXPECT_TRUE (std::equal (a.begin(), a.end(), b.begin())) << "forward, order " << order;
        // Each inverse takes its own forward output, so a forward mismatch can show up here as
        // well.
        baseline.inverse (a.data());
        wide.inverse (b.data());
        EXPECT_TRUE (std::equal (a.begin(), a.end(), b.begin())) << "inverse, order " << order;
    }
}
