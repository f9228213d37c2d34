// Create's hosting on a real processor, session and dock, in a fake editor
// that is its faceplate port: opening docked, over the faceplate when
// narrow, and detached; closing, saving and discarding with their
// questions; the options menu's actions; the breadcrumbs and log lines; the
// session's notices reaching the faceplate; the faceplate preview of library
// assets; a window closed by its own header; and the teardown with a
// question or a window still open.

#include "CreateHostingFixture.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Dock/CreateSelectionOverlay.h"
#include "Create/Model/CreateSession.h"
#include "Editor/CreateHosting/CreateHostRules.h"
#include "Editor/CreateHosting/DetachedCreateWindow.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/Diagnostics/SessionLog.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

namespace ch = marivolute::createhost;
using hostingtest::baseHeight;
using hostingtest::baseWidth;

namespace
{
/** The hosting's own Create lines (the session writes others of the same
    type), oldest first. */
juce::StringArray hostingLines (MarivoluteAudioProcessor& processor)
{
    static const juce::StringArray ownLines { "opened: docked", "closed", "detached window", "docked window",
                                              "saved draft", "save failed", "discarded draft", "options menu" };
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (processor.getSessionLog()->getEventsAsText()))
        if (line.contains ("[BUILDER_BETA] "))
            if (const auto text = line.fromFirstOccurrenceOf ("[BUILDER_BETA] ", false, false); ownLines.contains (text))
                lines.add (text);
    return lines;
}

juce::Button* tabTitled (juce::Component& header, const juce::String& title)
{
    for (auto* child : header.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getTitle() == title)
            return b;
    return nullptr;
}

class CreateHosting : public hostingtest::HostingTest
{
protected:
    /** Lines written since the last call. */
    juce::StringArray newLines()
    {
        const auto all = hostingLines (*processor);
        juce::StringArray fresh;
        for (int i = seen; i < all.size(); ++i)
            fresh.add (all[i]);
        seen = all.size();
        return fresh;
    }

    static juce::String joined (const juce::StringArray& lines) { return lines.joinIntoString (" | "); }

    CreateSession& session() { return *hosting->getCreateSession(); }
    marivolute::create::CreateDockPanel& dock() { return *hosting->getCreateDock(); }

    /** A new draft the review lets through, unsaved. */
    void startDraft (const char* name = "Glass Choir")
    {
        session().newEngineDraft();
        session().setDraftName (name);
        ASSERT_TRUE (session().hasUnsavedChanges());
    }

    int seen = 0;
};

class CreateHostingWindows : public CreateHosting
{
protected:
    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        ASSERT_EQ (uitest::modalCount(), 0);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        CreateHosting::TearDown();
        uitest::pumpPending();
    }
};
} // namespace

//==============================================================================
TEST_F (CreateHosting, OpeningDocksBesideTheFaceplateAndASecondOpeningReusesTheWorkspace)
{
    auto& h = build();
    EXPECT_EQ (h.getCreateSession(), nullptr); // built on first use

    h.openCreate();
    EXPECT_TRUE (h.isCreateOpen());
    EXPECT_EQ (fake.dockedWidths, std::vector<int> { 360 });
    EXPECT_EQ (fake.getWidth(), 998);
    EXPECT_FALSE (h.isCreateOverlayMode());
    ASSERT_NE (h.getCreateDock(), nullptr);
    EXPECT_EQ (dock().getParentComponent(), &fake);
    EXPECT_TRUE (dock().isVisible());
    EXPECT_EQ (dock().getBounds(), juce::Rectangle<int> (638, 56, 360, 330));
    EXPECT_EQ (h.getHomeSection(), "engines");
    EXPECT_FALSE (h.getSelectionOverlay()->isVisible()); // no draft yet
    EXPECT_EQ (joined (newLines()), "opened: docked");

    // Create's parts over the faceplate, the header and the drawer above them.
    const auto& children = fake.getChildren();
    const auto at = [&children] (juce::Component* c) { return children.indexOf (c); };
    EXPECT_LT (at (h.getSelectionOverlay()), at (&dock()));
    EXPECT_LT (at (&dock()), at (header.get()));
    EXPECT_LT (at (header.get()), at (&drawer));
    EXPECT_EQ (at (&drawer), children.size() - 1);

    auto* firstSession = h.getCreateSession();
    auto* firstDock = h.getCreateDock();
    startDraft();
    EXPECT_TRUE (h.getSelectionOverlay()->isVisible());
    session().closeAllDrafts();
    h.closeCreate();
    EXPECT_FALSE (h.isCreateOpen());
    EXPECT_EQ (fake.getWidth(), 638);
    EXPECT_EQ (fake.dockedWidths.back(), 0);
    EXPECT_FALSE (dock().isVisible());

    h.openCreate();
    EXPECT_EQ (h.getCreateSession(), firstSession);
    EXPECT_EQ (h.getCreateDock(), firstDock);
    EXPECT_EQ (session().getActiveDraft(), nullptr); // started again on the library
    EXPECT_EQ (dock().getLibrarySection(), "engines");
}

