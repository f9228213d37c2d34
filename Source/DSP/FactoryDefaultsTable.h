#pragma once

// The factory tuning of the plug-in as plain data: the build-time generator
// writes the embedded defaults documents from it, and the processor uses the
// Red tables and the tuning curve at run time, so both always agree.
// Only the standard library here: the generator is built before the plug-in.

#include <array>
#include <cstdint>

namespace marivolute::factorydefaults
{
/** One field of the Red engine's own internals (NQ and HQ values). */
struct RedField
{
    int index;
    float nq;
    float hq;
};

/** The 62 fields the Red engine sets for itself; fields 23..63 and
    103..133 keep whatever the record holds. */
const std::array<RedField, 62>& getRedFields() noexcept;

/** A document key whose factory value differs from the built-in default in
    at least one of the eleven internals objects. */
struct InternalsOverride
{
    int index;
    float shared;   // Green, Blue, Purple, Black, NQ and HQ
    float red;      // "internalsRed"
    float redHq;    // "internalsRedHQ"
    float internals; // "internals"
};

const std::array<InternalsOverride, 60>& getInternalsOverrides() noexcept;

/** Which of the eleven objects an internals value is wanted for. */
enum class InternalsSet { shared, red, redHq, internals };

/** The factory value of document field index for one of the objects: the
    override when there is one, else the record's built-in default (which
    the caller passes, as it lives with the record). */
float getFactoryInternalsValue (int index, InternalsSet set, float builtInDefault) noexcept;

struct TuningEntry
{
    const char* key;
    double min, max, curve, uiSkew;
};

/** "rate", "depth", "offset", "width", "color", "mix". */
const std::array<TuningEntry, 6>& getTuningEntries() noexcept;

/** The rate parameter's range, the start and end of both tuning curves. */
constexpr double rateParameterMin = 0.01;
constexpr double rateParameterMax = 10.0;

/** Parameter value whose tuned value is hz under the factory rate curve
    (computed in double precision). */
double rateParameterForHz (double hz) noexcept;

struct FactoryPresetRow
{
    const char* name;
    int engine;
    bool hq;
    double rateHz; // the rate the preset plays at
    double depth, offset, width, color, mix;
};

const std::array<FactoryPresetRow, 7>& getFactoryPresets() noexcept;

struct ProfileRow
{
    double rate, depth, offset, width, mix, color;
};

/** Factory engine profiles in tuned units ("mapped"), engines 0..4. */
const std::array<ProfileRow, 5>& getMappedProfiles() noexcept;
/** The same engines in parameter units, for the Linux document. */
const std::array<ProfileRow, 5>& getParameterUnitProfiles() noexcept;

/** Engine keys in engine order. */
const std::array<const char*, 5>& getEngineKeys() noexcept;
/** Core ids of the registry in order (the default assignment of slot n is
    core n). */
const std::array<const char*, 17>& getCoreIds() noexcept;
/** Internals object names in document order after "internals". */
const std::array<const char*, 10>& getInternalsObjectKeys() noexcept;
} // namespace marivolute::factorydefaults
