// The editor hosting Create on a real processor, session and dock: opening
// docked, over the faceplate when narrow, and detached; closing, saving and
// discarding with their questions; the options menu's actions; the
// breadcrumbs, diagnostics and log lines; the faceplate preview of library
// assets; and the teardown with a question or a window still open.

#include "PluginEditorFixture.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Dock/CreateSelectionOverlay.h"
#include "Create/Model/CreateSession.h"
#include "Editor/AssetPreview.h"
#include "Editor/CreateDialogs.h"
#include "Editor/CreateHostRules.h"
#include "Editor/DetachedCreateWindow.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/Diagnostics/SessionLog.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using editortest::EditorTest;
using Probe = MarivolutePluginEditorProbe;
namespace ch = marivolute::createhost;

namespace
{
/** The editor's own Create lines (the session writes others of the same
    type), oldest first. */
juce::StringArray editorCreateLines (MarivoluteAudioProcessor& processor)
{
    // Only a line whose text after the type tag equals one of these entries is kept. An editor
    // line with other wording goes unnoticed by the tests until it is listed here.
    static const juce::StringArray editorLines { "opened: docked", "closed", "detached window", "docked window",
                                                 "saved draft", "save failed", "discarded draft", "options menu" };
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (processor.getSessionLog()->getEventsAsText()))
        if (line.contains ("[BUILDER_BETA] "))
            if (const auto text = line.fromFirstOccurrenceOf ("[BUILDER_BETA] ", false, false); editorLines.contains (text))
                lines.add (text);
    return lines;
}

class CreateHosting : public EditorTest
{
protected:
    MarivolutePluginEditor& openFinished()
    {
        auto& e = openEditor();
        e.finishLoadingScreen();
        return e;
    }

    /** Lines written since the last call. */
    juce::StringArray newLines()
    {
        // seen counts the editor's lines already handed out. With two lines read and a third
        // logged, the loop returns the third and seen becomes 3. Tests also call this for its side
        // effect, to drop the lines of their preparation.
        const auto all = editorCreateLines (*processor);
        juce::StringArray fresh;
        for (int i = seen; i < all.size(); ++i)
            fresh.add (all[i]);
        seen = all.size();
        return fresh;
    }

    static juce::String joined (const juce::StringArray& lines) { return lines.joinIntoString (" | "); }

    // The session is null until Create is first opened, so this may be called only after
    // openCreate.
    CreateSession& session() { return *editor->getCreateSession(); }
    marivolute::create::CreateDockPanel& dock() { return *editor->getCreateDock(); }

    /** A new draft the review lets through, unsaved. */
    void startDraft (const char* name = "Glass Choir")
    {
        // An empty or blank name still makes an unsaved draft, but one the review blocks, which
        // the tests of the refused save and of the review summary use. The assertion leaves this
        // helper only, not the test that called it.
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
        // Open menus are dismissed before the fixture's own teardown, and messages are run last so
        // that callbacks posted on the way out do not reach the next test.
        juce::PopupMenu::dismissAllActiveMenus();
        CreateHosting::TearDown();
        uitest::pumpPending();
    }
};
} // namespace

//==============================================================================
TEST_F (CreateHosting, OpeningDocksBesideTheFaceplateAndASecondOpeningReusesTheWorkspace)
{
    auto& e = openFinished();
    ASSERT_EQ (Probe::baseWidth (e), 638);
    ASSERT_EQ (Probe::baseHeight (e), 386);
    EXPECT_EQ (e.getCreateSession(), nullptr); // built on first use

    e.openCreate();
    EXPECT_TRUE (e.isCreateOpen());
    // The faceplate's 638 pixels plus a dock 360 wide. The dock starts at y = 56 and fills the
    // remaining 386 - 56 = 330 pixels of height.
    EXPECT_EQ (e.getWidth(), 998);
    EXPECT_EQ (e.getHeight(), 386);
    EXPECT_FALSE (e.isCreateOverlayMode());
    ASSERT_NE (e.getCreateDock(), nullptr);
    EXPECT_EQ (dock().getParentComponent(), &e);
    EXPECT_TRUE (dock().isVisible());
    EXPECT_EQ (dock().getBounds(), juce::Rectangle<int> (638, 56, 360, 330));
    EXPECT_EQ (e.getHomeSection(), "engines");
    EXPECT_FALSE (e.getSelectionOverlay()->isVisible()); // no draft yet
    EXPECT_EQ (joined (newLines()), "opened: docked");

    auto* firstSession = e.getCreateSession();
    auto* firstDock = e.getCreateDock();
    startDraft();
    EXPECT_TRUE (e.getSelectionOverlay()->isVisible());
    // Without a draft there is nothing unsaved, so closeCreate finishes at once instead of asking.
    // The dock is hidden but kept, which is why the second opening gets the same pointers.
    session().closeAllDrafts();
    e.closeCreate();
    EXPECT_FALSE (e.isCreateOpen());
    EXPECT_EQ (e.getWidth(), 638);
    EXPECT_FALSE (dock().isVisible());

    e.openCreate();
    EXPECT_EQ (e.getCreateSession(), firstSession);
    EXPECT_EQ (e.getCreateDock(), firstDock);
    EXPECT_EQ (session().getActiveDraft(), nullptr); // started again on the library
    EXPECT_EQ (dock().getLibrarySection(), "engines");
}

