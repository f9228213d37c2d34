/*
 * Checks how SVG icons are parsed, tinted and placed, by drawing them and reading single pixels
 * back. createIconFromSvg turns text into a drawable, drawIcon paints it through drawTintedIcon
 * onto a clear image, and the tests look at colour or alpha at chosen points. The last test leaves
 * the small test icon aside and goes through the SVG files built into the program, because tinting
 * depends on how they are drawn.
 */
#include "UI/UiIcons.h"
#include "UiTestKit.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
// A 10 x 10 icon: a black square with a near-black centre.
const char* const squareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<rect x="0" y="0" width="10" height="10" fill="#000000"/>)"
    R"(<rect x="4" y="4" width="2" height="2" fill="#020202"/></svg>)";

std::unique_ptr<juce::Drawable> squareIcon()
{
    return createIconFromSvg (squareSvg, (int) std::strlen (squareSvg));
}

// The image starts transparent, so alpha 0 means nothing was drawn there. At 40 x 40 it is larger
// than the areas used, which lets a test look outside them.
juce::Image drawIcon (const juce::Drawable* icon, juce::Rectangle<float> area, juce::Colour tint, float opacity)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    drawTintedIcon (g, icon, area, tint, opacity);
    return image;
}

TEST (UiIcons, UnusableDataGivesNoIcon)
{
    EXPECT_EQ (createIconFromSvg (nullptr, 10), nullptr);
    EXPECT_EQ (createIconFromSvg (squareSvg, 0), nullptr);
    EXPECT_EQ (createIconFromSvg (squareSvg, -4), nullptr);

    // The length passed on leaves out the terminating zero: 21 bytes in the array, 20 of text.
    const char garbage[] = "<svg this is not xml";
    const auto broken = createIconFromSvg (garbage, (int) sizeof (garbage) - 1);
    // Whatever comes back, drawing it must draw nothing and not crash.
    EXPECT_TRUE (uitest::isBlank (drawIcon (broken.get(), { 0, 0, 40, 40 }, juce::Colours::red, 1.0f)));
}

TEST (UiIcons, TintReplacesOnlyOpaqueBlack)
{
    const auto icon = squareIcon();
    ASSERT_NE (icon, nullptr);

    // The area equals the icon's size, so image and icon coordinates agree: (1, 1) lies in the
    // black square, (5, 5) in the centre that covers 4 to 6.
    const auto image = drawIcon (icon.get(), { 0, 0, 10, 10 }, juce::Colours::red, 1.0f);
    EXPECT_TRUE (uitest::closeTo (image.getPixelAt (1, 1), juce::Colours::red));
    // The near-black centre keeps its own colour.
    EXPECT_TRUE (uitest::closeTo (image.getPixelAt (5, 5), juce::Colour (0xff020202)));

    // The stored icon stays black: a second tint starts from black again.
    const auto again = drawIcon (icon.get(), { 0, 0, 10, 10 }, juce::Colours::blue, 1.0f);
    EXPECT_TRUE (uitest::closeTo (again.getPixelAt (1, 1), juce::Colours::blue));
}

TEST (UiIcons, TintAlphaTimesOpacityIsTheDrawingOpacity)
{
    const auto icon = squareIcon();
    const auto image = drawIcon (icon.get(), { 0, 0, 10, 10 }, juce::Colours::red.withAlpha ((juce::uint8) 0x80), 1.0f);
    const auto pixel = image.getPixelAt (1, 1);
    EXPECT_NEAR (pixel.getAlpha(), 128, 3);
    // Pixels are stored multiplied by alpha, and getPixelAt divides it out again, so
    // half-transparent red still reads as full red.
    EXPECT_EQ (pixel.getRed(), 255);
    EXPECT_EQ (pixel.getGreen(), 0);
}

TEST (UiIcons, NothingIsDrawnForEmptyAreasInvisibleTintsOrTinyOpacity)
{
    const auto icon = squareIcon();
    struct Case
    {
        const char* what;
        juce::Rectangle<float> area;
        juce::Colour tint;
        float opacity;
    };
    const Case cases[] = {
        { "zero width", { 0, 0, 0, 10 }, juce::Colours::red, 1.0f },
        { "negative height", { 0, 0, 10, -3 }, juce::Colours::red, 1.0f },
        { "transparent tint", { 0, 0, 10, 10 }, juce::Colours::red.withAlpha (0.0f), 1.0f },
        { "tiny opacity", { 0, 0, 10, 10 }, juce::Colours::red, 0.0005f },
        { "no icon", { 0, 0, 10, 10 }, juce::Colours::red, 1.0f },
    };
    for (const auto& c : cases)
    {
        // The label of the last row also selects the null icon. Its other values are drawable, so
        // changing the label alone would paint the real icon and fail the test.
        const bool noIcon = juce::String (c.what) == "no icon";
        EXPECT_TRUE (uitest::isBlank (drawIcon (noIcon ? nullptr : icon.get(), c.area, c.tint, c.opacity))) << c.what;
    }
}

TEST (UiIcons, IconIsCentredAndNeverEnlarged)
{
    const auto icon = squareIcon();
    // 10 x 10 icon in a 30 x 30 area at (5, 5): stays 10 x 10 in the middle.
    const auto image = drawIcon (icon.get(), { 5.4f, 5.4f, 30.0f, 30.0f }, juce::Colours::white, 1.0f);
    // Row 15 is the icon's first: 5 + (30 - 10) / 2. With the origin left at 5.4 the edge would
    // cover only part of that row, so full alpha shows that it lands on whole pixels.
    EXPECT_EQ (image.getPixelAt (19, 15).getAlpha(), 255);
    // Enlarged to fill the area, the icon would cover this point and the next one.
    EXPECT_EQ (image.getPixelAt (12, 12).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (27, 27).getAlpha(), 0);

    // A smaller area shrinks it to fit.
    const auto small = drawIcon (icon.get(), { 0, 0, 5, 5 }, juce::Colours::white, 1.0f);
    // At half size the icon ends at 5, so (7, 7), inside it at full size, stays clear.
    EXPECT_EQ (small.getPixelAt (2, 2).getAlpha(), 255);
    EXPECT_EQ (small.getPixelAt (7, 7).getAlpha(), 0);
}

TEST (UiIcons, EveryEmbeddedTintableIconIsDrawnInOpaqueBlack)
{
    int checked = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        // The list holds identifiers, in which the dot of ".svg" has become an underscore.
        if (! name.endsWith ("_svg"))
            continue;

        int size = 0;
        const char* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        // The scan below compares seven characters from each '#', so the short form #000 fails as
        // well.
        const auto text = juce::String::fromUTF8 (data, size);

        // Every colour the icon names is black, so the tint reaches all of it.
        for (auto pos = text.indexOfChar ('#'); pos >= 0; pos = text.indexOfChar (pos + 1, '#'))
            EXPECT_EQ (text.substring (pos, pos + 7).toLowerCase(), "#000000") << name;

        EXPECT_NE (createIconFromSvg (data, size), nullptr) << name;
        ++checked;
    }
    // Without this the test would pass when no icon was found at all.
    EXPECT_GT (checked, 0);
}
} // namespace
