/*
 * Converts between mouse positions and tuning values, for two surfaces with different scales. On a
 * card the scale follows from the parameter's own kind; in a stage picture it follows from the
 * visual family, and there the value and handle functions mirror each other so that a handle sits
 * where a drag would put it. Picking a key compares the mouse with those handles. Values read from
 * the mouse pass through one clamp, so a drag cannot leave the parameter's range.
 */
#include "TuningDragMapping.h"

#include "CoreDetailLayout.h"

#include <cmath>

namespace marivolute::create
{
namespace
{
bool containsAny (const juce::String& text, std::initializer_list<const char*> words)
{
    for (const auto* w : words)
        if (text.contains (w))
            return true;
    return false;
}

/** value clamped to the parameter's range; a range upside down gives its
    minimum, a value that is not finite the minimum too. */
float clampToRange (float value, const TuningParam& p)
{
    if (! (p.min < p.max))
        return p.min;
    if (! std::isfinite (value))
        return p.min;
    return juce::jlimit (p.min, p.max, value);
}

// Share of the range from 0 to 1. With no usable range or value it is 0.5, which leaves the handle
// in the middle.
float linearPosition (const TuningParam& p)
{
    if (! (p.min < p.max) || ! std::isfinite (p.value))
        return 0.5f;
    return juce::jlimit (0.0f, 1.0f, (p.value - p.min) / (p.max - p.min));
}

// Ends of the tone picture's axis, the same for each frequency whatever its own range, so handles
// in one picture share a scale.
const float log20 = std::log10 (20.0f), log24k = std::log10 (24000.0f);
} // namespace

int classifyTuningParam (const TuningParam& p)
{
    // Words match anywhere in the joined text, so the order of the tests decides: a key
    // "delay_mix" in ms is a blend (2), not a time. The unit tests are exact and case-sensitive.
    const auto text = (p.key + " " + p.label + " " + p.unit).toLowerCase();
    if (p.unit == "Hz" || containsAny (text, { "hpf", "lpf", "frequency" }))
        return 1;
    if (containsAny (text, { "wet", "mix", "blend" }))
        return 2;
    if (containsAny (text, { "stage", "count", "shape", "preset" }))
        return 4;
    if (containsAny (text, { "threshold", "ceiling", "limit" }))
        return 5;
    if (p.unit == "ms" || containsAny (text, { "delay", "attack", "release", "slew" }))
        return 0;
    return 3;
}

float tuningValueFromDrag (juce::Rectangle<int> card, juce::Point<int> mouse, const TuningParam& p)
{
    const int w = card.getWidth(), h = card.getHeight();
    // The width test also keeps the divisor above zero. On a card 122 px wide, a mouse 61 px from
    // its left edge gives (61 - 11) / 100 = 0.5.
    const float t = w <= 22 ? 0.0f : juce::jlimit (0.0f, 1.0f, (float) (mouse.x - card.getX() - 11) / (float) (w - 22));
    const float span = p.max - p.min;
    const int kind = classifyTuningParam (p);

    float value = p.min + span * t;
    // A lower card falls through the other branches and keeps the linear value set above. On
    // -60..0, a quarter of the way down gives -15.
    if (kind == 5 && h >= 32)
        value = p.min + span * (1.0f - juce::jlimit (0.0f, 1.0f, (float) (mouse.y - card.getY()) / (float) h));
    else if (kind == 0)
        value = p.min + span * std::pow (t, 1.35f);
    else if (kind == 1 && p.min < p.max)
    {
        // Raised to at least 1 because the logarithm needs a positive input. Halfway across
        // 20..20000 gives about 632, the geometric middle.
        const float lo = std::log10 (juce::jmax (p.min, 1.0f)), hi = std::log10 (juce::jmax (p.max, p.min + 1.0f));
        value = std::pow (10.0f, lo + (hi - lo) * t);
    }
    else if (kind == 4)
        value = std::round (p.min + span * t); // halves away from zero
    return clampToRange (value, p);
}

// Any change of an axis here needs the same change in getVisualDragHandle, or the handle jumps
// away from the mouse during a drag.
float visualValueFromDrag (juce::Rectangle<int> area, juce::Point<int> mouse, const TuningParam& p, int family)
{
    const float t = area.getWidth() == 0 ? 0.0f
                                         : juce::jlimit (0.0f, 1.0f, (float) (mouse.x - area.getX()) / (float) area.getWidth());
    const auto key = p.key.toLowerCase();
    if (family == 3 && p.unit == "Hz")
        return clampToRange (std::pow (10.0f, log20 + (log24k - log20) * t), p);
    if (family == 5 && key.contains ("threshold"))
        return clampToRange (60.0f * t - 60.0f, p);
    if (family == 6 && key.contains ("theta"))
    {
        const float u = area.getHeight() == 0
                            ? 0.0f
                            : juce::jlimit (0.0f, 1.0f, (float) (mouse.y - area.getY()) / (float) area.getHeight());
        return clampToRange (p.min + (p.max - p.min) * (1.0f - u), p);
    }
    return clampToRange (p.min + (p.max - p.min) * t, p);
}

std::optional<juce::Point<float>> getVisualDragHandle (juce::Rectangle<int> area, const TuningParam& p, int family)
{
    const auto key = p.key.toLowerCase();
    std::optional<float> t;
    if (family == 3)
    {
        if (p.unit == "Hz")
        {
            // Limited to the axis before the logarithm, so zero or a negative value is valid
            // input. 1000 Hz lands about 0.55 of the way across.
            const float v = std::isfinite (p.value) ? juce::jlimit (20.0f, 24000.0f, p.value) : 20.0f;
            t = (std::log10 (v) - log20) / (log24k - log20);
        }
        else if (key.contains ("gain"))
            t = linearPosition (p);
    }
    else if (family == 2)
    {
        if (p.unit == "ms" || key.contains ("delay"))
            t = linearPosition (p);
    }
    else if (family == 5)
    {
        // The inverse of 60 * t - 60: -45 dB gives 0.25. Values outside -60..0 are held at the
        // edge when x is computed.
        if (key.contains ("threshold"))
            t = std::isfinite (p.value) ? (p.value + 60.0f) / 60.0f : 0.0f;
        else if (key.contains ("drive"))
            t = linearPosition (p);
    }
    else if (family == 6)
    {
        if (containsAny (key, { "theta", "mix", "orbit" }))
            t = linearPosition (p);
    }
    else
        t = linearPosition (p);

    if (! t.has_value())
        return std::nullopt;
    const float x = (float) area.getX() + (float) area.getWidth() * juce::jlimit (0.0f, 1.0f, *t);
    float y = (float) area.getY() + (float) area.getHeight() * 0.5f;
    // The theta handle moves along the diagonal, since x follows the value too, but a drag reads
    // only the height.
    if (family == 6 && key.contains ("theta") && p.min < p.max)
        y = (float) area.getBottom() - (float) area.getHeight() * juce::jlimit (0.0f, 1.0f, (p.value - p.min) / (p.max - p.min));
    return juce::Point<float> (x, y);
}

juce::String pickVisualDragKey (const UserCoreEntry& core, const LaneComponent& stage, int stageIndex,
                                juce::Rectangle<int> area, juce::Point<int> mouse)
{
    const auto* module = findSoundModule (stage.component);
    if (module == nullptr)
        return {};
    juce::String best;
    float bestDistance = 100000.0f;
    for (const auto& key : getEditableTuningKeys (core, stageIndex))
    {
        const auto* p = findStageParam (stage, key);
        if (p == nullptr)
            continue;
        // Handles other than theta share the middle line of the area, so among them the horizontal
        // distance decides.
        if (const auto handle = getVisualDragHandle (area, *p, module->visualFamily))
            if (const float d = handle->getDistanceFrom (mouse.toFloat()); d < bestDistance)
            {
                bestDistance = d;
                best = key;
            }
    }
    return best;
}

// The result points into stage.tuning, so writing through it changes the stage; it must not be
// kept once that list changes.
TuningParam* findStageParam (LaneComponent& stage, const juce::String& key)
{
    for (auto& p : stage.tuning)
        if (p.key == key)
            return &p;
    return nullptr;
}

const TuningParam* findStageParam (const LaneComponent& stage, const juce::String& key)
{
    // The cast only shares the search: the other overload writes nothing, and the result is const
    // again.
    return findStageParam (const_cast<LaneComponent&> (stage), key);
}
} // namespace marivolute::create
