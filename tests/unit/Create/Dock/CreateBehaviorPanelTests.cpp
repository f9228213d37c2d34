/*
 * Checks CreateBehaviorPanel, which edits the selected element's default value and its drag, wheel
 * and response feel. A move of the default slider stays pending in the panel until timerCallback
 * commits it to the draft and the processor, whereas feel edits and the core toggle are written at
 * once. The tests call timerCallback themselves, so no real time has to pass. Refreshes go the
 * other way, from draft to controls, and must not write anything back.
 */
#include "InspectorPanelFixture.h"

#include "Create/Dock/CreateBehaviorPanel.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace marivolute::create;

class BehaviorPanelTest : public InspectorPanelTest<CreateBehaviorPanel>
{
protected:
    /** A user drag of the default slider to value. */
    void moveDefault (double value)
    {
        // The synchronous notification runs the panel's handler before setValue returns, so a test
        // can check the result without pumping messages.
        panel->getDefaultSlider().setValue (value, juce::sendNotificationSync);
    }

    /** The processor parameter in the draft's units. */
    float tuned (const char* id) { return processor->mapToTunedValue (id, param (id)); }
};

TEST_F (BehaviorPanelTest, WhatEachElementShows)
{
    struct Case
    {
        juce::String id;
        bool slider, toggle, feel, response;
        juce::String label;
    };
    const std::vector<Case> cases {
        { "rate", true, false, true, true, "Default 0.65 Hz" },
        { "depth", true, false, true, true, "Default 50%" },
        { "offset", true, false, true, true, juce::String::fromUTF8 ("Default 90\xc2\xb0") },
        { "width", true, false, true, true, "Default 100%" },
        { "mix", true, false, true, true, "Default 50%" },
        { "color", true, false, true, false, "Default 50%" },
        { "hq", false, true, false, false, "Default C1" },
        { "background", false, false, false, false, "Default none" },
        { "", false, false, false, false, "Default none" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Factory drafts start from what the processor shows; pin the defaults.
        draft().defaults = EngineDefaultValues {};
        // Selecting comes after the defaults are pinned, because the refresh it brings about
        // builds the label from them.
        select (c.id);
        EXPECT_EQ (panel->getDefaultSlider().isVisible(), c.slider);
        EXPECT_EQ (panel->getDefaultToggle().isVisible(), c.toggle);
        EXPECT_EQ (panel->getDefaultLabel().isVisible(), c.slider || c.toggle);
        EXPECT_EQ (panel->getDefaultLabel().getText(), c.label);
        // The list type is spelled out because pointers to different component classes give a
        // braced list no common type to deduce.
        for (auto* feel : std::initializer_list<juce::Component*> { &panel->getFeelLabel(), &panel->getDragSlider(),
                                                                    &panel->getWheelSlider(), &panel->getResetButton() })
            EXPECT_EQ (feel->isVisible(), c.feel);
        EXPECT_EQ (panel->getResponseSlider().isVisible(), c.response);
        EXPECT_EQ (panel->getResponseLabel().isVisible(), c.response);
    }
}

TEST_F (BehaviorPanelTest, SliderRangesAndSteps)
{
    select ("rate");
    // The reference stays in use across both selections: one slider serves the elements and gets a
    // new range and step with each.
    auto& d = panel->getDefaultSlider();
    EXPECT_EQ (d.getMinimum(), frontpanel::rangeOf ("rate").getStart());
    EXPECT_EQ (d.getMaximum(), frontpanel::rangeOf ("rate").getEnd());
    EXPECT_DOUBLE_EQ (d.getInterval(), 0.01);
    select ("offset");
    EXPECT_EQ (d.getMaximum(), 180.0);
    EXPECT_DOUBLE_EQ (d.getInterval(), 0.001);

    struct Range
    {
        juce::Slider* slider;
        double min, max;
        const char* suffix;
    };
    for (const auto& r : { Range { &panel->getDragSlider(), 10, 400, "%" }, Range { &panel->getWheelSlider(), 5, 200, "%" },
                           Range { &panel->getResponseSlider(), 0, 500, "ms" } })
    {
        EXPECT_EQ (r.slider->getMinimum(), r.min);
        EXPECT_EQ (r.slider->getMaximum(), r.max);
        EXPECT_EQ (r.slider->getInterval(), 1.0);
        EXPECT_EQ (r.slider->getTextValueSuffix(), r.suffix);
    }
}

TEST_F (BehaviorPanelTest, ADragOfTheDefaultCommitsOnceTheLastValue)
{
    followSession();
    select ("depth");
    const float before = draft().defaults.depth;

    // Three moves stand for one drag. The last, 0.6274, snaps to 0.627 on the slider's 0.001 step,
    // and the label rounds that to 63%.
    for (double v : { 0.21, 0.35, 0.6274 })
        moveDefault (v);
    // Nothing reaches the draft or the processor while the drag goes on,
    // but the label follows it.
    EXPECT_EQ (draft().defaults.depth, before);
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (panel->isCommitPending());
    EXPECT_EQ (panel->getDefaultLabel().getText(), "Default 63%");
    EXPECT_NEAR (panel->getPendingValue(), 0.627, 1.0e-9);

    // Stands in for the timer running out after the drag; one call commits the last value and
    // gives a single notice for the three moves.
    panel->timerCallback();
    EXPECT_FALSE (panel->isCommitPending());
    EXPECT_NEAR (draft().defaults.depth, 0.627f, 1.0e-6f);
    EXPECT_NEAR (tuned ("depth"), 0.627f, 0.005f); // the parameter keeps a 0.01 grid
    EXPECT_EQ (notices, 1);
    // The dock's refresh shows the committed value and commits nothing more.
    EXPECT_NEAR (panel->getDefaultSlider().getValue(), 0.627, 1.0e-9);
    EXPECT_FALSE (panel->isCommitPending());
}

TEST_F (BehaviorPanelTest, DefaultsSnapToTheirSteps)
{
    struct Case
    {
        const char* id;
        double moved, committed;
    };
    // The rate moves in steps of 0.01, so 1.2345 becomes 1.23 and 0.017 becomes 0.02. Width and
    // offset use 0.001: 1.23456 becomes 1.235 and 45.00049 becomes 45.0.
    for (const auto& c : { Case { "rate", 1.2345, 1.23 }, Case { "rate", 0.017, 0.02 }, Case { "width", 1.23456, 1.235 },
                           Case { "offset", 45.00049, 45.0 } })
    {
        select (c.id);
        moveDefault (c.moved);
        panel->timerCallback();
        EXPECT_NEAR (session->getSelectedValue(), c.committed, 1.0e-6) << c.id << " " << c.moved;
    }
}

TEST_F (BehaviorPanelTest, TheCoreSwitchDefaultIsAToggle)
{
    followSession();
    select ("hq");
    EXPECT_EQ (panel->getDefaultToggle().getButtonText(), "Core 1 default");
    EXPECT_FALSE (panel->getDefaultToggle().getToggleState());

    // The new state is set silently before onClick runs, the order a real click follows, because
    // the handler takes the value from the button.
    panel->getDefaultToggle().setToggleState (true, juce::dontSendNotification);
    panel->getDefaultToggle().onClick();
    EXPECT_TRUE (draft().defaults.hq);
    EXPECT_GT (param ("hq"), 0.5f);
    EXPECT_TRUE (session->getHqAudition());
    EXPECT_EQ (panel->getDefaultToggle().getButtonText(), "Core 2 default");
    EXPECT_EQ (panel->getDefaultLabel().getText(), "Default C2");

    panel->getDefaultToggle().setToggleState (false, juce::dontSendNotification);
    panel->getDefaultToggle().onClick();
    EXPECT_FALSE (draft().defaults.hq);
    EXPECT_LT (param ("hq"), 0.5f);
    EXPECT_EQ (panel->getDefaultToggle().getButtonText(), "Core 1 default");
}

TEST_F (BehaviorPanelTest, FeelEditsAreStoredAsWholeNumbersWithinTheirRanges)
{
    // Halves round away from zero, so 57.5 gives 58 and -0.5 gives -1. NaN becomes 0 and a value
    // too large for an int stops at its maximum, since converting either directly would be
    // undefined.
    EXPECT_EQ (CreateBehaviorPanel::roundFeelValue (57.5), 58);
    EXPECT_EQ (CreateBehaviorPanel::roundFeelValue (57.49), 57);
    EXPECT_EQ (CreateBehaviorPanel::roundFeelValue (-0.5), -1);
    EXPECT_EQ (CreateBehaviorPanel::roundFeelValue (std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ (CreateBehaviorPanel::roundFeelValue (1.0e300), std::numeric_limits<int>::max());

    followSession();
    select ("width");
    // Feel values are whole numbers, so 250.4 must reach the draft as 250.
    panel->getDragSlider().setValue (250.4, juce::sendNotificationSync);
    panel->getWheelSlider().setValue (120.0, juce::sendNotificationSync);
    panel->getResponseSlider().setValue (333.0, juce::sendNotificationSync);
    EXPECT_EQ (draft().visual.width_drag_sensitivity_pct, 250);
    EXPECT_EQ (draft().visual.width_scroll_wheel_sensitivity_pct, 120);
    EXPECT_EQ (draft().visual.width_visual_response_ms, 333);
    // One report for each of the three edits: unlike the default value, feel edits do not wait for
    // the timer.
    EXPECT_EQ (visuals, 3);
    // Other controls keep theirs.
    EXPECT_EQ (draft().visual.rate_drag_sensitivity_pct, 31);
}

TEST_F (BehaviorPanelTest, ResetRestoresTheFeelAndShowsItAtOnce)
{
    struct Case
    {
        const char* id;
        int response;
    };
    // The response to restore depends on the element: 100 for rate, 150 for depth and 0 for color,
    // which has no visible response slider. Drag and wheel go back to 31 and 25 in all three
    // cases.
    for (const auto& c : { Case { "rate", 100 }, Case { "depth", 150 }, Case { "color", 0 } })
    {
        select (c.id);
        panel->getDragSlider().setValue (200.0, juce::sendNotificationSync);
        panel->getWheelSlider().setValue (100.0, juce::sendNotificationSync);
        panel->getResponseSlider().setValue (400.0, juce::sendNotificationSync);

        panel->getResetButton().onClick();
        EXPECT_EQ (session->getSelectedDragSensitivity(), 31) << c.id;
        EXPECT_EQ (session->getSelectedWheelSensitivity(), 25) << c.id;
        EXPECT_EQ (session->getSelectedVisualResponseMs(), c.response) << c.id;
        // No dock refresh here: the panel shows them itself.
        EXPECT_EQ (panel->getDragSlider().getValue(), 31.0) << c.id;
        EXPECT_EQ (panel->getWheelSlider().getValue(), 25.0) << c.id;
        // Skips color, whose response slider is hidden and need not show the restored value.
        if (c.response > 0)
            EXPECT_EQ (panel->getResponseSlider().getValue(), (double) c.response) << c.id;
    }
}

TEST_F (BehaviorPanelTest, StoredValuesOutsideTheSlidersAreShownNotWrittenBack)
{
    // The three values lie outside what the sliders can show. A drag of 1000 appears as 400 and a
    // response of -40 as 0, while the draft must keep the numbers as stored.
    draft().defaults.rate = 25.0f;
    draft().visual.rate_drag_sensitivity_pct = 1000;
    draft().visual.rate_visual_response_ms = -40;
    select ("rate");
    const auto before = draftText();
    for (int i = 0; i < 3; ++i)
        panel->setTarget (session->getSelection());
    EXPECT_EQ (panel->getDefaultSlider().getValue(), frontpanel::rangeOf ("rate").getEnd());
    EXPECT_EQ (panel->getDragSlider().getValue(), 400.0);
    EXPECT_EQ (panel->getResponseSlider().getValue(), 0.0);
    // Limiting the shown value must not count as a drag; a pending commit would later replace the
    // stored 25 with the slider's maximum.
    EXPECT_FALSE (panel->isCommitPending());
    EXPECT_EQ (draftText(), before);
    EXPECT_EQ (draft().defaults.rate, 25.0f);
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (BehaviorPanelTest, PreviewPositionStaysOnTheControl)
{
    // The position is the value's share of the range, held between 0 and 1: 90 in 0 to 180 gives
    // 0.5, and 25 in 0.01 to 10 gives 1. An empty range, which would divide by zero, and NaN both
    // give 0.
    EXPECT_DOUBLE_EQ (CreateBehaviorPanel::previewPosition (0.5, 0.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ (CreateBehaviorPanel::previewPosition (90.0, 0.0, 180.0), 0.5);
    EXPECT_DOUBLE_EQ (CreateBehaviorPanel::previewPosition (-3.0, 0.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (CreateBehaviorPanel::previewPosition (25.0, 0.01, 10.0), 1.0);
    EXPECT_DOUBLE_EQ (CreateBehaviorPanel::previewPosition (0.5, 1.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (CreateBehaviorPanel::previewPosition (std::nan (""), 0.0, 1.0), 0.0);
}

TEST_F (BehaviorPanelTest, PaintsEachKindOfPreview)
{
    // One element for each kind of preview: a knob, the color slider, the core switch and the
    // background. The 90 x 60 size checks that something is still drawn when there is little room.
    for (const char* id : { "rate", "color", "hq", "background" })
        for (auto size : { juce::Point<int> (360, 620), juce::Point<int> (1000, 600), juce::Point<int> (90, 60) })
        {
            select (id);
            panel->setSize (size.x, size.y);
            EXPECT_FALSE (uitest::isBlank (uitest::render (*panel))) << id;
        }
}
