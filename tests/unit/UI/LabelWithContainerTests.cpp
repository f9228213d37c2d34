/*
 * Checks the numeric readout label: how a change of text is planned as a flip of single digits,
 * how the flip runs on a clock, how settings are clamped and read from style tables, what is
 * painted, and how a value is typed in. Plans and number parsing are tested as plain functions.
 * Flips are driven through Readout, which moves a fake clock and calls the timer callback by hand,
 * so they need no message loop. Value entry runs in a real window through ReadoutEntry, where
 * queued messages have to be pumped before results are compared.
 */
#include "Editor/EditorLayout.h"
#include "UI/LabelWithContainer.h"
#include "UiTestKit.h"
#include "WindowTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace juce
{
// gtest finds this printer through the namespace of its argument, so it has to sit in juce for a
// failed StringArray comparison to show the strings.
inline void PrintTo (const StringArray& a, std::ostream* out)
{
    *out << "{" << a.joinIntoString (", ") << "}";
}
} // namespace juce

namespace
{
// Gives the expected cells the same type as the plan's changedPositions, so EXPECT_EQ can compare
// them directly; an empty list means that no cell flips.
juce::Array<int> positions (std::initializer_list<int> list)
{
    juce::Array<int> a;
    for (int i : list)
        a.add (i);
    return a;
}

/** A readout driven by its own clock. */
struct Readout
{
    LabelWithContainer label;
    // Moves only in advance(), so a flip's progress depends on the steps a test takes and not on
    // real time.
    double clock = 1000.0;

    Readout()
    {
        // The function reads clock through this, so a Readout has to stay at the address where it
        // was built.
        label.nowMs = [this] { return clock; };
        // Locking the editing is what puts the label in readout mode; without it setTextAnimated()
        // shows the new text with no flip.
        label.setEditingLocked (true);
        // The old text of the first flip in the tests below: "12.5" to "13.0" changes cells 1 and
        // 3.
        label.setText ("12.5", juce::dontSendNotification);
        label.setSize (80, 24);
    }

    void advance (double ms)
    {
        // The clock moves before the callback, which then sees the new time. A step of 0 ms runs
        // the callback with no time passed.
        clock += ms;
        label.timerCallback();
    }
};

// Counts pixels with an alpha above 8 of 255, so that the faintest edge smoothing does not count
// as ink.
int inkedPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 8 ? 1 : 0;
    return n;
}

// Compares the columns from x0 up to but not including x1 over the full height of a. Both images
// need the same height and at least x1 columns.
bool columnsEqual (const juce::Image& a, const juce::Image& b, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < a.getHeight(); ++y)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (ReadoutFlipPlan, DigitsAreMatchedFromTheRightAndOnlyChangedDigitsFlip)
{
    // Each from text is as long as the new text and lined up at its right end: "10" to "9" keeps
    // just the "0", while "9" to "10" gains a space on the left. Where the new character is no
    // digit, from already holds that new character, as in "Off" to "On". Positions count from the
    // left of the new text, and the direction is the sign of new minus old, or 0 when either text
    // holds no number.
    const struct
    {
        const char* oldText;
        const char* newText;
        const char* from;
        juce::Array<int> changed;
        int direction;
    } cases[] = {
        { "12.5", "13.0", "12.5", positions ({ 1, 3 }), 1 },  // the point never flips
        { "9", "10", " 9", positions ({ 0, 1 }), 1 },          // the new leading 1 comes from a space
        { "10", "9", "0", positions ({ 0 }), -1 },
        { "-1.5", "-2.5", "-1.5", positions ({ 1 }), -1 },
        { "1.00 Hz", "1.25 Hz", "1.00 Hz", positions ({ 2, 3 }), 1 },
        { "Off", "On", "On", positions ({}), 0 },              // no digits: nothing flips
        { "Off", "12", "  ", positions ({ 0, 1 }), 0 },        // not a number: direction 0
        { "5 %", "5 %", "5 %", positions ({}), 0 },
    };
    for (const auto& c : cases)
    {
        const auto plan = planReadoutFlip (c.oldText, c.newText);
        EXPECT_EQ (plan.fromText, c.from) << c.oldText << " -> " << c.newText;
        EXPECT_EQ (plan.changedPositions, c.changed) << c.oldText << " -> " << c.newText;
        EXPECT_EQ (plan.direction, c.direction) << c.oldText << " -> " << c.newText;
    }
}

