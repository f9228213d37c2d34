/*
 * Checks the plugin's look by giving it artificial sprite sheets whose frames are recognisable by
 * colour, drawing controls into images and decoding which frame or shape appeared. The knob tests
 * go through a real slider with the look attached: giveArt supplies the pictures, the sweep
 * properties and the value set the position, and one centre pixel tells frame and sheet. The
 * slider, menu, toggle and tooltip tests call the look's drawing methods directly. The last part
 * compares knobs drawn from full sheets with ones drawn from compact sheets by measuring the image
 * difference. The fixtures block the asset pack first, so only the art a test hands over is drawn.
 */
#include "UI/CustomLookAndFeel.h"
#include "UI/KnobSweep.h"
#include "UI/SmoothedSlider.h"
#include "UI/UiFonts.h"
#include "Util/FrameGrid.h"
#include "SkinFixture.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
// The blue channel names the sheet a pixel came from. The value 40 has to match the blue of the
// frames that makeFrameSheet colours by default, because the off sheet is built without a colour
// function of its own.
constexpr juce::uint8 offBlue = 40, onBlue = 90;

// Red holds the frame number and green its complement, so the two add up to 255 in each frame.
// Frame 25, for example, is (25, 230, 90).
juce::Colour onFrameColour (int frame)
{
    return juce::Colour ((juce::uint8) frame, (juce::uint8) (255 - frame), onBlue, (juce::uint8) 255);
}

/** One 3132 x 3132 knob sheet per HQ state, built once (about 39 MB each). */
const juce::Image& knobSheet (bool on)
{
    // Both sheets are built on the first call, whichever one is asked for, and are then shared by
    // the tests. Tests must treat them as read-only.
    static const juce::Image off = uitest::makeFrameSheet (knobSheetLayout, 3132, 3132);
    static const juce::Image onSheet = uitest::makeFrameSheet (knobSheetLayout, 3132, 3132, onFrameColour);
    return on ? onSheet : off;
}

// The default of -1 in both fields means that the pixel did not come from a numbered frame.
struct Shown
{
    int frame = -1;
    int blue = -1; // offBlue: off sheet, onBlue: on sheet, between: a blend
};

// Decodes the centre pixel. A pixel that is not opaque, or whose red and green miss 255 by more
// than 2, is not a frame: orange, with 255 + 165 = 420, is turned down. A cross-fade of the same
// frame from both sheets keeps red and green and mixes only blue, so it still decodes.
Shown shownAtCentre (const juce::Image& image)
{
    const auto pixel = uitest::centrePixel (image);
    if (pixel.getAlpha() < 250 || std::abs ((int) pixel.getGreen() + (int) pixel.getRed() - 255) > 2)
        return {};
    return { pixel.getRed(), pixel.getBlue() };
}

class KnobDrawing : public ::testing::Test
{
protected:
    // Declared before the look, so it is in force when the look is constructed and stays in force
    // until the look is gone.
    uitest::ScopedSkinImages noArt; // nothing from the asset pack
    CustomLookAndFeel lnf;
    SmoothedSlider knob;

    KnobDrawing()
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setLookAndFeel (&lnf);
        knob.setBounds (0, 0, 60, 60);
    }

    // The slider holds a reference to the look, so it is detached while both members are still
    // alive.
    ~KnobDrawing() override { knob.setLookAndFeel (nullptr); }

    void giveArt (std::initializer_list<std::pair<int, juce::Image>> art)
    {
        // Starts from a new pack on each call, so a test states the complete art it wants in one
        // list rather than adding to an earlier call.
        CustomLookAndFeel::ThemeAssetPack pack;
        for (const auto& [slot, image] : art)
            pack[slot] = image;
        lnf.applyThemeAssetPack (pack);
    }

    Shown drawAt (const juce::String& id, double value)
    {
        // Sets the component ID on each call, which is how the look tells knobs apart. An empty ID
        // also clears an earlier one, and the Mix test uses that to have its knob found by name.
        knob.setComponentID (id);
        knob.setValue (value, juce::dontSendNotification);
        return shownAtCentre (uitest::render (knob));
    }
};

