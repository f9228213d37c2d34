#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <string>
#include <vector>

namespace resgen
{
/** A picture the generator renders: resource file name, size, painter. */
struct Picture
{
    juce::String fileName; // e.g. "tape_reel_normal.png"
    int width = 0, height = 0;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> paint;
};

/** Typefaces the painters letter with (loaded from the embedded font files). */
struct Fonts
{
    juce::Typeface::Ptr sansBold, sansSemiBold, sansMedium, condensedSemiBold, monoRegular;
};

void setFonts (const Fonts& fonts);
const Fonts& getFonts();

/** Every PNG of the resource set. */
std::vector<Picture> makePictures();

/** The three defaults documents, by file name. */
std::vector<std::pair<juce::String, std::string>> makeDefaultsDocuments();
} // namespace resgen
