/*
 * Fills, copies and parses the tuning record of one engine, taking keys, defaults and read rules
 * by field index from the rows of TuningFields. Parsing and copying walk the document key order
 * and handle the tape damping field and its keyless mirror together, so both end with the same
 * value. Cells are stored one at a time, so a thread reading during a rewrite can meet old and new
 * fields side by side.
 */
#include "EngineInternals.h"
#include "FactoryDefaultsTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Writes out only on success, so callers preload it with the value to keep. A missing key, a
// string or a bool fails the type test.
bool readFiniteNumber (const juce::var& object, const juce::Identifier& key, double& out)
{
    auto* obj = object.getDynamicObject();
    if (obj == nullptr)
        return false;
    const auto& v = obj->getProperty (key);
    if (! (v.isDouble() || v.isInt() || v.isInt64()))
        return false;
    const double d = (double) v;
    // A number a float cannot hold would turn into infinity on the audio thread.
    if (! std::isfinite (d) || std::abs (d) > (double) std::numeric_limits<float>::max())
        return false;
    out = d;
    return true;
}
} // namespace

EngineInternals::EngineInternals()
{
    for (int i = 0; i < numFields; ++i)
        values[(size_t) i].store (rows[(size_t) i].defaultValue, std::memory_order_relaxed);
}

void EngineInternals::resetToDefaults() noexcept
{
    for (int i = 0; i < numFields; ++i)
        values[(size_t) i].store (rows[(size_t) i].defaultValue);
}

const char* EngineInternals::getKey (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numFields) ? rows[(size_t) index].key : nullptr;
}

float EngineInternals::getDefault (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numFields) ? rows[(size_t) index].defaultValue : 0.0f;
}

int EngineInternals::findKey (const juce::String& key) noexcept
{
    for (int i = 0; i < numFields; ++i)
        if (rows[(size_t) i].key != nullptr && key == rows[(size_t) i].key)
            return i;
    return -1;
}

const std::array<int, EngineInternals::numDocumentKeys>& EngineInternals::getDocumentKeyOrder() noexcept
{
    static const std::array<int, numDocumentKeys> order = []
    {
        // The rotate below uses field ids as positions, which holds only while every row up to
        // centreDelayScale has a key.
        std::array<int, numDocumentKeys> o {};
        size_t n = 0;
        for (int i = 0; i < numDocumentFields; ++i)
            if (rows[(size_t) i].key != nullptr)
                o[n++] = i;
        // The documents have always written the centre-delay pair before the
        // colour and width smoothing times.
        std::rotate (o.begin() + colorSmoothingMs, o.begin() + centreDelayBaseMs, o.begin() + centreDelayScale + 1);
        return o;
    }();
    return order;
}

float EngineInternals::normaliseTapeToneSmoothing (float v) noexcept
{
    // The match has a tolerance of 0.0005: 0.0803 becomes 0.25, while 0.081 stays as it is.
    if (std::abs (v - 0.08f) < 0.0005f)
        return 0.25f;
    if (std::abs (v - 0.06f) < 0.0005f || std::abs (v - 0.055f) < 0.0005f)
        return 0.337f;
    // std::max (v, 0.01f) would hand a NaN straight back, so it is caught first.
    if (std::isnan (v))
        return 0.01f;
    return std::max (v, 0.01f);
}

void EngineInternals::copyToAtomic (EngineInternals& dest) const noexcept
{
    for (int i : getDocumentKeyOrder())
    {
        if (rows[(size_t) i].read == TuningRead::dampingPerSec)
        {
            // Read once, so field and mirror get one value even if this record changes meanwhile.
            const float damping = get (i);
            dest.set (mirrorOf (i), damping);
            dest.set (i, damping);
            continue;
        }
        dest.set (i, get (i));
    }
    for (int i = numDocumentFields; i < numFields; ++i)
        dest.set (i, get (i));
}

float readTapePhaseDamping (const juce::var& object, float fallback)
{
    double d = 0.0;
    // Made once: an Identifier made from text takes JUCE's process-wide
    // string-pool lock, and every engine document of a library is read here.
    static const juce::Identifier perSecondName (EngineInternals::getKey (EngineInternals::tapePhaseDampingPerSec)),
        perSampleName ("tapePhaseDamping");
    // The per-second key wins where both are usable. A legacy 0.99999 becomes 0.99999^48000, about
    // 0.619; the power is taken in double because rounding so close to 1 grows with the exponent.
    if (readFiniteNumber (object, perSecondName, d))
        return (float) juce::jlimit (0.0, 1.0, d);
    // Older documents stored a factor per sample (at 48 kHz).
    if (readFiniteNumber (object, perSampleName, d))
        return (float) std::pow (juce::jlimit (0.0, 1.0, d), 48000.0);
    return fallback;
}

void parseEngineInternals (const juce::var& object, EngineInternals& target)
{
    for (int i : EngineInternals::getDocumentKeyOrder())
    {
        const auto read = EngineInternals::rows[(size_t) i].read;
        if (read == TuningRead::dampingPerSec)
        {
            const float damping = readTapePhaseDamping (object, target.get (i));
            target.set (i, damping);
            target.set (EngineInternals::mirrorOf (i), damping);
            continue;
        }

        // Preloaded with the current value, so an absent or unusable key keeps it. The tone rule
        // below still runs on such a kept value.
        double value = (double) target.get (i);
        readFiniteNumber (object, EngineInternals::getKey (i), value);
        float f = (float) value;
        if (read == TuningRead::toneSmoothing)
            f = EngineInternals::normaliseTapeToneSmoothing (f);
        target.set (i, f);
    }
}

// Writes only the fields the Red table lists; the others keep what they held.
void EngineInternals::applyRedNqDefaults() noexcept
{
    for (const auto& f : marivolute::factorydefaults::getRedFields())
        set (f.index, f.nq);
}

void EngineInternals::applyRedHqDefaults() noexcept
{
    for (const auto& f : marivolute::factorydefaults::getRedFields())
        set (f.index, f.hq);
}