TEST (ReadoutFlipPlan, NumbersParseFromTheKeptCharacters)
{
    // A sign or a point without a digit gives no value rather than 0. Units and the degree sign
    // are dropped before parsing, so "1.5 Hz" reads as 1.5.
    const struct
    {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        { "", std::nullopt },   { "-", std::nullopt },   { ".", std::nullopt }, { "-.", std::nullopt },
        { "Hz", std::nullopt }, { "1.5 Hz", 1.5 },       { "-3", -3.0 },        { "90\xc2\xb0", 90.0 },
    };
    // The degree sign is two bytes in UTF-8, so the text has to be decoded with fromUTF8 to reach
    // the parser as one character.
    for (const auto& c : cases)
        EXPECT_EQ (parseReadoutNumber (juce::String::fromUTF8 (c.text)), c.value) << c.text;
}

TEST (ReadoutFlip, RunsOverItsDurationOnTheInjectedClockAndThenStops)
{
    Readout r;
    r.label.setTextAnimated ("13.0");
    EXPECT_EQ (r.label.getText(), "13.0"); // the text is set at once, the picture rolls
    EXPECT_TRUE (r.label.isFlipRunning());
    EXPECT_FLOAT_EQ (r.label.getFlipProgress(), 0.0f);

    // Half way after 70 ms, as the default flip lasts 140 ms.
    r.advance (70.0);
    EXPECT_NEAR (r.label.getFlipProgress(), 0.5f, 1.0e-6f);
    EXPECT_TRUE (r.label.isFlipRunning());

    // The same text again changes nothing and does not restart the flip.
    r.label.setTextAnimated ("13.0");
    // A step of 0 ms would show progress 0 here if the repeated text had restarted the flip.
    r.advance (0.0);
    EXPECT_NEAR (r.label.getFlipProgress(), 0.5f, 1.0e-6f);

    // 70 + 80 = 150 ms is past the 140 ms duration, so progress has to stop at 1 and not run on to
    // 1.07.
    r.advance (80.0);
    EXPECT_FLOAT_EQ (r.label.getFlipProgress(), 1.0f);
    EXPECT_FALSE (r.label.isFlipRunning());
}

TEST (ReadoutFlip, ANewTextDuringAFlipStartsAFreshFlipFromTheTextNowSet)
{
    Readout r;
    r.label.setTextAnimated ("13.0");
    // 100 of 140 ms have passed, so the first flip is still running when the next text arrives.
    r.advance (100.0);
    r.label.setTextAnimated ("13.5");
    EXPECT_FLOAT_EQ (r.label.getFlipProgress(), 0.0f);
    // The new plan starts from "13.0", which getText() already gave during the first flip, and not
    // from "12.5". Only the last digit differs, so cell 1 is no longer among the changed ones
    // although its first flip had not ended.
    EXPECT_EQ (r.label.getFlipPlan().fromText, "13.0");
    EXPECT_EQ (r.label.getFlipPlan().changedPositions, positions ({ 3 }));
}

TEST (ReadoutFlip, ShowsAtOnceWithoutReadoutModeWithoutFlipOrWithoutChangedDigits)
{
    {
        // No setEditingLocked() here: the digit changes and the flip settings are the defaults, so
        // the missing readout mode alone keeps the flip from starting.
        LabelWithContainer plain;
        plain.setText ("1", juce::dontSendNotification);
        plain.setTextAnimated ("2");
        EXPECT_EQ (plain.getText(), "2");
        EXPECT_FALSE (plain.isFlipRunning());
    }
    {
        Readout r;
        // Readout mode is on, but the new text has no digit, so the plan has no changed cell and
        // there is nothing to run.
        r.label.setTextAnimated ("Sync");
        EXPECT_EQ (r.label.getText(), "Sync");
        EXPECT_FALSE (r.label.isFlipRunning());
    }
    {
        Readout r;
        r.label.setTextAnimated ("13.0");
        // The flip has to be under way first, or the check after switching it off would pass
        // without proving anything.
        ASSERT_TRUE (r.label.isFlipRunning());
        ReadoutFlipSettings off;
        off.enabled = false;
        r.label.setFlipAnimation (off); // a running flip stops at once
        EXPECT_FALSE (r.label.isFlipRunning());
        r.label.setTextAnimated ("14.0");
        EXPECT_EQ (r.label.getText(), "14.0");
        EXPECT_FALSE (r.label.isFlipRunning());
    }
}

