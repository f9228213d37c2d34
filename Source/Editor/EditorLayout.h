#pragma once

// The faceplate layout record: 825 integers that place knobs, slider,
// switch and readouts for each engine colour and style the six readouts.
// It starts from the built-in values of the layout table and takes, key by
// key, the "layout" object of the user defaults document. Reading never
// fails: a missing or broken document, a missing "layout" and values of the
// wrong type all keep the value they would have had without them.

#include "EditorLayoutTable.h"

#include <juce_core/juce_core.h>
#include <array>

struct EditorLayout
{
    /** The built-in values (as makeDefaultEditorLayout gives them). */
    EditorLayout();

    std::array<int, marivolute::editorlayout::numFields> values {};

    int operator[] (int index) const { return values[(size_t) index]; }
    int& operator[] (int index) { return values[(size_t) index]; }

    /** The value of a layout key; jassert and 0 for a key the table lacks. */
    int get (const char* key) const;

    /** A colour family starting at familyStart (base, then Green .. Black):
        the colour value of engineIndex 0..4, the base value for any other. */
    int forEngine (int familyStart, int engineIndex) const;
    int forEngine (const char* familyKey, int engineIndex) const;

    /** One of the five Color slider values (0 start x, 1 start y, 2 end x,
        3 end y, 4 size) for an engine; the base value outside 0..4. */
    int sliderValue (int which, int engineIndex) const;

    /** HQ switch nudge for an engine (x or y); the base value outside 0..4. */
    int hqSwitchOffset (bool yAxis, int engineIndex) const;

    /** Field of readout k (0 rate .. 3 width) of engine e's style row, value j (0..25). */
    int rowValue (int engineIndex, int readout, int j) const;

    bool operator== (const EditorLayout& other) const { return values == other.values; }
    bool operator!= (const EditorLayout& other) const { return values != other.values; }
};

EditorLayout makeDefaultEditorLayout();

/** The values of the factory defaults document's "layout" object, which
    seeds every user's defaults: the layout the factory art is drawn for. */
EditorLayout makeFactoryEditorLayout();

/** Overrides values from the "layout" object of the user defaults document
    (DefaultsPersistence::loadUserDefaultsJson, parsed once per process
    until the file changes). No result, no error. */
void loadEditorLayoutOverrides (EditorLayout& layout);

/** The same from a defaults document's text (parsed with the nesting guard). */
void applyEditorLayoutOverridesFromText (EditorLayout& layout, const juce::String& defaultsText);

/** The same from the "layout" value itself; a value that is not an object
    changes nothing. */
void applyEditorLayoutOverrides (EditorLayout& layout, const juce::var& layoutObject);

/** One key of a layout object: an int as it is, a 64-bit int truncated to
    32 bits, a double rounded to the nearest integer with halves away from
    zero (0 when it is not finite or outside the 32-bit range); fallback for
    any other type, a missing key or a layout that is not an object. */
int getLayoutInt (const juce::var& layout, const juce::String& key, int fallback);