TEST_F (CreateHosting, ANarrowEditorPutsTheDockOverTheFaceplateAndAWideOneBesideIt)
{
    auto& h = build();
    h.openCreate();
    ASSERT_EQ (fake.getWidth(), 998);

    struct Case
    {
        int width;
        bool overlay;
        int dockX;
    };
    for (const auto c : { Case { 638, true, 278 }, Case { 990, false, 638 }, Case { 989, true, 629 }, Case { 998, false, 638 } })
    {
        fake.setSize (c.width, baseHeight);
        EXPECT_EQ (h.isCreateOverlayMode(), c.overlay) << c.width;
        EXPECT_EQ (dock().isOverlayMode(), c.overlay) << c.width;
        EXPECT_EQ (dock().getX(), c.dockX) << c.width;
    }
}

TEST_F (CreateHosting, ClosingWithoutUnsavedEditsAsksNothing)
{
    auto& h = build();
    h.openCreate();
    newLines();
    h.closeCreate();
    EXPECT_FALSE (h.isCreateOpen());
    EXPECT_EQ (h.getCreateDialogs().getNumOpen(), 0);
    EXPECT_EQ (fake.getWidth(), 638);
    EXPECT_EQ (joined (newLines()), "closed");

    // Closing again logs nothing: Create was not open.
    h.finishCloseCreate();
    EXPECT_EQ (joined (newLines()), "");
}

TEST_F (CreateHosting, BreadcrumbsFollowTheDraftSelectionAndAuditionedCore)
{
    auto& h = build();
    h.openCreate();
    auto crumb = ch::sessionBreadcrumb (session());
    EXPECT_EQ (crumb.title, "Library");
    EXPECT_EQ (crumb.subtitle, "Home");
    EXPECT_FALSE (crumb.inDraft);

    session().newEngineDraft();
    session().setDraftName ("  ");
    session().setHqAudition (true);
    crumb = ch::sessionBreadcrumb (session());
    EXPECT_EQ (crumb.title, "New Engine");
    EXPECT_EQ (crumb.subtitle, "Draft overview / Core 2");
    EXPECT_TRUE (crumb.inDraft);
    // The selector shows the draft's name with nothing selected.
    EXPECT_EQ (selector.getSelectedId(), 0);
    EXPECT_EQ (selector.getTextWhenNothingSelected(), "New Engine");

    marivolute::create::CreateSelectedTarget rate;
    rate.kind = marivolute::create::CreateElementKind::rotaryControl;
    rate.id = "rate";
    rate.label = "Rate Knob";
    rate.parameter = "rate";
    session().setSelectedTarget (rate);
    session().setTwoCoreEngine (false);
    EXPECT_EQ (ch::sessionBreadcrumb (session()).subtitle, "Rate Knob / Single core");

    // Closing empties the selector's placeholder again, and the faceplate
    // shows the engine that plays.
    session().closeAllDrafts();
    const int restoredBefore = fake.engineVisualsRestored;
    h.closeCreate();
    EXPECT_EQ (selector.getTextWhenNothingSelected(), "");
    EXPECT_GT (fake.engineVisualsRestored, restoredBefore);
}

TEST_F (CreateHosting, HomeSectionsReachTheHeaderFromEveryEntry)
{
    auto& h = build();
    h.openCreate();
    const std::pair<const char*, const char*> cases[] = { { " DSP ", "cores" }, { "Assets", "assets" }, { "library", "engines" } };
    for (const auto& [in, out] : cases)
    {
        h.setHomeSection (in);
        EXPECT_EQ (h.getHomeSection(), out) << in;
    }
    // The dock's own section switch reaches the hosting.
    dock().showCoresLibrary();
    EXPECT_EQ (h.getHomeSection(), "cores");
    h.onLibraryAssets();
    EXPECT_EQ (h.getHomeSection(), "assets");
    EXPECT_EQ (dock().getLibrarySection(), "assets");
}

