#pragma once

#include "EngineInternals.h"

#include <array>
#include <cmath>

/** Number of tuning fields the faceless cores read (the fields after the
    document ones). */
constexpr int numFacelessTuningFields = EngineInternals::numFields - EngineInternals::numDocumentFields;

/** A faceless field (103..133) held to its finite range; NaN gives the
    field's default. Other fields pass when finite and read 0 when not. */
float clampFacelessTuning (int field, float value) noexcept;

/** A derived field (0..102) under its clamp; cutoff fields use the sample
    rate and fields bounded by an earlier one read it from derivedSoFar (the
    clamp's own bound when null). NaN gives the field's default. */
float clampDerivedTuning (int field, float value, const float* derivedSoFar, double sampleRate) noexcept;

//==============================================================================
/** Read-only view of raw tuning values, one per EngineInternals field, as a
    core reads them in prepare to size itself. The empty view stands for no
    tuning at all: cores then keep their built-in sizes. */
class TuningView
{
public:
    TuningView() noexcept = default;
    explicit TuningView (const std::array<float, EngineInternals::numFields>& allFields) noexcept : values (allFields.data()) {}

    bool isEmpty() const noexcept { return values == nullptr; }

    /** The value as stored, which may not be finite. */
    float raw (int field) const noexcept { return values != nullptr ? values[field] : EngineInternals::getDefault (field); }

    /** The value, or the field's default when it is not finite. */
    float get (int field) const noexcept
    {
        const float v = raw (field);
        return std::isfinite (v) ? v : EngineInternals::getDefault (field);
    }

private:
    const float* values = nullptr;
};

/** The derived tuning (fields 0..102) from raw values, each under its clamp. */
void deriveTuning (const TuningView& raw, double sampleRate, float* derivedOut) noexcept;
/** The faceless tuning (fields 103..133) from raw values, each held to its range. */
void deriveFacelessTuning (const TuningView& raw, float* facelessOut) noexcept;

//==============================================================================
/** Everything a core reads while it processes one sub-block. The engine
    fills one context for each core it runs (active, pending, previous), so
    each sees its own tuning, LFO, rate and colour; a test fills one without
    an engine. */
struct CoreContext
{
    /** Per-sample centre delay (ms) and colour (0..1) of the sub-block; each
        may be null, and both are valid for bufferLength samples. */
    const float* centreDelayMs = nullptr;
    const float* colour = nullptr;
    int bufferLength = 0;

    /** LFO values (0.5 x effective depth x sine): left, and right (the left
        one shifted by the stereo offset). */
    const float* lfoLeft = nullptr;
    const float* lfoRight = nullptr;

    /** One-channel scratch of scratchLength samples (the tape core's). */
    float* scratch = nullptr;
    int scratchLength = 0;

    /** The LFO's amplitude and the right one's offset (degrees) after the
        sub-block's steps. */
    float lfoAmplitude = 0.0f;
    float lfoOffsetDeg = 90.0f;

    float rate = 0.5f;            // LFO rate (Hz) after the sub-block's steps
    float currentColour = 0.5f;   // colour after the sub-block's steps
    float subBlockColour = 0.5f;  // colour of the sub-block's first sample
    float smoothedDepth = 0.5f;   // depth after smoothing and rate limiting

    /** Where the call lies in the engine's control grid: its first sample is
        stepOffset samples into a step of stepLength. 0: the call is a step. */
    int stepOffset = 0;
    int stepLength = 0;
    /** The colour buffer holds one value over the whole step, not only over
        this call: stages that pick a form by it pick the same one for every
        call of the step, wherever the host's calls cut it. */
    bool colourHeldOverStep = false;

    /** Derived (clamped) tuning, fields 0..102. */
    const float* derived = nullptr;
    /** Faceless tuning, fields 103..133, each already held to its range. */
    const float* faceless = nullptr;

    /** The centre-delay buffer when it covers n samples, else null. */
    const float* centreBuffer (int n) const noexcept { return centreDelayMs != nullptr && n > 0 && n <= bufferLength ? centreDelayMs : nullptr; }
    /** The colour buffer when it covers n samples, else null. */
    const float* colourBuffer (int n) const noexcept { return colour != nullptr && n > 0 && n <= bufferLength ? colour : nullptr; }
    /** Channel 0 reads the left LFO, every other channel the right one; a
        one-channel block uses the left one. */
    const float* lfoFor (int channel, int numChannels) const noexcept { return (channel == 0 || numChannels < 2) ? lfoLeft : lfoRight; }

    /** A derived field, or its default when the value is not finite. */
    float tuning (int field) const noexcept
    {
        const float v = derived != nullptr ? derived[field] : EngineInternals::getDefault (field);
        return std::isfinite (v) ? v : EngineInternals::getDefault (field);
    }

    /** A derived field exactly as held. */
    float derivedValue (int field) const noexcept { return derived != nullptr ? derived[field] : EngineInternals::getDefault (field); }

    /** A faceless field (103..133), held to its range. */
    float facelessValue (int field) const noexcept
    {
        return faceless != nullptr ? faceless[field - EngineInternals::numDocumentFields]
                                   : clampFacelessTuning (field, EngineInternals::getDefault (field));
    }
};