TEST (ReadoutSettings, FlipAndEffectValuesAreStoredClamped)
{
    // Every value but travelIn lies outside its range, so each shows one limit; travelIn = 2 lies
    // inside and has to come back unchanged.
    LabelWithContainer label;
    ReadoutFlipSettings flip;
    flip.durationMs = 5;
    flip.travelUp = -1.0f;
    flip.travelDown = 300.0f;
    flip.travelOut = 9.0f;
    flip.travelIn = 2.0f;
    flip.shear = 2.0f;
    flip.minScale = 1.0f;
    label.setFlipAnimation (flip);
    const auto& f = label.getFlipAnimation();
    EXPECT_EQ (f.durationMs, 20);
    EXPECT_FLOAT_EQ (f.travelUp, 0.0f);
    EXPECT_FLOAT_EQ (f.travelDown, 200.0f);
    EXPECT_FLOAT_EQ (f.travelOut, 8.0f);
    EXPECT_FLOAT_EQ (f.travelIn, 2.0f);
    EXPECT_FLOAT_EQ (f.shear, 1.0f);
    EXPECT_FLOAT_EQ (f.minScale, 0.95f);
    // A single value can show only one end of a range, so a second call checks the upper limit of
    // the duration.
    flip.durationMs = 5000;
    label.setFlipAnimation (flip);
    EXPECT_EQ (label.getFlipAnimation().durationMs, 1000);

    // The signs are mixed on purpose: offsets, shear and rotation have limits on both sides of
    // zero, so -9 becomes -8 and 13 becomes 12, while glow and blur stop at 0 below.
    ReadoutTextEffects fx;
    fx.glowAlpha = 2.0f;
    fx.glowSpread = 9.0f;
    fx.perCharOffsetX = -9.0f;
    fx.topReflectOffsetY = -20.0f;
    fx.bottomReflectOffsetX = 13.0f;
    fx.topReflectShear = -3.0f;
    fx.bottomReflectRotateDeg = 270.0f;
    fx.reflectBlur = -1.0f;
    fx.reflectSquash = 1.0f;
    fx.reflectMotion = 5.0f;
    label.setTextEffects (fx);
    const auto& e = label.getTextEffects();
    EXPECT_FLOAT_EQ (e.glowAlpha, 1.0f);
    EXPECT_FLOAT_EQ (e.glowSpread, 8.0f);
    EXPECT_FLOAT_EQ (e.perCharOffsetX, -8.0f);
    EXPECT_FLOAT_EQ (e.topReflectOffsetY, -12.0f);
    EXPECT_FLOAT_EQ (e.bottomReflectOffsetX, 12.0f);
    EXPECT_FLOAT_EQ (e.topReflectShear, -1.0f);
    EXPECT_FLOAT_EQ (e.bottomReflectRotateDeg, 180.0f);
    EXPECT_FLOAT_EQ (e.reflectBlur, 0.0f);
    EXPECT_FLOAT_EQ (e.reflectSquash, 0.95f);
    EXPECT_FLOAT_EQ (e.reflectMotion, 2.0f);
}

