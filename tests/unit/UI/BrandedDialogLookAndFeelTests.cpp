/*
 * Checks the dialog look by drawing its buttons, panels and alert boxes and reading back pixels,
 * fonts and component properties. The first groups paint into in-memory images, so they need no
 * window; expected colours are compared as absolute values or, where a veil or gradient shifts
 * them, as one pixel against another. The alert tests build real windows and need a display. The
 * message box tests share a fixture that starts with no modal component open, pumps the message
 * loop until the box is up, and closes whatever is left afterwards.
 */
#include "UI/BrandedDialogLookAndFeel.h"
#include "UiTestKit.h"
#include "WindowTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
// Paints only the button's background, without its text, onto a transparent image, so a pixel read
// back holds the fill's own colour and alpha. Red goes in as the background colour on purpose:
// none of the expected fills is red, so a look that used the passed colour would fail the checks.
juce::Image renderButton (BrandedDialogLookAndFeel& look, juce::TextButton& button, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    look.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
    return image;
}

// Sums the three channels, giving 0 to 765, and ignores alpha. It therefore suits comparisons
// between pixels of similar opacity.
float brightness (juce::Colour c)
{
    return (float) c.getRed() + (float) c.getGreen() + (float) c.getBlue();
}

/** The leftmost column right of the frame holding a white (text) pixel within the rows. */
int leftmostBrightColumn (const juce::Image& image, int top, int bottom)
{
    // Columns form the outer loop, so the first hit is the leftmost one. The green test is needed
    // besides the sum: a lilac such as bd94ff adds up to 592 and would pass the 500 limit, but its
    // green of 148 stays under 160.
    for (int x = 8; x < image.getWidth() - 8; ++x)
        for (int y = top; y < bottom; ++y)
            if (const auto c = image.getPixelAt (x, y); c.getGreen() > 160 && brightness (c) > 500.0f)
                return x;
    // No text found gives -1, which the range check on the result in the alert box test rejects.
    return -1;
}
} // namespace

TEST (BrandedDialogFonts, ButtonFontFollowsItsPropertiesWithinTheClamp)
{
    BrandedDialogLookAndFeel look;
    // Each row pairs a button height and its properties with the font expected from them. The last
    // two rows set brandFontHeight, which replaces the share of the button height but still obeys
    // the lower limit: 14 is kept, while 4 comes back as 11.5. Rows without brandBold expect the
    // bold face.
    const struct
    {
        int buttonHeight;
        juce::NamedValueSet props;
        float height;
        bool bold;
    } cases[] = {
        { 28, {}, 12.88f, true },                                         // 0.46 x 28
        { 20, {}, 11.5f, true },                                          // max (9.2, 11) = 11, raised to 11.5
        { 100, {}, 36.0f, true },                                         // 46 capped
        { 28, { { "brandFontHeight", 14.0 }, { "brandBold", false } }, 14.0f, false },
        { 28, { { "brandFontHeight", 4.0 } }, 11.5f, true },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button ("b");
        for (const auto& p : c.props)
            button.getProperties().set (p.name, p.value);
        const auto font = look.getTextButtonFont (button, c.buttonHeight);
        EXPECT_NEAR (font.getHeight(), c.height, 1.0e-4f) << c.buttonHeight;
        // Faces are compared by pointer, so getBrandFont must hand out the same typeface object at
        // different heights. The 12 used here is just a convenient size and need not match the
        // row's height.
        EXPECT_EQ (font.getTypefacePtr(), look.getBrandFont (12.0f, c.bold).getTypefacePtr()) << c.buttonHeight;
    }

    // Gives the pointer comparison in the loop its meaning: if bold and regular shared one
    // typeface, each row would pass whichever weight was chosen.
    EXPECT_NE (look.getBrandFont (12.0f, true).getTypefacePtr(), look.getBrandFont (12.0f, false).getTypefacePtr());
    EXPECT_FLOAT_EQ (look.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowMessageFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowFont().getHeight(), 11.8f);
}