TEST_F (CreateHosting, OptionsMenuTogglesAndPreviewChoicesAct)
{
    auto& h = build();
    h.openCreate();
    startDraft();
    auto* overlay = h.getSelectionOverlay();
    ASSERT_TRUE (overlay->isVisible());

    h.handleCreateOptionsMenuResult (ch::optionid::selectionOverlay);
    EXPECT_FALSE (overlay->isVisible());
    h.handleCreateOptionsMenuResult (ch::optionid::selectionOverlay);
    EXPECT_TRUE (overlay->isVisible());

    h.handleCreateOptionsMenuResult (ch::optionid::previewCore2);
    EXPECT_TRUE (session().getHqAudition());
    h.handleCreateOptionsMenuResult (ch::optionid::previewCore1);
    EXPECT_FALSE (session().getHqAudition());

    // Ids outside the menu do nothing.
    for (int id : { 0, -3, 17, 99 })
        h.handleCreateOptionsMenuResult (id);
    EXPECT_TRUE (h.isCreateOpen());
    EXPECT_NE (session().getActiveDraft(), nullptr);

    // Confirm-before-discard off: the menu's discard reverts at once.
    h.handleCreateOptionsMenuResult (ch::optionid::confirmDiscard);
    newLines();
    h.handleCreateOptionsMenuResult (ch::optionid::discard);
    EXPECT_EQ (h.getCreateDialogs().getNumOpen(), 0);
    EXPECT_EQ (session().getActiveDraft()->name, session().getActiveBaseline()->name); // back to its baseline
    EXPECT_NE (session().getActiveDraft()->name, "Glass Choir");
    EXPECT_EQ (joined (newLines()), "discarded draft");

    // Close from the menu, with nothing left to lose.
    session().closeAllDrafts();
    h.handleCreateOptionsMenuResult (ch::optionid::close);
    EXPECT_FALSE (h.isCreateOpen());
}

TEST_F (CreateHosting, AFaceplateClickSelectsTheBackgroundOnlyWhileDocked)
{
    auto& h = build();
    h.openCreate();
    startDraft();

    fake.mouseDown (uitest::mouseEvent (fake, { 100.0f, 200.0f }));
    EXPECT_EQ (session().getSelection().id, "background");
    EXPECT_EQ (session().getSelection().label, "Background");

    session().clearSelection();
    fake.mouseDown (uitest::mouseEvent (fake, { 700.0f, 200.0f })); // beside the faceplate
    EXPECT_EQ (session().getSelection().kind, marivolute::create::CreateElementKind::none);
}

TEST_F (CreateHosting, AClickOnTheDockOverTheFaceplatePicksNothingBeneathIt)
{
    auto& h = build();
    h.openCreate();
    startDraft();
    fake.setSize (baseWidth, baseHeight);
    ASSERT_TRUE (h.isCreateOverlayMode());
    auto* overlay = h.getSelectionOverlay();
    ASSERT_TRUE (overlay->isVisible());

    // A button of the dock lying over the faceplate's background: the
    // overlay hears the click as the editor's mouse listener.
    auto& button = dock().getAllControlsButton();
    auto& target = button.isShowing() || button.getWidth() > 0 ? static_cast<juce::Component&> (button)
                                                                : static_cast<juce::Component&> (dock());
    const auto inEditor = fake.getLocalPoint (&target, target.getLocalBounds().getCentre());
    ASSERT_TRUE (fake.faceplateBounds().drawn.contains (inEditor));
    const auto local = target.getLocalBounds().getCentre().toFloat();
    overlay->mouseDown (uitest::mouseEvent (target, local));
    overlay->mouseUp (uitest::mouseEvent (target, local));
    EXPECT_EQ (session().getSelection().kind, marivolute::create::CreateElementKind::none);

    // A click on the faceplate itself, left of the dock, does pick.
    const juce::Point<float> faceplatePoint (40.0f, 250.0f);
    overlay->mouseDown (uitest::mouseEvent (*overlay, faceplatePoint));
    overlay->mouseUp (uitest::mouseEvent (*overlay, faceplatePoint));
    EXPECT_NE (session().getSelection().kind, marivolute::create::CreateElementKind::none);
}

TEST_F (CreateHosting, TheOverlayTakesTheFaceplatesTargetsAndTheirControls)
{
    auto& h = build();
    h.openCreate();
    startDraft();
    auto* overlay = h.getSelectionOverlay();
    juce::StringArray ids;
    for (const auto& t : overlay->getTargets())
        ids.add (t.id);
    EXPECT_EQ (ids.joinIntoString (" "), "rate depth offset width color mix hq background");
    EXPECT_EQ (overlay->getTargets().back().currentBounds(), fake.faceplateBounds().drawn);

    // A click on a control's readout picks the control.
    const auto centre = fake.readouts[3].getLocalBounds().getCentre().toFloat();
    overlay->mouseDown (uitest::mouseEvent (fake.readouts[3], centre));
    overlay->mouseUp (uitest::mouseEvent (fake.readouts[3], centre));
    EXPECT_EQ (session().getSelection().id, "width");
}