TEST (ReadoutSettings, AStyleRowIsPassedOnAsTabulated)
{
    // One row holds 26 integers. Entries 0 and 18 switch the effects and the flip on, 9 and 14 are
    // whole degrees, 19 is in milliseconds, and the others are hundredths: 120 becomes a spread of
    // 1.2 and -150 an offset of -1.5. The values differ enough that reading a neighbouring entry
    // would show up in most checks.
    ValueLabelStyleRow row { 1,   50,  120, -150, 200,  30,  -90, -80, 6,  15, 40, 70, 110,
                             -8,  -20, 70, 35,   20,  1,    250, 300, 400, 150, 50, 32, 65 };
    LabelWithContainer label;
    applyValueLabelStyle (row, label);

    const auto& e = label.getTextEffects();
    EXPECT_TRUE (e.enabled);
    EXPECT_FLOAT_EQ (e.glowAlpha, 0.5f);
    EXPECT_FLOAT_EQ (e.glowSpread, 1.2f);
    EXPECT_FLOAT_EQ (e.perCharOffsetX, -1.5f);
    EXPECT_FLOAT_EQ (e.perCharOffsetY, 2.0f);
    EXPECT_FLOAT_EQ (e.topReflectAlpha, 0.3f);
    EXPECT_FLOAT_EQ (e.topReflectOffsetX, -0.9f);
    EXPECT_FLOAT_EQ (e.topReflectOffsetY, -0.8f);
    EXPECT_FLOAT_EQ (e.topReflectShear, 0.06f);
    EXPECT_FLOAT_EQ (e.topReflectRotateDeg, 15.0f);
    EXPECT_FLOAT_EQ (e.bottomReflectAlpha, 0.4f);
    EXPECT_FLOAT_EQ (e.bottomReflectOffsetX, 0.7f);
    EXPECT_FLOAT_EQ (e.bottomReflectOffsetY, 1.1f);
    EXPECT_FLOAT_EQ (e.bottomReflectShear, -0.08f);
    EXPECT_FLOAT_EQ (e.bottomReflectRotateDeg, -20.0f);
    EXPECT_FLOAT_EQ (e.reflectBlur, 0.7f);
    EXPECT_FLOAT_EQ (e.reflectSquash, 0.35f);
    EXPECT_FLOAT_EQ (e.reflectMotion, 0.2f);

    const auto& f = label.getFlipAnimation();
    EXPECT_TRUE (f.enabled);
    EXPECT_EQ (f.durationMs, 250);
    EXPECT_FLOAT_EQ (f.travelUp, 3.0f);
    EXPECT_FLOAT_EQ (f.travelDown, 4.0f);
    EXPECT_FLOAT_EQ (f.travelOut, 1.5f);
    EXPECT_FLOAT_EQ (f.travelIn, 0.5f);
    EXPECT_FLOAT_EQ (f.shear, 0.32f);
    // The last entry is 65, and 1 - 65 / 100 = 0.35.
    EXPECT_FLOAT_EQ (f.minScale, 0.35f);

    // The minimum-scale value is a percentage taken off 1, clamped first.
    for (const auto& [percent, minScale] : { std::pair { 0, 0.95f }, { 65, 0.35f }, { 100, 0.0f }, { 150, 0.0f }, { -20, 0.95f } })
    {
        // 150 is first held to 100 and gives 0, not -0.5; -20 is held to 0 and gives 1, which the
        // setter then lowers to its own limit of 0.95.
        row[25] = percent;
        applyValueLabelStyle (row, label);
        EXPECT_FLOAT_EQ (label.getFlipAnimation().minScale, minScale) << percent;
    }
    // The two switches are separate entries, so both have to be cleared to turn off the effects
    // and the flip.
    row[0] = 0;
    row[18] = 0;
    applyValueLabelStyle (row, label);
    EXPECT_FALSE (label.getTextEffects().enabled);
    EXPECT_FALSE (label.getFlipAnimation().enabled);
}

TEST (ReadoutSettings, TheLayoutRowOfAnEngineAndReadoutIsTheOneRead)
{
    EditorLayout layout;
    // Rows start at 305, are 26 entries long and come four to an engine. Engine 2, readout 1 is
    // row 4 * 2 + 1 = 9, so it starts at 305 + 234 = 539, and its duration lies at 558.
    const int rowStart = 305 + 26 * (4 * 2 + 1); // engine 2, readout 1 (Depth)
    layout[rowStart + 19] = 333;
    layout[rowStart + 1] = 12;

    LabelWithContainer depth, other;
    applyValueLabelStyle (layout, 2, 1, depth);
    // Readout 0 of the same engine is the row just before, entries 513 to 538, so an index off by
    // one row would bring the 333 here.
    applyValueLabelStyle (layout, 2, 0, other);
    EXPECT_EQ (depth.getFlipAnimation().durationMs, 333);
    EXPECT_FLOAT_EQ (depth.getTextEffects().glowAlpha, 0.12f);
    EXPECT_NE (other.getFlipAnimation().durationMs, 333);
}