// The three expected fills share the colour 151019 and differ only in alpha: 148 idle, 199 hovered
// and 235 pressed. Since the image starts transparent, that alpha can be read straight from the
// centre pixel.
TEST (BrandedDialogButtons, SecondaryFillFollowsPressAndHoverAndTheRimOnlyTheHover)
{
    BrandedDialogLookAndFeel look;
    juce::TextButton button ("Close");
    button.setSize (92, 28);

    const auto centre = [&] (bool hl, bool down) { return uitest::centrePixel (renderButton (look, button, hl, down)); };
    EXPECT_TRUE (uitest::closeTo (centre (false, false), juce::Colour (0x94151019)));
    EXPECT_TRUE (uitest::closeTo (centre (true, false), juce::Colour (0xc7151019)));
    EXPECT_TRUE (uitest::closeTo (centre (true, true), juce::Colour (0xeb151019)));
    // Pressed, with the mouse moved off: the pressed fill stays.
    EXPECT_TRUE (uitest::closeTo (centre (false, true), juce::Colour (0xeb151019)));

    // The rim pixel differs only by the outline when the fill is the same.
    const auto rim = [&] (bool hl, bool down) { return renderButton (look, button, hl, down).getPixelAt (1, 14); };
    // Both sides have the pressed fill, so the higher alpha can come only from a stronger outline
    // under the mouse. The next check shows that an outline is also there without hover, since the
    // rim is more opaque than the centre.
    EXPECT_GT (rim (true, true).getAlpha(), rim (false, true).getAlpha());
    EXPECT_GT (rim (false, true).getAlpha(), centre (false, true).getAlpha());
}

TEST (BrandedDialogButtons, PrimaryIsALilacGradientDarkerWhenPressedBrighterWhenHovered)
{
    BrandedDialogLookAndFeel look;
    juce::TextButton button ("Website");
    button.setSize (112, 28);
    // This property is what selects the primary drawing; without it the same button would get the
    // translucent secondary fill.
    button.getProperties().set ("brandPrimary", true);

    const auto idle = renderButton (look, button, false, false);
    // The samples lie three pixels inside opposite corners of the 112 x 28 button, where the
    // diagonal gradient is already a little way from its end colours. The tolerance of 12 in the
    // colour checks leaves room for that.
    const auto topLeft = idle.getPixelAt (3, 3), bottomRight = idle.getPixelAt (108, 24);
    EXPECT_EQ (idle.getPixelAt (56, 14).getAlpha(), 255);
    EXPECT_GT (brightness (topLeft), brightness (bottomRight));
    EXPECT_TRUE (uitest::closeTo (topLeft, juce::Colour (0xffbd94ff), 12));
    EXPECT_TRUE (uitest::closeTo (bottomRight, juce::Colour (0xffa47de3), 12));

    // Reads the button's centre, so the three states are compared at the same point of the
    // gradient and a difference comes from the state alone.
    const auto middle = [&] (bool hl, bool down)
    { return brightness (renderButton (look, button, hl, down).getPixelAt (56, 14)); };
    EXPECT_LT (middle (false, true), middle (false, false));
    EXPECT_GT (middle (true, false), middle (false, false));
    EXPECT_LT (middle (true, true), middle (false, false)); // pressed wins over hover
}

TEST (BrandedDialogButtons, StyleBrandButtonSetsLookPropertiesCursorAndColours)
{
    BrandedDialogLookAndFeel look;
    for (const bool primary : { true, false })
    {
        juce::TextButton button ("b");
        styleBrandButton (button, look, primary);
        EXPECT_EQ (&button.getLookAndFeel(), &look);
        EXPECT_EQ ((bool) button.getProperties()["brandPrimary"], primary);
        EXPECT_TRUE ((bool) button.getProperties()["brandBold"]);
        // The comparison is tight enough to demand a height stored as a double: 12.6 passed
        // through a float becomes about 12.6000004 and would fail. Both heights lie above the 11.5
        // minimum that getTextButtonFont applies.
        EXPECT_DOUBLE_EQ ((double) button.getProperties()["brandFontHeight"], primary ? 12.6 : 12.0);
        EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId),
                   juce::Colour (primary ? brand::accent : brand::panel));
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId),
                   primary ? juce::Colours::white : juce::Colour (brand::text));
        button.setLookAndFeel (nullptr);
    }
}

