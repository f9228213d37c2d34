/*
 * Checks the Create look-and-feel by calling its font, metric, layout and paint functions directly
 * and probing the pixels they leave. Most paints go onto an opaque black image, and the expected
 * colour is built by laying the same translucent layers over black in the same order. States that
 * depend on focus or the pointer are passed to the static paint functions as flags, since a
 * component outside a window cannot have them. Only the tests that create an alert window need a
 * display. Many probe points are chosen to miss text, outlines and sheens, so moving a layout
 * constant usually means moving the probes with it.
 */
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Look/CreateStyle.h"
#include "CreatePixelProbe.h"
#include "UI/UiFonts.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using createprobe::compose;
using createprobe::pixelIs;
using marivolute::create::CreatePanelLookAndFeel;

namespace
{
// Opaque, so that a translucent layer gives one definite colour that compose can predict.
const juce::Colour background (0xff000000u);
// The accent's translucent forms in the colour table share these channels: 0x2ec7cbd2 is this
// colour at 46 / 255, about 0.18.
const juce::Colour accentColour (0xffc7cbd2u);
const juce::Colour black (0xff000000u);
const juce::Colour white (0xffffffffu);

class CreateLookAndFeelTest : public ::testing::Test
{
protected:
    // As a fixture member it is destroyed after the components that a test body creates on its
    // stack, so they cannot outlive the look they point to.
    CreatePanelLookAndFeel lnf;

    template <typename ComponentType>
    void use (ComponentType& c, juce::Rectangle<int> bounds)
    {
        c.setLookAndFeel (&lnf);
        c.setBounds (bounds);
    }

    // The painter runs on an image already filled with the background, which is why text ink can
    // be found by brightness alone.
    static juce::Image paintOnBlack (int w, int h, const std::function<void (juce::Graphics&)>& painter)
    {
        return createprobe::paint (w, h, painter, background);
    }
};

/** Components clear their look-and-feel before the fixture's goes. */
struct LookScope
{
    std::vector<juce::Component*> components;
    ~LookScope()
    {
        for (auto* c : components)
            c->setLookAndFeel (nullptr);
    }
};

//==============================================================================
TEST_F (CreateLookAndFeelTest, ColourTableSetsEveryId)
{
    // Ids are written as numbers on purpose: the table then pins the values themselves, and the
    // named constants are compared with a few of them separately below.
    const std::pair<int, juce::uint32> table[] = {
        { 0x1000102, 0xfff1f3f7 }, { 0x1000103, 0xffffffff }, { 0x1000a00, 0xfff1f3f7 }, { 0x1000b00, 0xff24262b },
        { 0x1000c00, 0x94454851 }, { 0x1000f00, 0xb8c7cbd2 }, { 0x1000700, 0xff111111 }, { 0x1000600, 0xfff1f3f7 },
        { 0x1000900, 0x2ec7cbd2 }, { 0x1000800, 0xffffffff }, { 0x1001800, 0xff151619 }, { 0x1001810, 0xfff1f3f7 },
        { 0x1001820, 0x94454851 }, { 0x1000200, 0xff24262b }, { 0x1000201, 0xfff1f3f7 }, { 0x1000205, 0x94454851 },
        { 0x1000206, 0xb8c7cbd2 }, { 0x1000400, 0xff33333a }, { 0x1000401, 0xff151619 },
    };
    for (const auto& [id, argb] : table)
    {
        // findColour also returns something for an id that was not set, so the colour alone would
        // not show that the table has an entry for it.
        EXPECT_TRUE (lnf.isColourSpecified (id)) << std::hex << id;
        EXPECT_EQ (lnf.findColour (id).getARGB(), argb) << std::hex << id;
    }

    // The JUCE names of the ids, so that a renumbering upstream shows here.
    EXPECT_EQ (juce::TextButton::textColourOffId, 0x1000102);
    EXPECT_EQ (juce::ComboBox::focusedOutlineColourId, 0x1000f00);
    EXPECT_EQ (juce::PopupMenu::highlightedBackgroundColourId, 0x1000900);
    EXPECT_EQ (juce::AlertWindow::outlineColourId, 0x1001820);
    EXPECT_EQ (juce::TextEditor::focusedOutlineColourId, 0x1000206);
    EXPECT_EQ (juce::ScrollBar::trackColourId, 0x1000401);
}

//==============================================================================
// Fonts and metrics

bool isCondensedBold (const juce::Font& f) { return f.getTypefaceName().containsIgnoreCase ("Condensed"); }

TEST_F (CreateLookAndFeelTest, ButtonFontFollowsSizeAndCompactText)
{
    struct Case
    {
        int width, height;
        bool compact;
        float fontHeight;
    };
    // The plain rule is 0.44 of the height, kept within 12 to 15: 30 px gives 13.2, 20 px gives
    // 8.8 and is raised to 12, 50 px gives 22 and is cut to 15. Only compact text on a button
    // narrower than 56 px leaves this rule, with a fixed 11.5 whatever the height. Both conditions
    // are needed, as the rows with one of them missing show.
    const Case cases[] = {
        { 50, 30, true, 11.5f },   // compact and narrow: below the floor
        { 55, 60, true, 11.5f },
        { 56, 30, true, 13.2f },   // 56 px is not narrower than 56
        { 60, 30, true, 13.2f },   // compact text, wide button: the plain rule
        { 100, 20, false, 12.0f }, // 8.8 raised to 12
        { 100, 30, false, 13.2f },
        { 100, 50, false, 15.0f }, // 22 capped at 15
        { 50, 30, false, 13.2f },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button ("Go");
        button.setSize (c.width, c.height);
        // The look reads this flag from the component's property set, so a button opts in without
        // a subclass. The name has to match exactly, since a misspelt property is simply absent.
        if (c.compact)
            button.getProperties().set ("createCompactText", true);
        const auto font = lnf.getTextButtonFont (button, c.height);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.width << "x" << c.height << " " << c.compact;
        EXPECT_TRUE (isCondensedBold (font));
    }
}

TEST_F (CreateLookAndFeelTest, AlertMetricsAndButtonWidthClamps)
{
    UITEST_REQUIRE_DISPLAY();
    EXPECT_EQ (lnf.getAlertWindowButtonHeight(), 34);
    EXPECT_FLOAT_EQ (lnf.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_TRUE (isCondensedBold (lnf.getAlertWindowTitleFont()));
    EXPECT_FLOAT_EQ (lnf.getAlertWindowMessageFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (lnf.getAlertWindowFont().getHeight(), 11.5f);
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), 12.0f);
    EXPECT_FALSE (isCondensedBold (lnf.getPopupMenuFont()));

    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    juce::TextButton one ("A"), ok ("OK"), longCaption (juce::String::repeatedString ("Remove everything ", 6));
    // A null entry has to give a width as well, because the result is matched to the buttons by
    // index. Leaving it out would shift the widths of the buttons after it.
    const juce::Array<juce::TextButton*> buttons { nullptr, &one, &ok, &longCaption };
    const auto widths = lnf.getWidthsForTextButtons (alert, buttons);
    ASSERT_EQ (widths.size(), 4);
    EXPECT_EQ (widths[0], 84);
    EXPECT_EQ (widths[1], 84);
    EXPECT_EQ (widths[2], 84);
    // Six repeats make the text far wider than the upper limit, so this shows the cut to 158.
    EXPECT_EQ (widths[3], 158);

    // A caption between the clamps is its text width plus 48.
    juce::TextButton middle ("Replace the engine");
    // Measured with the font for a 34 px button, the height that the alert buttons have. Another
    // height could pick another font size and so another width.
    const auto font = lnf.getTextButtonFont (middle, 34);
    const int text = CreatePanelLookAndFeel::measureTextWidth (font, middle.getButtonText());
    // The two assertions make sure that this caption falls between the limits with the fonts in
    // use. Without them a clamped width could be compared with the unclamped formula.
    ASSERT_GT (text + 48, 84);
    ASSERT_LT (text + 48, 158);
    EXPECT_EQ (lnf.getWidthsForTextButtons (alert, { &middle })[0], text + 48);
}

TEST_F (CreateLookAndFeelTest, PopupItemSizes)
{
    struct Case
    {
        juce::String text;
        bool separator;
        int height;
        int minWidth, maxWidth;
    };
    // A heading is a text that ends in a colon once trimmed: "  Cores:  " is 16 high, while
    // "Cores: more" is an ordinary 22. Widths are kept within 140 to 260, and the last row only
    // has to land strictly between them, as its exact width depends on the font.
    const Case cases[] = {
        { {}, true, 4, 140, 140 },
        { "Open", false, 22, 140, 140 },
        { "Cores:", false, 16, 140, 140 },
        { "  Cores:  ", false, 16, 140, 140 },
        { "Cores: more", false, 22, 140, 140 },
        { juce::String::repeatedString ("A long menu entry ", 8), false, 22, 260, 260 },
        { "Medium length entry text", false, 22, 141, 259 },
    };
    for (const auto& c : cases)
    {
        // The standard height a menu suggests must not matter, so three different values have to
        // give the same item height.
        for (const int standard : { 0, 24, 40 })
        {
            // Negative start values show up in the checks if the function fails to write one of
            // its outputs.
            int w = -1, h = -1;
            lnf.getIdealPopupMenuItemSize (c.text, c.separator, standard, w, h);
            EXPECT_EQ (h, c.height) << c.text << " / " << standard;
            EXPECT_GE (w, c.minWidth) << c.text;
            EXPECT_LE (w, c.maxWidth) << c.text;
        }
    }
}

TEST_F (CreateLookAndFeelTest, ComboTextSitsInsideTheArrow)
{
    // The label starts at (10, 1) and loses 30 px in width and 2 in height: 180 x 28 gives 150 x
    // 26. For the 20 x 1 box the sums are -10 and -1, and both are held at 0. The box's own
    // position (5, 5) does not appear in the result, because the label is placed in the box's
    // coordinates.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 0, 0, 180, 28 }, { 10, 1, 150, 26 } },
        { { 5, 5, 20, 1 }, { 10, 1, 0, 0 } }, // too small: empty, never negative
    };
    for (const auto& [box, labelBounds] : cases)
    {
        juce::ComboBox combo;
        combo.setBounds (box);
        juce::Label label;
        lnf.positionComboBoxText (combo, label);
        EXPECT_EQ (label.getBounds(), labelBounds);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
        EXPECT_TRUE (isCondensedBold (label.getFont()));
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
        EXPECT_FLOAT_EQ (lnf.getComboBoxFont (combo).getHeight(), 12.0f);
    }
}