TEST_F (KnobDrawing, ThePositionAndSweepPickTheSheetFrame)
{
    giveArt ({ { rateOffSlot, knobSheet (false) } });

    struct Case
    {
        double value;
        int start, end;
        int frame;
    };
    // The frame is the knob's angle as a share of 360 degrees, times 99, rounded. On a sweep of 30
    // to 330, value 0 gives 30 / 360 x 99 = 8.25, so frame 8, and value 1 gives 90.75, so frame
    // 91. A full turn ends where it began, so 360 shows frame 0 and not 99.
    const Case cases[] = {
        { 0.0, 0, 360, 0 }, { 1.0, 0, 360, 0 }, { 0.5, 0, 360, 50 },
        { 0.0, 30, 330, 8 }, { 1.0, 30, 330, 91 }, { 0.0, 14, 346, 4 }, { 1.0, 14, 346, 95 },
    };
    for (const auto& c : cases)
    {
        setKnobSweepProperties (knob, c.start, c.end, 156);
        EXPECT_EQ (drawAt ("Rate", c.value).frame, c.frame) << c.value << " on " << c.start << ".." << c.end;
    }
}

TEST_F (KnobDrawing, PositionIsLinearInTheValueWhateverTheSkew)
{
    giveArt ({ { rateOffSlot, knobSheet (false) } });
    setKnobSweepProperties (knob, 0, 360, 156);
    knob.setRange (0.0, 10.0);
    // With this skew JUCE's own proportion for 2.5 would be 0.25 to the power 0.3, about 0.66, and
    // would pick frame 65. The expected frame 25 shows that the skew is left out of the drawing.
    knob.setSkewFactor (0.3);
    EXPECT_EQ (drawAt ("Rate", 2.5).frame, 25); // 0.25 of the range: 24.75
}

TEST_F (KnobDrawing, KnobsWithoutTheirOwnArtBorrowTheRatePair)
{
    // The on-coloured sheet is put into Width's off slot only as a marker: its blue of 90 reveals
    // whether the picture came from Width's own slot or from Rate's.
    giveArt ({ { rateOffSlot, knobSheet (false) }, { widthOffSlot, knobSheet (true) } });
    setKnobSweepProperties (knob, 0, 360, 156);

    EXPECT_EQ (drawAt ("Depth", 0.25).blue, offBlue);
    EXPECT_EQ (drawAt ("Width", 0.25).blue, onBlue); // its own art
    // An ID with no art slot of its own also ends at the Rate pair instead of the fallback knob.
    EXPECT_EQ (drawAt ("Something", 0.25).blue, offBlue);
}