TEST (BrandedDialogLabels, StyleLabelSetsTextFontJustificationAndColourWithoutNotifying)
{
    BrandedDialogLookAndFeel look;
    juce::Label label;
    int changes = 0;
    // Counts text changes, so the test can tell whether styling the label set off its owner's
    // callback.
    label.onTextChange = [&changes] { ++changes; };

    look.styleLabel (label, "REPORT BUG", 10.0f, true, juce::Colour (0xf0b88cff), juce::Justification::centredLeft);
    EXPECT_EQ (label.getText(), "REPORT BUG");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 11.5f); // 10 is raised
    EXPECT_EQ (label.getFont().getTypefacePtr(), look.getBrandFont (11.5f, true).getTypefacePtr());
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xf0b88cff));
    // A notification could also be sent asynchronously and arrive later. Running the message loop
    // first makes sure that such a call would be counted before the check for zero.
    uitest::pumpPending();
    EXPECT_EQ (changes, 0);
}

TEST (BrandedPanel, WithoutAPictureTheDarkDiagonalGradientShowsUnderTheVeil)
{
    juce::Image card (juce::Image::ARGB, 540, 380, true, juce::SoftwareImageType());
    {
        juce::Graphics g (card);
        paintBrandPanel (g, card.getBounds(), {});
    }
    // Outside the rounded corner only the background fill.
    EXPECT_EQ (card.getPixelAt (0, 0), juce::Colour (brand::background));
    // The top-left starts from the panel colour, the veil leans lilac toward the bottom.
    const auto top = card.getPixelAt (30, 30), bottom = card.getPixelAt (30, 350);
    // The exact colours depend on gradient and veil together, so these checks compare only
    // directions: more red than the bare background at the top, more blue further down.
    EXPECT_GT (top.getRed(), juce::Colour (brand::background).getRed());
    EXPECT_GT (bottom.getBlue(), top.getBlue());
    // The right band darkens the rightmost third.
    EXPECT_LT (brightness (card.getPixelAt (520, 200)), brightness (card.getPixelAt (340, 200)));
}

TEST (BrandedPanel, ALargePictureIsCroppedToCoverTheCard)
{
    // 2500 x 1400 in 540 x 380: scaled to the card's height, 68 px are cut off
    // each side, so a 240-px red edge stripe of the picture is not seen.
    juce::Image picture (juce::Image::RGB, 2500, 1400, false, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff00ff00));
        g.setColour (juce::Colour (0xffff0000));
        // At the cover scale of 380 / 1400 a stripe is about 65 px wide, less than what is cut
        // off. Squeezing the whole picture into the card would instead leave stripes of about 52
        // px (240 x 540 / 2500), and the outer sample points would turn red.
        g.fillRect (0, 0, 240, 1400);
        g.fillRect (2260, 0, 240, 1400);
    }
    juce::Image card (juce::Image::ARGB, 540, 380, true, juce::SoftwareImageType());
    {
        juce::Graphics g (card);
        paintBrandPanel (g, card.getBounds(), picture);
    }
    // The outermost points, 8 and 531, mirror each other across the 540-pixel card, so a crop that
    // is off-centre shows up on one side.
    for (const int x : { 8, 12, 100, 270, 440, 527, 531 })
    {
        const auto pixel = card.getPixelAt (x, 190);
        // The veil and the right band change the picture's green, so the test asks only that green
        // clearly outweighs red instead of naming a colour.
        EXPECT_GT (pixel.getGreen(), pixel.getRed() + 20) << x;
    }
}

