/*
 * Checks the header's look by its results: the colours it registers, the bounds it gives a combo
 * box label, the popup options it returns and the pixels it draws. Drawing is rendered into
 * off-screen images and probed at single points. Most tests use a look of their own, while the
 * palette and body tests use the shared instance, which therefore has to be left with its normal
 * colours.
 */
#include "UI/HeaderLookAndFeel.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
// Kept as a literal instead of being read from the look, so a changed accent fails the palette
// test.
const juce::Colour accent (0xffb989ff);
} // namespace

TEST (HeaderLookAndFeelScheme, SharedInstanceCarriesTheFixedDarkPaletteWithTheLilacAccent)
{
    auto& look = getHeaderLookAndFeel();
    // Compares addresses: both calls must return the same object, not two equal ones.
    EXPECT_EQ (&look, &getHeaderLookAndFeel());
    EXPECT_EQ (look.accent, accent);
    EXPECT_FLOAT_EQ (look.scale, 1.0f);

    const struct { int id; juce::Colour colour; } cases[] = {
        { juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack },
        { juce::ComboBox::buttonColourId, juce::Colours::transparentBlack },
        { juce::ComboBox::outlineColourId, juce::Colours::transparentBlack },
        { juce::ComboBox::textColourId, juce::Colour (0xfff0f0f2) },
        { juce::ComboBox::arrowColourId, juce::Colour (0xff888890) },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff26262a) },
        { juce::PopupMenu::textColourId, juce::Colour (0xfff0f0f2) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colour (0xfff0f0f2) },
        { juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha (0.18f) },
        { juce::TextButton::buttonColourId, juce::Colours::transparentBlack },
        { juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack },
        { juce::TextButton::textColourOffId, juce::Colour (0xff888890) },
        { juce::TextButton::textColourOnId, juce::Colour (0xfff0f0f2) },
        { juce::AlertWindow::backgroundColourId, juce::Colour (0xff1a1a1c) },
        { juce::AlertWindow::textColourId, juce::Colour (0xfff0f0f2) },
        { juce::AlertWindow::outlineColourId, accent.withAlpha (0.5f) },
        { juce::TextEditor::backgroundColourId, juce::Colour (0xff26262a) },
        { juce::TextEditor::textColourId, juce::Colour (0xfff0f0f2) },
        { juce::TextEditor::outlineColourId, accent.withAlpha (0.3f) },
        { juce::TextEditor::focusedOutlineColourId, accent.withAlpha (0.6f) },
        { juce::TextEditor::highlightColourId, accent.withAlpha (0.25f) },
    };
    // Ids are printed in hexadecimal, the form in which JUCE declares its colour ids.
    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id), c.colour) << std::hex << c.id;

    // Re-applying after a change restores the same scheme.
    look.setColour (juce::ComboBox::textColourId, juce::Colours::red);
    // Also puts the shared instance back in order; otherwise the red text would stay for whichever
    // test uses it next.
    look.applyColourScheme();
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), juce::Colour (0xfff0f0f2));
}

// Label width is the box width minus the left inset and the right pad, and never less than 1. The
// engine selector gives 112 - 6 - 22 = 84. Without properties the inset is 8, the pad 12 and the
// vertical offset -2, so 136 leaves 116. A 20-pixel box would leave 0 and an empty one -20, and
// both are raised to 1. The height stays that of the box, whatever the offset.
TEST (HeaderLookAndFeelComboText, LabelPlacementFollowsTheBoxProperties)
{
    HeaderLookAndFeel look;
    const struct
    {
        const char* name;
        int width;
        juce::NamedValueSet props;
        juce::Rectangle<int> label;
    } cases[] = {
        { "defaults", 136, {}, { 8, -2, 116, 32 } },
        { "preset box", 136, { { "headerTextLeftInset", 8 }, { "headerTextRightPad", 20 }, { "headerTextYOffset", -1 } },
          { 8, -1, 108, 32 } },
        { "engine selector", 112, { { "headerTextLeftInset", 6 }, { "headerTextRightPad", 22 }, { "headerTextYOffset", 0 } },
          { 6, 0, 84, 32 } },
        { "narrower than the insets", 20, {}, { 8, -2, 1, 32 } },
        { "no width at all", 0, {}, { 8, -2, 1, 32 } },
    };

    for (const auto& c : cases)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&look);
        for (const auto& p : c.props)
            box.getProperties().set (p.name, p.value);
        box.setBounds (0, 0, c.width, 32);

        juce::Label label;
        look.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), c.label) << c.name;
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredLeft)) << c.name;
        EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0, 4, 0, 2)) << c.name;
        // JUCE expects that no component still refers to a look when the look is destroyed, so
        // each box lets go of it first.
        box.setLookAndFeel (nullptr);
    }
}

// An opaque text colour multiplied by 0.35 ends up at an alpha of about 89 out of 255.
TEST (HeaderLookAndFeelComboText, DisabledBoxGivesItsLabelTheTextColourAtAThirdOfItsAlpha)
{
    HeaderLookAndFeel look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 100, 32);

    juce::Label label;
    look.positionComboBoxText (box, label);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xfff0f0f2));
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);

    box.setEnabled (false);
    // This label is not the box's own child, so the colour for the new state reaches it only
    // through another call.
    look.positionComboBoxText (box, label);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xfff0f0f2).withMultipliedAlpha (0.35f));
    box.setLookAndFeel (nullptr);
}