TEST_F (CreateHosting, ANarrowEditorPutsTheDockOverTheFaceplateAndAWideOneBesideIt)
{
    // Before loading ends the scale stays 1, so the width alone decides.
    auto& e = openEditor();
    e.openCreate();
    ASSERT_EQ (e.getWidth(), 998);

    struct Case
    {
        int width;
        bool overlay;
        int dockX;
    };
    // The dock needs an editor 990 pixels wide to stand beside the faceplate, 8 fewer than the
    // full 998. It then starts at 638 even though 352 pixels are left for it. Below that it lies
    // over the faceplate, 360 wide against the right edge: 638 - 360 = 278 and 989 - 360 = 629.
    // The cases 990 and 989 pin down the limit.
    for (const auto c : { Case { 638, true, 278 }, Case { 990, false, 638 }, Case { 989, true, 629 }, Case { 998, false, 638 } })
    {
        e.setSize (c.width, 386);
        EXPECT_EQ (e.isCreateOverlayMode(), c.overlay) << c.width;
        EXPECT_EQ (dock().isOverlayMode(), c.overlay) << c.width;
        EXPECT_EQ (dock().getX(), c.dockX) << c.width;
    }
}

TEST_F (CreateHosting, ClosingWithoutUnsavedEditsAsksNothing)
{
    auto& e = openFinished();
    e.openCreate();
    newLines();
    e.closeCreate();
    EXPECT_FALSE (e.isCreateOpen());
    EXPECT_EQ (e.getCreateDialogs().getNumOpen(), 0);
    EXPECT_EQ (e.getWidth(), 638);
    EXPECT_EQ (e.getHeight(), 386);
    EXPECT_EQ (joined (newLines()), "closed");

    // Closing again logs nothing: Create was not open.
    e.finishCloseCreate();
    EXPECT_EQ (joined (newLines()), "");
}

TEST_F (CreateHosting, TheHeaderAndDrawerToggleCreate)
{
    auto& e = openFinished();
    Probe::drawer (e).createButton.onClick();
    EXPECT_TRUE (e.isCreateOpen());
    Probe::drawer (e).createButton.onClick();
    EXPECT_FALSE (e.isCreateOpen());
    EXPECT_EQ (joined (newLines()), "opened: docked | closed");
}

TEST_F (CreateHosting, BreadcrumbsFollowTheDraftSelectionAndAuditionedCore)
{
    auto& e = openFinished();
    e.openCreate();
    auto crumb = ch::sessionBreadcrumb (session());
    EXPECT_EQ (crumb.title, "Library");
    EXPECT_EQ (crumb.subtitle, "Home");
    EXPECT_FALSE (crumb.inDraft);

    session().newEngineDraft();
    // A blank name counts as none, so the title falls back to New Engine. The HQ audition set next
    // is what names Core 2 in the subtitle.
    session().setDraftName ("  ");
    session().setHqAudition (true);
    crumb = ch::sessionBreadcrumb (session());
    EXPECT_EQ (crumb.title, "New Engine");
    EXPECT_EQ (crumb.subtitle, "Draft overview / Core 2");
    EXPECT_TRUE (crumb.inDraft);
    // The selector shows the draft's name with nothing selected.
    EXPECT_EQ (Probe::selector (e).getSelectedId(), 0);
    EXPECT_EQ (Probe::selector (e).getTextWhenNothingSelected(), "New Engine");

    marivolute::create::CreateSelectedTarget rate;
    rate.kind = marivolute::create::CreateElementKind::rotaryControl;
    rate.id = "rate";
    rate.label = "Rate Knob";
    rate.parameter = "rate";
    session().setSelectedTarget (rate);
    // With a single core the subtitle drops the core number, although HQ audition was turned on
    // above.
    session().setTwoCoreEngine (false);
    EXPECT_EQ (ch::sessionBreadcrumb (session()).subtitle, "Rate Knob / Single core");

    // Closing empties the selector's placeholder again.
    session().closeAllDrafts();
    e.closeCreate();
    EXPECT_EQ (Probe::selector (e).getTextWhenNothingSelected(), "");
    // Id 0 meant that no engine was selected while the draft was open; now an engine is selected
    // again.
    EXPECT_GT (Probe::selector (e).getSelectedId(), 0);
}