TEST (BrandedPanel, NoHardVerticalSeamCrossesTheCard)
{
    // Over an even picture, neighbouring columns of the card differ by a
    // level or two at most: the darker right side fades in.
    juce::Image picture (juce::Image::RGB, 2500, 1400, false, juce::SoftwareImageType());
    // With a flat grey picture, a brightness step between neighbouring columns can come only from
    // what the panel paints over it.
    picture.clear (picture.getBounds(), juce::Colour (0xff8a8a8a));
    for (const auto size : { juce::Point<int> (560, 430), juce::Point<int> (540, 480), juce::Point<int> (540, 360) })
    {
        juce::Image card (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
        {
            juce::Graphics g (card);
            paintBrandPanel (g, card.getBounds(), picture);
        }
        // The worst step and its column are kept instead of checking each pair, so a failure
        // prints one line that says where the seam is. Three rows are scanned, and 16 columns are
        // left out at each side to keep the frame out of the measurement.
        int worst = 0, worstX = -1;
        for (const int y : { size.y / 4, size.y / 2, 3 * size.y / 4 })
            for (int x = 16; x < size.x - 17; ++x)
            {
                const auto a = card.getPixelAt (x, y), b = card.getPixelAt (x + 1, y);
                const int step = std::abs ((int) brightness (a) - (int) brightness (b));
                if (step > worst)
                {
                    worst = step;
                    worstX = x;
                }
            }
        // The step is summed over three channels, so 6 means about two levels in each.
        EXPECT_LE (worst, 6) << size.toString() << ": a step of " << worst << " at x = " << worstX;
        // The right side still ends darker than the middle.
        EXPECT_LT (brightness (card.getPixelAt (size.x - 20, size.y / 2)), brightness (card.getPixelAt (size.x / 2, size.y / 2)))
            << size.toString();
    }
}

//==============================================================================
// Alert windows: these need a display.

TEST (BrandedAlertButtons, WidthsAreTheTextWidthPlus48Within90And168)
{
    UITEST_REQUIRE_DISPLAY();
    BrandedDialogLookAndFeel look;
    juce::AlertWindow alert ("t", "m", juce::MessageBoxIconType::NoIcon);
    alert.setLookAndFeel (&look);

    // The two buttons reach both limits. "OK" plus 48 stays under 90 and is raised, while the
    // repeated text is 102 characters long and is cut down to 168.
    juce::TextButton ok ("OK"), longText (juce::String::repeatedString ("Email Bug Report ", 6));
    // The null entry must not crash and must still produce a width, because the result is matched
    // to the buttons by index.
    const auto widths = look.getWidthsForTextButtons (alert, { &ok, nullptr, &longText });
    ASSERT_EQ (widths.size(), 3);
    EXPECT_EQ (widths[0], 90);
    EXPECT_EQ (widths[1], 90);
    EXPECT_EQ (widths[2], 168);

    // Added buttons take those widths and the 34-pixel height.
    alert.addButton ("OK", 1);
    // AlertWindow asks its look for button widths and height while adding a button, so the look
    // has to be set before addButton for these sizes to apply.
    auto* added = findAlertButton (alert, "OK");
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getWidth(), 90);
    EXPECT_EQ (added->getHeight(), 34);
    alert.setLookAndFeel (nullptr);
}

TEST (BrandedAlertButtons, StyleAlertButtonKeepsTheAlertsLookAndIgnoresAnUnknownName)
{
    UITEST_REQUIRE_DISPLAY();
    BrandedDialogLookAndFeel look;
    juce::AlertWindow alert ("t", "m", juce::MessageBoxIconType::NoIcon);
    alert.setLookAndFeel (&look);
    alert.addButton ("OK", 1);
    alert.addButton ("Cancel", 0);

    // An unknown name must leave the existing buttons alone, which the loop checks by the absence
    // of the property that styling would set.
    styleAlertButton (alert, "Missing", true);
    for (auto* name : { "OK", "Cancel" })
        EXPECT_FALSE (findAlertButton (alert, name)->getProperties().contains ("brandPrimary")) << name;

    styleAlertButton (alert, "OK", true);
    auto* ok = findAlertButton (alert, "OK");
    EXPECT_TRUE ((bool) ok->getProperties()["brandPrimary"]);
    // Unlike styleBrandButton, this helper is given no look, and the button must still end up with
    // the one set on the alert.
    EXPECT_EQ (&ok->getLookAndFeel(), &look);
    EXPECT_EQ (ok->findColour (juce::TextButton::buttonColourId), juce::Colour (brand::accent));
    EXPECT_FALSE (findAlertButton (alert, "Cancel")->getProperties().contains ("brandPrimary"));
    alert.setLookAndFeel (nullptr);
}