TEST (HeaderLookAndFeelComboText, PopupOptionsTargetTheBoxInOneColumn)
{
    HeaderLookAndFeel look;
    juce::ComboBox box;
    box.setBounds (0, 0, 140, 32);
    juce::Label label;
    // Item height follows the label and not the 32-pixel box: a height of 20 gives 24 here, and a
    // height of 30 gives 32 below.
    label.setSize (100, 20);

    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 140);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 24);
    // Nothing is selected in the box, so no item has to be scrolled into view; 0 names none.
    EXPECT_EQ (options.getItemThatMustBeVisible(), 0);

    label.setSize (100, 30);
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (box, label).getStandardItemHeight(), 32);
}

TEST (HeaderLookAndFeelBodies, HeaderBoxesAndButtonsDrawNothing)
{
    auto& look = getHeaderLookAndFeel();

    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 120, 32);
    EXPECT_TRUE (uitest::isBlank (uitest::render (box))) << "no body, no arrow, no text with nothing to show";

    // The button does have a caption, so a blank image shows that its text is left out as well as
    // its body.
    juce::TextButton button ("+");
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 32, 32);
    EXPECT_TRUE (uitest::isBlank (uitest::render (button)));

    box.setLookAndFeel (nullptr);
    button.setLookAndFeel (nullptr);
}

namespace
{
// Draws one item onto a transparent image, so each visible pixel comes from the look. The image is
// 4 pixels larger than the item on the right and at the bottom, and the software type keeps the
// pixels readable without a native surface. Separator and submenu are always off, and no shortcut,
// icon or text colour is passed.
juce::Image renderItem (HeaderLookAndFeel& look, juce::Rectangle<int> area, bool active, bool highlighted, bool ticked,
                        const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, area.getRight() + 4, area.getBottom() + 4, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, area, false, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
    return image;
}
} // namespace

TEST (HeaderLookAndFeelPopup, TickedAndHighlightedItemTakesTheHighlightAndKeepsTheTick)
{
    HeaderLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 200, 24);

    // All three have empty text, which leaves the highlight, the wash and the tick as the only
    // differences.
    const auto ticked = renderItem (look, area, true, false, true, {});
    const auto both = renderItem (look, area, true, true, true, {});
    const auto plain = renderItem (look, area, true, false, false, {});

    // A point of the body away from text and tick.
    EXPECT_TRUE (uitest::closeTo (both.getPixelAt (150, 12), juce::Colour (0xff33333a), 3));
    const auto faint = ticked.getPixelAt (150, 12);
    // 20 of 255 is an opacity of about 8 percent.
    EXPECT_NEAR (faint.getAlpha(), 20, 2) << "ticked alone: a faint accent wash";
    // The accent has far more blue (ff) than green (89), so this order identifies its tint even
    // when it is faint.
    EXPECT_GT (faint.getBlue(), faint.getGreen());
    EXPECT_TRUE (uitest::isBlank (plain));

    // The tick's middle point (19.5, 15.5) is drawn in the accent in both.
    for (const auto* image : { &ticked, &both })
    {
        // Pixel (19, 15) covers 19 to 20 across and 15 to 16 down, so the tick's middle point is
        // exactly its centre. On the ticked item an alpha above 100 is well beyond the wash of
        // about 20.
        const auto tick = image->getPixelAt (19, 15);
        EXPECT_GT (tick.getAlpha(), 100);
        EXPECT_GT (tick.getBlue(), tick.getGreen());
    }
}

TEST (HeaderLookAndFeelPopup, ItemsNarrowerThanTheTextMarginsDrawNoText)
{
    HeaderLookAndFeel look;
    // At 27 pixels the margins leave no width for text. The same call at 200 pixels does draw,
    // which shows that the blank result comes from the width alone.
    const juce::Rectangle<int> narrow (0, 0, 27, 24);
    EXPECT_TRUE (uitest::isBlank (renderItem (look, narrow, true, false, false, "Factory preset")));

    const juce::Rectangle<int> wide (0, 0, 200, 24);
    EXPECT_FALSE (uitest::isBlank (renderItem (look, wide, true, false, false, "Factory preset")));
}

TEST (HeaderLookAndFeelPopup, BackgroundFillsTheMenuAndSeparatorSitsMidItem)
{
    HeaderLookAndFeel look;
    juce::Image image (juce::Image::ARGB, 120, 40, true, juce::SoftwareImageType());
    {
        // The inner scope ends the Graphics object before the pixels are read, so that all drawing
        // has finished by then.
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 120, 40);
    }
    EXPECT_EQ (uitest::centrePixel (image), juce::Colour (0xff26262a));

    juce::Image sep (juce::Image::ARGB, 120, 20, true, juce::SoftwareImageType());
    {
        juce::Graphics g (sep);
        look.drawPopupMenuItem (g, { 0, 0, 120, 20 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // The middle of a 20-pixel item is y = 10, the border between rows 9 and 10. The line may fall
    // on either row, so their alphas are added.
    EXPECT_GT (sep.getPixelAt (60, 9).getAlpha() + sep.getPixelAt (60, 10).getAlpha(), 0);
    EXPECT_EQ (sep.getPixelAt (5, 9).getAlpha() + sep.getPixelAt (5, 10).getAlpha(), 0) << "separators keep a 10-pixel margin";
    // Row 3 lies well above the line: a separator must not fill its whole item.
    EXPECT_EQ (sep.getPixelAt (60, 3).getAlpha(), 0);
}
