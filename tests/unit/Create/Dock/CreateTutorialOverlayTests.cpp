/*
 * Drives a twelve-step guided tour laid over other controls, without opening a window. Tests open
 * a step, then call a button's onClick or keyPressed directly, and check the step index, whether
 * the tour is still active, and which callbacks ran. Before moving forward from a step the overlay
 * asks a callback for its requirement, and a non-empty text blocks the move. Further tests look at
 * button layout, hit testing, recorded glyphs and painted pixels.
 */
#include "Create/Dock/CreateTutorialOverlay.h"
#include "Create/Dock/TourCardLayout.h"
#include "Create/Look/CreatePixelProbe.h"
#include "UI/DrawnGlyphs.h"

#include <gtest/gtest.h>
#include <cmath>

using marivolute::create::CreateTutorialOverlay;
using marivolute::create::CreateTutorialStep;

namespace
{
/** An overlay of 500 x 400 with every callback counted and a requirement
    the test sets. */
class TutorialOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        overlay.setBounds (0, 0, 500, 400);
        overlay.onStepChanged = [this] (const CreateTutorialStep& s) { changedTo.push_back (s.id); };
        overlay.onStepAction = [this] (const CreateTutorialStep& s) { actions.push_back (s.id); };
        // Reads pending each time the overlay asks, so a test can raise or lift a requirement in
        // the middle of a step.
        overlay.requirementForStep = [this] (const CreateTutorialStep&) { return pending; };
        overlay.onFinished = [this] { ++finished; };
        overlay.onDismissed = [this] { ++dismissed; };
    }

    void start (int index)
    {
        // Opening a step may report a change itself; dropping that leaves changedTo with only what
        // the test does next.
        overlay.showAtStep (index);
        changedTo.clear();
    }

    CreateTutorialOverlay overlay;
    juce::String pending;
    std::vector<juce::String> changedTo, actions;
    int finished = 0, dismissed = 0;
};

enum class Input
{
    nextClick,
    backClick,
    skipClick,
    actionClick,
    returnKey,
    spaceKey,
    rightKey,
    leftKey,
    escapeKey,
    letterKey
};

// Sends one input by calling its handler. Buttons have no notion of a consumed press, so clicks
// return true by convention, while keys return what keyPressed says. onClick runs even on a hidden
// button, which lets a row press the action button of a step without an action.
bool apply (CreateTutorialOverlay& o, Input input)
{
    switch (input)
    {
        case Input::nextClick: o.getNextButton().onClick(); return true;
        case Input::backClick: o.getBackButton().onClick(); return true;
        case Input::skipClick: o.getSkipButton().onClick(); return true;
        case Input::actionClick: o.getActionButton().onClick(); return true;
        case Input::returnKey: return o.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        case Input::spaceKey: return o.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
        case Input::rightKey: return o.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        case Input::leftKey: return o.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
        case Input::escapeKey: return o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        case Input::letterKey: return o.keyPressed (juce::KeyPress ('a'));
    }
    return false;
}
} // namespace