//==============================================================================
TEST (ReadoutPaint, PlainLabelDrawsItsBoxAndReadoutModeDrawsNone)
{
    LabelWithContainer label;
    label.setSize (60, 20);
    // An empty text leaves the centre pixel to the box's fill, with no character drawn over it.
    label.setText ("", juce::dontSendNotification);
    const auto boxed = uitest::render (label);
    EXPECT_EQ (boxed.getPixelAt (0, 10).getAlpha(), 255); // the gradient frame
    EXPECT_TRUE (uitest::closeTo (uitest::centrePixel (boxed), juce::Colour (0xff1e2320), 6));

    label.setEditingLocked (true);
    label.setText ("", juce::dontSendNotification);
    // With no text in readout mode not one pixel may be drawn, since neither frame nor fill
    // belongs to it.
    EXPECT_TRUE (uitest::isBlank (uitest::render (label)));
}

TEST (ReadoutPaint, MidFlipOnlyTheChangedCellsDifferFromTheSettledPicture)
{
    Readout r;
    r.label.setColour (juce::Label::textColourId, juce::Colours::white);
    r.label.setFont (juce::Font (18.0f));
    r.label.setJustificationType (juce::Justification::centredLeft);
    // Effects are off because glow and reflections draw extra copies of the characters, which
    // could reach into the neighbouring cell's columns and blur the comparison.
    ReadoutTextEffects none;
    none.enabled = false;
    r.label.setTextEffects (none);

    // "12.5" to "13.5" changes cell 1 alone, so the "3" is the only character that moves.
    r.label.setTextAnimated ("13.5");
    r.advance (70.0);
    const auto mid = uitest::render (r.label);
    // 70 + 100 = 170 ms is past the 140 ms duration, so the second picture shows the text at rest.
    r.advance (100.0);
    const auto settled = uitest::render (r.label);

    // Cell 0 ('1', unchanged) spans from x = 1 at least the widest digit;
    // cell 1 (2 -> 3) follows it.
    const auto font = r.label.getFont();
    // Digit cells are as wide as the widest digit of the font, so the end of cell 0 has to be
    // measured rather than taken from the width of "1".
    float widest = 0.0f;
    for (char d = '0'; d <= '9'; ++d)
        widest = juce::jmax (widest, font.getStringWidthFloat (juce::String::charToString (d)));
    // The cast rounds down, which keeps the compared columns from reaching into cell 1.
    const int firstCellEnd = 1 + (int) widest;
    EXPECT_TRUE (columnsEqual (mid, settled, 0, firstCellEnd));
    EXPECT_FALSE (columnsEqual (mid, settled, firstCellEnd, r.label.getWidth()));
}

TEST (ReadoutPaint, GlowAddsInkAroundTheCharactersAndOffMeansNoCopies)
{
    Readout r;
    r.label.setColour (juce::Label::textColourId, juce::Colours::white);
    r.label.setFont (juce::Font (18.0f));
    // Plain setText() starts no flip, so both pictures show the text at rest and differ by the
    // glow alone.
    r.label.setText ("88", juce::dontSendNotification);

    ReadoutTextEffects fx;
    fx.enabled = false;
    r.label.setTextEffects (fx);
    const int plain = inkedPixels (uitest::render (r.label));

    fx.enabled = true;
    // With both reflections at alpha 0, any added ink comes from the glow. The margin of 20 pixels
    // below keeps small differences in smoothing from passing the test.
    fx.topReflectAlpha = fx.bottomReflectAlpha = 0.0f;
    fx.glowAlpha = 1.0f;
    fx.glowSpread = 3.0f;
    r.label.setTextEffects (fx);
    EXPECT_GT (inkedPixels (uitest::render (r.label)), plain + 20);
}

