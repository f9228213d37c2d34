#pragma once

#include <juce_graphics/juce_graphics.h>

/** The compact badge that stands in for a module's explanation picture
    when the picture's area is too short: a small dark card with one icon.
    Stateless; message thread (paint routines). */
namespace marivolute::create
{
/** Icon kinds: 0 bucket, 1 reel, 2 slow wave, 3 fast wave, 4 curve,
    5 orbit, 6 cells, 7 three lines, 8 dots, 9 pitch mark, 10 fader,
    11 box. The badge replaces the picture when the picture's inner area is
    lower than maxHeight. */
struct ModuleBadgeSpec
{
    int iconKind = 11;
    float maxHeight = 60.0f;
};

/** The badge of a module id; the first matching row of the table wins. */
ModuleBadgeSpec getModuleBadgeSpec (const juce::String& moduleId);

/** The badge into r when r is lower than the module's maxHeight (and the
    badge itself fits); false with nothing drawn otherwise. */
bool tryPaintModuleBadge (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& moduleId, juce::Colour accent);

/** False, drawing nothing, when r is narrower than 60 or lower than 22. */
bool paintModuleBadge (juce::Graphics& g, juce::Rectangle<float> r, int iconKind, juce::Colour accent);
void paintBadgeBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent);
void paintModuleBadgeIcon (juce::Graphics& g, juce::Rectangle<float> square, int iconKind, juce::Colour accent);
void paintReelIcon (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour accent);
void paintWaveIcon (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour accent, float cycles, float amplitude);
} // namespace marivolute::create