TEST_F (KnobDrawing, WithoutRateArtTheLayeredOrDefaultKnobDraws)
{
    giveArt ({ { depthOnSlot, knobSheet (true) } }); // an on image without its off image is not a pair
    knob.setComponentID ("Depth");
    const auto image = uitest::render (knob);
    EXPECT_FALSE (uitest::isBlank (image));
    // The knob is painted, but not with a sheet frame, so the lone on image was not used by
    // itself.
    EXPECT_EQ (shownAtCentre (image).frame, -1);

    // The layered fallback: a base picture stretched over the knob.
    juce::Image base (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    base.clear (base.getBounds(), juce::Colours::orange);
    giveArt ({ { knobBaseSlot, base } });
    EXPECT_TRUE (uitest::closeTo (uitest::centrePixel (uitest::render (knob)), juce::Colours::orange));
}

TEST_F (KnobDrawing, HqStateChoosesOrBlendsTheSheets)
{
    giveArt ({ { rateOffSlot, knobSheet (false) }, { rateOnSlot, knobSheet (true) } });
    setKnobSweepProperties (knob, 0, 360, 156);

    // At rest the switch shows one sheet alone: the off sheet for an amount of 0, and the on sheet
    // for an amount of 1.
    lnf.setHqSwitchState (0.0f, false, false);
    EXPECT_EQ (drawAt ("Rate", 0.25).blue, offBlue);

    lnf.setHqSwitchState (1.0f, false, true);
    EXPECT_EQ (drawAt ("Rate", 0.25).blue, onBlue);

    // Half-way through the switch's travel the frames cross-fade.
    lnf.setHqSwitchState (0.5f, true, false);
    const auto blended = drawAt ("Rate", 0.25);
    EXPECT_EQ (blended.frame, 25);
    // The middle of 40 and 90 is 65, and two levels are allowed for rounding in the blend. The
    // frame number survives the fade because both sheets hold the same red and green for a frame.
    EXPECT_NEAR (blended.blue, (offBlue + onBlue) / 2, 2);

    // Values outside 0..1 are clamped when stored.
    lnf.setHqSwitchState (7.0f, true, true);
    EXPECT_EQ (drawAt ("Rate", 0.25).blue, onBlue);
}

TEST_F (KnobDrawing, HqOnWithoutOnArtFallsBackInsteadOfDrawingNothing)
{
    giveArt ({ { rateOffSlot, knobSheet (false) } });
    lnf.setHqSwitchState (1.0f, false, true);
    knob.setComponentID ("Rate");
    const auto image = uitest::render (knob);
    // The off sheet must not stand in while HQ is on. The centre therefore decodes to no frame,
    // and the next check makes sure a fallback knob was painted all the same.
    EXPECT_EQ (shownAtCentre (image).frame, -1);
    EXPECT_FALSE (uitest::isBlank (image));
}

TEST_F (KnobDrawing, SmallMixSheetUsesTheHundredFrameGrid)
{
    giveArt ({ { mixSheetSlot, uitest::makeFrameSheet (smallMixSheetLayout, 1632, 1632) } });
    // Here the knob is recognised as Mix by its name, since the calls below pass an empty ID. The
    // large-grid test uses the ID instead, so the two tests cover both ways.
    knob.setName ("Mix");
    setKnobSweepProperties (knob, 0, 360, 156);
    EXPECT_EQ (drawAt ("", 0.0).frame, 0);
    // Half of the sweep gives 0.5 x 99 = 49.5, which rounds up to frame 50.
    EXPECT_EQ (drawAt ("", 0.5).frame, 50);
    EXPECT_EQ (drawAt ("", 0.75).frame, 74); // 74.25
}

TEST_F (KnobDrawing, AnyOtherMixSheetIsTheReversedLargeGrid)
{
    // Built only here: the large grid needs a 7488 x 6912 sheet. One channel
    // keeps it at about 50 MB; a frame's level names it (frame k: k + 60).
    const auto sheet = uitest::makeFrameSheet (largeMixSheetLayout, 7488, 6912,
                                               [] (int k) { return juce::Colours::white.withAlpha ((juce::uint8) (k + 60)); },
                                               juce::Image::SingleChannel);
    giveArt ({ { mixSheetSlot, sheet } });
    knob.setComponentID ("Mix");
    setKnobSweepProperties (knob, 0, 360, 156);

    // The large grid counts down from frame 155 as the value rises, so the frame is (1 - value) x
    // 155, rounded: 0.5 gives 77.5 and frame 78, and 0.9 gives 15.5 and frame 16.
    const std::pair<double, int> cases[] = { { 0.0, 155 }, { 0.5, 78 }, { 0.9, 16 } };
    for (const auto& [value, frame] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        // A single-channel sheet carries no red or green to decode, so the level is read as alpha
        // and shownAtCentre is not used. The highest level is 155 + 60 = 215, which still fits in
        // a byte.
        EXPECT_NEAR (uitest::centrePixel (uitest::render (knob)).getAlpha(), frame + 60, 1) << value;
    }

    // A sheet too small for either grid is never read: the fallback draws.
    giveArt ({ { mixSheetSlot, uitest::makeFrameSheet (smallMixSheetLayout, 1000, 1000) } });
    const auto image = uitest::render (knob);
    EXPECT_EQ (shownAtCentre (image).frame, -1);
}

//==============================================================================
class ColourSliderDrawing : public ::testing::Test
{
protected:
    uitest::ScopedSkinImages noArt;
    CustomLookAndFeel lnf;
    SmoothedSlider slider;

    ColourSliderDrawing()
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (0.0, 1.0);
    }

    /** Draws into a 200 x 40 area; returns the painted columns' first and
        last x on the middle row, and the image. */
    std::pair<int, int> thumbSpan (juce::Image* out = nullptr)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            // The slider position is passed as 0 on each call, whatever the value. The thumb can
            // land where the tests expect it only if the look works out the position from the
            // slider's own value and range.
            lnf.drawLinearSlider (g, 0, 0, 200, 40, 0.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
        }
        // Both ends stay at -1 if nothing on the row is more than half opaque. That threshold
        // keeps faint parts and soft edges out of the span, and a gap inside the thumb would not
        // shorten it.
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 20).getAlpha() > 128)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (out != nullptr)
            *out = image;
        return { first, last };
    }

    // The picture is opaque all over, so the span measured by thumbSpan is the full width at which
    // the thumb was drawn.
    void setThumb (int width, int height)
    {
        juce::Image thumb (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        thumb.clear (thumb.getBounds(), juce::Colours::red);
        CustomLookAndFeel::ThemeAssetPack pack;
        pack[sliderThumbSlot] = thumb;
        lnf.applyThemeAssetPack (pack);
    }
};