TEST_F (CreateHosting, HomeSectionsReachTheHeaderFromEveryEntry)
{
    auto& e = openFinished();
    e.openCreate();
    // Section names are accepted with surrounding spaces and in capitals, and some are other words
    // for a section: " DSP " gives cores and "library" gives engines.
    const std::pair<const char*, const char*> cases[] = { { " DSP ", "cores" }, { "Assets", "assets" }, { "library", "engines" } };
    for (const auto& [in, out] : cases)
    {
        e.setHomeSection (in);
        EXPECT_EQ (e.getHomeSection(), out) << in;
    }
    // The dock's own section switch reaches the editor.
    dock().showCoresLibrary();
    EXPECT_EQ (e.getHomeSection(), "cores");
    e.onLibraryAssets();
    EXPECT_EQ (e.getHomeSection(), "assets");
    EXPECT_EQ (dock().getLibrarySection(), "assets");
}

TEST_F (CreateHosting, OptionsMenuTogglesAndPreviewChoicesAct)
{
    auto& e = openFinished();
    e.openCreate();
    startDraft();
    auto* overlay = e.getSelectionOverlay();
    ASSERT_TRUE (overlay->isVisible());

    e.handleCreateOptionsMenuResult (ch::optionid::selectionOverlay);
    EXPECT_FALSE (overlay->isVisible());
    e.handleCreateOptionsMenuResult (ch::optionid::selectionOverlay);
    EXPECT_TRUE (overlay->isVisible());

    e.handleCreateOptionsMenuResult (ch::optionid::previewCore2);
    EXPECT_TRUE (session().getHqAudition());
    e.handleCreateOptionsMenuResult (ch::optionid::previewCore1);
    EXPECT_FALSE (session().getHqAudition());

    // Ids outside the menu do nothing.
    for (int id : { 0, -3, 17, 99 })
        e.handleCreateOptionsMenuResult (id);
    EXPECT_TRUE (e.isCreateOpen());
    EXPECT_NE (session().getActiveDraft(), nullptr);

    // Confirm-before-discard off: the menu's discard reverts at once.
    e.handleCreateOptionsMenuResult (ch::optionid::confirmDiscard);
    newLines();
    e.handleCreateOptionsMenuResult (ch::optionid::discard);
    EXPECT_EQ (e.getCreateDialogs().getNumOpen(), 0);
    EXPECT_EQ (session().getActiveDraft()->name, session().getActiveBaseline()->name); // back to its baseline
    EXPECT_NE (session().getActiveDraft()->name, "Glass Choir");
    EXPECT_EQ (joined (newLines()), "discarded draft");

    // Close from the menu, with nothing left to lose.
    session().closeAllDrafts();
    e.handleCreateOptionsMenuResult (ch::optionid::close);
    EXPECT_FALSE (e.isCreateOpen());
}

TEST_F (CreateHosting, AFaceplateClickSelectsTheBackgroundOnlyWhileDocked)
{
    auto& e = openFinished();
    e.openCreate();
    startDraft();

    e.mouseDown (uitest::mouseEvent (e, { 100.0f, 200.0f }));
    EXPECT_EQ (session().getSelection().id, "background");
    EXPECT_EQ (session().getSelection().label, "Background");

    // Cleared first, so that finding no selection afterwards shows the second click picked
    // nothing. At x = 700 it lies past the faceplate's 638 pixels, on the dock's side.
    session().clearSelection();
    e.mouseDown (uitest::mouseEvent (e, { 700.0f, 200.0f })); // beside the faceplate
    EXPECT_EQ (session().getSelection().kind, marivolute::create::CreateElementKind::none);
}

