#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** The pointer vocabulary of the painted library pages: the string ids that
    name a card under the pointer, the hover machine that animates a card's
    entry and exit, and the wheel's step accumulator. Pure state and
    arithmetic over an injected millisecond clock; message thread. */
namespace marivolute::create
{
/** True when the id starts with one of the six card prefixes
    ("engine-card:", "asset-category:", "asset-card:", "core-family:",
    "core-card:", "core-stage:"). */
bool isCardHitId (const juce::String& id);

/** The decimal index after the first ':'; -1 when there is none, when it is
    not all digits, or when it does not fit an int (so "engine-card:x" names
    no card rather than card 0). */
int parseHitIndex (const juce::String& id);

/** Both parts trimmed; "a - b" when b is not empty, else a. */
juce::String joinTooltipParts (juce::String a, juce::String b);

/** Three independent slots: the card under the pointer, the card whose entry
    effect runs, and one card whose exit fade runs. A card left while its
    effect runs fades from the level it reached; a card re-entered while it
    fades resumes its effect from the fade's level. */
struct CardHover
{
    static constexpr double effectMs = 196.0;
    static constexpr double fadeMs = 144.0;
    /** A fade at or below this level is over. */
    static constexpr float fadeFloor = 0.055f;

    juce::String hoveredId, hoverEffectId, fadeId;
    double hoverStartMs = 0.0, fadeStartMs = 0.0;
    float hoverStartLevel = 0.0f;
    float fadeStartLevel = 1.0f;

    /** Moves the pointer onto id (empty: onto no card). Returns the id left,
        or nothing (and changes nothing) when id is already hovered. */
    std::optional<juce::String> moveTo (const juce::String& id, double nowMs);

    /** The painters' sheen progress of a card, 0..1, or -1 when no effect
        runs on it (the entry effect is over after 196 ms: the card is then
        simply hovered). */
    float getEffectProgress (const juce::String& id, double nowMs) const;

    bool isEffectRunning (double nowMs) const;
    bool isFadeRunning (double nowMs) const;
    /** Either animated slot holds a card, so a timer is wanted. */
    bool hasAnimatedSlots() const { return hoverEffectId.isNotEmpty() || fadeId.isNotEmpty(); }

    /** One timer step: a fade that is over or below its floor is cleared.
        Returns the fade id as it was before. */
    juce::String tick (double nowMs);

    void clear();

private:
    float levelWhenLeft (const juce::String& id, double nowMs) const;
    float fadeLevel (double nowMs) const;
};

/** The wheel's paging steps: one step per 0.08 of wheel travel (0.22 for
    smooth wheels), wheeling down pages forward, a reversed wheel the other
    way. Inertial events and zero deltas give nothing. The remainder stays in
    the accumulator, so slow X11 notches (about 0.195 each) still page. */
int takeWheelSteps (float& accumulator, const juce::MouseWheelDetails& wheel);
} // namespace marivolute::create