TEST_F (CreateHosting, SessionNoticesReachTheFaceplateThroughThePort)
{
    auto& h = build();
    h.openCreate();
    startDraft();

    // A visual notice shows the visual and lays the faceplate out once: the
    // overlay asks for the targets once.
    auto visual = session().getActiveDraft()->visual;
    visual.mix_control_hidden = true;
    fake.visualsShown.clear();
    fake.targetQueries = 0;
    session().onVisualChanged (visual);
    ASSERT_EQ (fake.visualsShown.size(), 1u);
    EXPECT_TRUE (fake.visualsShown[0].mix_control_hidden);
    EXPECT_EQ (fake.targetQueries, 1);

    // A library engine deleted while a draft is open: the lists change, the
    // faceplate keeps the draft.
    const int restored = fake.engineVisualsRestored, changes = fake.libraryChanges;
    session().onEngineDeleted (false);
    EXPECT_EQ (fake.libraryChanges, changes + 1);
    EXPECT_EQ (fake.engineVisualsRestored, restored);

    // Without a draft it shows the engine that plays again.
    session().closeAllDrafts();
    session().onEngineDeleted (true);
    EXPECT_GT (fake.libraryChanges, changes + 1);
    EXPECT_GT (fake.engineVisualsRestored, restored);

    // The Text tab's preview reads the faceplate's readouts.
    EXPECT_EQ (dock().getValueTextPanel().valueTextFor ("depth"), "readout of depth");
}

TEST_F (CreateHosting, LiveAssetPreviewsKeepTheFirstBackupAndEndWithTheMode)
{
    auto& h = build();
    h.openCreate();
    const auto before = fake.shown;

    marivolute::EngineAssetRef knob;
    knob.role = "rate_knob";
    knob.index = 30;
    h.showAssetPreview (knob);
    EXPECT_EQ (fake.shown.rate_knob_sprite, 23);

    marivolute::EngineAssetRef mix;
    mix.role = "mix_knob";
    mix.index = 4;
    h.showAssetPreview (mix);
    EXPECT_EQ (fake.shown.mix_knob_sprite, 4);
    // Each preview starts from the visual before the first one.
    EXPECT_EQ (fake.shown.rate_knob_sprite, before.rate_knob_sprite);

    // Not previewable: held by the overlay, nothing on the faceplate.
    marivolute::EngineAssetRef other;
    other.role = "library_asset";
    other.name = "Notes";
    const auto shownBefore = fake.visualsShown.size();
    h.showAssetPreview (other);
    EXPECT_EQ (h.getAssetPreviewOverlay()->asset.name, "Notes");
    EXPECT_FALSE (h.getAssetPreviewOverlay()->isVisible());
    EXPECT_EQ (fake.visualsShown.size(), shownBefore);

    // The dock's mode change ends the preview: the visual from before.
    dock().onModeChanged();
    EXPECT_EQ (fake.shown.mix_knob_sprite, before.mix_knob_sprite);
    EXPECT_EQ (fake.shown.rate_knob_sprite, before.rate_knob_sprite);
    EXPECT_EQ (h.getAssetPreviewOverlay()->asset.name, "");

    // Ending again shows nothing more.
    const auto shownAfter = fake.visualsShown.size();
    dock().onModeChanged();
    EXPECT_EQ (fake.visualsShown.size(), shownAfter);
}