TEST_F (CreateHosting, AClickOnTheDockOverTheFaceplatePicksNothingBeneathIt)
{
    auto& e = openEditor();
    e.openCreate();
    startDraft();
    e.setSize (638, 386);
    ASSERT_TRUE (e.isCreateOverlayMode());
    auto* overlay = e.getSelectionOverlay();
    ASSERT_TRUE (overlay->isVisible());

    // A button of the dock lying over the faceplate's background: the
    // overlay hears the click as the editor's mouse listener.
    auto& button = dock().getAllControlsButton();
    // The button is used if it has been laid out; otherwise the dock itself serves as the target,
    // since a component without size has no centre worth clicking.
    auto& target = button.isShowing() || button.getWidth() > 0 ? static_cast<juce::Component&> (button)
                                                                : static_cast<juce::Component&> (dock());
    // Without this check the test could pass for the wrong reason: a click that misses the
    // faceplate picks nothing anyway.
    const auto inEditor = e.getLocalPoint (&target, target.getLocalBounds().getCentre());
    ASSERT_TRUE (e.getFaceplateBounds().contains (inEditor));
    const auto local = target.getLocalBounds().getCentre().toFloat();
    // The event carries the dock's control as its component, as a mouse listener receives it, with
    // the position in that control's coordinates.
    overlay->mouseDown (uitest::mouseEvent (target, local));
    overlay->mouseUp (uitest::mouseEvent (target, local));
    EXPECT_EQ (session().getSelection().kind, marivolute::create::CreateElementKind::none);

    // A click on the faceplate itself, left of the dock, does pick.
    const juce::Point<float> faceplatePoint (40.0f, 200.0f);
    // x = 40 is well left of the dock's edge at 278. This proves the overlay does pick in this
    // mode, so the empty selection above came from the dock lying there.
    overlay->mouseDown (uitest::mouseEvent (*overlay, faceplatePoint));
    overlay->mouseUp (uitest::mouseEvent (*overlay, faceplatePoint));
    EXPECT_NE (session().getSelection().kind, marivolute::create::CreateElementKind::none);
}

TEST_F (CreateHosting, SelectionTargetsCarryTheVisualsFlags)
{
    auto& e = openFinished();
    e.openCreate();
    auto visual = Probe::visual (e);
    visual.mix_control_hidden = true;
    visual.rate_control_locked = true;
    e.applyCustomEngineVisual (visual);

    const auto targets = e.buildSelectionTargets();
    juce::StringArray ids;
    // Adds "/h" for hidden and "/l" for locked, so one string checks both the order and the flags.
    // A hidden or locked control keeps its place in the list.
    for (const auto& t : targets)
        ids.add (t.id + (t.hidden ? "/h" : "") + (t.locked ? "/l" : ""));
    EXPECT_EQ (ids.joinIntoString (" "), "rate/l depth offset width color mix/h hq background");
    // The background is the last target and spans the whole faceplate. The overlay holds the same
    // eight: six knobs, the HQ switch and the background.
    EXPECT_EQ (targets.back().currentBounds(), e.getFaceplateBounds());
    EXPECT_EQ (e.getSelectionOverlay()->getTargets().size(), 8u);
}

TEST_F (CreateHosting, DiagnosticsNameTheSurfaceShowing)
{
    auto& e = openFinished();
    EXPECT_TRUE (e.buildDiagnosticsText().contains ("\nCurrent surface: main plugin\n"));
    e.openCreate();
    EXPECT_TRUE (e.buildDiagnosticsText().contains ("\nCurrent surface: engine builder beta docked\n"));
    EXPECT_TRUE (e.buildDiagnosticsText().contains ("opened: docked"));
}