TEST_F (ColourSliderDrawing, ThumbTravelsBetweenTheInsetEnds)
{
    // No art: a white rounded thumb 16 wide (min(30, 20) x 0.8) centred on
    // the travel, which runs from x 23 to x 177 of the 200 drawn.
    struct Case
    {
        double value;
        int left, right;
    };
    // A thumb 16 wide centred on x 23 covers columns 15 to 30, and on x 177 it covers 169 to 184.
    // The middle of the travel is x 100, which gives 92 to 107.
    const Case cases[] = { { 0.0, 15, 30 }, { 1.0, 169, 184 }, { 0.5, 92, 107 } };

    for (const auto& c : cases)
    {
        slider.setValue (c.value, juce::dontSendNotification);
        const auto [first, last] = thumbSpan();
        EXPECT_NEAR (first, c.left, 1) << c.value;
        EXPECT_NEAR (last, c.right, 1) << c.value;
    }

    // The position is linear in the value, whatever the skew.
    slider.setRange (0.0, 10.0);
    // If the skew counted, 5 of 10 would lie at 0.5 to the power 0.2, about 0.87 of the travel,
    // and the thumb would start near x 149 instead of 92.
    slider.setSkewFactor (0.2);
    slider.setValue (5.0, juce::dontSendNotification);
    EXPECT_NEAR (thumbSpan().first, 92, 1);
}

TEST_F (ColourSliderDrawing, ThumbArtKeepsItsAspectAndIsCappedAtAFifthOfTheWidth)
{
    setThumb (20, 40); // 0.5 wide per height: 20 x 40 at this height
    slider.setValue (0.0, juce::dontSendNotification);
    auto span = thumbSpan();
    // Centred on the left end of the travel at x 23, a thumb 20 wide covers columns 13 to 32.
    EXPECT_NEAR (span.first, 13, 1);
    EXPECT_NEAR (span.second, 32, 1);

    setThumb (200, 40); // 5:1 would be 200 wide: capped at 40 x 8
    slider.setValue (1.0, juce::dontSendNotification);
    juce::Image image;
    span = thumbSpan (&image);
    // Both ends are inclusive, hence the + 1. At value 1 the capped thumb is centred on x 177 and
    // covers about 157 to 196, so column 170 in the checks below passes through it.
    EXPECT_NEAR (span.second - span.first + 1, 40, 1);
    EXPECT_EQ (image.getPixelAt (170, 14).getAlpha(), 0); // 8 high, centred: rows 16..23
    EXPECT_GT (image.getPixelAt (170, 18).getAlpha(), 200);
}

//==============================================================================
class LookAndFeelPieces : public ::testing::Test
{
protected:
    uitest::ScopedSkinImages noArt;
    CustomLookAndFeel lnf;