TEST_F (TutorialOverlayTest, NavigationMovesStepsAndEndsTheTourAsAsked)
{
    struct Case
    {
        const char* what;
        int start;
        const char* requirement;
        Input input;
        // The expected state after the input. consumed is keyPressed's answer, and the last four
        // count how often each callback ran.
        int index;
        bool active, consumed;
        int changed, finished, dismissed, actions;
    };
    // Some rows fix rules that are easy to break. Right on a blocked step is consumed although
    // nothing moves, but left on step 0 is not, so other components may use it. Leaving step 11 by
    // Next, Return or End counts as finished. Escape ends the tour even past a requirement, and
    // counts as dismissed even on step 11. The index stays where the tour ended.
    const Case cases[] {
        { "next", 0, "", Input::nextClick, 1, true, true, 1, 0, 0, 0 },
        { "next blocked", 0, "Click New Engine first.", Input::nextClick, 0, true, true, 0, 0, 0, 0 },
        { "return", 2, "", Input::returnKey, 3, true, true, 1, 0, 0, 0 },
        { "space", 2, "", Input::spaceKey, 3, true, true, 1, 0, 0, 0 },
        { "right", 2, "", Input::rightKey, 3, true, true, 1, 0, 0, 0 },
        { "right blocked is consumed", 2, "Choose first", Input::rightKey, 2, true, true, 0, 0, 0, 0 },
        { "back", 3, "", Input::backClick, 2, true, true, 1, 0, 0, 0 },
        { "left", 3, "", Input::leftKey, 2, true, true, 1, 0, 0, 0 },
        { "left on the first step", 0, "", Input::leftKey, 0, true, false, 0, 0, 0, 0 },
        { "back ignores a requirement", 3, "x", Input::backClick, 2, true, true, 1, 0, 0, 0 },
        { "finish", 11, "", Input::nextClick, 11, false, true, 0, 1, 0, 0 },
        { "return on the last step", 11, "", Input::returnKey, 11, false, true, 0, 1, 0, 0 },
        { "finish blocked", 11, "Save the engine first.", Input::returnKey, 11, true, true, 0, 0, 0, 0 },
        { "end on the last step", 11, "", Input::skipClick, 11, false, true, 0, 1, 0, 0 },
        { "skip earlier", 4, "", Input::skipClick, 4, false, true, 0, 0, 1, 0 },
        { "escape", 4, "x", Input::escapeKey, 4, false, true, 0, 0, 1, 0 },
        { "escape on the last step", 11, "", Input::escapeKey, 11, false, true, 0, 0, 1, 0 },
        { "action of a step that has one", 0, "x", Input::actionClick, 0, true, true, 0, 0, 0, 1 },
        { "no action on a step without", 1, "", Input::actionClick, 1, true, true, 0, 0, 0, 0 },
        { "other keys", 2, "", Input::letterKey, 2, true, false, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        finished = dismissed = 0;
        actions.clear();
        pending = {};
        // The step opens without a requirement and gets it only afterwards, so the input itself
        // has to make the overlay ask again.
        start (c.start);
        pending = c.requirement;

        EXPECT_EQ (apply (overlay, c.input), c.consumed);
        EXPECT_EQ (overlay.getCurrentIndex(), c.index);
        EXPECT_EQ (overlay.isActive(), c.active);
        EXPECT_EQ (overlay.isVisible(), c.active);
        EXPECT_EQ ((int) changedTo.size(), c.changed);
        EXPECT_EQ (finished, c.finished);
        EXPECT_EQ (dismissed, c.dismissed);
        EXPECT_EQ ((int) actions.size(), c.actions);
        overlay.hideTour();
    }
}

TEST_F (TutorialOverlayTest, BlockedNextShowsTheRequirementOnTheButton)
{
    start (0);
    pending = "Click New Engine first.";
    overlay.getNextButton().onClick();
    EXPECT_EQ (overlay.getRequirement(), pending);
    EXPECT_EQ (overlay.getNextButton().getTooltip(), pending);
    // 0.48 x 255 is 122.4 and kept as 122, which reads back as 0.478; hence the tolerance.
    EXPECT_NEAR (overlay.getNextButton().getAlpha(), 0.48f, 0.01f); // stored in 8 bits

    // Once met, the same press moves on and the button is whole again.
    pending = {};
    overlay.getNextButton().onClick();
    EXPECT_EQ (overlay.getCurrentIndex(), 1);
    EXPECT_TRUE (overlay.getRequirement().isEmpty());
    EXPECT_FLOAT_EQ (overlay.getNextButton().getAlpha(), 1.0f);
}

TEST_F (TutorialOverlayTest, ARequirementNeverRunsIntoTheStepsText)
{
    // The core picker's step: a long body, and a requirement under it.
    for (const int width : { 360, 600 })
    {
        SCOPED_TRACE (width);
        // The low height and two widths make the text wrap differently, and a press on the blocked
        // Next brings the requirement into the card.
        overlay.setBounds (0, 0, width, 330);
        start (2);
        pending = "Choose the required core recipe from the dropdown first.";
        overlay.getNextButton().onClick();
        ASSERT_EQ (overlay.getRequirement(), pending);

        juce::Image image;
        const auto glyphs = uitest::paintAndRecordGlyphs (overlay, &image);
        const auto card = overlay.getCardBounds().toFloat();
        int inCard = 0;
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const auto& a = glyphs[i].bounds;
            // Glyphs centred outside the card belong to other painting and are left alone; one
            // centred inside must lie wholly inside.
            if (! card.contains (a.getCentre()))
                continue;
            ++inCard;
            EXPECT_TRUE (card.contains (a)) << "a glyph cut by the card's edge at " << a.toString();
            // Glyphs of different lines must not overlap: text over text.
            for (size_t j = i + 1; j < glyphs.size(); ++j)
            {
                const auto& b = glyphs[j].bounds;
                // Centres more than 3 px apart in height are taken as different lines, so
                // neighbours in one line are not compared. Shrinking both boxes by 0.5 px lets
                // lines touch without failing.
                if (std::abs (a.getCentreY() - b.getCentreY()) > 3.0f && a.reduced (0.5f).intersects (b.reduced (0.5f)))
                    ADD_FAILURE() << "lines overlap at " << a.toString() << " and " << b.toString();
            }
        }
        // Guards the loops above, which would pass on a card that painted no text.
        EXPECT_GT (inCard, 100) << "the card paints its title, body and requirement";
    }
}