TEST_F (CreateLookAndFeelTest, RotaryBandsAndDiameter)
{
    struct Case
    {
        int width, height;
        int readout, scope, diameter;
        juce::Rectangle<float> knob; // at origin (10, 20)
    };
    // Height is shared out from the bottom: up to 30 px for the readout, then up to 20 for the
    // scope, and the rest is the knob band. The diameter is the smallest of 92, the band less 18
    // and the width less 24. For 100 x 140 the band is 90, so the choice is between 92, 72 and 76,
    // giving 72. A height of 45 leaves 15 for the scope and no band, hence 0 - 18 = -18.
    const Case cases[] = {
        { 100, 60, 30, 20, -8, {} },                      // knob band 10: nothing drawn
        { 140, 200, 30, 20, 92, { 34, 49, 92, 92 } },     // capped at 92
        { 100, 140, 30, 20, 72, { 24, 29, 72, 72 } },     // band 90 - 18
        { 60, 200, 30, 20, 36, { 22, 77, 36, 36 } },      // width 60 - 24
        { 100, 25, 25, 0, -18, {} },                      // everything is readout
        { 100, 45, 30, 15, -18, {} },
    };
    for (const auto& c : cases)
    {
        // The origin differs from zero in both directions so that a layout that forgets to add it
        // fails. For 140 x 200 the knob is centred at x = 10 + (140 - 92) / 2 = 34 and y = 20 +
        // (150 - 92) / 2 = 49.
        const auto layout = CreatePanelLookAndFeel::layoutRotary (10, 20, c.width, c.height);
        EXPECT_EQ (layout.readoutHeight, c.readout) << c.width << "x" << c.height;
        EXPECT_EQ (layout.scopeHeight, c.scope) << c.width << "x" << c.height;
        EXPECT_EQ (layout.diameter, c.diameter) << c.width << "x" << c.height;
        // A diameter of zero or less stays in the result as it is, and callers must ask drawsKnob
        // before using the rectangles, which this test also checks only in that case.
        EXPECT_EQ (layout.drawsKnob(), c.diameter > 0);
        if (layout.drawsKnob())
        {
            EXPECT_EQ (layout.knob, c.knob) << c.width << "x" << c.height;
            EXPECT_EQ (layout.readoutLine, juce::Rectangle<int> (10, 20 + c.height - 30, c.width, 30));
            EXPECT_EQ (layout.scopeLine, juce::Rectangle<int> (10, 20 + c.height - 50, c.width, 20));
        }
    }
}

