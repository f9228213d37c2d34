/*
 * Drives a real dock panel over a real editing session and checks which view, page, tab and panel
 * it shows, where it places them and what it reports to its host. Control runs in a loop: a test
 * changes the session or presses a dock button, the session raises its change notice, and the
 * fixture answers by refreshing the dock, so most checks can follow the change directly. Handlers
 * are called straight through onClick, with no window or message loop. The last group walks the
 * guided tour, whose position depends on the session's active or parked draft, from its first step
 * to a saved engine.
 */
#include "Create/Dock/CreateDockPanel.h"
#include "Create/Dock/DockLayout.h"
#include "Create/Model/CreateSessionFixture.h"
#include "Create/Workspace/EnginePanelTourAccess.h"
#include "UI/UiTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using Kind = CreateTutorialStep::Kind;
using R = juce::Rectangle<int>;

namespace
{
// The third string is the one the dock shows as the title. The detail line ends in the fourth
// string and not in the id: the readout with id "rate_value" is expected to read "Value Label /
// rate".
const CreateSelectedTarget rateKnob { CreateElementKind::rotaryControl, "rate", "Rate Knob", "rate" };
const CreateSelectedTarget depthKnob { CreateElementKind::rotaryControl, "depth", "Depth Knob", "depth" };
const CreateSelectedTarget backgroundTarget { CreateElementKind::background, "background", "Background", "" };
const CreateSelectedTarget rateReadout { CreateElementKind::valueLabel, "rate_value", "Rate Value", "rate" };
const CreateSelectedTarget coreParameter { CreateElementKind::engine, "engine", "Engine", "hq" };

/** A real dock over a real session, refreshed after every notice as the
    editor does, with the host callbacks counted. Saving goes through the
    session, as the editor's save does. */
class CreateDockPanelTest : public CreateSessionTest
{
protected:
    // The base call comes first because the notice handler and the dock both need the session it
    // provides. The handler is installed before the dock exists, which is why it tests for null.
    void SetUp() override
    {
        CreateSessionTest::SetUp();
        session->onChanged = [this]
        {
            ++notices;
            if (dock != nullptr)
                dock->refreshFromSession();
        };
        makeDock (400, 700);
    }

    void TearDown() override
    {
        // The dock was built on a reference to the session, so it goes before the base class tears
        // down. unique_ptr::reset clears the pointer before it deletes, so a notice raised during
        // destruction finds null and skips the refresh.
        dock.reset();
        CreateSessionTest::TearDown();
    }

    // Can be called again inside a test to get a dock that has never been laid out. The session
    // and its drafts carry over, and so do the counters, which are not reset here.
    void makeDock (int w, int h)
    {
        // Dropping the old dock first keeps two of them from being alive on one session while the
        // new one is constructed.
        dock.reset();
        dock = std::make_unique<CreateDockPanel> (*session);
        dock->setSize (w, h);
        // The callbacks are set after construction and sizing, so whatever those two report is not
        // counted.
        dock->onModeChanged = [this] { ++modeChanges; };
        dock->onSaveRequested = [this]
        {
            ++saveRequests;
            saveResult = session->saveDraft();
        };
        dock->onGridVisibilityChanged = [this] (bool on) { grid.push_back (on); };
        dock->onSectionChanged = [this] (const juce::String& s) { sections.add (s); };
        dock->onDetachRequested = [this] { ++detachRequests; };
    }

    // Wraps the engine panel of the current dock, so fetch it again after makeDock.
    CreateEnginePanelTourAccess workspace() { return { dock->getEnginePanel() }; }
    CreateTutorialOverlay& tour() { return dock->getTutorialOverlay(); }
    // Returns a marker instead of dereferencing null, so a tour with no current step fails a
    // comparison with a readable text.
    juce::String tourStepId()
    {
        const auto* step = tour().getCurrentStep();
        return step != nullptr ? step->id : juce::String ("<none>");
    }

    std::unique_ptr<CreateDockPanel> dock;
    int modeChanges = 0, saveRequests = 0, detachRequests = 0;
    // An empty string means the save succeeded, so the start value has to be something else to
    // tell "never saved" from "saved".
    juce::String saveResult { "<not saved>" };
    // Keeps the reported values in order, so a test can check their number and their sequence in
    // one comparison.
    std::vector<bool> grid;
    juce::StringArray sections;
};
} // namespace

