#pragma once

#include "LaneRecipe.h"
#include "LfoShape.h"

/** The macro LFO's drawn shape as tuning values of its lane component:
    reading and writing the 16 points and up to 8 editing nodes, and the node
    edits of the shape editor (add, remove, move). Plain functions without
    GUI; the stored shape is only kept in the recipe (no engine field reads
    it). Message thread. */

/** The 16 points of the polyline through the first count (clamped 2..8)
    nodes, sampled at t = i / 15 and clamped to 0..1. */
LfoPoints pointsFromLfoNodes (const LfoNodes& nodes, int count);

/** Sorts the first count nodes by x, clamps both coordinates to 0..1 (a
    value that is not a number becomes 0 for x, 0.5 for y), then pins the
    first node to x = 0 and node count - 1 to x = 1. */
void normaliseLfoNodes (LfoNodes& nodes, int count);

/** The stored value of the first parameter with that key, or fallback when
    none holds it or it is not a finite number. */
float readLfoTuningValue (const LaneComponent& component, const juce::String& key, float fallback);

/** Stored point i, else the Sine default of that point. */
LfoPoints readLfoPoints (const LaneComponent& component);

/** count = the stored node count rounded and clamped to 2..8 (5 when
    missing); nodes sampled from the points, each replaced by its stored
    node keys, then normalised. */
LfoNodes readLfoNodes (const LaneComponent& component, int& count);

/** Stores a Draw shape of count (2..8) nodes: shape 4, the count, all eight
    node slots (those past the count repeat the last node) and the 16 points.
    Clears the component's factory flag. */
void writeLfoNodes (LaneComponent& component, const LfoNodes& nodes, int count);

/** A preset shape 0..3 (or Draw): "lfoShapeIndex" and the shape's 16 points;
    stored nodes stay. Clears the factory flag. */
void writeLfoPresetShape (LaneComponent& component, int shape);

/** An existing parameter with the key gets the value clamped to its own
    range; else a new one {key, label, "", value clamped 0..max, 0, max} is
    appended. A value that is not finite changes nothing. */
void upsertTuningParam (LaneComponent& component, const juce::String& key, const juce::String& label, float value,
                        float max);

/** "+": below 8 nodes, a node in the middle of the widest gap (first on
    ties). False at 8 nodes. */
bool addLfoNodeInWidestGap (LfoNodes& nodes, int& count);
/** "-": from 3 nodes, removes the inner node nearest x = 0.5 (first on
    ties). False below 3 nodes. */
bool removeCentralLfoNode (LfoNodes& nodes, int& count);
/** Removes node index when more than two remain; the later nodes move down. */
bool removeLfoNodeAt (LfoNodes& nodes, int& count, int index);
/** A press on empty plot space: a node at (x, y) when fewer than 8 exist;
    returns the node whose x is nearest x (first on ties), which is then
    dragged, also when no node could be added. */
int addLfoNodeForDrag (LfoNodes& nodes, int& count, float x, float y);
/** Moves a node: the first and last keep their x, an inner one stays 0.025
    from its neighbours (the lower limit wins when they cross). */
void moveLfoNode (LfoNodes& nodes, int count, int index, float x, float y);