//==============================================================================
// Buttons

struct ButtonState
{
    const char* name;
    bool on, highlighted, enabled;
    // Empty means that the button has no colour set on itself, which is a state of its own and not
    // the same as having the default colour.
    std::optional<juce::Colour> custom;
    // Layers from the bottom up, laid over the background. The list's storage lives only as long
    // as the object that was brace-initialised with it, so a ButtonState must be used in place and
    // not copied out of its array.
    std::initializer_list<juce::Colour> interior;
};

TEST_F (CreateLookAndFeelTest, ButtonBackgroundInteriorOfEachState)
{
    const auto card = CreateStyle::cardFill();
    const auto onFill = card.interpolatedWith (accentColour, 0.24f);
    const juce::Colour hover (0xff313944u);
    const juce::Colour red (0xffe03030u);
    // The rows separate three rules. The base fill is the hover colour only if the button is both
    // highlighted and enabled. A custom colour adds a wash of 0.1, raised to 0.18 when the button
    // is on or highlighted. That raise ignores the enabled state, so a disabled highlighted button
    // combines the plain card with the stronger wash. The dark 0.08 layer goes with the hover fill
    // and lies on top of the wash.
    const ButtonState states[] = {
        { "plain", false, false, true, {}, { card } },
        { "on", true, false, true, {}, { onFill } },
        { "highlighted", false, true, true, {}, { hover, black.withAlpha (0.08f) } },
        { "highlighted but disabled", false, true, false, {}, { card } },
        { "disabled", false, false, false, {}, { card } },
        { "custom colour", false, false, true, red, { card, red.withAlpha (0.1f) } },
        { "custom colour highlighted", false, true, true, red, { hover, red.withAlpha (0.18f), black.withAlpha (0.08f) } },
        { "custom colour on", true, false, true, red, { onFill, red.withAlpha (0.18f) } },
        { "custom colour highlighted, disabled", false, true, false, red, { card, red.withAlpha (0.18f) } },
    };
    for (const auto& s : states)
    {
        juce::TextButton button ("Save");
        button.setBounds (0, 0, 100, 30);
        button.setToggleState (s.on, juce::dontSendNotification);
        button.setEnabled (s.enabled);
        if (s.custom)
            button.setColour (juce::TextButton::buttonColourId, *s.custom);

        // The hot pink argument is a decoy: no expected colour contains it, so the function must
        // take a custom colour from the button itself and not from this parameter.
        const auto image = paintOnBlack (100, 30, [&] (juce::Graphics& g) {
            lnf.drawButtonBackground (g, button, juce::Colours::hotpink, s.highlighted, false);
        });
        EXPECT_TRUE (pixelIs (image, 50, 15, compose (background, s.interior), { 0.5f, 0.5f, 99, 29 })) << s.name;
    }
}

TEST_F (CreateLookAndFeelTest, ButtonOutlineIsDimWhenDisabledAndBrightWhenOn)
{
    // Returns the brightness in the middle of the top pixel row, where the outline runs, far from
    // the rounded corners.
    auto edgeBrightness = [this] (bool on, bool enabled, bool down) {
        juce::TextButton button ("Save");
        button.setBounds (0, 0, 100, 30);
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        const auto image = paintOnBlack (100, 30, [&] (juce::Graphics& g) {
            lnf.drawButtonBackground (g, button, {}, false, down);
        });
        return image.getPixelAt (50, 0).getBrightness();
    };
    const float plain = edgeBrightness (false, true, false);
    EXPECT_LT (edgeBrightness (false, false, false), plain);
    // The margin makes the on state visibly brighter, so that a rounding difference cannot pass
    // for it.
    EXPECT_GT (edgeBrightness (true, true, false), plain + 0.05f);
    EXPECT_GT (edgeBrightness (false, true, true), plain); // down: the strong accent
}

/** Leftmost and rightmost columns with text ink (bright pixels). */
juce::Range<int> inkColumns (const juce::Image& image, float brightness = 0.35f)
{
    // The start values cross over, so an image without ink returns an empty range at the
    // right-hand edge. A test that also limits how far right the ink may start then fails instead
    // of accepting a blank image.
    int first = image.getWidth(), last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > brightness)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    // A juce::Range excludes its end, so the last column with ink needs one more.
    return { first, last + 1 };
}

TEST_F (CreateLookAndFeelTest, ButtonTextInsetsFollowCompactTextAtAnyWidth)
{
    struct Case
    {
        int width;
        bool compact;
        int inset;
    };
    // The inset depends on the flag alone: 2 px with compact text and 8 without, at 50 px and at
    // 120. This differs from the font rule, where the width takes part, so the two must not be
    // merged into one condition.
    const Case cases[] = { { 50, true, 2 }, { 120, true, 2 }, { 120, false, 8 }, { 50, false, 8 } };
    for (const auto& c : cases)
    {
        juce::TextButton button (juce::String::repeatedString ("W", 30)); // squeezed to fill its area
        button.setBounds (0, 0, c.width, 30);
        if (c.compact)
            button.getProperties().set ("createCompactText", true);
        const auto image = paintOnBlack (c.width, 30, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });
        const auto ink = inkColumns (image);
        EXPECT_GE (ink.getStart(), c.inset) << c.width << " " << c.compact;
        // The caption is wider than the space and fills it, so the ink starts near the inset. The
        // 3 px allow for the blank margin in the first glyph and for faint edges below the
        // brightness limit.
        EXPECT_LE (ink.getStart(), c.inset + 3) << c.width << " " << c.compact;
        EXPECT_LE (ink.getEnd(), c.width - c.inset) << c.width << " " << c.compact;
    }
}

