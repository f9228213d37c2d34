#include "ChorusCoreBBDFilters.h"

#include <algorithm>

namespace bbdstages
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** 2 sin (theta) of the two conjugate pole pairs of a fifth-order
    Butterworth (theta = pi / 10 and 3 pi / 10), worked out once rather than
    at every redesign. */
const double butterworthTwoSines[2] { 2.0 * std::sin (pi / 10.0), 2.0 * std::sin (3.0 * pi / 10.0) };
} // namespace

Butterworth5::Coeffs Butterworth5::designed (float cornerHz, float sampleRate) noexcept
{
    const double fs = sampleRate;
    const double lo = 20.0, hi = std::max (20.0, 0.49 * fs), hz = cornerHz;
    const double fc = hz < lo ? lo : (hi < hz ? hi : hz);
    const double K = 1.0 / std::tan (pi * fc / fs);

    Coeffs c {};
    c[0] = (float) (1.0 / (1.0 + K));
    c[1] = c[0];
    c[2] = (float) ((1.0 - K) / (1.0 + K));

    for (int s = 0; s < 2; ++s)
    {
        const double twoSin = butterworthTwoSines[s];
        const double r = K * K + twoSin * K + 1.0;
        float* section = c.data() + 3 + 5 * s;
        section[0] = (float) (1.0 / r);
        section[1] = (float) (2.0 / r);
        section[2] = (float) (1.0 / r);
        section[3] = (float) (2.0 * (1.0 - K * K) / r);
        section[4] = (float) ((K * K - twoSin * K + 1.0) / r);
    }
    return c;
}
} // namespace bbdstages