TEST_F (CreateHosting, LiveAssetPreviewsKeepTheFirstBackupAndEndWithTheMode)
{
    auto& e = openFinished();
    e.openCreate();
    const auto before = Probe::visual (e);

    marivolute::EngineAssetRef knob;
    knob.role = "rate_knob";
    // Index 30 shows as sprite 23 while index 4 below is used as it is, so an index past the last
    // sprite is held at the end of the range.
    knob.index = 30;
    e.showAssetPreview (knob);
    EXPECT_EQ (Probe::visual (e).rate_knob_sprite, 23);

    marivolute::EngineAssetRef mix;
    mix.role = "mix_knob";
    mix.index = 4;
    e.showAssetPreview (mix);
    EXPECT_EQ (Probe::visual (e).mix_knob_sprite, 4);
    // Each preview starts from the visual before the first one.
    EXPECT_EQ (Probe::visual (e).rate_knob_sprite, before.rate_knob_sprite);

    // Not previewable: held by the overlay, nothing on the faceplate.
    marivolute::EngineAssetRef other;
    other.role = "library_asset";
    other.name = "Notes";
    e.showAssetPreview (other);
    EXPECT_EQ (e.getAssetPreviewOverlay()->asset.name, "Notes");
    EXPECT_FALSE (e.getAssetPreviewOverlay()->isVisible());
    EXPECT_EQ (Probe::visual (e).mix_knob_sprite, 4);

    // The dock's mode change ends the preview: the visual from before.
    dock().onModeChanged();
    EXPECT_EQ (Probe::visual (e).mix_knob_sprite, before.mix_knob_sprite);
    EXPECT_EQ (Probe::visual (e).rate_knob_sprite, before.rate_knob_sprite);
    EXPECT_EQ (e.getAssetPreviewOverlay()->asset.name, "");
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
    // The empty name in the last case is what makes its save fail. A failed save must neither
    // close Create nor log "closed", and it leaves the edits open with a dialog of its own. In the
    // two cases that close, the draft's fate is logged before the closing.
    const Case cases[] = {
        { "cancel", ch::CloseAnswer::cancel, "Glass Choir", true, "", 0 },
        { "discard", ch::CloseAnswer::discard, "Glass Choir", false, "discarded draft | closed", 0 },
        { "save", ch::CloseAnswer::save, "Glass Choir", false, "saved draft | closed", 0 },
        { "save refused", ch::CloseAnswer::save, "", true, "save failed", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& e = openFinished();
        // The processor and its log live on through the cases while the editor is opened afresh,
        // so the count is moved to the log's present end.
        seen = editorCreateLines (*processor).size();
        e.openCreate();
        startDraft (c.draftName);
        // Read anew for each case, because the library keeps the engine an earlier case saved.
        const auto enginesBefore = processor->getCustomEngineManager()->engines.size();
        newLines();

        e.closeCreate();
        ASSERT_EQ (e.getCreateDialogs().getNumOpen(), 1);
        auto* question = e.getCreateDialogs().getNewest();
        EXPECT_EQ (question->getName(), "Unsaved Create Edits");
        EXPECT_TRUE (e.isCreateOpen()); // nothing happens before the answer

        ASSERT_TRUE (e.getCreateDialogs().answerNewest ((int) c.answer));
        EXPECT_EQ (e.isCreateOpen(), c.staysOpen);
        EXPECT_EQ (joined (newLines()), c.lines);
        ASSERT_EQ (e.getCreateDialogs().getNumOpen(), c.dialogsAfter);
        if (c.dialogsAfter == 1)
        {
            EXPECT_EQ (e.getCreateDialogs().getNewest()->getName(), "Create Save Failed");
            EXPECT_TRUE (session().hasUnsavedChanges()); // nothing half-saved
            EXPECT_EQ (processor->getCustomEngineManager()->engines.size(), enginesBefore);
        }
        if (c.answer == ch::CloseAnswer::save && ! c.staysOpen)
            EXPECT_EQ (processor->getCustomEngineManager()->engines.size(), enginesBefore + 1);

        // In the refused case the failure dialog and the unsaved draft are still open here.
        // Closing the editor has to take them along, and the pumping lets modal callbacks finish
        // before the count is checked.
        closeEditor();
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
        auto& e = openFinished();
        seen = editorCreateLines (*processor).size();
        e.openCreate();
        // The item flips the setting, so the case without confirmation depends on a new editor
        // starting with it on, as the first case does.
        if (! c.confirm)
            e.handleCreateOptionsMenuResult (ch::optionid::confirmDiscard);
        startDraft();
        // Saving makes the draft its own baseline, so there is nothing to lose. The discard then
        // goes through without a question but is logged all the same.
        if (! c.unsaved)
            ASSERT_TRUE (e.saveCreateDraft());
        newLines();

        dock().onDiscardRequested();
        EXPECT_EQ (e.getCreateDialogs().getNumOpen(), c.asks ? 1 : 0);
        if (c.asks)
        {
            EXPECT_EQ (e.getCreateDialogs().getNewest()->getName(), "Discard Create Edits");
            e.getCreateDialogs().answerNewest (0); // Cancel keeps the edits
            EXPECT_EQ (session().getActiveDraft()->name, "Glass Choir");
            EXPECT_EQ (joined (newLines()), "");
            // A cancelled question must leave the action available: asking again and answering 1
            // discards the edits.
            dock().onDiscardRequested();
            e.getCreateDialogs().answerNewest (1);
        }
        // Back to the baseline: the new engine's own name, or the one saved.
        EXPECT_EQ (session().getActiveDraft()->name, session().getActiveBaseline()->name);
        // An unsaved new engine goes back to its default name; a saved one keeps Glass Choir,
        // because that is now its baseline.
        EXPECT_EQ (session().getActiveDraft()->name == "Glass Choir", ! c.unsaved);
        EXPECT_EQ (joined (newLines()), "discarded draft");
        closeEditor();
    }
}

TEST_F (CreateHostingWindows, ClosingWithoutSavingBringsBackTheEngineCreateWasOpenedFrom)
{
    processor->setActiveEngine (2);
    auto& e = openFinished();
    e.openCreate();
    startDraft();
    e.closeCreate();
    e.getCreateDialogs().answerNewest ((int) ch::CloseAnswer::discard);

    ASSERT_FALSE (e.isCreateOpen());
    // Three places must agree: the processor's engine index, the absence of a custom engine, and
    // the selector's shown id, which is worked out through the library.
    EXPECT_EQ (processor->getActiveEngineIndex(), 2);
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    EXPECT_EQ (Probe::selector (e).getSelectedId(), factoryEngineSelectorId (processor->getCustomEngineManager(), 2));

    // After a save the saved engine stays.
    e.openCreate();
    startDraft ("Kept Engine");
    ASSERT_TRUE (e.saveCreateDraft());
    const auto saved = processor->getCustomEngineId();
    ASSERT_FALSE (saved.isNull());
    e.closeCreate();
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
        auto& e = openFinished();
        e.openCreate();
        startDraft ("Shared");
        ASSERT_TRUE (e.saveCreateDraft());
        const auto id = processor->getCustomEngineId();
        auto& library = *processor->getCustomEngineManager();
        {
            // A second manager over the same folder plays the other host: it loads the engine just
            // saved, changes its description and writes the file. The open window still holds the
            // earlier state.
            CustomEngineManager elsewhere (library.getEnginesFolder().getFullPathName());
            elsewhere.findEngine (id)->description = "other host";
            ASSERT_TRUE (elsewhere.saveEngine (id));
        }
        // Gives this window an unsaved edit of its own. The two descriptions differ, so the text
        // found in the file tells which save it holds.
        session().setDraftDescription ("this window");
        const auto enginesBefore = library.engines.size();

        // The save returns false while the question is open, even when the answer later completes
        // it.
        EXPECT_FALSE (e.saveCreateDraft());
        ASSERT_EQ (e.getCreateDialogs().getNumOpen(), 1);
        EXPECT_EQ (e.getCreateDialogs().getNewest()->getName(), "Engine Saved Elsewhere");
        e.getCreateDialogs().answerNewest ((int) c.answer);
        uitest::pumpPending();

        EXPECT_EQ (e.getCreateDialogs().getNumOpen(), 0);
        EXPECT_TRUE (library.getEngineFile (id).loadFileAsString().contains (c.onDisk));
        // Keeping both leaves the other host's file alone and adds this window's version as a new
        // engine, which becomes the current one under the name Shared Copy.
        EXPECT_EQ (library.engines.size(), enginesBefore + (c.copied ? 1 : 0));
        EXPECT_EQ (session().hasUnsavedChanges(), c.answer == Over::ask) << "going back keeps the edit open";
        if (c.copied)
            EXPECT_EQ (library.findEngine (processor->getCustomEngineId())->name, "Shared Copy");
        closeEditor();
        uitest::pumpPending();
    }
}

