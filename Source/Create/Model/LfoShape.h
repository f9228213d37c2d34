#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** Keys and shapes of the macro LFO's drawn curve. The curve lives in a lane
    as 16 points sampled over one cycle plus up to 8 editing nodes; none of
    these values has a field in the engine's tuning block. Plain functions
    without GUI, shared by the catalogue, the sound chain and the core editor. */

constexpr int lfoPointCount = 16;
constexpr int lfoMaxNodes = 8;
constexpr int lfoMinNodes = 2;
constexpr int lfoDefaultNodeCount = 5;
constexpr int lfoShapeCount = 5; // Sine, Tri, Ramp, Square, Draw

/** One editing node of the drawn shape: phase x and level y, both 0..1. */
struct LfoNode
{
    float x = 0.0f;
    float y = 0.5f;
};

using LfoPoints = std::array<float, lfoPointCount>;
using LfoNodes = std::array<LfoNode, lfoMaxNodes>;

/** "lfoPoint" and the index clamped to 0..15 in two digits ("lfoPoint07"). */
juce::String makeLfoPointKey (int index);
/** "lfoNode", the index clamped to 0..7 in two digits, then "X" or "Y". */
juce::String makeLfoNodeXKey (int index);
juce::String makeLfoNodeYKey (int index);

/** Point i of one raised-cosine cycle, 0.5 - 0.5 cos (2 pi i / 15), i clamped
    to 0..15: the value a missing point reads as (the Sine shape). */
float defaultLfoPointValue (int index);

/** A stored shape value as a shape index: rounded half away from zero and
    clamped to 0..4 (a value that is not a number gives 0). */
int lfoShapeIndexFromValue (float value);

/** The 16 points of a preset shape; Draw (4) gives the Sine points. */
LfoPoints makeLfoShapePoints (float shape);

/** Editing nodes sampled from 16 points: n = count clamped to 2..8 nodes at
    x = i / (n - 1), each taking the point nearest its phase; the nodes past
    n are (0, 0.5). */
LfoNodes lfoNodesFromPoints (const LfoPoints& points, int count);

/** "Sine", "Tri", "Ramp", "Square", "Draw"; negative gives "Sine", above 4
    gives "Draw". */
const char* lfoShapeName (int shape);