//==============================================================================
TEST_F (CreateDockPanelTest, SelectionOpensTheTabThatFitsIt)
{
    session->newEngineDraft();
    struct Case
    {
        const char* what;
        CreateSelectedTarget target;
        int tab;
        // Which tabs are offered, by index: 0 Asset, 1 Layout, 2 Text, 3 Sound, and 4 for the
        // behavior panel.
        std::array<bool, 5> tabs;
        const char* detail;
    };
    // The tab that opens is not simply the first one offered: a knob offers all five and opens 1,
    // while a readout offers 2 to 4 and opens 2. The rows run without clearing the selection
    // between them, so the step from knob to background also covers leaving a tab that the new
    // target does not have.
    const Case cases[] {
        { "knob: Layout", rateKnob, 1, { true, true, true, true, true }, "Rotary Control / rate" },
        { "background: Asset", backgroundTarget, 0, { true, false, false, false, false }, "" },
        { "readout: Text", rateReadout, 2, { false, false, true, true, true }, "Value Label / rate" },
        { "parameter only: Sound", coreParameter, 3, { false, false, false, true, true }, "Engine / hq" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        session->setSelectedTarget (c.target);
        EXPECT_EQ (dock->getView(), DockView::inspector);
        EXPECT_EQ (dock->getInspectorTab(), c.tab);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (dock->getInspectorTabButton (i).isVisible(), c.tabs[(size_t) i]) << i;
            // Checks the toggle of all five buttons, hidden ones included, so a button left lit by
            // the previous row fails.
            EXPECT_EQ (dock->getInspectorTabButton (i).getToggleState(), i == c.tab) << i;
        }
        EXPECT_EQ (dock->getTargetLabel().getText(), c.target.label);
        EXPECT_EQ (dock->getTargetDetailLabel().getText(), c.detail);
        EXPECT_FALSE (dock->getEnginePanel().isVisible());
    }
}

TEST_F (CreateDockPanelTest, AKnobSelectedFirstShowsTheValueRowsOnTheLayoutTabAtOnce)
{
    // The dock hands the selection to the Layout panel before that panel
    // has its size; the Value X/Y rows must still be there on first open,
    // between the control block and the button rows.
    for (const auto size : { R (0, 0, 332, 520), R (0, 0, 498, 780), R (0, 0, 400, 700) })
    {
        SCOPED_TRACE (size.toString());
        // A fresh dock for each size is what makes this a first open; a dock reused from the
        // previous round would already have laid out its Layout panel.
        makeDock (size.getWidth(), size.getHeight());
        session->newEngineDraft();
        // Without this the knob chosen in an earlier round could still be selected, and selecting
        // it again might be no change.
        session->clearSelection();
        session->setSelectedTarget (rateKnob);
        ASSERT_EQ (dock->getInspectorTab(), 1);
        auto& placement = dock->getPlacementPanel();
        ASSERT_TRUE (placement.isVisible());
        // Stops here if the panel has fallen into its compact form, since the row positions below
        // are stated for the full-height one.
        ASSERT_FALSE (placement.isCompactHeight());
        const auto& sizeSlider = placement.getSlider (CreatePlacementPanel::SliderId::size);
        const auto& gridButton = placement.getButton (CreatePlacementPanel::ButtonId::grid);
        for (auto id : { CreatePlacementPanel::SliderId::valueX, CreatePlacementPanel::SliderId::valueY })
        {
            const auto& slider = placement.getSlider (id);
            EXPECT_TRUE (slider.isVisible());
            EXPECT_FALSE (slider.getBounds().isEmpty());
            // Touching edges are allowed: a row may start exactly at the size slider's bottom and
            // end exactly at the grid button's top.
            EXPECT_GE (slider.getY(), sizeSlider.getBottom());
            EXPECT_LE (slider.getBottom(), gridButton.getY());
        }
    }
}

TEST_F (CreateDockPanelTest, EachTabShowsItsOwnInspector)
{
    session->newEngineDraft();
    session->setSelectedTarget (rateKnob);
    for (int tab = 0; tab < 5; ++tab)
    {
        // Calls the handler alone. The button's own toggle state is not flipped by this, so the
        // dock has to set it.
        dock->getInspectorTabButton (tab).onClick();
        const std::array<juce::Component*, 5> panels { &dock->getAppearancePanel(), &dock->getPlacementPanel(),
                                                       &dock->getValueTextPanel(), &dock->getSoundMappingPanel(),
                                                       &dock->getBehaviorPanel() };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (panels[(size_t) i]->isVisible(), i == tab) << tab << " " << i;
            // A hidden panel must also have empty bounds, so a panel that is merely made invisible
            // and keeps its old rectangle fails.
            EXPECT_EQ (panels[(size_t) i]->getBounds().isEmpty(), i != tab) << tab << " " << i;
        }
    }
}