//==============================================================================
// Value entry through a real window: focus, keys and clicks need a display.

class ReadoutEntry : public ::testing::Test
{
public:
    juce::Component window;
    // Held by pointer so that a test can delete the label while its entry field is open.
    std::unique_ptr<LabelWithContainer> label = std::make_unique<LabelWithContainer>();
    juce::TextEditor elsewhere;
    /** A control that takes no keyboard focus, as the faceplate's are. */
    juce::Slider noFocus;
    juce::StringArray committed;
    // The answer the commit function gives. It is read at each commit, so a test can change it
    // after SetUp().
    bool accept = true;

    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        window.setBounds (200, 200, 300, 120);
        label->setBounds (20, 20, 100, 30);
        label->setEditingLocked (true);
        label->setText ("2.00", juce::dontSendNotification);
        // Records the text before answering, so a refused value appears in committed too.
        label->onValueEntered = [this] (const juce::String& text)
        {
            committed.add (text);
            return accept;
        };
        elsewhere.setBounds (160, 20, 100, 30);
        noFocus.setWantsKeyboardFocus (false);
        noFocus.setBounds (160, 70, 100, 30);
        window.addAndMakeVisible (*label);
        window.addAndMakeVisible (elsewhere);
        window.addAndMakeVisible (noFocus);
        window.addToDesktop (0);
        window.setVisible (true);
        // Keys and clicks go through the window's peer, so no test may start before the window is
        // showing and has one.
        ASSERT_TRUE (uitest::pumpUntil ([this] { return window.isShowing() && window.getPeer() != nullptr; }));
    }

    void TearDown() override
    {
        // The label goes first and the pump follows while committed and the window still exist,
        // because the commit function and queued messages refer to them. A label already deleted
        // by the test does no harm, since resetting an empty pointer does nothing.
        label.reset();
        uitest::pumpPending();
    }

    /** Double-clicks the readout; the field must appear with the keyboard focus. */
    juce::TextEditor* openEntry()
    {
        // The handler is called directly with a click count of 2, so the double-click does not
        // depend on the system's timing. The editor returned belongs to the label's entry and must
        // not be used once the entry has ended.
        label->mouseDoubleClick (uitest::mouseEvent (*label, { 10.0f, 10.0f }, {}, 2));
        auto* editor = label->getEntryEditor();
        // The window may not have the display's focus yet when the field asks
        // for it; asking again once it has lets the field take it.
        if (editor == nullptr || ! uitest::pumpUntil ([editor]
                                                      {
                                                          if (! editor->hasKeyboardFocus (false))
                                                              editor->grabKeyboardFocus();
                                                          return editor->hasKeyboardFocus (false);
                                                      }))
            return nullptr;
        return editor;
    }

    void press (int keyCode)
    {
        window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
    }

    // Sends a press and, 10 ms later by its time stamp, a release with no button held. Positions
    // are relative to the window, so (200, 35) lies in the other text field.
    void clickAt (juce::Point<float> p)
    {
        auto* peer = window.getPeer();
        const auto t = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                                juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, {}, 1.0f, 0.0f, t + 10);
    }

    int fieldsInWindow() const
    {
        int n = 0;
        // The entry field is a sibling of the label in the window, so any child besides the three
        // known ones is counted as a field.
        for (auto* c : window.getChildren())
            n += (c != label.get() && c != &elsewhere && c != &noFocus) ? 1 : 0;
        return n;
    }

    /** Runs every queued message (the field's own focus loss too). */
    void settle() { uitest::pumpPending(); }
};

TEST_F (ReadoutEntry, TheFieldCoversTheLabelWithItsTextSelectedAndTheEntryColours)
{
    label->setValueTextColour (juce::Colour (0xffff8800));
    auto* editor = openEntry();
    ASSERT_NE (editor, nullptr);
    // The editor sits inside a wrapper component, and it is this wrapper that takes the label's
    // place and bounds in the window.
    EXPECT_EQ (editor->getParentComponent()->getBounds(), label->getBounds());
    EXPECT_EQ (editor->getText(), "2.00");
    // "2.00" has four characters, so the whole text is selected and the first key typed replaces
    // it.
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), 4);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xffff8800));
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xffff8800));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff1a1a1a));
    EXPECT_FALSE (editor->getReturnKeyStartsNewLine());
    press (juce::KeyPress::escapeKey);
}