TEST (BrandedAlertBox, AnIconMovesTheTextBandRightAndIsTintedByItsKind)
{
    UITEST_REQUIRE_DISPLAY();
    BrandedDialogLookAndFeel look;

    juce::AttributedString text;
    // The text starts with a wide letter that has an upright stem, and it is white, so
    // leftmostBrightColumn finds a sharp left edge in the title's rows.
    text.append ("MMMM title", look.getAlertWindowTitleFont(), juce::Colours::white);
    text.setJustification (juce::Justification::topLeft);
    juce::TextLayout layout;
    layout.createLayout (text, 300.0f);

    const juce::Rectangle<int> textArea (10, 10, 400, 176);
    // Draws one box per icon kind with the same text and area, so a difference between the images
    // comes from the icon. The alert serves only as the source of the kind, the size and its
    // buttons, and it can go once the image is painted.
    const auto render = [&] (juce::MessageBoxIconType icon)
    {
        juce::AlertWindow alert ("", "", icon);
        alert.setLookAndFeel (&look);
        alert.setSize (420, 186);
        juce::Image image (juce::Image::ARGB, 420, 186, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        look.drawAlertBox (g, alert, textArea, layout);
        alert.setLookAndFeel (nullptr);
        return image;
    };

    const auto plain = render (juce::MessageBoxIconType::NoIcon);
    const int plainLeft = leftmostBrightColumn (plain, 28, 50);
    EXPECT_GE (plainLeft, 32);
    EXPECT_LE (plainLeft, 36);

    const auto info = render (juce::MessageBoxIconType::InfoIcon);
    const int infoLeft = leftmostBrightColumn (info, 28, 50);
    // The text must move by the width of the icon column, 42 px, with two pixels of play either
    // way.
    EXPECT_GE (infoLeft, plainLeft + 40);
    EXPECT_LE (infoLeft, plainLeft + 44);

    // The badge ring sits in the 42-wide column, centred on the band's height
    // (28 .. 157 without buttons): ring x 40 .. 66, y 79 .. 105.
    const auto ringInfo = info.getPixelAt (53, 79);
    // The sample at x 53 is the middle of the ring, halfway between 40 and 66, and y 79 is its top
    // edge. A blue lead marks the info tint, and a red lead over blue marks the warning tint
    // below.
    EXPECT_GT (ringInfo.getBlue(), ringInfo.getGreen() + 40);
    const auto ringWarning = render (juce::MessageBoxIconType::WarningIcon).getPixelAt (53, 79);
    EXPECT_GT (ringWarning.getRed(), ringWarning.getBlue() + 40);
}

//==============================================================================
class BrandedMessageBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        // shownBox takes the topmost modal window, so a box left over from elsewhere could be
        // mistaken for the test's own. A fatal failure here keeps the test body from running.
        ASSERT_EQ (uitest::modalCount(), 0);
    }

    void TearDown() override
    {
        // Leave no box behind for the next test, whatever happened here.
        uitest::closeModals<juce::AlertWindow>();
    }

    static juce::AlertWindow* shownBox()
    {
        // The box may become modal only once queued messages have run, so the loop is pumped
        // before looking. The result is null if no box came up, and each caller asserts on that
        // before using it.
        uitest::pumpPending();
        return uitest::topModal<juce::AlertWindow>();
    }
};