    LookAndFeelPieces() { lnf.setActiveEngine (1); }

    // Gives each drawing a fresh transparent image, so two calls can be compared pixel by pixel
    // and untouched areas read as alpha 0.
    template <typename Paint>
    juce::Image paint (int w, int h, Paint&& paintInto)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paintInto (g);
        return image;
    }

    static bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        // Exact comparison over the size of the first image, so both must have been painted at the
        // same size. No tolerance is needed, because the same drawing code runs twice and only the
        // source of the colours differs.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
};

TEST_F (LookAndFeelPieces, TransparentColourEntriesSelectTheBuiltInDefaults)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.setBounds (0, 0, 120, 24);
    auto drawBox = [&] (juce::Graphics& g) { lnf.drawComboBox (g, 120, 24, false, 92, 0, 28, 24, box); };

    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    // The defaults are checked indirectly: the control is painted once with transparent entries
    // and once with the expected default colours set outright, and the two must match in each
    // pixel.
    const auto withDefaults = paint (120, 24, drawBox);

    box.setColour (juce::ComboBox::backgroundColourId, lnf.getPanelColour().withAlpha (0.82f));
    box.setColour (juce::ComboBox::outlineColourId, lnf.getAccentColour().withAlpha (0.82f));
    EXPECT_TRUE (sameImage (withDefaults, paint (120, 24, drawBox)));

    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::red);
    // The counter-check: a real colour has to change the picture. Without it, drawing code that
    // ignored the box's colour entries altogether would pass the comparison above.
    EXPECT_FALSE (sameImage (withDefaults, paint (120, 24, drawBox)));
    box.setLookAndFeel (nullptr);

    auto drawTip = [&] (juce::Graphics& g) { lnf.drawTooltip (g, "tip", 100, 30); };
    // The tooltip and menu drawing calls receive no component, so their colours are set on the
    // look itself, unlike those of the combo box.
    lnf.setColour (juce::TooltipWindow::backgroundColourId, juce::Colours::transparentBlack);
    lnf.setColour (juce::TooltipWindow::outlineColourId, juce::Colours::transparentBlack);
    lnf.setColour (juce::TooltipWindow::textColourId, juce::Colours::transparentBlack);
    const auto tipDefaults = paint (100, 30, drawTip);
    lnf.setColour (juce::TooltipWindow::backgroundColourId, lnf.getPanelColour().darker (0.28f).withAlpha (0.97f));
    lnf.setColour (juce::TooltipWindow::outlineColourId, lnf.getAccentColour());
    lnf.setColour (juce::TooltipWindow::textColourId, juce::Colours::white);
    EXPECT_TRUE (sameImage (tipDefaults, paint (100, 30, drawTip)));

    auto drawMenu = [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 80, 60); };
    lnf.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    const auto menuDefaults = paint (80, 60, drawMenu);
    lnf.setColour (juce::PopupMenu::backgroundColourId, lnf.getPanelColour().withAlpha (0.98f));
    EXPECT_TRUE (sameImage (menuDefaults, paint (80, 60, drawMenu)));
}

TEST_F (LookAndFeelPieces, MenuItemsAndSeparatorsStayInsideTheirArea)
{
    // A separator is one accent line in the middle third, inset by 10.
    const auto separator = paint (100, 12, [&] (juce::Graphics& g)
                                  { lnf.drawPopupMenuItem (g, { 0, 0, 100, 12 }, true, true, false, false, false, {}, {},
                                                           nullptr, nullptr); });
    int painted = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 100; ++x)
            if (separator.getPixelAt (x, y).getAlpha() > 0)
            {
                ++painted;
                EXPECT_EQ (y, 6);
                EXPECT_GE (x, 10);
                EXPECT_LT (x, 90);
            }
    // The checks in the loop run only for painted pixels and would pass on an empty image, so the
    // count proves that the line is there. The allowed range, x 10 to 89, has room for 80 pixels.
    EXPECT_GT (painted, 70);

    // A highlighted item fills its inset box with the highlight colour.
    lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::transparentBlack);
    // The item has no text, so its centre shows the highlight fill alone. With the highlight entry
    // transparent, that fill is the accent colour at an alpha of 0.30.
    const auto highlighted = paint (100, 24, [&] (juce::Graphics& g)
                                    { lnf.drawPopupMenuItem (g, { 0, 0, 100, 24 }, false, true, true, false, false, {},
                                                             {}, nullptr, nullptr); });
    EXPECT_EQ (highlighted.getPixelAt (2, 12).getAlpha(), 0);
    EXPECT_TRUE (uitest::closeTo (highlighted.getPixelAt (50, 12), lnf.getAccentColour().withAlpha (0.30f), 3));
}