TEST_F (CreateHostingWindows, ACustomEntryEngineDeletedMeanwhileComesBackAsItsFactoryColour)
{
    auto& e = openFinished();
    e.openCreate();
    startDraft ("Short Lived");
    ASSERT_TRUE (e.saveCreateDraft());
    e.closeCreate();
    const auto custom = processor->getCustomEngineId();
    ASSERT_FALSE (custom.isNull());
    // Read while the custom engine is in use: this is the factory index to fall back to once the
    // engine is gone.
    const int colour = processor->getActiveEngineIndex();

    e.openCreate(); // entered from the custom engine
    // Deletes the engine Create was entered from, so its id no longer leads anywhere when closing
    // tries to restore it. The draft started next gives the closing an edit to discard.
    ASSERT_TRUE (session().deleteLibraryEngine (custom));
    startDraft();
    e.closeCreate();
    e.getCreateDialogs().answerNewest ((int) ch::CloseAnswer::discard);

    EXPECT_FALSE (e.isCreateOpen());
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    EXPECT_EQ (processor->getActiveEngineIndex(), juce::jlimit (0, 4, colour));
}

TEST_F (CreateHostingWindows, DetachingMovesTheDockIntoItsOwnWindowAndBack)
{
    auto& e = openFinished();
    e.openCreate();
    newLines();

    e.detachCreateWindow();
    auto* window = e.getDetachedCreateWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (e.isCreateDetached());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), "Create");
    EXPECT_EQ (window->getWidth(), 520);
    EXPECT_EQ (window->getHeight(), 520);
    ASSERT_NE (window->getShell(), nullptr);
    EXPECT_EQ (dock().getParentComponent(), window->getShell()); // one owner at a time
    EXPECT_EQ (e.getIndexOfChildComponent (&dock()), -1);
    EXPECT_EQ (e.getWidth(), 638);
    EXPECT_FALSE (e.getSelectionOverlay()->isVisible());
    EXPECT_TRUE (e.buildDiagnosticsText().contains ("Current surface: engine builder beta detached"));
    ASSERT_NE (window->getHeader(), nullptr);

    // The window's header acts on the editor that owns it.
    e.setHomeSection ("cores");
    window->getHeader()->setLibrarySection ("engines");
    e.setHomeSection ("cores");
    EXPECT_EQ (e.getHomeSection(), "cores");

    // Detaching twice changes nothing; the toggle only brings it forward.
    e.detachCreateWindow();
    EXPECT_EQ (e.getDetachedCreateWindow(), window);
    // Detached, the drawer's button must not close Create as it does when docked.
    Probe::drawer (e).createButton.onClick();
    EXPECT_EQ (e.getDetachedCreateWindow(), window);
    EXPECT_TRUE (e.isCreateOpen());

    e.handleCreateOptionsMenuResult (ch::optionid::window);
    EXPECT_EQ (e.getDetachedCreateWindow(), nullptr);
    EXPECT_EQ (dock().getParentComponent(), &e);
    EXPECT_EQ (e.getWidth(), 998);
    // Two lines for the whole round trip: the second detach and the drawer's button logged
    // nothing.
    EXPECT_EQ (joined (newLines()), "detached window | docked window");

    // Docking when docked does nothing.
    e.dockCreateWindow();
    EXPECT_EQ (joined (newLines()), "");
}