TEST_F (BrandedMessageBox, ShowsAFixedSizeBoxWithAPrimaryOkButtonAndReturnsAtOnce)
{
    showBrandedMessageBox (nullptr, juce::MessageBoxIconType::WarningIcon, "Preset not saved",
                           "The preset folder could not be written.");
    auto* alert = shownBox();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Preset not saved");
    EXPECT_EQ (alert->getWidth(), 420);
    EXPECT_EQ (alert->getHeight(), 186);
    EXPECT_TRUE (alert->isVisible());
    EXPECT_NE (dynamic_cast<BrandedDialogLookAndFeel*> (&alert->getLookAndFeel()), nullptr);

    // With no parent given, the box is expected in the middle of the primary display's user area.
    // One pixel is allowed for rounding of odd widths.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (std::abs (alert->getScreenBounds().getCentreX() - screen.getCentreX()), 1);

    ASSERT_EQ (alert->getNumButtons(), 1);
    auto* ok = findAlertButton (*alert, "OK");
    ASSERT_NE (ok, nullptr);
    EXPECT_TRUE ((bool) ok->getProperties()["brandPrimary"]);
    EXPECT_EQ (ok->getWidth(), 90);
    EXPECT_EQ (ok->getHeight(), 34);
    // Laid out for the fixed size: the button sits inside the box, near its bottom.
    EXPECT_TRUE (alert->getLocalBounds().contains (ok->getBounds()));
    EXPECT_GT (ok->getBottom(), 186 - 20);
    EXPECT_LE (std::abs (ok->getBounds().getCentreX() - 210), 1);
}

TEST_F (BrandedMessageBox, CentresOnItsParent)
{
    juce::Component parent;
    parent.setBounds (100, 120, 700, 500);
    parent.addToDesktop (0);
    parent.setVisible (true);

    showBrandedMessageBox (&parent, juce::MessageBoxIconType::InfoIcon, "Saved", "Preset saved.");
    auto* alert = shownBox();
    ASSERT_NE (alert, nullptr);
    // Being one pixel off in both directions gives a distance of about 1.41, so 1.5 accepts
    // rounding and nothing more.
    EXPECT_LE (alert->getScreenBounds().getCentre().getDistanceFrom (parent.getScreenBounds().getCentre()), 1.5f);
    // The parent is a local object and is destroyed when the test body ends, before TearDown runs.
    // The box is therefore closed here, while its parent still exists.
    alert->exitModalState (0);
    uitest::pumpUntil ([] { return uitest::modalCount() == 0; });
}

TEST_F (BrandedMessageBox, OkReturnAndEscapeEachCloseTheBoxAndFreeItsLookAndFeel)
{
    const struct
    {
        const char* name;
        std::function<void (juce::AlertWindow&)> dismiss;
    } cases[] = {
        { "click OK", [] (juce::AlertWindow& a) { findAlertButton (a, "OK")->triggerClick(); } },
        // Keys go in through the window, as the system delivers them.
        { "Return", [] (juce::AlertWindow& a) { a.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "Escape", [] (juce::AlertWindow& a) { a.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); } },
    };
    for (const auto& c : cases)
    {
        showBrandedMessageBox (nullptr, juce::MessageBoxIconType::NoIcon, "Title", "Message");
        auto* alert = shownBox();
        ASSERT_NE (alert, nullptr) << c.name;

        // Both watchers must be taken before the box is dismissed, because the plain pointer may
        // not be used afterwards. They turn null when their objects are deleted.
        juce::Component::SafePointer<juce::AlertWindow> box (alert);
        juce::WeakReference<juce::LookAndFeel> look (&alert->getLookAndFeel());
        ASSERT_NE (look.get(), nullptr);

        c.dismiss (*alert);
        // Closing goes through the message loop (triggerClick, for one, is asynchronous), so the
        // test pumps until both objects are gone. Waiting for the look as well as the window
        // catches a box that closes but leaks its look.
        EXPECT_TRUE (uitest::pumpUntil ([&] { return box == nullptr && look.get() == nullptr; })) << c.name;
        EXPECT_EQ (uitest::modalCount(), 0) << c.name;
    }
}