TEST_F (LookAndFeelPieces, ToggleThumbSitsLeftWhenOffAndRightWhenOn)
{
    juce::ToggleButton button;
    button.setBounds (0, 0, 60, 24);
    auto thumbColumn = [&] (bool on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = paint (60, 24, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, button, false, false); });
        // The thumb is the brightest spot of the middle row.
        int best = 0, bestX = -1;
        // The comparison is strict, so among equally bright columns the leftmost one wins. A row
        // with no brightness leaves -1, which fails the check for the switched-on position.
        for (int x = 0; x < 60; ++x)
        {
            const auto p = image.getPixelAt (x, 14);
            const int level = p.getRed() + p.getGreen() + p.getBlue();
            if (level > best)
                best = level, bestX = x;
        }
        return bestX;
    };
    EXPECT_LT (thumbColumn (false), 20);
    EXPECT_GT (thumbColumn (true), 35);
}

TEST_F (LookAndFeelPieces, FontsUseTheProductFacesAndTheirHeightRules)
{
    const auto faces = ProductTypefaceResources::getShared();

    // Without faces JUCE's own fonts stay.
    juce::ComboBox box;
    box.setBounds (0, 0, 100, 20);
    // The expected height is taken from a plain LookAndFeel_V4 rather than written as a number, so
    // the check means "unchanged from JUCE".
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), juce::LookAndFeel_V4().getComboBoxFont (box).getHeight());

    lnf.setTypefaces (faces->getTypeface (0), nullptr); // bold falls back to regular
    EXPECT_EQ (lnf.getComboBoxFont (box).getTypefacePtr(), faces->regular);
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 15.0f);
    box.setBounds (0, 0, 100, 8);
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 10.0f);
    // A height given through the property beats the one derived from the box: the box is still
    // only 8 high and would otherwise get 10.
    box.getProperties().set ("customFontHeight", 13.5);
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 13.5f);

    juce::TextButton button;
    EXPECT_EQ (lnf.getTextButtonFont (button, 30).getTypefacePtr(), faces->regular);
    lnf.setTypefaces (faces->getTypeface (0), faces->getTypeface (2));
    EXPECT_EQ (lnf.getTextButtonFont (button, 30).getTypefacePtr(), faces->semiBold);
    // For a button 30 high, 20.4 is 0.68 of the height. The same share of 10 would be 6.8, and the
    // next check expects 10 instead.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 30).getHeight(), 20.4f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 10).getHeight(), 10.0f);

    juce::Label label;
    // A bold style flag must map to the semi-bold face, and the height of 8 is raised to 10. The
    // following cases show that a label already holding the semi-bold face keeps it without the
    // flag, and that a plain font becomes the regular face.
    label.setFont (juce::Font (8.0f, juce::Font::bold));
    EXPECT_EQ (lnf.getLabelFont (label).getTypefacePtr(), faces->semiBold);
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 10.0f);
    label.setFont (juce::Font (faces->semiBold).withHeight (16.0f));
    EXPECT_EQ (lnf.getLabelFont (label).getTypefacePtr(), faces->semiBold);
    label.setFont (juce::Font (16.0f));
    EXPECT_EQ (lnf.getLabelFont (label).getTypefacePtr(), faces->regular);

    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), juce::LookAndFeel_V4().getPopupMenuFont().getHeight());
    // Until this call the menu font has JUCE's height even though faces are set; afterwards the
    // given height is used with the regular face.
    lnf.setPopupMenuFontHeight (11.0f);
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), 11.0f);
    EXPECT_EQ (lnf.getPopupMenuFont().getTypefacePtr(), faces->regular);
}