TEST_F (CreateDockPanelTest, UsersTabStaysUntilAnotherElementIsSelected)
{
    session->newEngineDraft();
    session->setSelectedTarget (rateKnob);
    dock->getInspectorTabButton (4).onClick();
    EXPECT_EQ (dock->getInspectorTab(), 4);

    // A rename changes the draft but not the selected element, so the tab has to survive it. The
    // explicit refresh after it repeats the check with nothing changed at all.
    session->setDraftName ("Still the same knob");
    dock->refreshFromSession();
    EXPECT_EQ (dock->getInspectorTab(), 4);

    // Tab 4 is offered for this knob as well, so the return to 1 comes from the change of element
    // and not from a missing tab.
    session->setSelectedTarget (depthKnob);
    EXPECT_EQ (dock->getInspectorTab(), 1);

    // The background offers only Asset: a tab the user picked elsewhere gives way.
    dock->getInspectorTabButton (3).onClick();
    session->setSelectedTarget (backgroundTarget);
    EXPECT_EQ (dock->getInspectorTab(), 0);
}

TEST_F (CreateDockPanelTest, AnotherDraftStartsOnTheVisualPage)
{
    session->newEngineDraft();
    dock->showSoundEngine();
    ASSERT_EQ (dock->getView(), DockView::sound);
    // Leaves as much state behind as possible before the second draft: the sound page was visited,
    // a knob is selected and tab 4 is picked.
    session->setSelectedTarget (rateKnob);
    dock->getInspectorTabButton (4).onClick();

    const int before = modeChanges;
    session->newEngineDraft();
    // Asks for more than before rather than for an exact number, because one operation may report
    // the mode more than once.
    EXPECT_GT (modeChanges, before);
    EXPECT_EQ (dock->getWorkspacePage(), 0);
    EXPECT_EQ (dock->getInspectorTab(), 0);
    EXPECT_FALSE (dock->isShowingAllControls());
    EXPECT_EQ (dock->getView(), DockView::draftOverview);

    // The same draft keeps the page the user chose.
    dock->showSoundEngine();
    dock->refreshFromSession();
    EXPECT_EQ (dock->getView(), DockView::sound);
}

TEST_F (CreateDockPanelTest, ShowOperationsMoveBetweenViews)
{
    // Without a draft the draft views do nothing at all.
    const int quiet = modeChanges;
    dock->showVisualEditor();
    dock->showSoundEngine();
    EXPECT_EQ (modeChanges, quiet);
    EXPECT_EQ (dock->getView(), DockView::library);
    EXPECT_TRUE (dock->getEnginePanel().isVisible());

    session->newEngineDraft();
    struct Step
    {
        const char* what;
        // A pointer to member lets one loop run the different show operations.
        void (CreateDockPanel::*op)();
        DockView view;
        int page;
        bool allControls;
    };
    // The rows depend on their order, as each starts in the view the one before it left. Row 2
    // shows that the sound operation is a toggle: called while the sound page is up, it returns to
    // the overview.
    const Step steps[] {
        { "sound", &CreateDockPanel::showSoundEngine, DockView::sound, 1, false },
        { "sound again goes back", &CreateDockPanel::showSoundEngine, DockView::draftOverview, 0, false },
        { "visual editor", &CreateDockPanel::showVisualEditor, DockView::allControls, 0, true },
        { "sound from all controls", &CreateDockPanel::showSoundEngine, DockView::sound, 1, false },
        { "overview", &CreateDockPanel::showDraftOverview, DockView::draftOverview, 0, false },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        // A pick on the sound page opens the inspector (below).
        if (dock->getView() != DockView::sound)
            session->setSelectedTarget (rateKnob);
        // Taken after the selection above, so a mode change caused by picking the knob cannot
        // satisfy the check on the operation itself.
        const int before = modeChanges;
        (dock.get()->*s.op)();
        EXPECT_GT (modeChanges, before);
        EXPECT_EQ (dock->getView(), s.view);
        EXPECT_EQ (dock->getWorkspacePage(), s.page);
        EXPECT_EQ (dock->isShowingAllControls(), s.allControls);
        // Rows 1, 3 and 4 start with the knob selected and so prove the clearing. Rows 2 and 5
        // start on the sound page with nothing selected.
        EXPECT_EQ (session->getSelection().kind, CreateElementKind::none) << "the selection is cleared";
        EXPECT_EQ (dock->getSoundChainPanel().isVisible(), s.view == DockView::sound);
        EXPECT_EQ (dock->getEnginePanel().isVisible(), s.view == DockView::draftOverview);
    }

    // A control picked on the faceplate while the sound page shows opens
    // its inspector, tabs and all, on the visual page; the sound page is
    // one press away again.
    dock->showSoundEngine();
    session->setSelectedTarget (rateKnob);
    EXPECT_EQ (dock->getView(), DockView::inspector);
    EXPECT_EQ (dock->getWorkspacePage(), 0);
    EXPECT_TRUE (dock->getTargetLabel().isVisible());
    EXPECT_TRUE (dock->getAllControlsButton().isVisible());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (dock->getInspectorTabButton (i).isVisible()) << i;
    EXPECT_TRUE (dock->getPlacementPanel().isVisible()) << "the Layout tab's panel";
    EXPECT_FALSE (dock->getSoundChainPanel().isVisible());
    dock->showSoundEngine();
    EXPECT_EQ (dock->getView(), DockView::sound);
    // Picks the knob again to get back to the inspector, where the All Controls button was seen to
    // be visible.
    session->setSelectedTarget (rateKnob);

    dock->getAllControlsButton().onClick();
    EXPECT_EQ (dock->getView(), DockView::allControls);
}