TEST_F (TutorialOverlayTest, ButtonsFollowTheStep)
{
    // With no requirement callback the button states depend on the step index alone.
    overlay.requirementForStep = nullptr;
    struct Case
    {
        int index;
        bool back, action;
        const char* next;
        const char* skip;
        const char* actionCaption;
        // Four buttons of 53 px take 212 of the 224 px row and leave 12 for three gaps. Step 10 is
        // the one case here with four buttons; in the others Skip has 48 px and End 54.
        int skipWidth;
    };
    // A narrow card's row is 224 px: four buttons share it (53 px each),
    // three keep their own widths.
    for (const auto& c : { Case { 0, false, true, "Next", "Skip", "New Engine", 48 },
                           Case { 1, true, false, "Next", "Skip", nullptr, 48 },
                           Case { 10, true, true, "Next", "Skip", "Save engine", 53 },
                           Case { 11, true, false, "Finish", "End", nullptr, 54 } })
    {
        SCOPED_TRACE (c.index);
        start (c.index);
        EXPECT_EQ (overlay.getBackButton().isVisible(), c.back);
        EXPECT_EQ (overlay.getActionButton().isVisible(), c.action);
        EXPECT_EQ (overlay.getNextButton().getButtonText(), c.next);
        EXPECT_EQ (overlay.getSkipButton().getButtonText(), c.skip);
        // No caption means no action button: its bounds must be empty as well, so that it takes no
        // room in the row.
        if (c.actionCaption != nullptr)
            EXPECT_EQ (overlay.getActionButton().getButtonText(), c.actionCaption);
        else
            EXPECT_TRUE (overlay.getActionButton().getBounds().isEmpty());

        // The visible buttons end at the row's right edge.
        const auto row = marivolute::create::tourcard::computeControlsRow (overlay.getCardBounds());
        EXPECT_EQ (overlay.getSkipButton().getRight(), row.getRight());
        EXPECT_EQ (overlay.getSkipButton().getWidth(), c.skipWidth);
    }

    overlay.hideTour();
    for (auto* b : { &overlay.getBackButton(), &overlay.getNextButton(), &overlay.getSkipButton(),
                     &overlay.getActionButton() })
        EXPECT_FALSE (b->isVisible());
}

