#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Value rules of the workspace's own controls: the canvas profiles the
    setup offers, the custom canvas range, and the reading of the tags
    editor. Pure functions; the panel applies them. */
namespace marivolute::create
{
struct CanvasProfile
{
    const char* id;
    const char* label;
    const char* sizeText;
    const char* description;
    int width;
    int height;
    bool custom;
};

inline constexpr int canvasProfileCount = 6;
inline constexpr int customCanvasProfileIndex = 5;

/** The row of a profile index, or null outside 0..5. */
const CanvasProfile* getCanvasProfile (int index);

/** label + " canvas, " + size text, and the custom range after the custom row. */
juce::String canvasProfileTooltip (const CanvasProfile& profile);

/** The custom range as the editors and the Apply button explain it. */
extern const char* const customCanvasRangeText;

inline constexpr int minCanvasWidth = 800, maxCanvasWidth = 2400;
inline constexpr int minCanvasHeight = 560, maxCanvasHeight = 1800;

/** Width 800..2400, height 560..1800 and width / height within 3:4 .. 2:1. */
bool isCanvasSizeValid (int width, int height);

/** The custom size the two dimension editors ask for: each leading integer
    clamped to its range, then the aspect brought inside 3:4 .. 2:1 by
    raising the height or lowering the width. Always valid. */
juce::Point<int> fitCustomCanvasSize (const juce::String& widthText, const juce::String& heightText);

/** The tags a tags editor's text names: line breaks, tabs and ';' separate
    like ','; a ',' between double quotes does not (the quotes stay in the
    tag); each tag trimmed, empty ones dropped, order kept. */
std::vector<juce::String> tokeniseDraftTags (const juce::String& text);

/** A canvas dimension editor: at most four digits, centred, bold. */
void styleDimensionEditor (juce::TextEditor& editor);
} // namespace marivolute::create