TEST_F (ReadoutEntry, EachWayOfEndingCommitsAtMostOnceAndRemovesTheField)
{
    const struct
    {
        const char* name;
        std::function<void (ReadoutEntry&)> end;
        bool commits;
    } cases[] = {
        { "Return", [] (ReadoutEntry& t) { t.press (juce::KeyPress::returnKey); }, true },
        { "Escape", [] (ReadoutEntry& t) { t.press (juce::KeyPress::escapeKey); }, false },
        { "click elsewhere", [] (ReadoutEntry& t) { t.clickAt ({ 200.0f, 35.0f }); }, true },
        { "click on a control that takes no focus", [] (ReadoutEntry& t) { t.clickAt ({ 210.0f, 85.0f }); }, true },
        { "click on the window's background", [] (ReadoutEntry& t) { t.clickAt ({ 60.0f, 95.0f }); }, true },
        { "click inside the field", [] (ReadoutEntry& t) { t.clickAt ({ 70.0f, 35.0f }); t.press (juce::KeyPress::escapeKey); }, false },
    };
    for (const auto& c : cases)
    {
        committed.clear();
        auto* editor = openEntry();
        ASSERT_NE (editor, nullptr) << c.name;
        editor->setText ("4.5");

        // The field is deleted when the entry ends, so a plain pointer could not be checked
        // afterwards; a SafePointer turns null by itself.
        const juce::Component::SafePointer<juce::Component> field (editor->getParentComponent());
        c.end (*this);
        // Removing the field also queues its loss of focus. Running that message before comparing
        // lets a second commit show up as an extra entry in committed.
        settle();

        EXPECT_EQ (committed, c.commits ? juce::StringArray ("4.5") : juce::StringArray()) << c.name;
        EXPECT_EQ (field, nullptr) << c.name;
        EXPECT_EQ (fieldsInWindow(), 0) << c.name;
        EXPECT_EQ (label->getEntryEditor(), nullptr) << c.name;
    }
}

TEST_F (ReadoutEntry, ARefusedValueLeavesTheTextAsItWas)
{
    accept = false;
    auto* editor = openEntry();
    ASSERT_NE (editor, nullptr);
    editor->setText ("banana");
    press (juce::KeyPress::returnKey);
    settle();
    // The function was asked with the text as typed; its answer of false is what leaves "2.00" in
    // place.
    EXPECT_EQ (committed, juce::StringArray ("banana"));
    EXPECT_EQ (label->getText(), "2.00");
}

TEST_F (ReadoutEntry, NoFieldWithoutACommitFunctionOrOutsideReadoutMode)
{
    // Each half takes away one condition and keeps the other: first readout mode without a commit
    // function, then a commit function without readout mode.
    label->onValueEntered = nullptr;
    label->mouseDoubleClick (uitest::mouseEvent (*label, { 10.0f, 10.0f }, {}, 2));
    EXPECT_EQ (label->getEntryEditor(), nullptr);
    EXPECT_FALSE (label->isBeingEdited());

    label->onValueEntered = [] (const juce::String&) { return true; };
    label->setEditingLocked (false);
    label->mouseDoubleClick (uitest::mouseEvent (*label, { 10.0f, 10.0f }, {}, 2));
    EXPECT_EQ (label->getEntryEditor(), nullptr);
    EXPECT_EQ (fieldsInWindow(), 0);
}

TEST_F (ReadoutEntry, DeletingTheLabelWithTheFieldOpenDiscardsTheEntry)
{
    auto* editor = openEntry();
    ASSERT_NE (editor, nullptr);
    editor->setText ("7");
    // From here on editor dangles, as the field goes with its label. The entry is dropped, not
    // committed, even though the text was changed to "7".
    label.reset();
    settle();
    EXPECT_TRUE (committed.isEmpty());
    EXPECT_EQ (window.getNumChildComponents(), 2); // only the other field and the slider
}