// The look sees the label only as a juce::Label, so the second base class is how a label says that
// its font must be left alone.
struct OwnFontLabel : juce::Label, CustomLookAndFeel::FontKeepingLabel
{
    bool keepsOwnFont() const override { return true; }
};

TEST_F (LookAndFeelPieces, LabelsThatKeepTheirFontKeepIt)
{
    const auto faces = ProductTypefaceResources::getShared();
    lnf.setTypefaces (faces->getTypeface (0), faces->getTypeface (2));
    OwnFontLabel label;
    // A small monospaced font makes both rules visible: an ordinary label would have its face
    // replaced by the regular one and its height raised from 7 to 10.
    label.setFont (faces->getMonoFont (0, 7.0f, 1.0f));
    EXPECT_EQ (lnf.getLabelFont (label).getTypefacePtr(), faces->monoRegular);
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 7.0f);
}

TEST_F (LookAndFeelPieces, MenuItemsHaveMinimumSizes)
{
    int w = 0, h = 0;
    lnf.getIdealPopupMenuItemSize ("", true, 10, w, h);
    EXPECT_GE (h, 6);

    int baseW = 0, baseH = 0;
    // The base size comes from JUCE's own look for the same text. No faces have been set in this
    // test, so both looks measure with JUCE's font and the difference is just the added 16 pixels
    // of width.
    juce::LookAndFeel_V4().getIdealPopupMenuItemSize ("An item", false, 10, baseW, baseH);
    lnf.getIdealPopupMenuItemSize ("An item", false, 10, w, h);
    EXPECT_EQ (w, baseW + 16);
    EXPECT_EQ (h, juce::jmax (22, baseH));

    lnf.getIdealPopupMenuItemSize ("An item", false, 40, w, h);
    EXPECT_GE (h, 40);
}
} // namespace

//==============================================================================
// Sheets kept at the size they are shown

namespace
{
/** A knob sheet with detail like the factory art: per frame a shaded disc,
    a rim and a pointer at the frame's angle. */
const juce::Image& detailedKnobSheet()
{
    // Built once on first use and then shared. Flat frames would hide resampling errors, so this
    // sheet has gradients, thin rims and a line at an angle.
    static const juce::Image sheet = []
    {
        juce::Image s (juce::Image::ARGB, 3132, 3132, true, juce::SoftwareImageType());
        juce::Graphics g (s);
        for (int k = 0; k < knobSheetLayout.frames; ++k)
        {
            const auto cell = spriteFrameSource (knobSheetLayout, k).toFloat();
            const auto disc = cell.reduced (24.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9dbd78), disc.getTopLeft(), juce::Colour (0xff20301a),
                                                     disc.getBottomRight(), false));
            g.fillEllipse (disc);
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.drawEllipse (disc.reduced (6.0f), 5.0f);
            const float angle = juce::MathConstants<float>::twoPi * (float) k / (float) knobSheetLayout.frames;
            const auto c = disc.getCentre();
            g.setColour (juce::Colours::orange);
            // Sine for x and minus cosine for y put frame 0 at the top and turn clockwise, as y
            // grows downwards. The angle differs per frame, so a wrong frame shows up as a
            // displaced pointer.
            g.drawLine (c.x, c.y, c.x + 110.0f * std::sin (angle), c.y - 110.0f * std::cos (angle), 9.0f);
        }
        return s;
    }();
    return sheet;
}

/** Mean absolute difference per channel and the peak signal-to-noise ratio
    (dB) of two images of one size. */
