#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marivolute::ui::headerpalette
{
// The header's fixed dark scheme, shared by its look-and-feel and its painting.
inline const juce::Colour background { 0xff1a1a1c };
inline const juce::Colour pillFill { 0xff26262a };
inline const juce::Colour pillHot { 0xff33333a };
inline const juce::Colour lineColour { 0xff3a3a40 };
inline const juce::Colour textSecondary { 0xff888890 };
inline const juce::Colour textMain { 0xfff0f0f2 };
} // namespace marivolute::ui::headerpalette
