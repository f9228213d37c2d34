#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

/** The tuning record of one engine in one quality: 134 floats, each in its own
    atomic cell because the DSP engine's live copy is read by the audio thread
    while the message thread (or a host automation thread) rewrites it. */
class EngineInternals
{
public:
    static constexpr int numFields = 134;
    /** Fields 0..102 are the ones the defaults document carries and the
        internals snapshot derives; 103..133 belong to the faceless cores. */
    static constexpr int numDocumentFields = 103;

    enum Field : int
    {
        rateSmoothingMs = 0,
        depthSmoothingMs = 1,
        depthRateLimit = 2,
        centreDelaySmoothingMs = 3,
        colorSmoothingMs = 4,
        widthSmoothingMs = 5,
        centreDelayBaseMs = 6,
        centreDelayScale = 7,
        hpfCutoffHz = 8,
        hpfQ = 9,
        lpfCutoffHz = 10,
        lpfQ = 11,
        preEmphasisFreqHz = 12,
        preEmphasisQ = 13,
        preEmphasisGain = 14,
        preEmphasisLevelSmoothing = 15,
        preEmphasisQuietThreshold = 16,
        preEmphasisMaxAmount = 17,
        compressorAttackMs = 18,
        compressorReleaseMs = 19,
        compressorThresholdDb = 20,
        compressorRatio = 21,
        saturationDriveScale = 22,
        greenBloomExponent = 23,
        greenBloomDepthScale = 24,
        greenBloomCentreOffsetMs = 25,
        greenBloomCutoffMaxHz = 26,
        greenBloomCutoffMinHz = 27,
        greenBloomWetBlend = 28,
        greenBloomGain = 29,
        blueFocusExponent = 30,
        blueFocusHpMinHz = 31,
        blueFocusHpMaxHz = 32,
        blueFocusLpMaxHz = 33,
        blueFocusLpMinHz = 34,
        bluePresenceFreqMinHz = 35,
        bluePresenceFreqMaxHz = 36,
        bluePresenceQMin = 37,
        bluePresenceQMax = 38,
        bluePresenceGainMaxDb = 39,
        blueFocusWetBlend = 40,
        blueFocusOutputGain = 41,
        purpleWarpA = 42,
        purpleWarpB = 43,
        purpleWarpKBase = 44,
        purpleWarpKScale = 45,
        purpleWarpDelaySmoothingMs = 46,
        purpleOrbitEccentricity = 47,
        purpleOrbitThetaRateBaseHz = 48,
        purpleOrbitThetaRateScaleHz = 49,
        purpleOrbitThetaRate2Ratio = 50,
        purpleOrbitEccentricity2Ratio = 51,
        purpleOrbitMix1 = 52,
        purpleOrbitStereoThetaOffset = 53,
        purpleOrbitDelaySmoothingMs = 54,
        blackNqDepthBase = 55,
        blackNqDepthScale = 56,
        blackNqDelayGlideMs = 57,
        blackHqTap2MixBase = 58,
        blackHqTap2MixScale = 59,
        blackHqSecondTapDepthBase = 60,
        blackHqSecondTapDepthScale = 61,
        blackHqSecondTapDelayOffsetBase = 62,
        blackHqSecondTapDelayOffsetScale = 63,
        bbdDelaySmoothingMs = 64,
        bbdDelayMinMs = 65,
        bbdDelayMaxMs = 66,
        bbdCentreBaseMs = 67,
        bbdCentreScale = 68,
        bbdDepthMs = 69,
        bbdClockSmoothingMs = 70,
        bbdFilterSmoothingMs = 71,
        bbdFilterCutoffMinHz = 72,
        bbdFilterCutoffMaxHz = 73,
        bbdFilterCutoffScale = 74,
        bbdClockMinHz = 75,
        bbdClockMaxRatio = 76,
        bbdStages = 77,
        bbdFilterMaxRatio = 78,
        tapeDelaySmoothingMs = 79,
        tapeCentreBaseMs = 80,
        tapeCentreScale = 81,
        tapeToneMaxHz = 82,
        tapeToneMinHz = 83,
        tapeToneSmoothingCoeff = 84,
        tapeDriveScale = 85,
        tapeLfoRatioScale = 86,
        tapeLfoModSmoothingCoeff = 87,
        tapeRatioSmoothingCoeff = 88,
        tapePhaseDampingMirror = 89,
        tapePhaseDampingPerSec = 90,
        tapeWowFreqBase = 91,
        tapeWowFreqSpread = 92,
        tapeFlutterFreqBase = 93,
        tapeFlutterFreqSpread = 94,
        tapeWowDepthBase = 95,
        tapeWowDepthSpread = 96,
        tapeFlutterDepthBase = 97,
        tapeFlutterDepthSpread = 98,
        tapeRatioMin = 99,
        tapeRatioMax = 100,
        tapeWetGain = 101,
        tapeHermiteTension = 102,
        facelessGranularGrainSizeMs = 103,
        facelessGranularTimeScatterMs = 104,
        facelessGranularStereoSpread = 105,
        facelessGranularDensityBase = 106,
        facelessGranularDensityHigh = 107,
        facelessGranularPitchScatterBase = 108,
        facelessGranularPitchScatterHigh = 109,
        facelessFormantFallbackHz = 110,
        facelessFormantDetuneBaseCents = 111,
        facelessFormantDetuneHighCents = 112,
        facelessMultiRateRateHz = 113,
        facelessMultiRateDepthMs = 114,
        facelessMultiRateSpread = 115,
        facelessBarberRateHz = 116,
        facelessBarberDepthMs = 117,
        facelessBarberBaseDelayMs = 118,
        facelessBarberFeedback = 119,
        facelessBarberStereoOffset = 120,
        facelessFlangeRateHz = 121,
        facelessFlangeModDepthMs = 122,
        facelessFlangeFeedbackBase = 123,
        facelessFlangeFeedbackMax = 124,
        facelessFlangeLpCutoffMax = 125,
        facelessFlangeLpCutoffMin = 126,
        facelessStochasticDepthMs = 127,
        facelessStochasticWanderMinMs = 128,
        facelessStochasticWanderMaxMs = 129,
        facelessStochasticWanderMinFastMs = 130,
        facelessStochasticWanderMaxFastMs = 131,
        facelessPhaseVocoderDetuneBaseCents = 132,
        facelessPhaseVocoderDetuneHighCents = 133
    };

