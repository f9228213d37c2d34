/*
 * Exercises the sound chain panel against a live session: clicks, combo picks, slider moves and
 * mouse events go in through the panel's own controls, and the results are read back from the
 * draft, the session and rendered audio. Lane 0 pairs with the draft's nqCore and lane 1 with
 * hqCore, and the core buttons choose which of them is auditioned and edited. The tests also
 * change the session or draft directly and then bring the panel up to date with
 * refreshFromSession() or by choosing a view. Where a test must show that nothing was edited, it
 * checks that notices stays 0, calling resetCounts() first if its own setup may have raised the
 * count. The last two tests need a display, because live pictures depend on the panel being on
 * screen.
 */
#include "SoundChainPanelFixture.h"

#include "Create/Dock/SoundChainBloomHandles.h"
#include "Create/Stages/StageVisual.h"
#include "DSP/ChorusCoreRegistry.h"
#include "Processor/Analyzer/Analyzer.h"
#include "TestSupport.h"

#include <atomic>
#include <thread>

using namespace marivolute::create;

namespace
{
// Exact, case-sensitive match by linear search; an empty list gives false.
bool contains (const std::vector<juce::String>& ids, const juce::String& id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

// Pins the state before any input: lane view, Core 1 chosen, and the controls that belong to other
// views hidden.
TEST_F (SoundChainPanelTest, StartsInTheLaneViewWithTheCharacterModuleChosen)
{
    EXPECT_EQ (panel->getView(), View::lane);
    EXPECT_TRUE (panel->getViewButton (View::lane).getToggleState());
    EXPECT_EQ (panel->getSelectedComponentId(), componentOfStage ("Character"));

    auto& combo = panel->getCoreCombo();
    ASSERT_EQ (combo.getNumItems(), numChorusCores);
    for (int i = 0; i < numChorusCores; ++i)
    {
        EXPECT_EQ (combo.getItemText (i), juce::String (chorusCoreRegistry[(size_t) i].displayName));
        // Item ids are the registry index plus one, because a JUCE ComboBox reserves id 0 for
        // "nothing selected". Core 0 is therefore item 1, and the selected id below is nqCore + 1
        // for the same reason.
        EXPECT_EQ (combo.getItemId (i), i + 1);
    }
    EXPECT_EQ (combo.getSelectedId(), draft().nqCore + 1);

    EXPECT_TRUE (panel->getCoreButton (0).getToggleState());
    EXPECT_TRUE (panel->getCoreButton (1).isEnabled());
    EXPECT_EQ (panel->getCoreButton (1).getTooltip(), "Edit the second chorus core");
    EXPECT_FALSE (panel->getResetButton().isVisible());
    EXPECT_FALSE (panel->getRevertButton().isVisible());
    for (int i = 0; i < Panel::numHotspots; ++i)
        EXPECT_FALSE (panel->getHotspot (i).isVisible());
    for (int i = 0; i < Panel::numParamControls; ++i)
        EXPECT_FALSE (panel->getParamSlider (i).isVisible());
}

// Only the second core's button depends on the two-core setting; the first keeps its state and
// tooltip. The panel is refreshed by hand after the session changes, before its buttons are read.
TEST_F (SoundChainPanelTest, AOneCoreDraftDisablesCore2)
{
    session->setTwoCoreEngine (false);
    panel->refreshFromSession();
    EXPECT_FALSE (panel->getCoreButton (1).isEnabled());
    EXPECT_EQ (panel->getCoreButton (1).getTooltip(),
               "This engine uses one core. Enable two cores in Setup to use Core 2.");
    EXPECT_TRUE (panel->getCoreButton (0).isEnabled());
    EXPECT_EQ (panel->getCoreButton (0).getTooltip(), "Edit the first chorus core");
}

TEST_F (SoundChainPanelTest, RefreshAndViewChangesMakeNoSessionCalls)
{
    // The lanes are captured as JSON before any view is touched. The final check compares the
    // serialised text, since two juce::var objects holding separate DynamicObjects are unequal
    // even when their contents match.
    const auto before = writeLanesJson (draft().lanes[0], draft().lanes[1]);
    const bool hq = session->getHqAudition();
    for (int v = 0; v < marivolute::create::numSoundChainViews; ++v)
    {
        panel->getViewButton ((View) v).onClick();
        panel->refreshFromSession();
        // A narrow and a wide size are rendered in each view, so both layout and painting run
        // before the no-change checks.
        for (auto size : { juce::Rectangle<int> (0, 0, 380, 640), juce::Rectangle<int> (0, 0, 1000, 620) })
        {
            panel->setBounds (size);
            uitest::render (*panel);
        }
    }
    EXPECT_EQ (notices, 0);
    EXPECT_EQ (session->getHqAudition(), hq);
    EXPECT_TRUE (juce::JSON::toString (before) == juce::JSON::toString (writeLanesJson (draft().lanes[0], draft().lanes[1])));
}

// Each core button switches the audition to its lane, and the one core combo then edits that lane
// alone.
TEST_F (SoundChainPanelTest, CoreButtonsAndTheCoreComboEditTheAuditionedLane)
{
    followSession();
    panel->getCoreButton (1).onClick();
    EXPECT_TRUE (session->getHqAudition());
    EXPECT_TRUE (panel->getCoreButton (1).getToggleState());

    const auto before = render();
    // Item id 5 stands for registry index 4, which is the value expected in hqCore.
    panel->getCoreCombo().setSelectedId (5, juce::sendNotificationSync); // BBD
    EXPECT_EQ (draft().hqCore, 4);
    EXPECT_EQ (session->getLaneCore (1), 4);
    EXPECT_GT (maxDifference (before, render()), 1.0e-3f) << "Core 2's new core is heard";

    panel->getCoreButton (0).onClick();
    EXPECT_FALSE (session->getHqAudition());
    // A fresh reference is rendered after the switch to Core 1. Reusing the earlier one would let
    // the change of lane account for the difference, even if the new core had no effect.
    const auto core1 = render();
    panel->getCoreCombo().setSelectedId (6, juce::sendNotificationSync); // Tape
    EXPECT_EQ (draft().nqCore, 5);
    EXPECT_EQ (draft().hqCore, 4) << "the other lane keeps its core";
    EXPECT_GT (maxDifference (core1, render()), 1.0e-3f);
}

// Runs the same swap and revert on both lanes. A failed ASSERT returns from the whole test, so a
// failure on lane 0 means lane 1 is not tried; SCOPED_TRACE tells which lane a message came from.
TEST_F (SoundChainPanelTest, ModuleSwapResetAndRevertAreHeard)
{
    followSession();
    for (int lane = 0; lane < 2; ++lane)
    {
        SCOPED_TRACE (lane);
        panel->getCoreButton (lane).onClick();
        ASSERT_EQ (session->getHqAudition(), lane == 1);
        const auto id = componentOfStage ("Character");
        select (id, View::module);
        ASSERT_EQ (panel->getView(), View::module);
        EXPECT_TRUE (panel->getModuleCombo().isVisible());
        EXPECT_TRUE (panel->getModuleCombo().isEnabled());
        EXPECT_FALSE (panel->getRevertButton().isVisible());

        const auto& choices = panel->getModuleChoiceIds();
        // Taken by value, because the swap below overwrites this field and the revert check needs
        // the original id.
        const auto own = component (lane, id)->component;
        ASSERT_TRUE (contains (choices, own));
        // Stays empty when "character.drive" is not offered or is already the slot's own module.
        // The assertion then stops the test before a swap that would prove nothing.
        juce::String other;
        for (const auto& c : choices)
            if (c != own && c == "character.drive")
                other = c;
        ASSERT_TRUE (other.isNotEmpty());

        const auto before = render();
        // Turns the position in the choice list into a combo id: a module found at index 2 is item
        // 3.
        const int item = (int) (std::find (choices.begin(), choices.end(), other) - choices.begin()) + 1;
        panel->getModuleCombo().setSelectedId (item, juce::sendNotificationSync);
        EXPECT_EQ (component (lane, id)->component, other);
        EXPECT_GT (maxDifference (before, render()), 1.0e-4f) << "the new module is heard";
        EXPECT_TRUE (panel->getRevertButton().isVisible()) << "a replaced slot can be reverted";

        panel->getRevertButton().onClick();
        EXPECT_EQ (component (lane, id)->component, own);
        EXPECT_FALSE (panel->getRevertButton().isVisible());
    }
}

// Follows one value through the whole chain on both lanes: slider, lane tuning, readout text,
// rendered sound, and back to the starting value through Reset.
TEST_F (SoundChainPanelTest, TuneSlidersEditTheLaneAndAreHeard)
{
    followSession();
    for (int lane = 0; lane < 2; ++lane)
    {
        SCOPED_TRACE (lane);
        panel->getCoreButton (lane).onClick();
        // Item id 1 is core index 0. Choosing it on each pass gives both lanes the same module, so
        // the parameter order and the values expected below hold for either.
        panel->getCoreCombo().setSelectedId (1, juce::sendNotificationSync); // bloom in the Character slot
        const auto id = componentOfStage ("Character");
        ASSERT_EQ (component (lane, id)->component, "character.bloom");
        select (id, View::tune);

        ASSERT_GE (panel->getParams().size(), 4u);
        // Sliders are addressed by their index in getParams(), so the key at index 2 is confirmed
        // before slider 2 is moved. If the parameter order changes, this stops the test instead of
        // letting it edit another value.
        ASSERT_EQ (panel->getParams()[2].key, "greenBloomWetBlend");
        auto& slider = panel->getParamSlider (2);
        ASSERT_TRUE (slider.isVisible());
        EXPECT_TRUE (slider.isRotary()) << "a wide panel shows knobs";
        EXPECT_FALSE (panel->getResetButton().isVisible());

        const auto before = render();
        slider.setValue (0.95, juce::sendNotificationSync);
        EXPECT_NEAR (session->getLaneTuningValue (lane, id, "greenBloomWetBlend", -1.0f), 0.95f, 1.0e-3f);
        EXPECT_EQ (slider.getProperties()["createParamReadout"].toString(), "0.95");
        EXPECT_GT (maxDifference (before, render()), 1.0e-4f) << "the new wet blend is heard";
        EXPECT_TRUE (panel->getResetButton().isVisible()) << "custom values can be reset";

        panel->getResetButton().onClick();
        // 0.48 is the wet blend expected once Reset has discarded the custom 0.95; Reset then
        // hides again because nothing custom remains.
        EXPECT_NEAR (session->getLaneTuningValue (lane, id, "greenBloomWetBlend", -1.0f), 0.48f, 1.0e-4f);
        EXPECT_FALSE (panel->getResetButton().isVisible());
    }
}

// In the narrow layout the first four values get linear sliders, and name and value share one
// label instead of a knob readout.
TEST_F (SoundChainPanelTest, NarrowTuneViewShowsSlidersWithValueLabels)
{
    makePanel (380, 640);
    select (componentOfStage ("Movement"), View::tune);
    // Without more than four values, the check that sliders from index 4 on are hidden would pass
    // simply because they had nothing to show.
    ASSERT_GT (panel->getParams().size(), 4u) << "the motion module has more values than the view shows";
    for (int i = 0; i < Panel::numParamControls; ++i)
        EXPECT_EQ (panel->getParamSlider (i).isVisible(), i < 4) << i;

    const auto& p = panel->getParams()[0];
    auto& label = panel->getParamLabel (0);
    EXPECT_FALSE (panel->getParamSlider (0).isRotary());
    // The two escaped bytes are the UTF-8 form of the middle dot. They go through fromUTF8 because
    // juce::String's plain char pointer constructor expects ASCII.
    EXPECT_EQ (label.getText(), p.name + juce::String::fromUTF8 ("  \xc2\xb7  ") + formatSoundChainValue (p));
    // A value with no macro reads "Linked to internal".
    EXPECT_EQ (panel->getParamSlider (0).getTooltip(), "Linked to " + (p.macro.isEmpty() ? juce::String ("internal") : p.macro));
    // The fourth slider is the last one shown, so a positive height here means the rows above have
    // not used up all the space.
    EXPECT_GT (panel->getParamSlider (3).getHeight(), 0);
}

// Covers two modules with little to edit: one whose choice list holds a single entry, and one with
// no tunable values.
TEST_F (SoundChainPanelTest, ModulesWithoutChoicesOrValues)
{
    // The output module cannot be swapped: its own entry only, disabled.
    select (componentOfStage ("Output"), View::module);
    EXPECT_EQ (panel->getModuleChoiceIds().size(), 1u);
    EXPECT_FALSE (panel->getModuleCombo().isEnabled());

    // A module without values hides Reset even when its values are custom.
    session->setLaneCore (0, 11); // formant: its voice module has no tuning groups
    panel->refreshFromSession();
    const auto voice = componentOfStage ("Voice");
    ASSERT_EQ (component (0, voice)->component, "voice.formant_psola");
    // The flag is set directly in the draft before the Tune view is opened. A panel that looked at
    // this flag alone would show Reset, so the check below proves that an empty value list also
    // counts.
    draft().lanes[0].components[1].factoryDefault = false;
    select (voice, View::tune);
    EXPECT_TRUE (panel->getParams().empty());
    EXPECT_FALSE (panel->getResetButton().isVisible());
    for (int i = 0; i < Panel::numParamControls; ++i)
        EXPECT_FALSE (panel->getParamSlider (i).isVisible());
}

// The panel keeps its own module selection, separate from the session's selected target. The mix
// knob is selected first so that a hotspot click overwriting it would show.
TEST_F (SoundChainPanelTest, HotspotsSelectAModuleWithoutTouchingTheFaceplateSelection)
{
    CreateSelectedTarget mix;
    mix.kind = CreateElementKind::rotaryControl;
    mix.id = mix.parameter = "mix";
    mix.label = "Mix Knob";
    session->setSelectedTarget (mix);
    // Selecting the target may itself raise a notice, so counting starts after it.
    resetCounts();

    panel->showChainView();
    // Held as a copy, because the panel's own list is empty once the click leaves the Chain view,
    // and the size is still needed afterwards.
    const auto ids = panel->getHotspotComponentIds();
    const auto lanes = buildSoundChainModel (draft(), session->getSelection());
    ASSERT_EQ (ids.size(), lanes[0].modules.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ (ids[i], lanes[0].modules[i].componentId);
        EXPECT_TRUE (panel->getHotspot ((int) i).isVisible());
        EXPECT_FALSE (panel->getHotspot ((int) i).getBounds().isEmpty());
    }

    panel->getHotspot (2).mouseDown (uitest::mouseEvent (panel->getHotspot (2), { 5.0f, 5.0f }));
    EXPECT_EQ (panel->getView(), View::module);
    // The size check guards the index. With fewer than three modules the expectation becomes an
    // empty id rather than a read past the end of the vector.
    EXPECT_EQ (panel->getSelectedComponentId(), ids.size() > 2 ? lanes[0].modules[2].componentId : juce::String());
    EXPECT_EQ (session->getSelection().parameter, "mix");
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (panel->getHotspotComponentIds().empty()) << "hotspots belong to the Chain view";

    // A hotspot with nothing behind it does nothing.
    panel->showChainView();
    const auto selected = panel->getSelectedComponentId();
    panel->getHotspot (7).mouseDown (uitest::mouseEvent (panel->getHotspot (7), { 1.0f, 1.0f }));
    EXPECT_EQ (panel->getView(), View::chain);
    EXPECT_EQ (panel->getSelectedComponentId(), selected);
}

// Feeds the panel unusable input in stages: combo ids without an entry, a surplus slider, a
// damaged draft, extreme sizes and finally no draft. The order matters, since each stage builds on
// the state left by the one before and closing the drafts cannot be undone here.
TEST_F (SoundChainPanelTest, BadInputMakesNoSessionCall)
{
    panel->getCoreCombo().setSelectedId (0, juce::sendNotificationSync);
    panel->getCoreCombo().setSelectedId (99, juce::sendNotificationSync);
    EXPECT_EQ (notices, 0);

    select (componentOfStage ("Character"), View::module);
    panel->getModuleCombo().setSelectedId (0, juce::sendNotificationSync);
    // Valid ids run from 1 to the number of choices, so size + 3 matches no entry: with four
    // choices it asks for item 7.
    panel->getModuleCombo().setSelectedId ((int) panel->getModuleChoiceIds().size() + 3, juce::sendNotificationSync);
    EXPECT_EQ (notices, 0);

    // Sliders beyond the module's values.
    select (componentOfStage ("Tone"), View::tune);
    // The tone module must have fewer values than there are slider controls; only then does the
    // last slider have no parameter behind it.
    const auto n = panel->getParams().size();
    ASSERT_LT (n, (size_t) Panel::numParamControls);
    panel->getParamSlider (Panel::numParamControls - 1).setValue (0.7, juce::sendNotificationSync);
    EXPECT_EQ (notices, 0);

    // Unknown module ids and core ids beyond the registry in the draft.
    draft().lanes[0].components[0].component = "motion.nothing";
    draft().nqCore = 200;
    panel->refreshFromSession();
    panel->showChainView();
    // The component with the unknown id gets no hotspot while the others keep theirs, so a lane of
    // five components would give four.
    EXPECT_EQ (panel->getHotspotComponentIds().size(), draft().lanes[0].components.size() - 1);
    uitest::render (*panel);

    // Empty and huge bounds.
    for (auto bounds : { juce::Rectangle<int>(), juce::Rectangle<int> (0, 0, 1, 1), juce::Rectangle<int> (0, 0, 30000, 20000) })
        for (int v = 0; v < numSoundChainViews; ++v)
        {
            panel->setBounds (bounds);
            panel->getViewButton ((View) v).onClick();
            // Subtracting margins from an empty or one-pixel panel could produce a negative width,
            // so the tour target is checked at those sizes in every view.
            EXPECT_TRUE (panel->getTourTargetBounds().getWidth() >= 0);
        }
    EXPECT_EQ (notices, 0);

    // No draft at all.
    session->closeAllDrafts();
    // Closing the drafts may raise notices of its own, so the count restarts here and the zero
    // below covers just the calls that follow.
    resetCounts();
    panel->setBounds (0, 0, 900, 640);
    panel->refreshFromSession();
    panel->showChainView();
    EXPECT_TRUE (panel->getHotspotComponentIds().empty());
    EXPECT_TRUE (panel->getParams().empty());
    // Calling onClick directly runs the handler even if the button is hidden or disabled, so the
    // handlers themselves must cope with having no draft.
    panel->getResetButton().onClick();
    panel->getRevertButton().onClick();
    uitest::render (*panel);
    EXPECT_EQ (notices, 0);
}

// Sends mouse events to the panel itself, as the handles are points in the picture and not child
// components. The drag index is the parameter being moved, or -1 when there is none.
TEST_F (SoundChainPanelTest, BloomHandleDragMovesTheWetBlend)
{
    followSession();
    session->setLaneCore (0, 0);
    const auto id = componentOfStage ("Character");
    select (id, View::tune);
    const auto visual = panel->getVisualBounds();
    ASSERT_FALSE (visual.isEmpty());

    // The curve holds positions in the parameter list, so wetIndex serves both as the expected
    // drag index and as the number of the slider that must follow the drag.
    const auto curve = findBloomCurve (panel->getParams());
    const auto wet = bloomHandlePoint (visual, curve, true);
    panel->mouseDown (uitest::mouseEvent (*panel, wet));
    ASSERT_EQ (panel->getDragParamIndex(), curve.wetIndex);

    // The pointer goes 40 pixels above the picture while x stays put. The blend has to stop at 1.0
    // instead of running on with the distance.
    panel->mouseDrag (uitest::mouseEvent (*panel, { wet.x, (float) visual.getY() - 40.0f }));
    EXPECT_NEAR (session->getLaneTuningValue (0, id, "greenBloomWetBlend", -1.0f), 1.0f, 1.0e-3f);
    EXPECT_NEAR ((float) panel->getParamSlider (curve.wetIndex).getValue(), 1.0f, 1.0e-3f);

    panel->mouseUp (uitest::mouseEvent (*panel, wet));
    EXPECT_EQ (panel->getDragParamIndex(), -1);
    // The drag above edited the lane, so its notices are cleared before checking that a further
    // move does nothing.
    resetCounts();
    panel->mouseDrag (uitest::mouseEvent (*panel, { wet.x, (float) visual.getBottom() }));
    EXPECT_EQ (notices, 0) << "no drag after the button is up";

    // With live analysis off there is no picture and no drag.
    panel->setLiveAnalysisEnabled (false);
    EXPECT_TRUE (panel->getVisualBounds().isEmpty());
    // Presses where the handle used to be. The same point started a drag earlier, so -1 now comes
    // from the missing picture and not from a missed target.
    panel->mouseDown (uitest::mouseEvent (*panel, wet));
    EXPECT_EQ (panel->getDragParamIndex(), -1);
}

TEST_F (SoundChainPanelTest, TheBloomGraphShowsOnlyWhereItsPlotFits)
{
    // The dock's size at scale 1.0 drew the graph's title and nothing else:
    // there the picture is left out; in a taller panel it keeps its plot.
    session->setLaneCore (0, 0);
    const auto id = componentOfStage ("Character");
    ASSERT_TRUE (id.isNotEmpty());
    struct Case
    {
        int w, h;
        bool shown;
    };
    // The first two cases share a width of 360 and differ only in height, which shows that height
    // decides whether the picture appears. The third adds a wide panel.
    for (const auto& c : { Case { 360, 330, false }, Case { 360, 700, true }, Case { 900, 640, true } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        makePanel (c.w, c.h);
        select (id, View::visual);
        const auto visual = panel->getVisualBounds();
        EXPECT_EQ (! visual.isEmpty(), c.shown) << visual.toString();
        if (! visual.isEmpty())
        {
            // Whenever the picture is shown, its plot must keep at least 60 pixels of height,
            // measured after the space around the plot is taken off.
            EXPECT_GE (bloomPlotArea (visual).getHeight(), 60) << visual.toString();
        }
        uitest::render (*panel);
    }
}

// Pictures belong to the Visual and Tune views only. The second pass visits every view again after
// live analysis is turned off, so switching views must not bring one back.
TEST_F (SoundChainPanelTest, LiveAnalysisOffRemovesEveryPicture)
{
    for (int v = 0; v < numSoundChainViews; ++v)
    {
        panel->getViewButton ((View) v).onClick();
        const bool hasPicture = v == (int) View::visual || v == (int) View::tune;
        EXPECT_EQ (! panel->getVisualBounds().isEmpty(), hasPicture) << v;
    }
    panel->setLiveAnalysisEnabled (false);
    for (int v = 0; v < numSoundChainViews; ++v)
    {
        panel->getViewButton ((View) v).onClick();
        EXPECT_TRUE (panel->getVisualBounds().isEmpty()) << v;
    }
}

TEST_F (SoundChainPanelTest, TourTargetIsTheBandOfTheChainCards)
{
    const auto content = panel->getContentBounds();
    // The cards start 44 pixels below the content's top and are 76 high; the target adds 2 pixels
    // at each side and 4 above and below. Content at (10, 100) with width 340 gives a target at
    // (8, 140), 344 wide and 84 high.
    EXPECT_EQ (panel->getTourTargetBounds(),
               juce::Rectangle<int> (content.getX() - 2, content.getY() + 44 - 4, content.getWidth() + 4, 76 + 8));
}

// Follows the panel's request for analysis through showing, hiding, leaving the desktop, switching
// off and destruction. timerCallback() is called by hand, so each tick happens at a known point.
TEST_F (SoundChainPanelTest, LivePicturesMoveWhileShownAndStopWhenHidden)
{
    UITEST_REQUIRE_DISPLAY();
    auto& analyzer = processor->getAnalyzer();
    // Clears the analyzer's view flags first, so that a true result later can be put down to the
    // panel.
    analyzer.setAnalyzerViewsVisible (false, false, false, false);
    makePanel (900, 640);
    EXPECT_FALSE (analyzer.isAnyViewVisible()) << "not shown yet";

    ASSERT_TRUE (showOnDesktop());
    panel->timerCallback();
    EXPECT_TRUE (panel->getLiveFeed().isActive());
    EXPECT_TRUE (analyzer.isAnyViewVisible());

    // Audio analysed meanwhile reaches the panel's picture at the next tick.
    playAnalysedSine();
    // Read before the tick, so the comparison below shows that one callback moved the animation
    // on.
    const float phase = panel->getLiveFeed().getPhase();
    panel->timerCallback();
    EXPECT_TRUE (panel->getLiveFeed().getPicture().valid);
    EXPECT_NE (panel->getLiveFeed().getPhase(), phase);

    panel->setVisible (false);
    EXPECT_FALSE (analyzer.isAnyViewVisible()) << "hidden: the request goes";
    EXPECT_FALSE (panel->getLiveFeed().getPicture().valid);
    panel->setVisible (true);
    EXPECT_TRUE (analyzer.isAnyViewVisible());

    // Leaving the screen without a visibility change (a minimised or
    // closed host window) is caught by the next tick.
    panel->removeFromDesktop();
    ASSERT_FALSE (panel->isShowing());
    // Still true at this point: removing the panel from the desktop does not withdraw the request,
    // the tick on the next line does.
    EXPECT_TRUE (analyzer.isAnyViewVisible());
    panel->timerCallback();
    EXPECT_FALSE (analyzer.isAnyViewVisible());
    ASSERT_TRUE (showOnDesktop());
    panel->timerCallback();
    EXPECT_TRUE (analyzer.isAnyViewVisible());

    panel->setLiveAnalysisEnabled (false);
    EXPECT_FALSE (analyzer.isAnyViewVisible());
    // The request was already withdrawn when live analysis went off, so this checks that
    // destroying the panel does not raise it again.
    panel.reset();
    EXPECT_FALSE (analyzer.isAnyViewVisible());
    processor->releaseResources();
}

// Runs processBlock on a second thread while this one moves sliders and ticks the live view, then
// requires that no block allocated memory or took a lock.
TEST_F (SoundChainPanelTest, ProcessingStaysRealtimeWhileTheLiveViewRunsAndSlidersMove)
{
    UITEST_REQUIRE_DISPLAY();
    followSession();
    session->setLaneCore (0, 0);
    select (componentOfStage ("Character"), View::tune);
    ASSERT_TRUE (showOnDesktop());
    processor->prepareToPlay (48000.0, 512);

    // Shared by both threads, hence atomic. The lambda captures them by reference, so the thread
    // must be joined before they go out of scope.
    std::atomic<bool> stop { false };
    std::atomic<long> allocations { 0 }, locks { 0 }, blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // The fixed seed repeats the same noise on every run; subtracting 0.5 centres it, from
        // -0.5 up to just below 0.5.
        juce::Random rng (7);
        while (! stop.load())
        {
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, rng.nextFloat() - 0.5f);
            // Created after the buffer is filled and once per block, so its counts cover
            // processBlock and not the test's own preparation.
            testsupport::AudioThreadGuard guard;
            processor->processBlock (buffer, midi);
            allocations += guard.allocations();
            locks += guard.locks();
            ++blocks;
        }
    });

    // Continues until both 200 edits and 50 audio blocks are done. If the audio thread reaches 50
    // blocks at edit 30, the edits still run to 200; if it is slow, the edits go on until it
    // catches up.
    for (int i = 0; i < 200 || blocks.load() < 50; ++i)
    {
        auto& slider = panel->getParamSlider (i % 4);
        // Steps through seven positions from the minimum to 6/7 of the range. At i = 10, slider 2
        // goes to 3/7, about 0.43 on a 0 to 1 range. Dividing by 7.0 matters, as integer division
        // would always give 0.
        slider.setValue (slider.getMinimum() + (i % 7) / 7.0 * (slider.getMaximum() - slider.getMinimum()),
                         juce::sendNotificationSync);
        panel->timerCallback();
        juce::Thread::sleep (1);
    }
    // EXPECT rather than ASSERT while the thread runs: an early return would destroy a joinable
    // std::thread, which terminates the program.
    EXPECT_TRUE (panel->getLiveFeed().isActive());
    stop = true;
    // Joining comes before releaseResources(), so no block is still being processed when resources
    // go, and before the totals are read, so they are final.
    audio.join();
    processor->releaseResources();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);
}
