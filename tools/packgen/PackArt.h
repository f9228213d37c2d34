#pragma once

// Painters of the external asset pack's pictures, in the machined look of the
// resource art: knob and switch sprite sheets, slider thumbs, faceplate
// panels and engine thumbnails, each in its colour family.

#include "Assets/FactoryArt.h"

#include <juce_graphics/juce_graphics.h>

namespace packgen
{
/** Renders one file of the pack at its full size. */
juce::Image renderPackFile (const marivolute::factoryart::PackFile& file);
} // namespace packgen