//==============================================================================
TEST_F (CreateHostingWindows, TheCloseQuestionFollowsItsAnswer)
{
    struct Case
    {
        const char* name;
        ch::CloseAnswer answer;
        const char* draftName;
        bool staysOpen;
        const char* lines;
        int dialogsAfter; // a failed save shows its own
    };
    const Case cases[] = {
        { "cancel", ch::CloseAnswer::cancel, "Glass Choir", true, "", 0 },
        { "discard", ch::CloseAnswer::discard, "Glass Choir", false, "discarded draft | closed", 0 },
        { "save", ch::CloseAnswer::save, "Glass Choir", false, "saved draft | closed", 0 },
        { "save refused", ch::CloseAnswer::save, "", true, "save failed", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& h = build();
        h.openCreate();
        startDraft (c.draftName);
        const auto enginesBefore = processor->getCustomEngineManager()->engines.size();
        newLines();

        h.closeCreate();
        ASSERT_EQ (h.getCreateDialogs().getNumOpen(), 1);
        EXPECT_EQ (h.getCreateDialogs().getNewest()->getName(), "Unsaved Create Edits");
        EXPECT_TRUE (h.isCreateOpen()); // nothing happens before the answer

        ASSERT_TRUE (h.getCreateDialogs().answerNewest ((int) c.answer));
        EXPECT_EQ (h.isCreateOpen(), c.staysOpen);
        EXPECT_EQ (joined (newLines()), c.lines);
        ASSERT_EQ (h.getCreateDialogs().getNumOpen(), c.dialogsAfter);
        if (c.dialogsAfter == 1)
        {
            EXPECT_EQ (h.getCreateDialogs().getNewest()->getName(), "Create Save Failed");
            EXPECT_TRUE (session().hasUnsavedChanges()); // nothing half-saved
            EXPECT_EQ (processor->getCustomEngineManager()->engines.size(), enginesBefore);
        }
        if (c.answer == ch::CloseAnswer::save && ! c.staysOpen)
            EXPECT_EQ (processor->getCustomEngineManager()->engines.size(), enginesBefore + 1);

        fake.hosting = nullptr;
        hosting.reset();
        uitest::pumpPending();
        EXPECT_EQ (uitest::modalCount(), 0);
    }
}

TEST_F (CreateHostingWindows, DiscardAsksOnlyWhenConfirmationIsOnAndThereIsSomethingToLose)
{
    struct Case
    {
        bool confirm, unsaved;
        bool asks;
    };
    for (const auto c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false } })
    {
        SCOPED_TRACE (juce::String (c.confirm ? "confirm" : "no confirm") + (c.unsaved ? ", unsaved" : ", saved"));
        auto& h = build();
        h.openCreate();
        if (! c.confirm)
            h.handleCreateOptionsMenuResult (ch::optionid::confirmDiscard);
        startDraft();
        if (! c.unsaved)
            ASSERT_TRUE (h.saveCreateDraft());
        newLines();

        dock().onDiscardRequested();
        EXPECT_EQ (h.getCreateDialogs().getNumOpen(), c.asks ? 1 : 0);
        if (c.asks)
        {
            EXPECT_EQ (h.getCreateDialogs().getNewest()->getName(), "Discard Create Edits");
            h.getCreateDialogs().answerNewest (0); // Cancel keeps the edits
            EXPECT_EQ (session().getActiveDraft()->name, "Glass Choir");
            EXPECT_EQ (joined (newLines()), "");
            dock().onDiscardRequested();
            h.getCreateDialogs().answerNewest (1);
        }
        // Back to the baseline: the new engine's own name, or the one saved.
        EXPECT_EQ (session().getActiveDraft()->name, session().getActiveBaseline()->name);
        EXPECT_EQ (session().getActiveDraft()->name == "Glass Choir", ! c.unsaved);
        EXPECT_EQ (joined (newLines()), "discarded draft");
    }
}

TEST_F (CreateHostingWindows, ClosingWithoutSavingBringsBackTheEngineCreateWasOpenedFrom)
{
    processor->setActiveEngine (2);
    auto& h = build(); // the selector names the engine that plays
    h.openCreate();
    startDraft();
    h.closeCreate();
    const int restored = fake.engineVisualsRestored;
    h.getCreateDialogs().answerNewest ((int) ch::CloseAnswer::discard);

    ASSERT_FALSE (h.isCreateOpen());
    EXPECT_EQ (processor->getActiveEngineIndex(), 2);
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    EXPECT_GT (fake.engineVisualsRestored, restored); // the faceplate follows

    // After a save the saved engine stays.
    h.openCreate();
    startDraft ("Kept Engine");
    ASSERT_TRUE (h.saveCreateDraft());
    const auto saved = processor->getCustomEngineId();
    ASSERT_FALSE (saved.isNull());
    h.closeCreate();
    EXPECT_EQ (processor->getCustomEngineId(), saved);

    // Opened from the custom engine, a discarded draft brings it back too.
    h.openCreate();
    processor->setActiveEngine (3);
    startDraft();
    h.closeCreate();
    h.getCreateDialogs().answerNewest ((int) ch::CloseAnswer::discard);
    EXPECT_EQ (processor->getCustomEngineId(), saved);
}