TEST_F (CreateHostingWindows, DetachedTheFaceplateKeepsShowingTheSelectionAndTheInspectorSaysWhereToPick)
{
    auto& e = openFinished();
    e.openCreate();
    startDraft();
    auto* overlay = e.getSelectionOverlay();
    // Hands the click straight to the overlay with the control as the event's component, as a
    // mouse listener would get it. This reaches the overlay whatever its click settings are.
    auto click = [overlay] (juce::Component& control)
    {
        const auto centre = control.getLocalBounds().getCentre().toFloat();
        overlay->mouseDown (uitest::mouseEvent (control, centre));
        overlay->mouseUp (uitest::mouseEvent (control, centre));
        uitest::pumpPending();
    };
    click (Probe::slider (e, 0));
    ASSERT_EQ (session().getSelection().id, "rate");
    EXPECT_FALSE (dock().getTargetDetailLabel().getText().contains ("All Controls"));

    e.detachCreateWindow();
    ASSERT_TRUE (e.isCreateDetached());
    uitest::pumpPending();

    // The plug-in's window still marks the selected control, over the
    // faceplate's controls...
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getSelectedTarget().id, "rate");
    // A higher child index lies nearer the front, so the outline is drawn over the knob.
    EXPECT_GT (e.getIndexOfChildComponent (overlay), e.getIndexOfChildComponent (&Probe::slider (e, 0)));
    // ...but takes no click from them: a click plays the faceplate and picks nothing.
    bool clicks = true, childClicks = true;
    // The method writes into both flags, which start as true so that a false must come from the
    // overlay. They are a snapshot and have to be read again after docking.
    overlay->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    // The click still arrives at the overlay here, so the overlay itself has to ignore it; the
    // setting above would not be enough.
    click (Probe::slider (e, 1));
    EXPECT_EQ (session().getSelection().id, "rate");

    // The window's inspector says where controls are chosen instead, and
    // that choice is on screen.
    EXPECT_TRUE (dock().getTargetDetailLabel().getText().contains ("All Controls"))
        << dock().getTargetDetailLabel().getText();
    EXPECT_TRUE (dock().getAllControlsButton().isShowing());

    // Docked again, a click on the faceplate picks as before.
    e.dockCreateWindow();
    uitest::pumpPending();
    overlay->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    click (Probe::slider (e, 1));
    EXPECT_EQ (session().getSelection().id, "depth");
    EXPECT_FALSE (dock().getTargetDetailLabel().getText().contains ("All Controls"));
}