TEST_F (CreateDockPanelTest, LibrarySectionsKeepTheDraftAndItsEdits)
{
    struct Case
    {
        void (CreateDockPanel::*show)();
        const char* section;
    };
    for (const auto& c : { Case { &CreateDockPanel::showEnginesLibrary, "engines" },
                           Case { &CreateDockPanel::showAssetsLibrary, "assets" },
                           Case { &CreateDockPanel::showCoresLibrary, "cores" } })
    {
        SCOPED_TRACE (c.section);
        // Removes the draft resumed in the previous round, so each section starts from exactly one
        // new draft.
        session->closeAllDrafts();
        session->newEngineDraft();
        session->setDraftName ("Edited Before The Library");
        ASSERT_TRUE (session->hasUnsavedChanges());

        (dock.get()->*c.show)();
        // Opening a library section moves the draft from active to suspended. Its name and its
        // unsaved flag are checked after the resume, since parking must neither save nor discard
        // the edits.
        EXPECT_EQ (session->getActiveDraft(), nullptr);
        ASSERT_NE (session->getSuspendedDraft(), nullptr) << "parked, not closed";
        EXPECT_EQ (dock->getView(), DockView::library);
        EXPECT_EQ (dock->getLibrarySection(), c.section);
        // Looks at the last report, so earlier ones do not matter. With no report at all the index
        // is -1, for which StringArray gives an empty string, and the check fails without reading
        // out of range.
        EXPECT_EQ (sections[sections.size() - 1], c.section);

        session->resumeSuspendedDraft();
        ASSERT_NE (session->getActiveDraft(), nullptr);
        EXPECT_EQ (session->getActiveDraft()->name, "Edited Before The Library");
        EXPECT_TRUE (session->hasUnsavedChanges());
    }

    // Nothing to park: the library shows with no draft at all.
    session->closeAllDrafts();
    dock->showEnginesLibrary();
    EXPECT_EQ (session->getSuspendedDraft(), nullptr);
    EXPECT_EQ (dock->getView(), DockView::library);
}

TEST_F (CreateDockPanelTest, GridFlagEchoesOnlyChanges)
{
    // Four calls with true, true, false, false give two reports, true and false; the repeated
    // values are swallowed.
    dock->setGridVisible (true);
    dock->setGridVisible (true);
    dock->setGridVisible (false);
    dock->setGridVisible (false);
    EXPECT_EQ (grid, (std::vector<bool> { true, false }));
    EXPECT_FALSE (dock->isGridVisible());
}