TEST_F (CreateLookAndFeelTest, ButtonTextColourIgnoresTheButtonsOwnTextColours)
{
    // Finds the brightest pixel of the caption, which stands for the full text colour as long as
    // some stroke covers a whole pixel. That is why the caption is made of wide letters on a tall
    // button.
    auto brightest = [this] (bool enabled, bool highlighted) {
        juce::TextButton button ("MMMM");
        button.setBounds (0, 0, 120, 34);
        button.setEnabled (enabled);
        // Both text colours are set to red so that using either one would show, whatever the
        // toggle state.
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
        const auto image = paintOnBlack (120, 34, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, highlighted, false); });
        juce::Colour best = background;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);
        return best;
    };
    const auto plain = brightest (true, false);
    // Red text would put the red channel far above the blue one, while the look's own text colours
    // are nearly grey.
    EXPECT_LT (std::abs ((int) plain.getRed() - (int) plain.getBlue()), 12); // never red
    EXPECT_TRUE (createprobe::near (plain, compose (background, { CreateStyle::textPrimary().withAlpha (0.86f) }), 6));
    // Highlighting raises the alpha of the same colour from 0.86 to 0.94. Disabling changes the
    // colour too, to the secondary text at 0.4.
    EXPECT_TRUE (createprobe::near (brightest (true, true), compose (background, { CreateStyle::textPrimary().withAlpha (0.94f) }), 6));
    EXPECT_TRUE (createprobe::near (brightest (false, false), compose (background, { CreateStyle::textSecondary().withAlpha (0.4f) }), 6));
}

TEST_F (CreateLookAndFeelTest, ToggleRowLightsItsOrbWhenOn)
{
    // Returns a pixel inside the orb, 2.5 px left of and 3 px above its centre, together with the
    // columns that have bright ink.
    auto orbCentre = [this] (bool on) {
        juce::ToggleButton toggle ("Live audition");
        toggle.setBounds (0, 0, 200, 40);
        toggle.setToggleState (on, juce::dontSendNotification);
        const auto image = paintOnBlack (200, 40, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, toggle, false, false); });
        // Indicator (9.5, 6.5, 16, 27): the orb is 16 px across, centred at (17.5, 20).
        return std::pair { image.getPixelAt (15, 17), inkColumns (image, 0.5f) };
    };
    const auto [onPixel, onInk] = orbCentre (true);
    const auto [offPixel, offInk] = orbCentre (false);
    EXPECT_GT (onPixel.getBrightness(), 0.55f);
    EXPECT_LT (offPixel.getBrightness(), 0.3f);
    // The caption starts after the 34 px indicator column and its 7 px inset.
    EXPECT_GE (onInk.getEnd(), 60);
}

//==============================================================================
// Editors, combo boxes, menus, tooltips

TEST_F (CreateLookAndFeelTest, IdleTextEditorAndComboBoxBodies)
{
    juce::TextEditor editor;
    editor.setBounds (0, 0, 120, 100);
    const auto field = paintOnBlack (120, 100, [&] (juce::Graphics& g) {
        lnf.fillTextEditorBackground (g, 120, 100, editor);
        lnf.drawTextEditorOutline (g, 120, 100, editor);
    });
    // The field is a vertical gradient, so it is probed close to its top and again close to its
    // bottom. The 100 px height keeps the colour nearly constant around each probe.
    EXPECT_TRUE (pixelIs (field, 60, 3, juce::Colour (0xff242529u), { 0.5f, 0.5f, 119, 99 }));
    EXPECT_TRUE (pixelIs (field, 60, 96, juce::Colour (0xff16171au), { 0.5f, 0.5f, 119, 99 }));

    editor.setEnabled (false);
    // Only the outline is painted here, without the fill, so the bottom row compares the two
    // outlines directly over black.
    const auto disabled = paintOnBlack (120, 100, [&] (juce::Graphics& g) { lnf.drawTextEditorOutline (g, 120, 100, editor); });
    editor.setEnabled (true);
    const auto enabled = paintOnBlack (120, 100, [&] (juce::Graphics& g) { lnf.drawTextEditorOutline (g, 120, 100, editor); });
    EXPECT_LT (disabled.getPixelAt (60, 99).getBrightness(), enabled.getPixelAt (60, 99).getBrightness());

    juce::ComboBox box;
    box.setBounds (0, 0, 180, 100);
    for (const bool down : { false, true })
    {
        // The four zeros are the button rectangle that JUCE passes along. The arrow is still
        // expected at x = 165, so its place must come from the box width: 180 - 15.
        const auto image = paintOnBlack (180, 100, [&] (juce::Graphics& g) {
            lnf.drawComboBox (g, 180, 100, down, 0, 0, 0, 0, box);
        });
        const juce::Rectangle<float> body (0.5f, 0.5f, 179, 99);
        if (! down)
            EXPECT_TRUE (pixelIs (image, 60, 3, juce::Colour (0xff2a292du), body));
        else
            EXPECT_TRUE (pixelIs (image, 60, 3, compose (juce::Colour (0xff33333au), { black.withAlpha (0.1f) }), body));

        // The arrow keeps alpha 0.84 in every state: (cx - 1, 50) lies wholly
        // inside the triangle (cx, cy) = (165, 52); compare with the body on its row.
        const auto bodyOnRow = image.getPixelAt (60, 50);
        EXPECT_TRUE (createprobe::near (image.getPixelAt (164, 50),
                                        compose (bodyOnRow, { CreateStyle::textPrimary().withAlpha (0.84f) }), 3))
            << down;
    }
}

TEST_F (CreateLookAndFeelTest, PopupBackgroundCarriesItsAccentStrip)
{
    const auto image = paintOnBlack (200, 300, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 200, 300); });
    // The gradient's top colour under a black layer of 0.1, which is the sheen over the upper part
    // of the menu.
    const auto top = compose (juce::Colour (0xff242329u), { black.withAlpha (0.1f) });
    EXPECT_TRUE (pixelIs (image, 100, 5, top, { 2, 2, 196, 296 }));
    // The accent strip's two rows (1 and 2) from x = 8; row 2 is clear of the sheen.
    EXPECT_TRUE (createprobe::near (image.getPixelAt (100, 2), compose (top, { accentColour.withAlpha (0.64f) }), 3));
    // Column 5 lies left of the strip's start at x = 8, so row 2 must show the plain menu body
    // there.
    EXPECT_TRUE (createprobe::near (image.getPixelAt (5, 2), top, 3));
}

// Paints one menu row of 240 x 22 on black. Callers change one argument at a time and compare the
// images, so the size has to stay the same for all of them.
juce::Image drawItem (CreatePanelLookAndFeel& lnf, const juce::String& text, bool separator, bool active,
                      bool highlighted, bool ticked, bool subMenu, const juce::String& shortcut = {},
                      const juce::Colour* colour = nullptr)
{
    return createprobe::paint (240, 22, [&] (juce::Graphics& g) {
        lnf.drawPopupMenuItem (g, { 0, 0, 240, 22 }, separator, active, highlighted, ticked, subMenu, text, shortcut,
                               nullptr, colour);
    }, background);
}