TEST_F (CreateHostingWindows, ASaveOverAnotherHostsSaveAsksAndFollowsTheAnswer)
{
    using Over = CreateSession::OverOtherSave;
    const struct
    {
        Over answer;
        const char* onDisk; // the engine's own document afterwards
        bool copied;
    } cases[] = { { Over::ask, "other host", false }, { Over::overwrite, "this window", false },
                  { Over::keepBoth, "other host", true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.answer);
        auto& h = build();
        h.openCreate();
        startDraft ("Shared");
        ASSERT_TRUE (h.saveCreateDraft());
        const auto id = processor->getCustomEngineId();
        auto& library = *processor->getCustomEngineManager();
        {
            CustomEngineManager elsewhere (library.getEnginesFolder().getFullPathName());
            elsewhere.findEngine (id)->description = "other host";
            ASSERT_TRUE (elsewhere.saveEngine (id));
        }
        session().setDraftDescription ("this window");
        const auto enginesBefore = library.engines.size();

        EXPECT_FALSE (h.saveCreateDraft());
        ASSERT_EQ (h.getCreateDialogs().getNumOpen(), 1);
        EXPECT_EQ (h.getCreateDialogs().getNewest()->getName(), "Engine Saved Elsewhere");
        h.getCreateDialogs().answerNewest ((int) c.answer);
        uitest::pumpPending();

        EXPECT_EQ (h.getCreateDialogs().getNumOpen(), 0);
        EXPECT_TRUE (library.getEngineFile (id).loadFileAsString().contains (c.onDisk));
        EXPECT_EQ (library.engines.size(), enginesBefore + (c.copied ? 1 : 0));
        EXPECT_EQ (session().hasUnsavedChanges(), c.answer == Over::ask) << "going back keeps the edit open";
        if (c.copied)
            EXPECT_EQ (library.findEngine (processor->getCustomEngineId())->name, "Shared Copy");
    }
}

TEST_F (CreateHostingWindows, ACustomEntryEngineDeletedMeanwhileComesBackAsItsFactoryColour)
{
    auto& h = build();
    h.openCreate();
    startDraft ("Short Lived");
    ASSERT_TRUE (h.saveCreateDraft());
    h.closeCreate();
    const auto custom = processor->getCustomEngineId();
    ASSERT_FALSE (custom.isNull());
    const int colour = processor->getActiveEngineIndex();

    h.openCreate(); // entered from the custom engine
    ASSERT_TRUE (session().deleteLibraryEngine (custom));
    startDraft();
    h.closeCreate();
    h.getCreateDialogs().answerNewest ((int) ch::CloseAnswer::discard);

    EXPECT_FALSE (h.isCreateOpen());
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    EXPECT_EQ (processor->getActiveEngineIndex(), juce::jlimit (0, 4, colour));
}

TEST_F (CreateHostingWindows, DetachingMovesTheDockIntoItsOwnWindowAndBack)
{
    auto& h = build();
    h.openCreate();
    newLines();

    h.detachCreateWindow();
    auto* window = h.getDetachedCreateWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (h.isCreateDetached());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), "Create");
    EXPECT_EQ (window->getWidth(), 520);
    EXPECT_EQ (window->getHeight(), 520);
    ASSERT_NE (window->getShell(), nullptr);
    EXPECT_EQ (dock().getParentComponent(), window->getShell()); // one owner at a time
    EXPECT_EQ (fake.getIndexOfChildComponent (&dock()), -1);
    EXPECT_EQ (fake.getWidth(), 638);
    EXPECT_FALSE (h.getSelectionOverlay()->isVisible());
    ASSERT_NE (window->getHeader(), nullptr);

    // Detaching twice changes nothing; the toggle only brings it forward.
    h.detachCreateWindow();
    EXPECT_EQ (h.getDetachedCreateWindow(), window);
    h.toggleCreate();
    EXPECT_EQ (h.getDetachedCreateWindow(), window);
    EXPECT_TRUE (h.isCreateOpen());

    juce::Component::SafePointer<juce::Component> gone (window);
    h.handleCreateOptionsMenuResult (ch::optionid::window);
    EXPECT_EQ (h.getDetachedCreateWindow(), nullptr);
    EXPECT_EQ (dock().getParentComponent(), &fake);
    EXPECT_EQ (fake.getWidth(), 998);
    EXPECT_EQ (joined (newLines()), "detached window | docked window");
    // The window hid at once and goes once the message loop runs.
    ASSERT_NE (gone, nullptr);
    EXPECT_FALSE (gone->isVisible());
    uitest::pumpPending();
    EXPECT_EQ (gone, nullptr);

    // Docking when docked does nothing.
    h.dockCreateWindow();
    EXPECT_EQ (joined (newLines()), "");
}

namespace
{
/** The fake editor inside a window of the host's, as a plug-in wrapper
    embeds an editor: a plain component on the desktop around it. */
class CreateHostingInAHostWindow : public CreateHostingWindows
{
protected:
    void SetUp() override
    {
        CreateHostingWindows::SetUp();
        if (IsSkipped())
            return;
        hostWindow.setSize (1200, baseHeight);
        hostWindow.addAndMakeVisible (fake);
        hostWindow.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        hostWindow.setVisible (true);
    }