TEST_F (CreateDockPanelTest, OneGridSwitchTurnsTheGridOnEverywhere)
{
    session->newEngineDraft();
    session->setSelectedTarget (rateKnob);
    ASSERT_TRUE (dock->getPlacementPanel().isVisible());

    // A click toggles the button, then runs its handler.
    const auto click = [] (juce::Button& b)
    {
        // The state is set without a notification so that the handler runs once, from the explicit
        // call below, and not a second time through the button.
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        b.onClick();
    };
    click (dock->getPlacementPanel().getButton (CreatePlacementPanel::ButtonId::grid));
    EXPECT_EQ (grid, std::vector<bool> { true }) << "once: the panels' echo fires nothing";
    EXPECT_TRUE (dock->isGridVisible());
    EXPECT_TRUE (dock->getTopologyPanel().isGridVisible());
    EXPECT_TRUE (dock->getPlacementPanel().isGridVisible());

    // At 400 px the map is not shown beside the inspector, yet its switch must already be on from
    // the first click. If it had stayed off, this click would turn it on and report true instead
    // of false.
    click (dock->getTopologyPanel().getGridButton());
    EXPECT_EQ (grid, (std::vector<bool> { true, false }));
    EXPECT_FALSE (dock->getPlacementPanel().isGridVisible());
}

TEST_F (CreateDockPanelTest, InspectorShowsThePanelOfItsTabAndTheMapBesideItWhenWide)
{
    session->newEngineDraft();
    struct Case
    {
        // The width decides whether the map appears beside the inspector, and the tab decides
        // which of the two panels is shown.
        int width, tab;
        bool placement, mapping, topology;
    };
    for (const auto& c : { Case { 400, 1, true, false, false }, Case { 400, 3, false, true, false },
                           Case { 919, 1, true, false, false }, Case { 1000, 1, true, false, true },
                           Case { 1000, 3, false, true, true } })
    {
        SCOPED_TRACE (juce::String (c.width) + " tab " + juce::String (c.tab));
        dock->setSize (c.width, 720);
        // Clearing first makes the next line a real selection, so each row enters the inspector
        // anew before its tab is pressed.
        session->clearSelection();
        session->setSelectedTarget (rateKnob);
        dock->getInspectorTabButton (c.tab).onClick();
        EXPECT_EQ (dock->getPlacementPanel().isVisible(), c.placement);
        EXPECT_EQ (dock->getSoundMappingPanel().isVisible(), c.mapping);
        EXPECT_EQ (dock->getTopologyPanel().isVisible(), c.topology);

        auto& shown = c.placement ? (juce::Component&) dock->getPlacementPanel() : dock->getSoundMappingPanel();
        const int contentW = dock->getBodyContent().getWidth();
        if (c.topology)
        {
            // The map's column is 34 % of the content (300..360), then 10 px.
            const int topW = juce::jlimit (300, 360, contentW * 34 / 100);
            // The division is in whole pixels. A content 984 px wide gives 984 * 34 / 100 = 334
            // for the map, so the panel starts at 344 and takes the remaining 640.
            EXPECT_EQ (dock->getTopologyPanel().getBounds().getWidth(), topW);
            EXPECT_EQ (shown.getX(), topW + 10);
            EXPECT_EQ (shown.getRight(), contentW);
        }
        else
        {
            // The vertical position is masked out with withY and the height is taken from the
            // panel itself, so this pins the left edge and the full content width.
            EXPECT_EQ (shown.getBounds().withY (0), R (0, 0, contentW, shown.getHeight()));
        }
    }

    // The all-controls page is the map alone.
    dock->setSize (400, 720);
    dock->showVisualEditor();
    EXPECT_TRUE (dock->getTopologyPanel().isVisible());
    // The body is the dock less 8 px on the left and right and 10 px at the top and bottom: 400 x
    // 720 leaves 384 x 700, and the map fills it.
    EXPECT_EQ (dock->getTopologyPanel().getBounds(), R (0, 0, 384, 700));
    EXPECT_FALSE (dock->getPlacementPanel().isVisible());

    dock->setLiveFaceplateBounds ({ 0, 60, 700, 364 });
    EXPECT_EQ (dock->getTopologyPanel().getLiveFaceplateBounds(), R (0, 60, 700, 364));
}