// Compares every pixel exactly, without tolerance, which works because both images come from the
// same drawing code on the same machine. It walks the size of the first image only, so both must
// be equally large.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST_F (CreateLookAndFeelTest, PopupItemStates)
{
    // Separator: one centred bar, nothing else.
    const auto separator = drawItem (lnf, {}, true, true, false, false, false);
    // The bar is inset by 10 px on each side, 240 - 20 = 220, and is one pixel high at half of the
    // 22 px row. Exact bounds also prove that nothing else was painted.
    EXPECT_EQ (createprobe::changedBounds (separator, background), juce::Rectangle<int> (10, 11, 220, 1));
    EXPECT_TRUE (createprobe::near (separator.getPixelAt (120, 11), compose (background, { juce::Colour (0xff454851u).withAlpha (0.6f) }), 2));

    // Headings are drawn upper-case and never highlighted.
    const auto heading = drawItem (lnf, "Cores:", false, true, false, false, false);
    // Three comparisons pin the heading rule: typing it in capitals changes nothing, highlighting
    // changes nothing, and dropping the colon turns it into an ordinary item that looks different.
    EXPECT_TRUE (samePixels (heading, drawItem (lnf, "CORES:", false, true, false, false, false)));
    EXPECT_TRUE (samePixels (heading, drawItem (lnf, "Cores:", false, true, true, false, false)));
    EXPECT_FALSE (samePixels (heading, drawItem (lnf, "Cores", false, true, false, false, false)));

    // Ticked and active: the accent wash (probed right of the text).
    const auto ticked = drawItem (lnf, "Open", false, true, false, true, false);
    // Column 225 is far right of a word as short as "Open", so the probe sees the fill alone.
    EXPECT_TRUE (pixelIs (ticked, 225, 11, compose (background, { accentColour.withAlpha (0.08f) }), { 3, 1, 234, 20 }));
    // Highlighted beats ticked; inactive items get neither fill.
    EXPECT_FALSE (createprobe::near (drawItem (lnf, "Open", false, true, true, true, false).getPixelAt (225, 11),
                                     ticked.getPixelAt (225, 11), 2));
    // The tolerance is 0 because an inactive item must leave the background untouched, even when
    // it is highlighted and ticked at once.
    EXPECT_TRUE (createprobe::near (drawItem (lnf, "Open", false, false, true, true, false).getPixelAt (225, 11), background, 0));

    // Inactive text is dimmer; a given text colour is used.
    auto brightestRed = [] (const juce::Image& image) {
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());
        return best;
    };
    // The red channel measures text brightness here, as the default text is nearly white. The
    // margin of 60 asks for a clear difference and not just a rounding step.
    EXPECT_LT (brightestRed (drawItem (lnf, "Open", false, false, false, false, false)),
               brightestRed (drawItem (lnf, "Open", false, true, false, false, false)) - 60);
    const juce::Colour green (0xff00ff00u);
    // Pure green has no red, so a low red value in the whole image means that no default-coloured
    // text was drawn.
    EXPECT_LT (brightestRed (drawItem (lnf, "Open", false, true, false, false, false, {}, &green)), 10);

    // Shortcut text sits in the right-hand column, the sub-menu arrow 15 px from the right.
    const auto shortcut = drawItem (lnf, "x", false, true, false, false, false, "Ctrl+S");
    const auto plainItem = drawItem (lnf, "x", false, true, false, false, false);
    // With a one-letter caption the item's own ink ends before column 60. Ink further right in the
    // next two images must then be the shortcut or the arrow.
    EXPECT_EQ (createprobe::changedBounds (plainItem, background).getRight() < 60, true);
    EXPECT_GE (createprobe::changedBounds (shortcut, background).getRight(), 215);
    const auto sub = drawItem (lnf, "x", false, true, false, false, true);
    // The arrow's tip is at X + 3 = 228.
    const auto arrow = createprobe::changedBounds (sub, background).getRight();
    EXPECT_GE (arrow, 227);
    EXPECT_LE (arrow, 229);
}

TEST_F (CreateLookAndFeelTest, PopupItemIconSitsInItsColumnAndFadesWhenInactive)
{
    // A solid square fills its whole bounds, so the painted area shows exactly where the icon was
    // placed and how it was scaled, here from 20 px down to 14.
    juce::DrawableRectangle square;
    square.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 20, 20)));
    square.setFill (juce::FillType (juce::Colours::white));

    auto draw = [&] (bool active, bool ticked) {
        return createprobe::paint (240, 22, [&] (juce::Graphics& g) {
            // The item has no caption, so the icon or the tick is the only thing that can leave
            // ink in the row.
            lnf.drawPopupMenuItem (g, { 0, 0, 240, 22 }, false, active, false, ticked, false, {}, {}, &square, nullptr);
        }, background);
    };
    // The 14 px column starts at the text row's left (x 10); the icon is
    // fitted into (10, 4, 14, 14).
    const auto active = draw (true, false);
    // The column is 14 px wide and the row 22 high, so the icon is centred with (22 - 14) / 2 = 4
    // px above it.
    EXPECT_EQ (createprobe::changedBounds (active, background), juce::Rectangle<int> (10, 4, 14, 14));
    EXPECT_TRUE (pixelIs (active, 17, 11, compose (background, { white.withAlpha (0.8f) }), { 10, 4, 14, 14 }));
    // Only the opacity changes for an inactive item, from 0.8 to 0.35. The position and size stay
    // as they were.
    EXPECT_TRUE (pixelIs (draw (false, false), 17, 11, compose (background, { white.withAlpha (0.35f) }), { 10, 4, 14, 14 }));

    // A tick takes the column instead of the icon.
    const auto ticked = draw (true, true);
    EXPECT_FALSE (createprobe::near (ticked.getPixelAt (17, 11), active.getPixelAt (17, 11), 20));
}

TEST_F (CreateLookAndFeelTest, TooltipBodyAndTint)
{
    const auto image = paintOnBlack (200, 100, [&] (juce::Graphics& g) { lnf.drawTooltip (g, "Hi", 200, 100); });
    // The probe sits near the top edge and right of the middle, away from the short text, and
    // shows the body colour under an accent layer of 0.2.
    EXPECT_TRUE (pixelIs (image, 150, 4, compose (juce::Colour (0xff33333au), { accentColour.withAlpha (0.2f) }),
                          { 1.5f, 1.5f, 197, 97 }));
    EXPECT_EQ (createprobe::changedOutside (image, { 0, 0, 200, 100 }, background), 0);
}