    void TearDown() override
    {
        CreateHostingWindows::TearDown();
        hostWindow.removeFromDesktop();
        hostWindow.removeChildComponent (&fake);
    }

    /** Opens Create docked and waits until the dock shows. */
    void openAndShow()
    {
        hosting->openCreate();
        ASSERT_EQ (fake.getWidth(), 998);
        ASSERT_TRUE (uitest::pumpUntil ([this] { return dock().isVisible(); })) << "the dock never showed";
    }

    static void pumpFor (int milliseconds)
    {
        uitest::pumpUntil ([] { return false; }, milliseconds);
    }

    /** The widths the editor was given since the call before. */
    std::vector<int> newWidths()
    {
        std::vector<int> fresh (fake.dockedWidths.begin() + (long) widthsSeen, fake.dockedWidths.end());
        widthsSeen = fake.dockedWidths.size();
        return fresh;
    }

    juce::Component hostWindow;
    size_t widthsSeen = 0;
};
} // namespace

// In a host's window the dock goes at once and the editor keeps its width,
// laid out without the dock, until the host has had its turns; then it
// narrows. Closing and moving Create into its window alike.
TEST_F (CreateHostingInAHostWindow, TheDockGoesAtOnceAndTheEditorNarrowsOnlyAfterTheHostsTurns)
{
    for (const bool detach : { false, true })
    {
        SCOPED_TRACE (detach ? "detached" : "closed");
        auto& h = build();
        openAndShow();
        newWidths();

        if (detach)
            h.detachCreateWindow();
        else
            h.closeCreate();
        EXPECT_EQ (h.isCreateOpen(), detach);
        EXPECT_FALSE (h.isCreateDocked());
        EXPECT_TRUE (h.holdsDockRoom());
        EXPECT_FALSE (dock().getParentComponent() == &fake && dock().isVisible());
        EXPECT_EQ (fake.getWidth(), 998);
        EXPECT_TRUE (newWidths().empty());

        ASSERT_TRUE (uitest::pumpUntil ([this] { return fake.getWidth() == baseWidth; })) << "the editor kept the dock's room";
        EXPECT_EQ (newWidths(), std::vector<int> { 0 });
        EXPECT_FALSE (h.holdsDockRoom());
        h.finishCloseCreate();
        uitest::pumpPending();
    }
}

// Opened again before the host's turns are over, Create takes the room it
// still has: the editor never narrows in between. Deleted meanwhile, the
// hosting asks the editor for nothing more.
TEST_F (CreateHostingInAHostWindow, TheRoomHeldIsTakenAgainOrLeftWithTheHosting)
{
    auto& h = build();
    openAndShow();
    newWidths();
    h.closeCreate();
    h.openCreate();
    EXPECT_TRUE (h.isCreateDocked());
    ASSERT_TRUE (uitest::pumpUntil ([this] { return dock().isVisible(); }));
    pumpFor (400);
    EXPECT_EQ (fake.getWidth(), 998);
    for (const int width : newWidths())
        EXPECT_NE (width, 0);

    h.closeCreate();
    fake.hosting = nullptr;
    hosting.reset();
    pumpFor (400);
    EXPECT_TRUE (newWidths().empty());
    EXPECT_EQ (fake.getWidth(), 998);
}

TEST_F (CreateHostingWindows, DetachedTheFaceplateKeepsShowingTheSelectionAndTheInspectorSaysWhereToPick)
{
    auto& h = build();
    h.openCreate();
    startDraft();
    auto* overlay = h.getSelectionOverlay();
    auto click = [overlay] (juce::Component& control)
    {
        const auto centre = control.getLocalBounds().getCentre().toFloat();
        overlay->mouseDown (uitest::mouseEvent (control, centre));
        overlay->mouseUp (uitest::mouseEvent (control, centre));
        uitest::pumpPending();
    };
    click (fake.controls[0]);
    ASSERT_EQ (session().getSelection().id, "rate");
    EXPECT_FALSE (dock().getTargetDetailLabel().getText().contains ("All Controls"));

    h.detachCreateWindow();
    ASSERT_TRUE (h.isCreateDetached());
    uitest::pumpPending();

    // The plug-in's window still marks the selected control, over the
    // faceplate's controls...
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getSelectedTarget().id, "rate");
    EXPECT_GT (fake.getIndexOfChildComponent (overlay), fake.getIndexOfChildComponent (&fake.controls[0]));
    // ...but takes no click from them: a click plays the faceplate and picks nothing.
    bool clicks = true, childClicks = true;
    overlay->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    click (fake.controls[1]);
    EXPECT_EQ (session().getSelection().id, "rate");

    // The window's inspector says where controls are chosen instead, and
    // that choice is on screen.
    EXPECT_TRUE (dock().getTargetDetailLabel().getText().contains ("All Controls")) << dock().getTargetDetailLabel().getText();
    EXPECT_TRUE (dock().getAllControlsButton().isShowing());

    // Docked again, a click on the faceplate picks as before.
    h.dockCreateWindow();
    uitest::pumpPending();
    overlay->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    click (fake.controls[1]);
    EXPECT_EQ (session().getSelection().id, "depth");
    EXPECT_FALSE (dock().getTargetDetailLabel().getText().contains ("All Controls"));
}

