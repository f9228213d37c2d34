/*
 * Turns one analyzer snapshot into the smaller picture used for drawing: levels, delay figures and
 * curves are copied across, while the output spectrum is resampled from evenly spaced bins to
 * log-spaced points. Neither function keeps state between calls.
 */
#include "CreateLiveAnalysis.h"

#include "Processor/Analyzer/Analyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The copies below take their byte counts from the destination arrays, so the lengths on both
// sides must agree.
static_assert (CreateLiveAnalysis::curveSize == AnalyzerSnapshot::waveSize);
static_assert (CreateLiveAnalysis::transferSize == AnalyzerSnapshot::transferSize);

void resampleLiveSpectrum (const float* bins, double sampleRate, float* out)
{
    constexpr int numBins = AnalyzerSnapshot::numBins;
    constexpr double transformSize = 2.0 * numBins;
    // The floor of 1 keeps the division by this width finite at a zero rate, where every point
    // then reads 0.
    const double binWidth = std::max (sampleRate, 1.0) / transformSize;

    for (int i = 0; i < CreateLiveAnalysis::spectrumSize; ++i)
    {
        const double f = 20.0 * std::pow (1200.0, (double) i / (CreateLiveAnalysis::spectrumSize - 1));
        // Without this test the clamps below would repeat the last bin's value up to 24 kHz.
        if (f >= sampleRate * 0.5)
        {
            out[i] = 0.0f;
            continue;
        }

        // At 48000 Hz a bin is 23.4375 Hz wide, so point 0 (20 Hz) lands at 0.853 and blends bins
        // 0 and 1.
        const double bin = f / binWidth;
        const int k = std::clamp ((int) bin, 0, numBins - 1);
        const int next = std::min (k + 1, numBins - 1);
        const double t = std::clamp (bin - k, 0.0, 1.0);
        out[i] = (float) (bins[k] + (bins[next] - bins[k]) * t);
    }
}

bool fillCreateLiveAnalysis (const AnalyzerSnapshot& snapshot, CreateLiveAnalysis& out)
{
    if (! snapshot.valid)
    {
        out.valid = false;
        return false;
    }

    out.valid = true;
    out.sequence = snapshot.sequence;
    out.sampleRate = (float) snapshot.sampleRate;
    out.delayCentre = snapshot.centreDelayMs;
    out.delaySwing = snapshot.modDepthMs;
    out.inputLevelDb = snapshot.inputLevelDb;
    out.wetLevelDb = snapshot.wetLevelDb;
    out.outputLevelDb = snapshot.outputLevelDb;
    std::memcpy (out.lfoLeft, snapshot.lfoLeft, sizeof (out.lfoLeft));
    std::memcpy (out.lfoRight, snapshot.lfoRight, sizeof (out.lfoRight));
    std::memcpy (out.delayCurve, snapshot.delayTrace, sizeof (out.delayCurve));
    std::memcpy (out.transferX, snapshot.transferX, sizeof (out.transferX));
    std::memcpy (out.transferY, snapshot.transferY, sizeof (out.transferY));
    resampleLiveSpectrum (snapshot.outputSpectrum, snapshot.sampleRate, out.spectrum);
    return true;
}