//==============================================================================
// Sliders

TEST_F (CreateLookAndFeelTest, LinearSliderFillEndsAtThePositionAndThumbCentresThere)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 220, 30);

    struct Case
    {
        float position;
        float thumbCentre;
        bool filled;
    };
    // The track runs from 10 to 210. Positions outside it are brought back to the nearer end, so
    // -50 puts the thumb at 10 and 500 puts it at 210. NaN compares false with everything and
    // would pass through a simple clamp, so it is expected to count as the start. At the start the
    // fill has no length, hence false.
    const Case cases[] = { { 110.0f, 110.0f, true }, { -50.0f, 10.0f, false }, { 500.0f, 210.0f, true },
                           { std::numeric_limits<float>::quiet_NaN(), 10.0f, false } };
    for (const auto& c : cases)
    {
        const auto image = paintOnBlack (220, 30, [&] (juce::Graphics& g) {
            lnf.drawLinearSlider (g, 10, 0, 200, 30, c.position, 10.0f, 210.0f, juce::Slider::LinearHorizontal, slider);
        });
        // Track: t = 7, top u = 11.5; the fill's rows 14..16 are interior.
        const bool fillShows = image.getPixelAt (14, 15).getBrightness() > 0.5f;
        // Column 14 is only 4 px into the track, so even a short fill would show. With the thumb
        // at 10, which spans 3 to 17, the probe lies on the thumb itself, so these cases also rely
        // on its middle rows being darker than the limit.
        EXPECT_EQ (fillShows, c.filled) << c.position;

        // Thumb: 18 high from row 6, 14 wide, centred on the fill's end; its
        // top rows are light.
        int left = 220, right = -1;
        // Row 9 is above the track, which starts at 11.5, so bright pixels in this row belong to
        // the thumb.
        for (int x = 0; x < 220; ++x)
            if (image.getPixelAt (x, 9).getBrightness() > 0.4f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
        // Without a bright pixel the start values 220 and -1 remain, and the checks below would
        // work on nonsense.
        ASSERT_GE (right, left) << c.position;
        // The extra 1 turns pixel indices into edges: columns 103 to 116 cover 103 up to 117,
        // whose middle is 110 and whose width is 14.
        EXPECT_NEAR ((float) (left + right + 1) * 0.5f, c.thumbCentre, 1.5f) << c.position;
        EXPECT_NEAR ((float) (right + 1 - left), 14.0f, 2.0f) << c.position;
    }
}

TEST_F (CreateLookAndFeelTest, OtherLinearStylesAreLeftToTheBase)
{
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 30, 200);
    // A plain V4 look is the reference, so the comparison holds for whichever JUCE version is
    // built in. The slider has no look of its own, and both paints therefore resolve its colours
    // in the same way.
    juce::LookAndFeel_V4 base;
    const auto ours = paintOnBlack (30, 200, [&] (juce::Graphics& g) {
        lnf.drawLinearSlider (g, 0, 0, 30, 200, 100.0f, 0.0f, 200.0f, juce::Slider::LinearVertical, slider);
    });
    const auto theirs = paintOnBlack (30, 200, [&] (juce::Graphics& g) {
        base.drawLinearSlider (g, 0, 0, 30, 200, 100.0f, 0.0f, 200.0f, juce::Slider::LinearVertical, slider);
    });
    EXPECT_TRUE (samePixels (ours, theirs));
}

// The value angle runs from -2.4 to 2.4 radians, measured clockwise from the top, so a position of
// 0.5 points straight up and 1 points to the lower right.
juce::Image drawKnob (CreatePanelLookAndFeel& lnf, juce::Slider& slider, int w, int h, float pos)
{
    return createprobe::paint (w, h, [&] (juce::Graphics& g) {
        lnf.drawRotarySlider (g, 0, 0, w, h, pos, -2.4f, 2.4f, slider);
    }, background);
}

TEST_F (CreateLookAndFeelTest, RotaryDrawsNothingWithoutRoomAndEmptyLinesWithoutProperties)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 60);
    // At 100 x 60 the layout gives a diameter of -8, and the whole slider must then stay blank.
    EXPECT_EQ (createprobe::changedPixels (drawKnob (lnf, slider, 100, 60, 0.5f), background), 0);

    slider.setBounds (0, 0, 140, 200);
    const auto bare = drawKnob (lnf, slider, 140, 200, 0.5f);
    // Uses the same layout function as the painter, so the text lines are looked for where the
    // knob code puts them: the scope from y = 150 and the readout from y = 170.
    const auto layout = CreatePanelLookAndFeel::layoutRotary (0, 0, 140, 200);
    EXPECT_GT (createprobe::changedPixels (bare, background), 1000);
    // Nothing in the two text lines without their properties...
    EXPECT_EQ (createprobe::changedBounds (bare, background).getBottom() <= layout.scopeLine.getY(), true);

    // A property that holds no text (an object, an array) reads as empty.
    slider.getProperties().set ("createParamScope", juce::var (new juce::DynamicObject()));
    // juce::var turns an array or an object into a placeholder text of its own, so converting the
    // property without checking its type would print that text under the knob.
    slider.getProperties().set ("createParamReadout", juce::Array<juce::var> { 1, 2 });
    EXPECT_TRUE (samePixels (bare, drawKnob (lnf, slider, 140, 200, 0.5f)));

    // ...and text in both with them.
    slider.getProperties().set ("createParamScope", "Rate");
    slider.getProperties().set ("createParamReadout", "2.50 Hz");
    const auto labelled = drawKnob (lnf, slider, 140, 200, 0.5f);
    // Counts bright pixels in one text line. Each line is counted apart, so text drawn in the
    // wrong line does not make up for a missing one.
    auto inkIn = [&] (juce::Rectangle<int> r) {
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += labelled.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;
        return n;
    };
    EXPECT_GT (inkIn (layout.scopeLine), 10);
    EXPECT_GT (inkIn (layout.readoutLine), 30);
}