TEST_F (TutorialOverlayTest, ClicksPassThroughEverywhereButTheButtons)
{
    overlay.setTargetBounds ({ 100, 30, 80, 30 });
    EXPECT_FALSE (overlay.hitTest (250, 200)) << "inactive";

    start (2);
    const auto next = overlay.getNextButton().getBounds();
    ASSERT_FALSE (next.isEmpty());
    EXPECT_TRUE (overlay.hitTest (next.getCentreX(), next.getCentreY()));

    const auto card = overlay.getCardBounds();
    // Points on the card face, the backdrop and the target all fail hitTest, so JUCE passes the
    // click to what lies beneath.
    EXPECT_FALSE (overlay.hitTest (card.getX() + 20, card.getY() + 20)) << "card face";
    EXPECT_FALSE (overlay.hitTest (490, 390)) << "dimmed area";
    EXPECT_FALSE (overlay.hitTest (140, 45)) << "the highlighted control";

    overlay.hideTour();
    EXPECT_FALSE (overlay.hitTest (next.getCentreX(), next.getCentreY())) << "ended";
}

TEST_F (TutorialOverlayTest, PaintsTheBackdropRoundAnUndimmedHole)
{
    // The target spans x 100 to 180 and y 30 to 60, so (140, 45) is its centre and (450, 20) lies
    // well outside.
    overlay.setTargetBounds ({ 100, 30, 80, 30 });
    EXPECT_TRUE (createprobe::paint (500, 400, [this] (juce::Graphics& g) { overlay.paintEntireComponent (g, true); })
                     .getPixelAt (400, 20)
                     .isTransparent())
        << "nothing while inactive";

    start (2);
    const auto image =
        createprobe::paint (500, 400, [this] (juce::Graphics& g) { overlay.paintEntireComponent (g, true); });
    EXPECT_NEAR (image.getPixelAt (450, 20).getAlpha(), 87, 2) << "dimmed outside the hole";
    EXPECT_EQ (image.getPixelAt (140, 45).getAlpha(), 0) << "the control itself is clear";
    // The card lies below the target and is opaque.
    const auto card = overlay.getCardBounds();
    // 12 px below the target's bottom edge at y 60.
    EXPECT_EQ (card.getY(), 72);
    EXPECT_EQ (image.getPixelAt (card.getX() + 8, card.getBottom() - 8).getAlpha(), 255);
}

TEST_F (TutorialOverlayTest, PulseAdvancesAndWraps)
{
    start (0);
    // Each tick adds 0.18. After 34 the phase is 6.12, under 2 pi; the 35th brings 6.30, which
    // wraps to about 0.017.
    for (int i = 0; i < 35; ++i)
        overlay.timerCallback();
    EXPECT_NEAR (overlay.getPulsePhase(), 35 * 0.18 - juce::MathConstants<double>::twoPi, 1e-4);
}

TEST_F (TutorialOverlayTest, OutOfRangeStepsAreClamped)
{
    start (-7);
    EXPECT_EQ (overlay.getCurrentIndex(), 0);
    overlay.goToStep (99);
    EXPECT_EQ (overlay.getCurrentIndex(), 11);
    ASSERT_NE (overlay.getCurrentStep(), nullptr);
    EXPECT_EQ (overlay.getCurrentStep()->id, "engine_profile_edit");
    EXPECT_EQ (changedTo, std::vector<juce::String> { "engine_profile_edit" });

    // While inactive, steps change silently.
    overlay.hideTour();
    overlay.goToStep (3);
    EXPECT_EQ (changedTo.size(), 1u);
}

TEST_F (TutorialOverlayTest, UnsetCallbacksAreSkipped)
{
    CreateTutorialOverlay bare;
    bare.setBounds (0, 0, 300, 300);
    bare.showAtStep (0);
    // Step 0 has an action and reports it through onStepAction, which is unset here.
    bare.getActionButton().onClick();
    // Without a requirement callback a step counts as having none, so Next moves on.
    bare.getNextButton().onClick();
    EXPECT_EQ (bare.getCurrentIndex(), 1);
    bare.goToStep (11);
    // Ends the tour by finishing, with onFinished unset; the Escape below does the same for
    // onDismissed.
    bare.getNextButton().onClick();
    EXPECT_FALSE (bare.isActive());
    bare.showAtStep (3);
    EXPECT_TRUE (bare.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (bare.isActive());
}
