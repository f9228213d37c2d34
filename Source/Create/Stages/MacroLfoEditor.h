#pragma once

#include "Create/Model/LfoNodeEditing.h"
#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The macro LFO's shape editor in the lower part of a user core's detail:
    five shape buttons, one cycle's plot with its playhead, the Draw nodes,
    "+" and "-", and the Motion Guard under the plot. Geometry shared by the
    painter and the panel's pointer handlers, and the painter. Message
    thread. */
namespace marivolute::create
{
/** The union of the picture, caption row and controls of the detail laid
    out in bounds when the stage's module is the macro LFO; else empty. */
juce::Rectangle<int> computeMacroLfoEditorBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core, int stage);

/** clamp (round (min (max (w, 1), 1280) / 3.4) + 20, base, 280), base 90
    under 360 px, 108 under 520, else 112. */
int lfoPlotDesignHeight (int width);
/** The plot at the top of the editor: empty at 23 px wide or less or under
    48 px high. */
juce::Rectangle<int> getMacroLfoPlotBounds (juce::Rectangle<int> editor);
/** Shape button 0..4 (Sine .. Draw) in the plot's top strip; empty for
    other indices. */
juce::Rectangle<int> getLfoEditorButtonBounds (juce::Rectangle<int> editor, int shape);
juce::Rectangle<int> getLfoAddNodeButtonBounds (juce::Rectangle<int> editor);
juce::Rectangle<int> getLfoRemoveNodeButtonBounds (juce::Rectangle<int> editor);
/** The part of the plot under its button row: the curve, its nodes and
    the pointer's node edits live there, never under a button. */
juce::Rectangle<int> getLfoCurvePlotBounds (juce::Rectangle<int> editor);
/** Where the curve is drawn inside a plot (or the curve's part of it). */
juce::Rectangle<float> getLfoPlotInnerArea (juce::Rectangle<int> plot);

/** The node within 9 px of the point (nearest, lower index on ties), -1 for
    none, in the plot's 10 / 8 px edit insets. */
int pickLfoNode (juce::Rectangle<int> plot, const LfoNodes& nodes, int count, juce::Point<int> mouse);
/** The point as (phase, level), both clamped 0..1. */
juce::Point<float> lfoPointFromMouse (juce::Rectangle<int> plot, juce::Point<int> mouse);

/** The nodes as stored, without sorting: count from the stored count
    (clamped 2..8), each node's coordinates or their defaults. */
LfoNodes readLfoNodesForPreview (const UserCoreEntry& core, const LaneComponent& stage, int& count);

/** The playhead's speed in cycles per second from the stage's slews. */
float lfoPlayheadSpeed (float rateSmoothingMs, float depthRateLimit);
/** The playhead's phase 0..1 at a clock reading. */
float lfoPlayheadPhase (double clockMs, float speed);

juce::Path makeLfoCurvePath (juce::Rectangle<int> plot, const LfoPoints& points);
juce::Path makeLfoFillPath (juce::Rectangle<int> plot, const LfoPoints& points);
void paintLfoCurve (juce::Graphics& g, juce::Rectangle<int> plot, const LfoPoints& points, juce::Colour accent);
void paintLfoNodeButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, bool enabled,
                         juce::Colour accent);

/** The whole editor into its bounds (see computeMacroLfoEditorBounds). The
    playhead follows the painting clock. */
void paintMotionPreview (juce::Graphics& g, juce::Rectangle<int> editor, const UserCoreEntry& core,
                         const LaneComponent& stage, const SoundModule& module, juce::Colour accent, int dragNode,
                         bool dragActive);
} // namespace marivolute::create