TEST_F (CreateLookAndFeelTest, RotaryValueArcIsTheTrackColourMadeOpaque)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 140, 200);
    // On black, a red of 224 at alpha 0.3 would come out at about 67. The test asks for more than
    // 170, so the painter has to drop the alpha and keep only the colour.
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xffe02020u).withAlpha (0.3f));
    const auto layout = CreatePanelLookAndFeel::layoutRotary (0, 0, 140, 200);
    const auto centre = layout.knob.getCentre();
    // The arc runs 6 px outside the knob: 92 / 2 + 6 = 52. With the knob's centre at (70, 75), its
    // top pixel is (70, 23).
    const float arcRadius = layout.knob.getWidth() * 0.5f + 6.0f;

    const auto image = drawKnob (lnf, slider, 140, 200, 1.0f);
    // Sine for x and minus cosine for y, because the angle starts at the top and y grows
    // downwards. Rounding down picks the pixel that contains the point.
    auto onArc = [&] (float angle) {
        return image.getPixelAt ((int) std::floor (centre.x + arcRadius * std::sin (angle)),
                                 (int) std::floor (centre.y - arcRadius * std::cos (angle)));
    };
    // Full value: the arc is red from start to end, opaque.
    const auto mid = onArc (0.0f);
    EXPECT_GT ((int) mid.getRed(), 170);
    EXPECT_LT ((int) mid.getGreen(), 70);

    // Value 0: the background arc in its grey.
    const auto empty = drawKnob (lnf, slider, 140, 200, 0.0f);
    const auto grey = empty.getPixelAt ((int) std::floor (centre.x), (int) std::floor (centre.y - arcRadius));
    EXPECT_LT (std::abs ((int) grey.getRed() - (int) grey.getGreen()), 12);

    // The pointer: a light line along the value angle.
    const float pointerRadius = 0.66f * layout.knob.getWidth() * 0.5f;
    const auto pointer = image.getPixelAt ((int) std::floor (centre.x + pointerRadius * std::sin (2.4f)),
                                           (int) std::floor (centre.y - pointerRadius * std::cos (2.4f)));
    EXPECT_GT (pointer.getBrightness(), 0.8f);
}

//==============================================================================
// Focus and pointer states, given explicitly (they need a window otherwise).

TEST_F (CreateLookAndFeelTest, FocusedButtonGetsARingButKeepsItsFill)
{
    using Face = CreatePanelLookAndFeel::ButtonFace;
    // Calls the static painter with a ready-made state, so no component, window or real keyboard
    // focus is needed.
    auto paintFace = [] (Face face) {
        return createprobe::paint (100, 30, [&] (juce::Graphics& g) {
            CreatePanelLookAndFeel::paintButtonBackground (g, { 0, 0, 100, 30 }, face);
        }, background);
    };
    Face focused;
    focused.focused = true;
    // Focus on a disabled button must not show, so this state differs from the one above only in
    // the enabled flag.
    Face focusedDisabled = focused;
    focusedDisabled.enabled = false;

    const auto plain = paintFace ({});
    const auto ring = paintFace (focused);
    const auto noRing = paintFace (focusedDisabled);

    EXPECT_TRUE (pixelIs (ring, 50, 15, compose (background, { CreateStyle::cardFill() }), { 0.5f, 0.5f, 99, 29 }));
    // The 1.2 px ring on R reduced by 1 covers row 1 wholly.
    EXPECT_GT (ring.getPixelAt (50, 1).getBrightness(), plain.getPixelAt (50, 1).getBrightness() + 0.15f);
    // Row 1 is compared because the ring would be there. The small tolerance leaves room for the
    // dimmer outline of a disabled button at row 0.
    EXPECT_NEAR (noRing.getPixelAt (50, 1).getBrightness(), plain.getPixelAt (50, 1).getBrightness(), 0.02f);
}

TEST_F (CreateLookAndFeelTest, ActiveEditorAndHoveredOrFocusedComboBox)
{
    const juce::Rectangle<float> body (0.5f, 0.5f, 179, 99);
    const auto activeField = paintOnBlack (180, 100, [] (juce::Graphics& g) {
        CreatePanelLookAndFeel::paintTextEditorBackground (g, 180, 100, true);
    });
    // Same distance from the top as the probe of the idle field, which expects 0xff242529 there,
    // so the two tests together show that an active field is lighter.
    EXPECT_TRUE (pixelIs (activeField, 60, 3, juce::Colour (0xff33333au), body));

    // Reads the middle of the bottom row, where the outline runs over black because no fill is
    // painted.
    auto outlineOf = [] (bool active, bool enabled) {
        return createprobe::paint (180, 100, [&] (juce::Graphics& g) {
            CreatePanelLookAndFeel::paintTextEditorOutline (g, 180, 100, active, enabled);
        }, background).getPixelAt (90, 99).getBrightness();
    };
    EXPECT_GT (outlineOf (true, true), outlineOf (false, true));
    EXPECT_GT (outlineOf (false, true), outlineOf (false, false));

    struct Case
    {
        const char* name;
        bool down, hover, focused;
        juce::Colour body;
    };
    // Hovering and being open share one body colour, while focus changes only the outline and
    // leaves the idle body.
    const juce::Colour lit = compose (juce::Colour (0xff33333au), { black.withAlpha (0.1f) });
    const Case cases[] = {
        { "idle", false, false, false, juce::Colour (0xff2a292du) },
        { "hover", false, true, false, lit },
        { "open", true, false, false, lit },
        { "focused", false, false, true, juce::Colour (0xff2a292du) },
    };
    // Filled by the first case and compared with by the later ones, so the idle row has to stay
    // first in the table.
    float idleEdge = 0.0f;
    for (const auto& c : cases)
    {
        const auto image = paintOnBlack (180, 100, [&] (juce::Graphics& g) {
            CreatePanelLookAndFeel::paintComboBox (g, 180, 100, c.down, c.hover, c.focused);
        });
        EXPECT_TRUE (pixelIs (image, 60, 3, c.body, body)) << c.name;
        // The edge tells apart states that have the same body: hover and open by the outline's
        // brightness, focused from idle by the accent.
        const float edge = image.getPixelAt (90, 99).getBrightness();
        if (std::string (c.name) == "idle")
            idleEdge = edge;
        else if (c.hover)
            EXPECT_NE (edge, idleEdge) << c.name; // the darker hover chrome
        else
            EXPECT_GT (edge, idleEdge + 0.2f) << c.name; // open or focused: the strong accent
    }
}

//==============================================================================
// Alert boxes: an alert window needs a display to exist.

class CreateAlertBoxTest : public CreateLookAndFeelTest
{
protected:
    static constexpr int width = 420, height = 240;
    // Passed to drawAlertBox unchanged in every test. The text positions expected below, such as x
    // = 32 and y = 26, follow from it and would move with it.
    const juce::Rectangle<int> textArea { 10, 10, 400, 230 };