    EngineInternals();
    EngineInternals (const EngineInternals&) = delete;
    EngineInternals& operator= (const EngineInternals&) = delete;

    float get (int index) const noexcept { return values[(size_t) index].load(); }
    void set (int index, float v) noexcept { values[(size_t) index].store (v); }

    /** Copies this record into dest field by field; dest's mirror field 89
        receives this record's field 90. */
    void copyToAtomic (EngineInternals& dest) const noexcept;

    /** The Red engine's own factory tuning for NQ and HQ. */
    void applyRedNqDefaults() noexcept;
    void applyRedHqDefaults() noexcept;

    /** Resets every field to the built-in default. */
    void resetToDefaults() noexcept;

    /** JSON key of a field (nullptr for the keyless mirror field 89). */
    static const char* getKey (int index) noexcept;
    static float getDefault (int index) noexcept;
    /** Index of a key, or -1. */
    static int findKey (const juce::String& key) noexcept;

    /** Field indices 0..102 in the order the defaults document writes them
        (6 and 7 come before 4 and 5; 89 is skipped, 90 carries the pair). */
    static const std::array<int, 102>& getDocumentKeyOrder() noexcept;

    /** Normalisation of "tapeToneSmoothingCoeff": old presets stored a
        per-sample coefficient where milliseconds are meant now. */
    static float normaliseTapeToneSmoothing (float v) noexcept;

private:
    std::array<std::atomic<float>, numFields> values;
};

/** Overlays the keys of fields 0..102 of an "internals" object onto target.
    Non-numeric and non-finite values leave the field as it was. */
void parseEngineInternals (const juce::var& object, EngineInternals& target);

/** Reads the "tapePhaseDampingPerSec" / legacy "tapePhaseDamping" pair from
    an object; returns fallback when neither is a usable number. */
float readTapePhaseDamping (const juce::var& object, float fallback);