TEST_F (CreateHostingWindows, TheWindowsCloseButtonClosesCreateAfterTheQuestion)
{
    auto& e = openFinished();
    e.openCreate();
    startDraft();
    e.detachCreateWindow();
    e.getDetachedCreateWindow()->closeButtonPressed();
    EXPECT_NE (e.getDetachedCreateWindow(), nullptr); // posted, not yet run
    ASSERT_TRUE (uitest::pumpUntil ([&e] { return e.getCreateDialogs().getNumOpen() == 1; }));
    e.getCreateDialogs().answerNewest ((int) ch::CloseAnswer::discard);
    EXPECT_FALSE (e.isCreateOpen());
    EXPECT_EQ (e.getDetachedCreateWindow(), nullptr);
    EXPECT_EQ (e.getWidth(), 638);
}

TEST_F (CreateHostingWindows, TheWindowAndAnOpenQuestionGoWithTheEditor)
{
    auto& e = openFinished();
    e.openCreate();
    startDraft();
    e.detachCreateWindow();
    // A SafePointer turns null when its component is deleted, so it can be compared after the
    // editor is gone; a plain pointer would dangle.
    juce::Component::SafePointer<juce::Component> window (e.getDetachedCreateWindow());
    window->getTopLevelComponent(); // on the desktop
    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();

    // A question open over the dock's look-and-feel when the editor goes.
    e.closeCreate();
    ASSERT_EQ (e.getCreateDialogs().getNumOpen(), 1);
    juce::Component::SafePointer<juce::Component> question (e.getCreateDialogs().getNewest());
    // The question is drawn with the dock's look-and-feel, and JUCE needs a look-and-feel to
    // outlive the components using it. So the teardown must be done with the question before the
    // dock goes.
    ASSERT_EQ (&question->getLookAndFeel(), &dock().getLookAndFeel());

    // Nothing has answered the question at this point: neither it nor the detached window may hold
    // up the closing or survive it.
    closeEditor();
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (question, nullptr);
    EXPECT_LT (juce::Desktop::getInstance().getNumComponents(), desktopBefore);
    uitest::pumpPending(); // the cancelled modal callback finds nothing
    EXPECT_EQ (uitest::modalCount(), 0);
}

TEST_F (CreateHostingWindows, TheOptionsMenuOpensOnlyWithCreateAndTheHeaderTabLogsTwice)
{
    auto& e = openFinished();
    e.onCreateOptions(); // Create closed: the menu stays shut
    EXPECT_EQ (joined (newLines()), "options menu");
    // dismissAllActiveMenus returns true only if there was a menu to dismiss, so it serves as the
    // test for an open one and clears it for the next step.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    e.openCreate();
    newLines();
    e.onCreateOptions();
    // One line comes from the header's call, as with Create closed, and the second is logged as
    // the menu opens.
    EXPECT_EQ (joined (newLines()), "options menu | options menu");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    // Detached: it opens from the window.
    e.detachCreateWindow();
    e.showCreateOptionsMenu();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (CreateHostingWindows, TheReviewSummaryGoesToTheClipboard)
{
    auto& e = openFinished();
    e.openCreate();
    // A name of spaces counts as missing, which blocks the review and gives the summary a known
    // entry.
    startDraft ("  ");
    // Puts known text on the clipboard first, so that a copy that did not happen cannot pass on
    // what was there before.
    juce::SystemClipboard::copyTextToClipboard ("before");
    e.handleCreateOptionsMenuResult (ch::optionid::copyReview);
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (text.startsWith ("Create Review Summary\nStatus: blocked\n")) << text;
    EXPECT_TRUE (text.contains ("BLOCKED - Engine name: Name the engine before saving.\n")) << text;
}
