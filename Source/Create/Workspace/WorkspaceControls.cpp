/*
 * Validates and repairs the custom canvas size a user types, describes the preset canvas sizes,
 * and splits tag text into tags. The functions keep no state: the preset table is constant, and an
 * answer depends on the arguments alone. Dimension text is first read by leadingInteger, which
 * yields 0 when no number leads, and fitCustomCanvasSize then clamps and reshapes the pair.
 * isCanvasSizeValid applies the same limits without changing anything.
 */
#include "WorkspaceControls.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <array>
#include <cmath>

namespace marivolute::create
{
namespace
{
// A row's position is its profile index, so the custom row must stay at customCanvasProfileIndex
// and the row count must match canvasProfileCount. The size text repeats width and height by hand;
// change them together.
constexpr std::array<CanvasProfile, canvasProfileCount> canvasProfiles { {
    { "marivolute_standard", "Marivolute", "1400 x 725", "wide instrument plate", 1400, 725, false },
    { "wide_16_9", "16:9 Wide", "1600 x 900", "wide screen layout", 1600, 900, false },
    { "classic_4_3", "4:3", "1200 x 900", "classic rack panel", 1200, 900, false },
    { "pedal_3_4", "Pedal", "900 x 1200", "vertical pedal body", 900, 1200, false },
    { "square_1_1", "Square", "1000 x 1000", "compact square face", 1000, 1000, false },
    { "custom", "Custom", "manual", "custom authored shape", 1400, 725, true },
} };

/** The leading decimal integer of a text (0 without one), saturated far
    beyond any canvas so that a long run of digits cannot wrap. */
int leadingInteger (const juce::String& text)
{
    auto t = text.trimStart();
    const bool negative = t.startsWithChar ('-');
    if (negative || t.startsWithChar ('+'))
        t = t.substring (1);
    // The 64-bit value is cut to 1000000000 after each digit, so the next multiplication by ten
    // cannot overflow and the result fits an int.
    juce::int64 value = 0;
    for (auto p = t.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min<juce::int64> (value * 10 + (*p - '0'), 1000000000);
    return (int) (negative ? -value : value);
}
} // namespace

// The numbers repeat the min and max constants and the aspect limits of isCanvasSizeValid; change
// them together.
const char* const customCanvasRangeText = "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.";

const CanvasProfile* getCanvasProfile (int index)
{
    return index >= 0 && index < canvasProfileCount ? &canvasProfiles[(size_t) index] : nullptr;
}

juce::String canvasProfileTooltip (const CanvasProfile& profile)
{
    juce::String text = juce::String (profile.label) + " canvas, " + profile.sizeText;
    if (profile.custom)
        text << ". " << customCanvasRangeText;
    return text;
}

bool isCanvasSizeValid (int width, int height)
{
    if (width < minCanvasWidth || width > maxCanvasWidth || height < minCanvasHeight || height > maxCanvasHeight)
        return false;
    // Both aspect limits are inclusive: the 900 x 1200 pedal profile sits exactly on 0.75 and
    // passes.
    const double ratio = (double) std::max (width, 1) / (double) std::max (height, 1);
    return ratio >= 0.75 && ratio <= 2.0;
}

juce::Point<int> fitCustomCanvasSize (const juce::String& widthText, const juce::String& heightText)
{
    // Text without a number reads as 0 and so becomes the minimum: an empty width gives 800, while
    // "9999" gives 2400.
    int w = juce::jlimit (minCanvasWidth, maxCanvasWidth, leadingInteger (widthText));
    int h = juce::jlimit (minCanvasHeight, maxCanvasHeight, leadingInteger (heightText));
    const double ratio = (double) std::max (w, 1) / (double) std::max (h, 1);
    // Neither correction leaves its own range, because both sides are clamped first. 900 x 1800
    // has ratio 0.5, so the height becomes 900 / 0.75 = 1200; 2400 x 600 has ratio 4, so the width
    // becomes 1200.
    if (ratio < 0.75)
        h = (int) std::lround ((double) w / 0.75);
    else if (ratio > 2.0)
        w = (int) std::lround (2.0 * (double) h);
    return { w, h };
}

std::vector<juce::String> tokeniseDraftTags (const juce::String& text)
{
    // The two strings pair up character by character, so they must stay equally long. A "\r\n"
    // becomes two commas, and the empty token between them is dropped below. Repeated tags are
    // kept.
    const auto separated = text.replaceCharacters ("\r\n\t;", ",,,,");
    juce::StringArray tokens;
    tokens.addTokens (separated, ",", "\"");

    std::vector<juce::String> tags;
    for (const auto& token : tokens)
        if (auto tag = token.trim(); tag.isNotEmpty())
            tags.push_back (tag);
    return tags;
}

void styleDimensionEditor (juce::TextEditor& editor)
{
    // This limits the typed characters, not the range: 9999 can still be entered and is clamped by
    // fitCustomCanvasSize.
    editor.setInputRestrictions (4, "0123456789");
    editor.setSelectAllWhenFocused (true);
    editor.setJustification (juce::Justification::centred);
    // JUCE uses this font for text added afterwards; text already in the editor keeps its own.
    editor.setFont (marivolute::ui::makeUiFont (11.0f, true));
    editor.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
    editor.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderStrong());
    editor.setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accent());
    editor.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
}
} // namespace marivolute::create
