#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace marivolute::ui
{
/** An embedded SVG icon, or null for missing data or text that does not parse. */
std::unique_ptr<juce::Drawable> createIconFromSvg (const void* data, int size);

/** The embedded SVG resource of that name as an icon, or null. */
std::unique_ptr<juce::Drawable> createIconFromResource (const char* resourceName);

/** Draws a copy of the icon with its opaque black recoloured to the tint
    (icons are drawn in #000000 for this), centred in the area and never
    enlarged; the tint's alpha times the opacity is the drawing opacity. */
void drawTintedIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> area,
                     juce::Colour tint, float opacity);
} // namespace marivolute::ui