TEST_F (CreateDockPanelTest, GeometryFollowsTheDockSize)
{
    struct Case
    {
        int w, h;
        bool compact;
    };
    // The rows sit on both edges of the compact form: 279 wide or 259 high is compact, while 280 x
    // 260 is just large enough for the body.
    for (const auto& c : { Case { 279, 600, true }, Case { 600, 259, true }, Case { 280, 260, false },
                           Case { 400, 700, false } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        dock->setSize (c.w, c.h);
        EXPECT_EQ (dock->getBodyViewport().isVisible(), ! c.compact);
        EXPECT_EQ (dock->getOpenEngineBuilderButton().isVisible(), c.compact);
        // For 279 x 600 the button is at x = 129 / 2 = 64 and y = 572 / 2 + 46 = 332; the odd
        // pixel is lost to integer division.
        if (c.compact)
            EXPECT_EQ (dock->getOpenEngineBuilderButton().getBounds(),
                       R ((c.w - 150) / 2, (c.h - 28) / 2 + 46, 150, 28));
        else
            EXPECT_EQ (dock->getBodyViewport().getBounds(), R (8, 10, c.w - 16, c.h - 20));
    }
    // The last row was not compact, so the button is hidden by now, but its handler still asks the
    // host to detach.
    dock->getOpenEngineBuilderButton().onClick();
    EXPECT_EQ (detachRequests, 1);

    // The library in a body lower than 520 px scrolls; in a taller one the
    // workspace fills it.
    dock->setSize (400, 420);
    // A dock 420 high has a body of 400, less than 520, so the content keeps 520 and scrolls. The
    // scroll bar takes 12 px, which turns the width of 384 into 372.
    EXPECT_EQ (dock->getEnginePanel().getBounds(), R (0, 0, 372, 520));
    dock->setSize (400, 720);
    EXPECT_EQ (dock->getEnginePanel().getBounds(), R (0, 0, 384, 700));

    // The tour takes its card out of the body.
    dock->startGuidedTour();
    // The card strip is 130 px and the gap above it 6, so 564 px remain for the body. Hiding the
    // tour has to give them back.
    EXPECT_EQ (dock->getBodyViewport().getHeight(), 700 - 130 - 6);
    EXPECT_EQ (tour().getBounds(), dock->getLocalBounds());
    // The result is 14, 580, 372 x 126: the right edge at 386 and the bottom at 706 both keep 14
    // px from the edges of the 400 x 720 dock.
    EXPECT_EQ (tour().getCardBounds(), R (14, 10 + 700 - 130, 372, 130 - 4)) << "its preferred place, cut to the inset";
    dock->hideGuidedTour();
    EXPECT_EQ (dock->getBodyViewport().getHeight(), 700);
}

TEST_F (CreateDockPanelTest, OverlayModeFramesTheBackground)
{
    // Paints the dock's own background, without its children, into a fresh transparent image and
    // returns one pixel from the middle of the top row.
    const auto edge = [this]
    {
        juce::Image image (juce::Image::ARGB, dock->getWidth(), dock->getHeight(), true);
        juce::Graphics g (image);
        dock->paint (g);
        return image.getPixelAt (dock->getWidth() / 2, 0); // the frame's top line
    };
    // The normal colour is sampled first and compared later, so the test does not depend on
    // particular theme colours and also proves that leaving the mode restores it.
    const auto plain = edge();
    dock->setOverlayMode (true);
    EXPECT_TRUE (dock->isOverlayMode());
    EXPECT_NE (edge(), plain) << "the accent frame";
    dock->setOverlayMode (false);
    EXPECT_EQ (edge(), plain);
    EXPECT_TRUE (dock->getOptionsButtonScreenBounds().isEmpty());
}

//==============================================================================
TEST_F (CreateDockPanelTest, TourStartsAtNewEngineAndItsActionMakesADraft)
{
    dock->startGuidedTour();
    EXPECT_TRUE (tour().isActive());
    EXPECT_EQ (tourStepId(), "home_new_engine");
    EXPECT_EQ (tour().getRequirement(), "Click New Engine first.");
    EXPECT_EQ (dock->getView(), DockView::library);
    EXPECT_EQ (dock->getLibrarySection(), "engines");

    tour().getNextButton().onClick();
    EXPECT_EQ (tourStepId(), "home_new_engine") << "blocked";

    // The action creates the draft, which meets the step's requirement, so the tour moves on
    // without a press of Next.
    tour().getActionButton().onClick();
    ASSERT_NE (session->getActiveDraft(), nullptr);
    EXPECT_EQ (tourStepId(), "panels_mode");
    EXPECT_EQ (dock->getView(), DockView::draftOverview);
    EXPECT_EQ (tour().getRequirement(), "Pick One Core or Two Cores first.");

    // Started again with a draft, the tour begins on the draft's first step.
    dock->hideGuidedTour();
    dock->startGuidedTour();
    EXPECT_EQ (tourStepId(), "panels_mode");
}

TEST_F (CreateDockPanelTest, TourSettlesWithOnlyAParkedDraft)
{
    // The tour waits at its start while the user parks a draft (the core
    // picker and the library sections do): the start moves on, and nothing
    // may send it back to move on again.
    dock->startGuidedTour();
    ASSERT_EQ (tourStepId(), "home_new_engine");
    session->newEngineDraft();
    // Parking leaves no active draft, so a tour that looked at the active draft alone would go
    // back to its start. The parked one has to count as a draft too.
    session->suspendActiveDraft();

    ASSERT_EQ (session->getActiveDraft(), nullptr);
    ASSERT_NE (session->getSuspendedDraft(), nullptr);
    EXPECT_TRUE (tour().isActive());
    EXPECT_EQ (tourStepId(), "panels_mode");

    // Further refreshes leave it there.
    dock->refreshFromSession();
    dock->showEnginesLibrary();
    EXPECT_EQ (tourStepId(), "panels_mode");
    EXPECT_NE (session->getSuspendedDraft(), nullptr);

    // With no draft at all, draft steps go back to the start.
    session->closeAllDrafts();
    EXPECT_EQ (tourStepId(), "home_new_engine");
}

TEST_F (CreateDockPanelTest, TourSoundStepResumesAParkedDraftOnTheChain)
{
    session->newEngineDraft();
    dock->startGuidedTour();
    session->suspendActiveDraft();
    // Steps are looked up by id, so adding or reordering steps does not break the test.
    tour().goToStep (CreateTutorialStep::findIndex ("dsp_sound_chain"));
    ASSERT_NE (session->getActiveDraft(), nullptr);
    EXPECT_EQ (dock->getView(), DockView::sound);
    EXPECT_EQ (dock->getSoundChainPanel().getView(), SoundChainView::chain);
    // The chain panel gives its target in its own coordinates, while the overlay works in those of
    // its own area, so the rectangle is converted before the comparison.
    const auto expected = tour().getLocalArea (&dock->getSoundChainPanel(),
                                               dock->getSoundChainPanel().getTourTargetBounds());
    EXPECT_EQ (tour().getTargetBounds(), expected);
}

TEST_F (CreateDockPanelTest, TourSaveStepSavesOnlyWhatMayBeSaved)
{
    session->newEngineDraft();
    dock->startGuidedTour();
    tour().goToStep (CreateTutorialStep::findIndex ("review_save"));

    // An empty name blocks saving, and the tour must then not even send the request to the host.
    session->setDraftName ("");
    tour().getActionButton().onClick();
    EXPECT_EQ (saveRequests, 0) << "blockers";

    session->setDraftName ("Saved By The Tour");
    tour().getActionButton().onClick();
    EXPECT_EQ (saveRequests, 1);
    EXPECT_EQ (saveResult, "");
    EXPECT_FALSE (session->hasUnsavedChanges());
    EXPECT_EQ (tour().getRequirement(), "") << "the step is met";

    // The step is already met and the draft has no unsaved changes, so a second press must leave
    // the count at 1.
    tour().getActionButton().onClick();
    EXPECT_EQ (saveRequests, 1) << "nothing unsaved";
}

TEST_F (CreateDockPanelTest, TourRunsFromNewEngineToASavedEngine)
{
    dock->startGuidedTour();
    tour().getActionButton().onClick(); // New Engine
    ASSERT_EQ (tourStepId(), "panels_mode");

    auto w = workspace();
    const auto next = [this] { tour().getNextButton().onClick(); };

    // Each step's requirement holds the tour until the user has done it.
    next();
    EXPECT_EQ (tourStepId(), "panels_mode");
    // Written straight into the panel's state in place of a click on the page. The tour is not
    // told about it and reads it when Next is pressed.
    w.setupSubStep() = 1; // the core count picked
    next();
    ASSERT_EQ (tourStepId(), "sound_core_choice");
    EXPECT_EQ (w.setupSubStep(), 1);
    next();
    EXPECT_EQ (tourStepId(), "sound_core_choice") << tour().getRequirement();
    // Both slots are marked as chosen, since the tour started with the two-slot check still
    // holding it on this step.
    w.slotCoreChosen()[0] = w.slotCoreChosen()[1] = true;
    next();
    ASSERT_EQ (tourStepId(), "core_library_pick");

    // The picker parks the draft and opens the Cores page on Core 1's
    // family; the tour waits for a card.
    auto& workspacePanel = dock->getEnginePanel();
    EXPECT_EQ (session->getActiveDraft(), nullptr);
    ASSERT_NE (session->getSuspendedDraft(), nullptr);
    EXPECT_EQ (tour().getRequirement(), "Select a core recipe first.");
    next();
    EXPECT_EQ (tourStepId(), "core_library_pick");
    // Takes the second card's rectangle from the panel itself, so the click lands on it whatever
    // the layout. The 1 in the name is the same index used below to read the expected core from
    // the family list.
    const auto card = workspacePanel.getHitTargetBounds ("core-card:1");
    ASSERT_FALSE (card.isEmpty());
    workspacePanel.mouseDown (uitest::mouseEvent (workspacePanel, card.getCentre().toFloat()));
    // The pick must reach the parked draft, as there is no active one on this page. The id is kept
    // to check after the resume that it was not lost.
    const auto picked = session->getSuspendedDraft()->nqCore;
    EXPECT_EQ (workspacePanel.getCoresPage().getFamilyCoreIds ()[1], picked);
    next();
    ASSERT_EQ (tourStepId(), "core_recipe_components");
    EXPECT_EQ (tour().getRequirement(), "");
    next();
    ASSERT_EQ (tourStepId(), "dsp_sound_chain");
    ASSERT_NE (session->getActiveDraft(), nullptr) << "the sound step resumes the parked draft";
    EXPECT_EQ (session->getActiveDraft()->nqCore, picked);
    EXPECT_EQ (dock->getView(), DockView::sound);
    next();
    ASSERT_EQ (tourStepId(), "panels_size");
    EXPECT_EQ (dock->getView(), DockView::draftOverview);
    EXPECT_EQ (w.setupSubStep(), 4);
    // The size page shows the draft's size selected: that is the choice, so
    // the tour, like Next, goes on.
    EXPECT_TRUE (w.canvasChosen());
    EXPECT_EQ (tour().getRequirement(), "");
    next();
    ASSERT_EQ (tourStepId(), "base_panel_import");
    next();
    ASSERT_EQ (tourStepId(), "assets_required");
    EXPECT_EQ (w.setupStep(), 1);
    next();
    ASSERT_EQ (tourStepId(), "profile_fields");
    EXPECT_EQ (w.setupStep(), 2);
    session->setDraftName ("Tour Engine");
    next();
    ASSERT_EQ (tourStepId(), "review_save");
    EXPECT_EQ (w.setupStep(), 3);
    // Next on the unsaved engine must not leave the step; the requirement read afterwards says
    // what holds it.
    next();
    EXPECT_EQ (tour().getRequirement(), "Save the engine first.");
    tour().getActionButton().onClick(); // Save engine
    // These two stop the test at a failed save, because the steps after it and the library check
    // at the end depend on the stored engine.
    ASSERT_EQ (saveRequests, 1);
    ASSERT_EQ (saveResult, "");
    next();
    ASSERT_EQ (tourStepId(), "engine_profile_edit");

    int finished = 0;
    tour().onFinished = [&finished] { ++finished; };
    // Next on the last step ends the tour, and the handler has to run exactly once.
    next();
    EXPECT_EQ (finished, 1);
    EXPECT_FALSE (tour().isActive());

    // The engine is in the library under its name.
    bool found = false;
    // Searches by name and keeps an earlier match, so other engines in the library and their order
    // do not matter.
    for (const auto& item : session->listLibraryEngines())
        found = found || item.name == "Tour Engine";
    EXPECT_TRUE (found);
}

TEST_F (CreateDockPanelTest, SurvivesOddSizesAndUnsetCallbacks)
{
    // A second dock on the same session with none of its callbacks set. Calling an empty
    // std::function throws, so the calls below pass only if the dock checks before it calls its
    // host.
    CreateDockPanel bare (*session);
    // Covers no area at all, a single pixel, a very large dock, and 300 x 261, which is just above
    // the compact limit.
    for (const auto size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 12000, 9000 }, { 300, 261 } })
    {
        bare.setSize (size.x, size.y);
        bare.startGuidedTour();
        bare.getTutorialOverlay().getActionButton().onClick();
        bare.showSoundEngine();
        bare.getOpenEngineBuilderButton().onClick();
        // The notice from this selection refreshes the fixture's own dock and not the bare one, so
        // the odd target is also met by a dock with all its callbacks set.
        session->setSelectedTarget ({ (CreateElementKind) 42, "nonsense", "?", "nope" });
        bare.showEnginesLibrary();
        bare.hideGuidedTour();
    }
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    bare.setSize (300, 200);
    // Unlike the plain paint call used for the overlay frame, this draws the children too. At 200
    // px high the dock is in its compact form.
    bare.paintEntireComponent (g, true);
    // There is nothing to compare: the test passes by getting here without a crash or an
    // exception.
    SUCCEED();
}
