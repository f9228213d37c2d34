/*
 * Parses card ids, keeps the state of one entry effect and one exit fade, and turns wheel travel
 * into page steps. moveTo is what starts an effect or a fade and tick is what ends a fade;
 * getEffectProgress derives the current level from the stored start times, so nothing has to
 * advance between calls. The times passed in must therefore come from the same clock as those
 * given to moveTo.
 */
#include "CardHover.h"

#include <cmath>
#include <limits>

namespace marivolute::create
{
namespace
{
constexpr const char* cardPrefixes[] = { "engine-card:", "asset-category:", "asset-card:",
                                         "core-family:", "core-card:",      "core-stage:" };
} // namespace

bool isCardHitId (const juce::String& id)
{
    for (const auto* prefix : cardPrefixes)
        if (id.startsWith (prefix))
            return true;
    return false;
}

int parseHitIndex (const juce::String& id)
{
    // Only the first colon splits, so "a:1:2" yields "1:2" and is rejected. Ten digits hold the
    // largest int, 2147483647, and fit 64 bits; 2147483648 parses but returns -1.
    const int colon = id.indexOfChar (':');
    if (colon < 0)
        return -1;
    const auto digits = id.substring (colon + 1);
    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
        return -1;
    const auto value = digits.getLargeIntValue();
    return value <= std::numeric_limits<int>::max() ? (int) value : -1;
}

juce::String joinTooltipParts (juce::String a, juce::String b)
{
    a = a.trim();
    b = b.trim();
    return b.isEmpty() ? a : a + " - " + b;
}

//==============================================================================
float CardHover::fadeLevel (double nowMs) const
{
    // Falls linearly from the start level: 0.5 becomes 0.25 after 72 of the 144 ms. A time before
    // the start counts as the start.
    const double t = (nowMs - fadeStartMs) / fadeMs;
    return t < 1.0 ? fadeStartLevel * (float) (1.0 - std::max (t, 0.0)) : 0.0f;
}

float CardHover::levelWhenLeft (const juce::String& id, double nowMs) const
{
    if (id == hoverEffectId)
    {
        const double t = (nowMs - hoverStartMs) / effectMs;
        return t < 1.0 ? hoverStartLevel + (1.0f - hoverStartLevel) * (float) std::max (t, 0.0) : 1.0f;
    }
    if (id == fadeId)
        return fadeLevel (nowMs);
    // Neither slot holds the card, so it counts as fully lit.
    return 1.0f;
}

std::optional<juce::String> CardHover::moveTo (const juce::String& id, double nowMs)
{
    if (id == hoveredId)
        return std::nullopt;

    const auto old = hoveredId;
    hoveredId = id;

    // The card entered may be the one fading: take its level before the
    // card just left takes over the fade slot, or A -> B -> A within a fade
    // would restart A from nothing.
    const bool resumesFade = id.isNotEmpty() && id == fadeId;
    const float resumeLevel = resumesFade ? fadeLevel (nowMs) : 0.0f;

    if (old.isNotEmpty())
    {
        const float level = levelWhenLeft (old, nowMs);
        // A card crossed in 10 ms reached only 0.051, under the floor, so it starts no fade and an
        // earlier card's fade keeps the slot.
        if (level > fadeFloor)
        {
            fadeId = old;
            fadeStartMs = nowMs;
            fadeStartLevel = juce::jlimit (0.0f, 1.0f, level);
        }
    }

    if (id.isEmpty())
    {
        hoverEffectId.clear();
        hoverStartLevel = 0.0f;
    }
    else if (id != hoverEffectId)
    {
        hoverEffectId = id;
        hoverStartMs = nowMs;
        hoverStartLevel = juce::jlimit (0.0f, 1.0f, resumeLevel);
        // Still true only when the card just left was too faint to take the slot; without the
        // clearing, the entered card would hold both slots.
        if (id == fadeId)
            fadeId.clear();
    }
    return old;
}

float CardHover::getEffectProgress (const juce::String& id, double nowMs) const
{
    if (id.isEmpty())
        return -1.0f;
    if (id == hoverEffectId)
    {
        const double t = (nowMs - hoverStartMs) / effectMs;
        if (t < 1.0)
            return hoverStartLevel + (1.0f - hoverStartLevel) * (float) std::max (t, 0.0);
        return -1.0f;
    }
    if (id == fadeId)
    {
        const double t = (nowMs - fadeStartMs) / fadeMs;
        if (t >= 1.0)
            return -1.0f;
        const float level = fadeStartLevel * (float) (1.0 - std::max (t, 0.0));
        return level <= fadeFloor ? -1.0f : level;
    }
    return -1.0f;
}

bool CardHover::isEffectRunning (double nowMs) const
{
    return hoverEffectId.isNotEmpty() && nowMs - hoverStartMs < effectMs;
}

bool CardHover::isFadeRunning (double nowMs) const
{
    return fadeId.isNotEmpty() && nowMs - fadeStartMs < fadeMs;
}

juce::String CardHover::tick (double nowMs)
{
    // Copied first, so the caller still learns the id when the slot is cleared below.
    const auto previous = fadeId;
    if (fadeId.isNotEmpty() && (! isFadeRunning (nowMs) || fadeLevel (nowMs) <= fadeFloor))
        fadeId.clear();
    return previous;
}

// Unlike moveTo with an empty id, this drops the hover without starting a fade.
void CardHover::clear()
{
    *this = CardHover();
}

//==============================================================================
int takeWheelSteps (float& accumulator, const juce::MouseWheelDetails& wheel)
{
    if (wheel.isInertial)
        return 0;
    // The axis with the larger travel counts and a tie goes to the vertical one, so a diagonal
    // gesture is not counted twice.
    const float delta = std::abs (wheel.deltaY) >= std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    if (delta == 0.0f || ! std::isfinite (delta))
        return 0;

    const float step = wheel.isSmooth ? 0.22f : 0.08f;
    // Wheeling down by 0.195 adds +0.195: two steps of 0.08 leave 0.035 for the next event.
    accumulator += wheel.isReversed ? delta : -delta;

    // A tiny tolerance keeps 0.05 + 0.03 (0.0799999) from missing its step;
    // whole steps are taken at once, so a wild delta cannot spin here.
    constexpr float slack = 1.0e-5f;
    const double whole = std::trunc ((accumulator + (accumulator > 0.0f ? slack : -slack)) / step);
    const int n = (int) juce::jlimit (-1000000.0, 1000000.0, whole);
    accumulator = n == (int) whole ? accumulator - (float) (whole * step) : 0.0f;
    return n;
}
} // namespace marivolute::create