std::pair<double, double> difference (const juce::Image& a, const juce::Image& b)
{
    double sumAbs = 0.0, sumSq = 0.0;
    const int n = a.getWidth() * a.getHeight() * 4;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // getPixelARGB gives premultiplied channels, so the colour of a nearly transparent
            // pixel weighs as little as it is visible.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            for (int d : { (int) p.getAlpha() - (int) q.getAlpha(), (int) p.getRed() - (int) q.getRed(),
                           (int) p.getGreen() - (int) q.getGreen(), (int) p.getBlue() - (int) q.getBlue() })
            {
                sumAbs += std::abs (d);
                sumSq += (double) d * d;
            }
        }
    const double mse = sumSq / n;
    // Identical images have no error to divide by and are reported as 99 dB. As a guide, 60 dB
    // means a mean squared error of about 0.065, and 32 dB one of about 41.
    return { sumAbs / n, mse <= 0.0 ? 99.0 : 10.0 * std::log10 (255.0 * 255.0 / mse) };
}
} // namespace

TEST_F (KnobDrawing, AKnobFromItsCompactSheetLooksLikeOneFromTheFullSheet)
{
    // Repeats the knob layout in the type that makeCompactFrameSheet takes. Both must describe the
    // same cells, or the compact sheet would be cut from the wrong places.
    const marivolute::FrameGrid grid { knobSheetLayout.columns, knobSheetLayout.frames, knobSheetLayout.frameWidth,
                                       knobSheetLayout.frameHeight, knobSheetLayout.left, knobSheetLayout.top,
                                       knobSheetLayout.stride };
    setKnobSweepProperties (knob, 0, 360, 156);
    knob.setComponentID ("Rate");

    struct Case
    {
        int knobSide, cellSide;
        double value, minPsnr;
    };
    // Cells as large as the knob (scale 1 and 1.5): the very same pixels.
    // A knob smaller than its cells (the Mix knob, or the window made smaller
    // after the sheet grew) is resampled twice: still far closer than the
    // neighbouring frame, which measures about 26 dB.
    for (const auto c : { Case { 144, 144, 0.3, 60.0 }, Case { 208, 208, 0.5, 60.0 }, Case { 137, 144, 0.71, 32.0 },
                          Case { 96, 224, 0.9, 32.0 } })
    {
        knob.setBounds (0, 0, c.knobSide, c.knobSide);
        knob.setValue (c.value, juce::dontSendNotification);

        giveArt ({ { rateOffSlot, detailedKnobSheet() } });
        const auto fromFull = uitest::render (knob);
        const auto compact = marivolute::makeCompactFrameSheet (detailedKnobSheet(), grid, c.cellSide);
        // Makes sure that the compact sheet really has the requested cell size. Otherwise the
        // limits below would judge a different scaling case from the one named in the table.
        ASSERT_EQ (marivolute::compactFrameSide (compact), c.cellSide);
        giveArt ({ { rateOffSlot, compact } });
        const auto fromCompact = uitest::render (knob);

        const auto [mean, psnr] = difference (fromFull, fromCompact);
        EXPECT_LT (mean, 1.5) << c.knobSide << " from cells of " << c.cellSide;
        EXPECT_GT (psnr, c.minPsnr) << c.knobSide << " from cells of " << c.cellSide;

        // A neighbouring frame is told apart by the same measure.
        knob.setValue (c.value + 0.05, juce::dontSendNotification);
        EXPECT_LT (difference (fromFull, uitest::render (knob)).second, 30.0) << c.knobSide;
    }

    // Cross-fading the HQ states reads the same cells of both compact sheets.
    knob.setBounds (0, 0, 144, 144);
    knob.setValue (0.4, juce::dontSendNotification);
    // A half-way amount during travel makes the look read both sheets for one drawing, so both
    // compact sheets need the same cell size and order. Value 0.4 selects frame 40 in each.
    lnf.setHqSwitchState (0.5f, true, false);
    giveArt ({ { rateOffSlot, detailedKnobSheet() }, { rateOnSlot, knobSheet (true) } });
    const auto blendedFull = uitest::render (knob);
    giveArt ({ { rateOffSlot, marivolute::makeCompactFrameSheet (detailedKnobSheet(), grid, 144) },
               { rateOnSlot, marivolute::makeCompactFrameSheet (knobSheet (true), grid, 144) } });
    EXPECT_GT (difference (blendedFull, uitest::render (knob)).second, 30.0);
}
