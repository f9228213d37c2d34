#pragma once

#include <cstdint>

struct AnalyzerSnapshot;

/** The compact live analyzer picture the sound chain and the stage pictures
    draw, taken from the processor's analyzer snapshot. The default value is
    the empty picture. */
struct CreateLiveAnalysis
{
    static constexpr int curveSize = 256;
    static constexpr int spectrumSize = 128;
    static constexpr int transferSize = 96;

    bool valid = false;
    int64_t sequence = 0;
    float sampleRate = 44100.0f;
    float delayCentre = 0.0f;
    float delaySwing = 0.0f;
    float inputLevelDb = -100.0f;
    float wetLevelDb = -100.0f;
    float outputLevelDb = -100.0f;
    float lfoLeft[curveSize] {};
    float lfoRight[curveSize] {};
    float delayCurve[curveSize] {};
    /** Output spectrum at 128 log-spaced frequencies, 20 Hz to 24 kHz, in
        the analyzer's units. */
    float spectrum[spectrumSize] {};
    float transferX[transferSize] {};
    float transferY[transferSize] {};
};

/** Fills the picture from an analyzer snapshot. An invalid snapshot only
    clears the valid flag (the rest keeps the last picture) and gives false. */
bool fillCreateLiveAnalysis (const AnalyzerSnapshot& snapshot, CreateLiveAnalysis& out);

/** Point i of the 128-point spectrum: the 1024-bin output spectrum of a
    2048-point transform read at 20 x 1200^(i / 127) Hz, linearly
    interpolated between bins; 0 at and above half the sample rate. */
void resampleLiveSpectrum (const float* bins1024, double sampleRate, float* out128);