    /** An alert of the given icon, with buttons along y = 190 and an
        optional text field at (60, 130, 300, 24), painted by drawAlertBox. */
    juce::Image draw (juce::MessageBoxIconType icon, int buttons, bool field, const juce::String& text = "Replace the draft?")
    {
        // The alert has no title or message of its own. The text to paint comes in through the
        // layout built below, so its width and font are known.
        juce::AlertWindow alert ({}, {}, icon);
        alert.setLookAndFeel (&lnf);
        for (int i = 0; i < buttons; ++i)
            alert.addButton ("Button " + juce::String (i), i);
        if (field)
            alert.addTextEditor ("name", "My engine");
        // JUCE arranges an alert again whenever a button or field is added, so the window and its
        // children get their test positions only after the last one is in place.
        alert.setBounds (0, 0, width, height);

        int x = 120;
        // Buttons are placed from left to right, at x = 120 and then 220, and the field goes to a
        // fixed spot. The painter finds the footer and the field's frame from these bounds, so
        // they have to be set before painting.
        for (auto* child : alert.getChildren())
        {
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            {
                child->setBounds (x, 190, 90, 34);
                x += 100;
            }
            else if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
                child->setBounds (60, 130, 300, 24);
        }

        juce::AttributedString attributed;
        attributed.append (text, lnf.getAlertWindowTitleFont(), CreateStyle::textPrimary());
        attributed.setJustification (juce::Justification::topLeft);
        juce::TextLayout layout;
        layout.createLayout (attributed, 300.0f);

        // Paints the box alone, by calling the look directly, so the image does not hold what the
        // buttons and the field would draw for themselves.
        auto image = createprobe::paint (width, height, [&] (juce::Graphics& g) {
            lnf.drawAlertBox (g, alert, textArea, layout);
        }, background);
        alert.setLookAndFeel (nullptr);
        return image;
    }
};

TEST_F (CreateAlertBoxTest, FooterOnlyUnderButtonsAndFramesAroundCustomComponents)
{
    UITEST_REQUIRE_DISPLAY();
    // Each image adds one thing to the one before, first the buttons and then the field, so a
    // difference between neighbours has a single cause.
    const auto none = draw (juce::MessageBoxIconType::NoIcon, 0, false, "");
    const auto buttons = draw (juce::MessageBoxIconType::NoIcon, 2, false, "");
    const auto withField = draw (juce::MessageBoxIconType::NoIcon, 2, true, "");

    // The inner card (7.5 .. 412.5 across) without buttons; the footer from
    // y = 190 - 13 down darkens it.
    const juce::Rectangle<float> inner (7.5f, 7.5f, 405, 225);
    const auto card = none.getPixelAt (300, 215);
    // The point at y = 215 is below the footer's start at 177 and gets darker. The point at y =
    // 150 is above it and must look the same as without buttons.
    EXPECT_LT (buttons.getPixelAt (300, 215).getBrightness(), card.getBrightness());
    EXPECT_TRUE (pixelIs (buttons, 300, 150, none.getPixelAt (300, 150), inner));

    // The field's frame reaches 8 px left of it: its fill over the card
    // there, after the shadow a pixel lower.
    const auto under = buttons.getPixelAt (55, 140);
    EXPECT_TRUE (pixelIs (withField, 55, 140,
                          compose (under, { black.withAlpha (0.2f), juce::Colour (0xff1a1a1du).withAlpha (0.72f) }),
                          { 52.5f, 124.5f, 315, 35 }));
    // ...and nothing beyond the frame.
    EXPECT_TRUE (pixelIs (withField, 40, 140, under));
}

TEST_F (CreateAlertBoxTest, IconBadgeTakesItsColourAndMovesTheTextRight)
{
    UITEST_REQUIRE_DISPLAY();
    // Scans column by column from x = 20, past the box's own left edge, and returns the first
    // column with bright text. Without any it returns -1, which fails the lower limits below.
    auto inkLeft = [] (const juce::Image& image, int top, int bottom) {
        for (int x = 20; x < image.getWidth(); ++x)
            for (int y = top; y < bottom; ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.75f)
                    return x;
        return -1;
    };
    // The largest excess of red over green in an area. It is high for the danger colour and
    // slightly negative for the accent, whose channels are 199 and 203. Starting at -255, the
    // lowest possible difference, lets any pixel replace it.
    auto reddest = [] (const juce::Image& image, juce::Rectangle<int> area) {
        int best = -255;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                best = juce::jmax (best, (int) p.getRed() - (int) p.getGreen());
            }
        return best;
    };

    const auto plain = draw (juce::MessageBoxIconType::NoIcon, 1, false);
    const auto warning = draw (juce::MessageBoxIconType::WarningIcon, 1, false);
    const auto question = draw (juce::MessageBoxIconType::QuestionIcon, 1, false);

    // Text band from x = 32, y = 26; with an icon it starts 42 px further right.
    const int plainLeft = inkLeft (plain, 26, 60);
    // The text's first stroke may start a little right of its band, because glyphs have a blank
    // margin, so up to 4 px are accepted.
    EXPECT_GE (plainLeft, 32);
    EXPECT_LE (plainLeft, 36);
    // Compared with the measured start and not with 32, so that the glyph's margin cancels out.
    // The scanned rows also cross the badge at 40 to 66, so this holds only while the badge has no
    // pixel brighter than 0.75.
    EXPECT_GE (inkLeft (warning, 26, 175), plainLeft + 42);

    // Band from y = 26, 152 high (down to the buttons' top 190 less 12): the
    // badge is centred in the 42 px column and in the band: (40, 89, 26, 26).
    const juce::Rectangle<int> badge (40, 89, 26, 26);
    EXPECT_GT (reddest (warning, badge), 50);  // danger
    EXPECT_LT (reddest (question, badge), 12); // accent grey
    // The area is widened by 6 px to take in the place of the halo, so neither badge nor halo may
    // appear without an icon.
    EXPECT_LT (reddest (plain, badge.expanded (6)), 12);

    // The halo (r 13 .. 18 around the badge's centre) over the plain card.
    const int hx = 53 - 16, hy = 102;
    EXPECT_TRUE (pixelIs (question, hx, hy, compose (plain.getPixelAt (hx, hy), { accentColour.withAlpha (0.14f) }),
                          { 35.0f, 89.0f, 5.0f, 26.0f }));
}
} // namespace
