#pragma once

#include "TuningFields.h"

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

/** The tuning record of one engine in one quality: one float per row of
    the tuning-field table, each in its own atomic cell because the DSP engine's
    live copy is read by the audio thread while the message thread (or a host
    automation thread) rewrites it. The field ids, keys, defaults and clamps
    are the table's (TuningFields). */
class EngineInternals : public TuningFields
{
public:
    EngineInternals();
    EngineInternals (const EngineInternals&) = delete;
    EngineInternals& operator= (const EngineInternals&) = delete;

    float get (int index) const noexcept { return values[(size_t) index].load(); }
    void set (int index, float v) noexcept { values[(size_t) index].store (v); }

    /** Copies this record into dest field by field; dest's mirror receives
        this record's value of the field it follows. */
    void copyToAtomic (EngineInternals& dest) const noexcept;

    /** The Red engine's own factory tuning for NQ and HQ. */
    void applyRedNqDefaults() noexcept;
    void applyRedHqDefaults() noexcept;

    /** Resets every field to the built-in default. */
    void resetToDefaults() noexcept;

    /** JSON key of a field (nullptr for the keyless mirror). */
    static const char* getKey (int index) noexcept;
    static float getDefault (int index) noexcept;
    /** Index of a key, or -1. */
    static int findKey (const juce::String& key) noexcept;

    /** The keyed fields before the faceless block, in the order the defaults
        document writes them: index order, except that the centre-delay pair
        comes before the colour and width smoothing times. The mirror is
        skipped; the field it follows carries the pair. */
    static const std::array<int, numDocumentKeys>& getDocumentKeyOrder() noexcept;

    /** Normalisation of "tapeToneSmoothingCoeff": old presets stored a
        per-sample coefficient where milliseconds are meant now. */
    static float normaliseTapeToneSmoothing (float v) noexcept;

private:
    std::array<std::atomic<float>, numFields> values;
};

/** Overlays the keys of the fields before the faceless block of an
    "internals" object onto target, each by its row's read rule. Non-numeric
    and non-finite values leave the field as it was. */
void parseEngineInternals (const juce::var& object, EngineInternals& target);

/** Reads the "tapePhaseDampingPerSec" / legacy "tapePhaseDamping" pair from
    an object; returns fallback when neither is a usable number. */
float readTapePhaseDamping (const juce::var& object, float fallback);