TEST_F (CreateHostingWindows, TheWindowsCloseButtonClosesCreateAfterTheQuestion)
{
    auto& h = build();
    h.openCreate();
    startDraft();
    h.detachCreateWindow();
    h.getDetachedCreateWindow()->closeButtonPressed();
    EXPECT_NE (h.getDetachedCreateWindow(), nullptr); // posted, not yet run
    ASSERT_TRUE (uitest::pumpUntil ([&h] { return h.getCreateDialogs().getNumOpen() == 1; }));
    h.getCreateDialogs().answerNewest ((int) ch::CloseAnswer::discard);
    EXPECT_FALSE (h.isCreateOpen());
    EXPECT_EQ (h.getDetachedCreateWindow(), nullptr);
    EXPECT_EQ (fake.getWidth(), 638);
}

TEST_F (CreateHostingWindows, TheWindowsOwnHeaderSavesAndClosesIt)
{
    // Its Save, then its Close at once: the close runs inside the header's
    // click, and the header goes only after it.
    auto& h = build();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        h.openCreate();
        startDraft ("Saved In The Window");
        h.detachCreateWindow();
        auto* window = h.getDetachedCreateWindow();
        ASSERT_NE (window, nullptr);
        juce::Component::SafePointer<juce::Component> gone (window);
        auto* save = tabTitled (*window->getHeader(), "Save engine draft");
        auto* close = tabTitled (*window->getHeader(), "Close Create");
        ASSERT_NE (save, nullptr);
        ASSERT_NE (close, nullptr);
        save->onClick();
        ASSERT_FALSE (session().hasUnsavedChanges());
        close->onClick();
        EXPECT_FALSE (h.isCreateOpen());
        EXPECT_EQ (h.getDetachedCreateWindow(), nullptr);
        EXPECT_EQ (h.getCreateDialogs().getNumOpen(), 0);
        EXPECT_EQ (dock().getParentComponent(), nullptr);
        uitest::pumpPending();
        EXPECT_EQ (gone, nullptr);
    }
}

TEST_F (CreateHostingWindows, TheWindowAndAnOpenQuestionGoWithTheHosting)
{
    auto& h = build();
    h.openCreate();
    startDraft();
    h.detachCreateWindow();
    juce::Component::SafePointer<juce::Component> window (h.getDetachedCreateWindow());
    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();

    // A question open over the dock's look-and-feel when the hosting goes.
    h.closeCreate();
    ASSERT_EQ (h.getCreateDialogs().getNumOpen(), 1);
    juce::Component::SafePointer<juce::Component> question (h.getCreateDialogs().getNewest());
    ASSERT_EQ (&question->getLookAndFeel(), &dock().getLookAndFeel());

    fake.hosting = nullptr;
    hosting.reset();
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (question, nullptr);
    EXPECT_LT (juce::Desktop::getInstance().getNumComponents(), desktopBefore);
    uitest::pumpPending(); // the cancelled modal callback finds nothing
    EXPECT_EQ (uitest::modalCount(), 0);
}

TEST_F (CreateHostingWindows, TheOptionsMenuOpensOnlyWithCreateAndTheHeaderTabLogsTwice)
{
    auto& h = build();
    h.onCreateOptions(); // Create closed: the menu stays shut
    EXPECT_EQ (joined (newLines()), "options menu");
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    h.openCreate();
    newLines();
    h.onCreateOptions();
    EXPECT_EQ (joined (newLines()), "options menu | options menu");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    // Detached: it opens from the window.
    h.detachCreateWindow();
    h.showCreateOptionsMenu();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (CreateHostingWindows, TheReviewSummaryGoesToTheClipboard)
{
    auto& h = build();
    h.openCreate();
    startDraft ("  ");
    juce::SystemClipboard::copyTextToClipboard ("before");
    h.handleCreateOptionsMenuResult (ch::optionid::copyReview);
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (text.startsWith ("Create Review Summary\nStatus: blocked\n")) << text;
    EXPECT_TRUE (text.contains ("BLOCKED - Engine name: Name the engine before saving.\n")) << text;
}
