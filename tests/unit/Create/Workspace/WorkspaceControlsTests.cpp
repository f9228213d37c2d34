/*
 * Checks the rules applied to what a user types into the workspace's fields: splitting the tag
 * text, fitting a custom canvas size, and filtering the digits of a dimension. Tables of inputs
 * carry the edge cases.
 */
#include "Create/Workspace/WorkspaceControls.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

namespace
{
// The brackets make the borders visible: "[a b]" and "[a][b]" would look alike if joined by
// spaces.
juce::String joined (const std::vector<juce::String>& tags)
{
    juce::StringArray a;
    for (const auto& t : tags)
        a.add ("[" + t + "]");
    return a.joinIntoString ("");
}
} // namespace

// Commas, semicolons, tabs and line breaks separate tags; spaces inside a tag stay, those around
// it go, and empty pieces are dropped. Quotes protect a comma and remain part of the tag.
TEST (WorkspaceTags, TokenisedLikeTheEditorMeansThem)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        { "Chorus;wide\nslow,,  ", "[Chorus][wide][slow]" },
        { "", "" },
        { " , ;\t\r\n", "" },
        { "a\tb\r\nc", "[a][b][c]" },
        { "lush, \"warm, wide\", slow", "[lush][\"warm, wide\"][slow]" },
        { "  spaced tag  ,x", "[spaced tag][x]" },
        { "dup,Dup", "[dup][Dup]" }, // the session folds case duplicates, not the editor
    };
    for (const auto& c : cases)
        EXPECT_EQ (joined (tokeniseDraftTags (c.text)), c.expected) << c.text;
}

// Text without a leading number counts as too small and is raised to the minimum. The aspect is
// then met by shrinking the longer side: 2400 x 560 becomes 2 * 560 = 1120 wide, and 800 x 1800
// becomes 800 * 4 / 3 = 1067 high, rounded.
TEST (WorkspaceCanvas, CustomSizeIsAlwaysInsideTheRange)
{
    const struct
    {
        const char* w;
        const char* h;
        int expectedW, expectedH;
    } cases[] = {
        { "", "", 800, 560 },
        { "800", "1800", 800, 1067 },
        { "2400", "560", 1120, 560 },
        { "5000", "100", 1120, 560 },
        { "1350", "1800", 1350, 1800 },
        { "1200x", "abc", 1120, 560 }, // the leading integer only
        { "99999999999999999999", "-5", 1120, 560 },
        { "1400", "725", 1400, 725 },
    };
    for (const auto& c : cases)
    {
        const auto size = fitCustomCanvasSize (c.w, c.h);
        EXPECT_EQ (size, juce::Point<int> (c.expectedW, c.expectedH)) << c.w << " x " << c.h;
        EXPECT_TRUE (size.x >= minCanvasWidth && size.x <= maxCanvasWidth && size.y >= minCanvasHeight
                     && size.y <= maxCanvasHeight);
    }
}

TEST (WorkspaceCanvas, ValidSizesAndTheProfileTable)
{
    // Both aspect limits are inclusive: 900 / 1200 is exactly 3:4, and 1120 / 560 exactly 2:1.
    EXPECT_TRUE (isCanvasSizeValid (900, 1200));
    EXPECT_FALSE (isCanvasSizeValid (800, 1067)); // just taller than 3:4
    EXPECT_TRUE (isCanvasSizeValid (1120, 560));
    EXPECT_FALSE (isCanvasSizeValid (1121, 560)); // wider than 2:1
    EXPECT_FALSE (isCanvasSizeValid (799, 700));
    EXPECT_FALSE (isCanvasSizeValid (1000, 1801));

    EXPECT_EQ (getCanvasProfile (-1), nullptr);
    EXPECT_EQ (getCanvasProfile (6), nullptr);
    for (int i = 0; i < canvasProfileCount; ++i)
    {
        const auto* p = getCanvasProfile (i);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->custom, i == customCanvasProfileIndex);
        EXPECT_TRUE (isCanvasSizeValid (p->width, p->height)) << p->id;
    }
    EXPECT_EQ (canvasProfileTooltip (*getCanvasProfile (3)), "Pedal canvas, 900 x 1200");
    EXPECT_EQ (canvasProfileTooltip (*getCanvasProfile (5)),
               "Custom canvas, manual. Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.");
}

TEST (WorkspaceCanvas, DimensionEditorRefusesAFifthDigitAndLetters)
{
    juce::TextEditor editor;
    styleDimensionEditor (editor);
    // The letter goes before the length is counted: cutting "12a34" to four characters first would
    // leave 123.
    editor.insertTextAtCaret ("12a34");
    EXPECT_EQ (editor.getText(), "1234");
    editor.insertTextAtCaret ("5");
    EXPECT_EQ (editor.getText(), "1234");
}
