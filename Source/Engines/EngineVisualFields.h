#pragma once

#include "CustomEngineVisual.h"
#include <vector>

namespace marivolute
{
/** One member of a faceplate's "visual" object: its key, its type, the
    record member it carries and how a document value is taken. The table
    is in the order the engine document writes the object. */
struct EngineVisualField
{
    using V = CustomEngineVisual;
    enum class Kind { integer, floating, boolean, text, colour };
    enum class Rule { plain, artIndex, canvas, perControlFont };

    const char* key;
    Kind kind;
    Rule rule = Rule::plain;
    double lo = 0.0, hi = -1.0; // clamp range when lo <= hi
    int V::* i = nullptr;
    float V::* f = nullptr;
    bool V::* b = nullptr;
    juce::String V::* s = nullptr;
    juce::Colour V::* c = nullptr;
    /** key as an Identifier, made once with the table: making one from text
        takes JUCE's process-wide string-pool lock, and the readers of a
        large library would take it for every field of every document. */
    juce::Identifier id;
};

/** The 105 members of the engine document's visual object. */
const std::vector<EngineVisualField>& engineVisualFields();
} // namespace marivolute
