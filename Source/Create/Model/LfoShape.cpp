/*
 * Builds the storage keys of the LFO curve and converts between its forms: a shape number becomes
 * 16 points, and points become editing nodes. An index outside its range is clamped, so the caller
 * gets the key or value of the nearest slot.
 */
#include "LfoShape.h"

#include <cmath>

namespace
{
juce::String twoDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}
} // namespace

juce::String makeLfoPointKey (int index)
{
    return "lfoPoint" + twoDigits (juce::jlimit (0, lfoPointCount - 1, index));
}

juce::String makeLfoNodeXKey (int index)
{
    return "lfoNode" + twoDigits (juce::jlimit (0, lfoMaxNodes - 1, index)) + "X";
}

juce::String makeLfoNodeYKey (int index)
{
    return "lfoNode" + twoDigits (juce::jlimit (0, lfoMaxNodes - 1, index)) + "Y";
}

float defaultLfoPointValue (int index)
{
    const auto j = (float) juce::jlimit (0, lfoPointCount - 1, index);
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * j / 15.0f);
}

int lfoShapeIndexFromValue (float value)
{
    // Tested first, because a NaN would pass the comparisons of the clamp and reach a cast to int
    // that is undefined for it.
    if (std::isnan (value))
        return 0;
    return (int) std::round (juce::jlimit (0.0f, (float) (lfoShapeCount - 1), value));
}

LfoPoints makeLfoShapePoints (float shape)
{
    const int s = lfoShapeIndexFromValue (shape);
    LfoPoints points {};

    for (int i = 0; i < lfoPointCount; ++i)
    {
        const float t = (float) i / 15.0f;
        switch (s)
        {
            // The peak falls between two samples: t = 7/15 gives 0.933 and t = 8/15 gives 0.933
            // again, so no point reaches 1.
            case 1:  points[(size_t) i] = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t; break;
            case 2:  points[(size_t) i] = t; break;
            case 3:  points[(size_t) i] = t < 0.5f ? 0.18f : 0.82f; break;
            default: points[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * t); break;
        }
    }
    return points;
}

LfoNodes lfoNodesFromPoints (const LfoPoints& points, int count)
{
    LfoNodes nodes {};
    const int n = juce::jlimit (lfoMinNodes, lfoMaxNodes, count);

    for (int i = 0; i < n; ++i)
    {
        // The clamp to at least two nodes keeps this divisor from being zero.
        const float x = (float) i / (float) (n - 1);
        // With five nodes, x = 0.25 gives 3.75 and takes point 4, and x = 0.5 gives 7.5, which
        // rounds away from zero to point 8.
        const int index = juce::jlimit (0, lfoPointCount - 1, (int) std::round (15.0f * x));
        nodes[(size_t) i] = { x, juce::jlimit (0.0f, 1.0f, points[(size_t) index]) };
    }
    return nodes;
}

const char* lfoShapeName (int shape)
{
    static const char* const names[lfoShapeCount] = { "Sine", "Tri", "Ramp", "Square", "Draw" };
    return names[juce::jlimit (0, lfoShapeCount - 1, shape)];
}
