/*
 * Checks that the Create panel stays in step with its session as drafts open and close, library
 * pages turn, assets are linked and message boxes come and go. Tests change the session or call a
 * page operation, the panel refreshes synchronously, and the results are then read from the view
 * state, from the child controls or from the callbacks the fixture records. An access struct lends
 * out references to private state, so a test can also put the panel in a position directly. Slides
 * run on a test clock that is moved by hand. Tests that need windows or keyboard focus first
 * require a display.
 */
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/EnginePanelFixture.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "Assets/AssetLibraryModel.h"
#include "Assets/UserAssetStore.h"
#include "Engines/AssetSets.h"
#include "ImageFixtures.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace marivolute::create
{
/** Reads and sets the panel's state where no public operation reaches it. */
struct CreateEnginePanelTestAccess
{
    // Holds references into the panel, not copies, so one object shows later changes as they
    // happen. It must not be used once the panel has been destroyed.
    CreateEnginePanelTestAccess (CreateEnginePanel& panel)
        : p (panel.getContext()), engines (panel.getEnginesPage()), setup (panel.getSetupPage())
    {
    }
    WorkspaceContext& p;
    EnginesPage& engines;
    DraftSetupPage& setup;
    // Returned by reference so that a test can write it as well as read it. Such a write bypasses
    // the panel's own operations: nothing is laid out or refreshed until the test asks for it.
    int& setupStep() { return p.view.setupStep; }
    int& setupSubStep() { return p.view.setupSubStep; }
    // The two step numbers live in the shared view state, but this flag, canvasChosen and
    // lastDraftId belong to the setup page. slotCoreChosen is in the view, which is why it can
    // travel in a history entry.
    bool& coreCountChosen() { return setup.getFlags().coreCountChosen; }
    bool& canvasChosen() { return setup.getFlags().canvasChosen; }
    // Points at the first element of the view's own array, so writes go straight into the panel.
    // Index it with a slot number, 0 or 1.
    bool* slotCoreChosen() { return p.view.slotCoreChosen; }
    juce::Uuid& lastDraftId() { return setup.getFlags().lastDraftId; }
    int& page() { return p.view.page; }
    int& assetCategory() { return p.view.assetCategory; }
    int& assetOwnerFilter() { return p.view.assetOwnerFilter; }
    int& assetPage() { return p.view.assetPage; }
    juce::String& selectedAssetKey() { return p.view.selectedAssetKey; }
    int& engineFilter() { return p.view.engineFilter; }
    juce::Uuid& selectedEngineId() { return p.view.selectedEngineId; }
    bool& profileOpen() { return p.view.profileOpen; }
    uint8_t& factoryCoreId() { return p.view.factoryCoreId; }
    // Entries are whole saved views. Tests push one to pretend the user came from somewhere, and
    // read it back to see where a return would lead.
    std::vector<WorkspaceViewState>& history() { return p.navigator.history; }
    // This is the page's own list, not a copy. Take what is needed from an item before a call that
    // may refresh the panel.
    const std::vector<CreateEngineListItem>& engineItems() { return engines.getItems(); }
    juce::TextEditor& nameEditor() { return setup.getControls().nameEditor.get(); }
    juce::TextEditor& descriptionEditor() { return setup.getControls().descriptionEditor.get(); }
    // No range check is made here. The child order test expects six Fix buttons, so i runs from 0
    // to 5.
    juce::TextButton& reviewFixButton (int i) { return setup.getControls().reviewFixButtons[i]; }
    const juce::String& slideGridId() { return p.navigator.slideGridId; }
};
} // namespace marivolute::create

using namespace marivolute::create;

namespace
{
/** A real panel over a real session, refreshed synchronously after every
    change notice the way the dock wires it. */
class CreateEnginePanelTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before a panel is made on top of it.
        EnginePanelTest::SetUp();
        // The size matters to the tests: at 600 by 500 a grid page holds six cards, and the page
        // counts, card indices and pixel positions below rest on that.
        makePanel (600, 500);
        // From here slides advance only when a test adds to the clock, so their progress can be
        // checked exactly without waiting.
        useTestClock();
        // The callbacks go in before the first refresh, so whatever that refresh reports is
        // recorded too. Assets are recorded by key, which lets tests compare them with the
        // selected key as plain strings.
        panel->onSectionChanged = [this] (const juce::String& s) { sections.add (s); };
        panel->onPreviewAsset = [this] (const marivolute::EngineAssetRef& r) { previews.add (marivolute::getAssetKey (r)); };
        panel->onEndAssetPreview = [this] { ++previewEnds; };
        panel->refreshFromSession();
    }

    // Built anew at each call, but cheap, as it only binds references. A test may keep one object
    // for its whole length as long as the panel is not replaced.
    CreateEnginePanelTestAccess state() { return { *panel }; }

    // These records only grow during a test. Checks therefore look at the last entry or at the
    // difference from a count taken earlier, since a refresh may have added entries of its own.
    juce::StringArray sections, previews;
    int previewEnds = 0;
};

juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
} // namespace

TEST_F (CreateEnginePanelTest, FollowsTheSessionBetweenHomeAndDraft)
{
    auto s = state();
    EXPECT_TRUE (panel->isHomeMode());
    EXPECT_FALSE (s.engineItems().empty()) << "the first refresh fills the caches";

    // The notice sent by the session refreshes the panel before this call returns, so the checks
    // can follow at once without pumping messages.
    session->newEngineDraft();
    EXPECT_FALSE (panel->isHomeMode());
    // The panel remembers which draft it last showed. Comparing that id with the active draft's is
    // how a refresh tells a new draft, which resets the setup, from a change to the same one.
    EXPECT_EQ (s.lastDraftId(), session->getActiveDraft()->draftId);
    EXPECT_EQ (s.setupStep(), 0);
    EXPECT_EQ (s.setupSubStep(), 0);
    EXPECT_FALSE (s.coreCountChosen() || s.canvasChosen() || s.slotCoreChosen()[0] || s.slotCoreChosen()[1]);
    EXPECT_EQ (s.nameEditor().getText(), session->getActiveDraft()->name);
    EXPECT_TRUE (s.nameEditor().getText().isNotEmpty());
    EXPECT_GE (previewEnds, 1) << "a refresh with a draft open ends any asset preview";

    // The same draft keeps the user's place in the setup.
    s.setupStep() = 2;
    // Both values differ from the 0 a new draft starts with, so a refresh that wrongly reset the
    // setup on a rename would be caught.
    s.setupSubStep() = 1;
    session->setDraftName ("Renamed Engine");
    EXPECT_EQ (s.setupStep(), 2);
    EXPECT_EQ (s.setupSubStep(), 1);
    EXPECT_EQ (s.nameEditor().getText(), "Renamed Engine");

    // Closing also clears the remembered id. The reopening check at the end of this test depends
    // on that.
    session->closeAllDrafts();
    EXPECT_TRUE (panel->isHomeMode());
    EXPECT_TRUE (s.lastDraftId().isNull());

    // A draft from the library starts on the review with everything chosen.
    const auto id = makeUserEngine ("Library Engine");
    session->openLibraryEngineAsDraft (id);
    ASSERT_FALSE (panel->isHomeMode());
    // A library engine already has its cores and canvas, so it opens at step 3, sub-step 1 with
    // the choice flags set, where a new draft opens at 0 and 0 with them clear.
    EXPECT_EQ (s.setupStep(), 3);
    EXPECT_EQ (s.setupSubStep(), 1);
    EXPECT_TRUE (s.coreCountChosen() && s.canvasChosen() && s.slotCoreChosen()[0] && s.slotCoreChosen()[1]);

    // Another draft is recognised by its id and starts afresh.
    session->newEngineDraft();
    EXPECT_EQ (s.setupStep(), 0);
    EXPECT_FALSE (s.slotCoreChosen()[0]);

    // Reopening the same library draft after leaving draft mode starts afresh too.
    s.setupStep() = 1;
    // Going home forgets the last draft id, so the reopened engine counts as a new draft whatever
    // its id is. The step goes from the 1 set above to 3; had the id been kept, the 1 could have
    // survived.
    session->closeAllDrafts();
    session->openLibraryEngineAsDraft (id);
    EXPECT_EQ (s.setupStep(), 3);
}

TEST_F (CreateEnginePanelTest, RefreshKeepsWhatTheUserTypesIntoAFocusedEditor)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    session->newEngineDraft();
    session->setDraftDescription ("From the session");
    ASSERT_EQ (s.descriptionEditor().getText(), "From the session");

    // An editor can take keyboard focus only when it is showing in a window, so it is made visible
    // and given a size, and the panel is put on the desktop.
    panel->addAndMakeVisible (s.descriptionEditor());
    s.descriptionEditor().setBounds (10, 10, 200, 40);
    panel->addToDesktop (0);
    panel->setVisible (true);
    s.descriptionEditor().grabKeyboardFocus();
    // Focus is granted by the window system and may come late or not at all. Without it the test
    // would prove nothing, so it is skipped and not failed.
    if (! uitest::pumpUntil ([&] { return s.descriptionEditor().hasKeyboardFocus (true); }, 2000))
        GTEST_SKIP() << "the display gave no keyboard focus";

    // Passing false sends no text change notice, so the session still holds the old description.
    // That difference is what a refresh could overwrite.
    s.descriptionEditor().setText ("typed, not yet committed", false);
    // Any session change would do to cause a refresh. The name is used because its editor has no
    // focus and must follow the session, while the focused description must keep the typed text.
    session->setDraftName ("Another Name");
    EXPECT_EQ (s.descriptionEditor().getText(), "typed, not yet committed");
    EXPECT_EQ (s.nameEditor().getText(), "Another Name");
    panel->removeFromDesktop();
}

TEST_F (CreateEnginePanelTest, AssetSelectionFollowsTheGroupThroughRefreshes)
{
    auto s = state();
    // Two images for the same role but in different colours, so they are stored as two separate
    // user assets.
    const auto first = storeArt ("mix_knob", juce::Colours::red);
    const auto second = storeArt ("mix_knob", juce::Colours::blue);
    panel->showAssetsPage();
    EXPECT_EQ (sections.joinIntoString (","), "assets");

    panel->getAssetsPage().openAssetCategory (2);
    const auto items = panel->getAssetsPage().getCategoryAssetIndices();
    // The two user assets stored above plus six factory ones make eight in the group.
    ASSERT_EQ (items.size(), 2u + 6u);
    // Which of the two user assets is listed first is not assumed. The key is read from the list,
    // and the test goes on with whichever one it is.
    const auto firstKey = panel->getAssetsPage().getAssetKeyAt (items[0]);
    EXPECT_EQ (s.selectedAssetKey(), firstKey);
    ASSERT_FALSE (previews.isEmpty());
    EXPECT_EQ (previews[previews.size() - 1], firstKey);

    // The selected asset leaves the group: the group's first item is selected.
    const auto* row = panel->getAssetsPage().getSelectedAsset();
    ASSERT_NE (row, nullptr);
    const auto selectedRef = row->asset; // a copy: the session call below replaces the cache
    // deleteAsset returns an error text, so an empty string means success. Its notice refreshes
    // the panel within the call, and the selection has already moved when the next line runs.
    EXPECT_TRUE (session->deleteAsset (selectedRef).isEmpty());
    const auto remaining = panel->getAssetsPage().getCategoryAssetIndices();
    ASSERT_EQ (remaining.size(), 1u + 6u);
    EXPECT_EQ (s.selectedAssetKey(), panel->getAssetsPage().getAssetKeyAt (remaining[0]));
    EXPECT_NE (s.selectedAssetKey(), firstKey);
    juce::ignoreUnused (first, second);

    // A group without items has no selection and ends the preview.
    const int endsBefore = previewEnds;
    panel->getAssetsPage().openAssetCategory (5);
    EXPECT_TRUE (s.selectedAssetKey().isEmpty());
    EXPECT_GT (previewEnds, endsBefore);

    // A factory asset is previewed as its reference.
    panel->getAssetsPage().openAssetCategory (4);
    EXPECT_EQ (previews[previews.size() - 1], "factory|slider_thumb|0");
}

TEST_F (CreateEnginePanelTest, AUserAssetWhosePngIsGoneIsNotPreviewed)
{
    auto s = state();
    const auto lost = storeArt ("slider_thumb", juce::Colours::green);
    const auto engineId = makeUserEngine ("Uses The Thumb");
    // The engine refers to the asset and is saved with that reference. The image is then deleted
    // straight from disk, not through the session, so the reference stays behind and the row is
    // listed as missing.
    library().findEngine (engineId)->visual.assets.push_back (lost);
    ASSERT_TRUE (library().saveEngine (engineId));
    ASSERT_TRUE (marivolute::getUserAssetFile (lost).deleteFile());

    panel->showAssetsPage();
    panel->getAssetsPage().openAssetCategory (4);
    ASSERT_NE (panel->getAssetsPage().getSelectedAsset(), nullptr);
    EXPECT_TRUE (panel->getAssetsPage().getSelectedAsset()->missing);
    EXPECT_EQ (s.selectedAssetKey(), marivolute::getAssetKey (lost));
    // Opening the group has already selected the asset and may have ended a preview, so the counts
    // are taken after it. The explicit preview must then add no preview and exactly one end.
    const int previewsBefore = previews.size(), endsBefore = previewEnds;
    panel->getAssetsPage().previewSelectedAsset();
    EXPECT_EQ (previews.size(), previewsBefore);
    EXPECT_EQ (previewEnds, endsBefore + 1);
}

TEST_F (CreateEnginePanelTest, HiddenSelectionReleasesTheOwnerFilterOnlyWhenAsked)
{
    auto s = state();
    storeArt ("rate_knob", juce::Colours::orange);
    panel->showAssetsPage();
    panel->getAssetsPage().openAssetCategory (1);
    // The user asset is listed ahead of the factory ones, so opening the group selects it. The
    // assertion makes sure of this, because a factory asset would not be hidden by the filter set
    // next.
    const auto userKey = s.selectedAssetKey();
    ASSERT_FALSE (userKey.startsWith ("factory|"));

    s.assetOwnerFilter() = ownerFactory;
    // Page 40 is far beyond the group's last page, so the call has something to clamp. With false
    // it may correct the page but must leave the filter alone, even though that hides the
    // selection.
    s.assetPage() = 40;
    panel->getAssetsPage().ensureSelectedAssetVisible (false);
    EXPECT_EQ (s.assetOwnerFilter(), ownerFactory);
    EXPECT_EQ (s.assetPage(), panel->getAssetsPage().getAssetPageCount () - 1) << "only clamped";

    panel->getAssetsPage().ensureSelectedAssetVisible (true);
    EXPECT_EQ (s.assetOwnerFilter(), ownerAll);
    EXPECT_EQ (s.assetPage(), 0) << "paged to the user asset, the group's first item";
}

TEST_F (CreateEnginePanelTest, ChildControlsKeepTheOrderThatDecidesWhichTakesAClick)
{
    // The children overlap (transparent hit areas over painted faces), so
    // the order the panel adds them in decides which one a click lands on,
    // whichever page owns the control. Read off a panel never laid out:
    // layout brings a few to the front.
    CreateEnginePanel fresh (*session, makeCoreDetailView);
    // Buttons are recorded by their text, other children by kind. Whatever is neither a button nor
    // a combo box reads as "[editor]", so a child of some new kind would appear under that name.
    juce::StringArray order;
    for (auto* child : fresh.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            order.add (button->getButtonText());
        else
            order.add (dynamic_cast<juce::ComboBox*> (child) != nullptr ? "[box]" : "[editor]");
    }

    // Buttons with the same text, such as the two "All" or the six "Fix", cannot be told apart
    // here; only their places are fixed. A control added to the panel has to be added to this list
    // at the same position.
    juce::StringArray expected { "[editor]", "[editor]", "[editor]", "New Engine", "Load", "Edit", "Duplicate", "Export",
                                 "Delete", "More actions", "Import Asset", "Back", "Next", "All", "All", "Yours", "Yours",
                                 "Factory", "Factory", "Apply", "[editor]", "[editor]", "Import Core 1", "Import Core 2" };
    // Canvas and role group names are taken from the tables the program uses, so renaming or
    // adding one there does not break the test. For the groups it is the display order that
    // counts, not the index order.
    for (int i = 0; i < canvasProfileCount; ++i)
        expected.add (getCanvasProfile (i)->label);
    for (const int group : marivolute::assetRoleGroupDisplayOrder)
        expected.add (marivolute::assetRoleGroups[(size_t) group].title);
    expected.addArray (juce::StringArray { "Setup", "Visuals", "Details", "Review", "Fix", "Fix", "Fix", "Fix", "Fix", "Fix" });
    // The controls of one slot are added together: the whole row for slot 0, then the whole row
    // for slot 1.
    for (int slot = 0; slot < 2; ++slot)
        expected.addArray (juce::StringArray { slot == 0 ? "One Core" : "Two Cores", slot == 0 ? "Core 1" : "Core 2", "[box]",
                                               "Preview", "Inspect", "Modify" });
    // The search comes last: its open list lies over every other control.
    expected.addArray (juce::StringArray { "Previous page", "Next page", "Save Engine", "Undo", "Redo", "[editor]" });
    // Joined into one string so that a failure prints both orders in full and the shifted control
    // can be found.
    EXPECT_EQ (order.joinIntoString (" | "), expected.joinIntoString (" | "));
}

TEST_F (CreateEnginePanelTest, TheAssetsPagesControlsLeaveWithTheLibrary)
{
    // Left visible (if transparent) over the draft's setup, they would take
    // its clicks.
    panel->showAssetsPage();
    panel->getAssetsPage().openAssetCategory (1);
    auto& assets = panel->getAssetsPage();
    // These must hold first. If the controls had not been shown with real bounds, finding them
    // hidden afterwards would prove nothing.
    ASSERT_TRUE (assets.getImportButton().isVisible());
    ASSERT_TRUE (assets.getFilterButtons()[0].isVisible() && ! assets.getFilterButtons()[0].getBounds().isEmpty());

    session->newEngineDraft();
    ASSERT_FALSE (panel->isHomeMode());
    EXPECT_FALSE (assets.getImportButton().isVisible());
    // Being hidden is not enough: the bounds must be empty as well, so a chip made visible again
    // without a layout would still cover nothing.
    for (auto& chip : assets.getFilterButtons())
    {
        EXPECT_FALSE (chip.isVisible());
        EXPECT_TRUE (chip.getBounds().isEmpty());
    }
}

TEST_F (CreateEnginePanelTest, LibraryPagesLeaveOneDraftReturnEntryForASuspendedDraft)
{
    auto s = state();
    session->newEngineDraft();
    // These values are unlike those of a new draft, so the return entry can only pass the checks
    // below if it was filled from the suspended draft's place.
    s.setupStep() = 2;
    s.setupSubStep() = 1;
    s.slotCoreChosen()[0] = true;
    session->suspendActiveDraft();
    ASSERT_TRUE (panel->isHomeMode());

    using Show = void (CreateEnginePanel::*)();
    // Each row holds the operation, the page index it must set and the section name it must
    // report. The engines page comes last but has index 0.
    const std::tuple<Show, int, const char*> pages[] = { { &CreateEnginePanel::showAssetsPage, 1, "assets" },
                                                         { &CreateEnginePanel::showCoresPage, 2, "cores" },
                                                         { &CreateEnginePanel::showEnginesPage, 0, "engines" } };
    for (const auto& [show, pageIndex, section] : pages)
    {
        SCOPED_TRACE (section);
        s.history().resize (3); // whatever was there goes
        (panel.get()->*show)();
        EXPECT_EQ (s.page(), pageIndex);
        EXPECT_EQ (sections[sections.size() - 1], section);
        // The three entries put in above must be replaced, not added to: one entry remains, and it
        // leads back to the draft.
        ASSERT_EQ (s.history().size(), 1u);
        const auto& entry = s.history().front();
        EXPECT_TRUE (entry.isDraftReturn);
        EXPECT_EQ (entry.setupStep, 2);
        EXPECT_EQ (entry.setupSubStep, 1);
        EXPECT_TRUE (entry.slotCoreChosen[0]) << "the slot's choice comes back with the draft";
    }

    // With no draft left to return to, opening a library page must leave the history empty.
    session->closeAllDrafts();
    // The refresh selects the processor's engine, so keep that one selected.
    const auto chosen = makeUserEngine ("Kept Engine");
    session->loadLibraryEngine (chosen);
    s.engineFilter() = ownerYours;
    s.selectedEngineId() = chosen;
    // Any value other than 17 serves here; it shows that opening the cores page sets the id back
    // to 17. The engine filter and selection, in contrast, must survive the page changes.
    s.factoryCoreId() = 4;
    panel->showCoresPage();
    EXPECT_TRUE (s.history().empty());
    EXPECT_EQ (s.factoryCoreId(), 17);
    panel->showEnginesPage();
    EXPECT_EQ (s.engineFilter(), ownerYours) << "the engine filter and selection are kept";
    EXPECT_EQ (s.selectedEngineId(), chosen);
}

TEST_F (CreateEnginePanelTest, PageArrowsPageTheShownGridAndSlide)
{
    auto s = state();
    panel->showAssetsPage();
    panel->getAssetsPage().openAssetCategory (1); // the Knobs group: 72 factory sheets
    const int pages = panel->getAssetsPage().getAssetPageCount ();
    ASSERT_GT (pages, 1);
    // The grid and the arrows are updated separately, so the buttons are brought up to date before
    // they are read. For the buttons and the arrow bounds alike, true means previous and false
    // means next.
    panel->getFrame().updatePageButtons();
    EXPECT_TRUE (panel->getFrame().getPageButton (false).isVisible());
    EXPECT_FALSE (panel->getFrame().getPageButton (true).isEnabled());

    // The first page: the previous arrow changes nothing and starts no slide.
    EXPECT_TRUE (panel->getFrame().handlePageArrowClick (panel->getFrame().getActivePageArrowBounds (true).getCentre()));
    EXPECT_EQ (s.assetPage(), 0);
    EXPECT_FALSE (panel->getFrame().isPageSlideActive());

    // Six cards fill page 0 with list positions 0 to 5, so page 1 begins at position 6. That is
    // why card 0 has no bounds there, card 6 has some, and items[6] becomes the selection.
    const auto items = panel->getAssetsPage().getCategoryAssetIndices();
    EXPECT_TRUE (panel->getFrame().handlePageArrowClick (panel->getFrame().getActivePageArrowBounds (false).getCentre()));
    EXPECT_EQ (s.assetPage(), 1);
    EXPECT_TRUE (panel->getFrame().getPageButton (true).isEnabled());
    EXPECT_TRUE (panel->getAssetsPage().getAssetCardBounds (0).isEmpty()) << "card 0 is not on page 1";
    EXPECT_EQ (s.selectedAssetKey(), panel->getAssetsPage().getAssetKeyAt (items[6])) << "the first card of the new page is selected";
    EXPECT_FALSE (panel->getAssetsPage().getAssetCardBounds (6).isEmpty());

    // Only one grid slides at a time, known by its id. The engines grid must not move because the
    // assets grid was paged.
    EXPECT_TRUE (panel->getContext().navigator.isGridSliding ("asset-grid"));
    EXPECT_FALSE (panel->getContext().navigator.isGridSliding ("engine-grid"));
    EXPECT_TRUE (panel->isTimerRunning());
    // After 122.5 the slide is half done. Adding 130 brings the total to 252.5, past its end, and
    // the next timer callback clears the grid id and stops the timer. Until then the timer must
    // keep running.
    clock += 122.5;
    EXPECT_FLOAT_EQ (panel->getContext().navigator.getPageSlideProgress (), 0.5f);
    panel->timerCallback();
    EXPECT_TRUE (panel->isTimerRunning());
    clock += 130.0;
    panel->timerCallback();
    EXPECT_FALSE (panel->getFrame().isPageSlideActive());
    EXPECT_TRUE (s.slideGridId().isEmpty());
    EXPECT_FALSE (panel->isTimerRunning());
    EXPECT_FLOAT_EQ (panel->getContext().navigator.getPageSlideProgress (), 1.0f);

    // A click outside both arrows is not taken.
    EXPECT_FALSE (panel->getFrame().handlePageArrowClick ({ 1, 1 }));
}

TEST_F (CreateEnginePanelTest, PaintFillsTheHeaderBandAndLayoutHidesTheFixButtons)
{
    auto s = state();
    for (bool draft : { false, true })
    {
        SCOPED_TRACE (draft ? "draft" : "home");
        if (draft)
            session->newEngineDraft();
        // Shown and given bounds on purpose, so the layout has to hide the button actively. A
        // button that was hidden all along would pass without any work being done.
        s.reviewFixButton (2).setVisible (true);
        s.reviewFixButton (2).setBounds (1, 2, 3, 4);
        panel->resized();
        EXPECT_FALSE (s.reviewFixButton (2).isVisible());
        EXPECT_TRUE (s.reviewFixButton (2).getBounds().isEmpty());

        // A software image keeps its pixels in ordinary memory, where getPixelAt can read them on
        // any platform. The Graphics object is closed in its own block so that drawing has ended
        // before the pixels are read.
        juce::Image image (juce::Image::ARGB, 600, 500, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            panel->paint (g);
        }
        // The band shows round the library page's frame (and everywhere in draft mode).
        EXPECT_EQ (pixel (image, 3, 250).getARGB(), 0xff18191du);
        EXPECT_GT (pixel (image, 300, 0).getBrightness(), pixel (image, 300, 1).getBrightness()) << "the lit top row";
        if (! draft)
            EXPECT_EQ (pixel (image, 12, 250).getARGB(), 0xff1b1c20u) << "the library page's frame";
    }
}

TEST_F (CreateEnginePanelTest, LinkingAnAssetReturnsToTheEngineProfile)
{
    auto s = state();
    const auto engineId = makeUserEngine ("Profile Engine");
    const auto art = storeArt ("library_asset", juce::Colours::purple);
    panel->showAssetsPage();
    // Stands for a user who opened an engine's profile and went on to the assets page from there.
    // Linking uses this entry to learn which engine gets the asset and which view to bring back.
    WorkspaceViewState profile;
    profile.page = 0;
    profile.profileOpen = true;
    profile.selectedEngineId = engineId;
    s.history().push_back (profile);
    EXPECT_TRUE (panel->getAssetsPage().hasProfileReturnEntry());

    panel->getAssetsPage().openAssetCategory (5);
    ASSERT_EQ (s.selectedAssetKey(), marivolute::getAssetKey (art));
    panel->getAssetsPage().linkSelectedAssetToProfileEngine();

    // The entry is used up by the return: the page, the open profile and the selected engine come
    // from it, and it no longer stays in the history.
    EXPECT_TRUE (s.history().empty());
    EXPECT_EQ (s.page(), 0);
    EXPECT_TRUE (s.profileOpen());
    EXPECT_EQ (s.selectedEngineId(), engineId);
    EXPECT_EQ (sections[sections.size() - 1], "engines");
    const auto* thumb = marivolute::findAssetRefByRole (library().findEngine (engineId)->visual.assets, "engine_thumbnail");
    ASSERT_NE (thumb, nullptr) << "a library asset linked from Thumbnails becomes the thumbnail";
    EXPECT_EQ (thumb->id, art.id);
}

//==============================================================================
// Boxes need a display.
TEST_F (CreateEnginePanelTest, ANewBoxReplacesTheOneShown)
{
    UITEST_REQUIRE_DISPLAY();
    panel->getContext().boxes.showMessageBox (juce::MessageBoxIconType::InfoIcon, "First", "one");
    // A SafePointer turns null when its component is deleted, so the test can ask whether the
    // first box is gone without touching freed memory.
    juce::Component::SafePointer<juce::AlertWindow> first (panel->getContext().boxes.getCurrentBox ());
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_EQ (first->getNumButtons(), 1);
    int okButtons = 0;
    for (auto* c : first->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == "OK")
            ++okButtons;
    EXPECT_EQ (okButtons, 1);
    EXPECT_EQ (first->getBounds().getWidth(), 420);

    panel->getContext().boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Second", "two");
    EXPECT_EQ (first.getComponent(), nullptr) << "the first box is gone at once";
    ASSERT_NE (panel->getContext().boxes.getCurrentBox (), nullptr);
    EXPECT_EQ (panel->getContext().boxes.getCurrentBox ()->getName(), "Second");

    // A box is dismissed by its serial number, not by pointer. Given the current serial, the call
    // closes the box that is showing.
    panel->getContext().boxes.messageBoxDismissed (panel->getContext().boxes.getCurrentBoxSerial (), 1);
    EXPECT_EQ (panel->getContext().boxes.getCurrentBox (), nullptr);
}

TEST_F (CreateEnginePanelTest, ALateCompletionClosesOnlyItsOwnBoxAndNeverConfirms)
{
    UITEST_REQUIRE_DISPLAY();
    int confirmed = 0;
    const auto confirm = [&confirmed] { ++confirmed; };
    panel->getContext().boxes.showConfirmation ("Delete Engine", "Delete it?", "Delete", confirm, juce::MessageBoxIconType::WarningIcon);
    // Taken before the next box replaces this one, since afterwards the current serial is that of
    // the new box.
    const int replaced = panel->getContext().boxes.getCurrentBoxSerial ();
    panel->getContext().boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", "The core library is busy.");

    // The replaced confirmation finishes now, with 0, through JUCE's own
    // modal callback; then its completion is called again by hand, even with 1.
    uitest::pumpPending();
    // An outdated serial must do nothing at all: the newer box stays open, and even a result of 1
    // does not run the action.
    panel->getContext().boxes.confirmationDismissed (replaced, 0, confirm);
    panel->getContext().boxes.confirmationDismissed (replaced, 1, confirm);
    ASSERT_NE (panel->getContext().boxes.getCurrentBox (), nullptr);
    EXPECT_EQ (panel->getContext().boxes.getCurrentBox ()->getName(), "Core Save Failed");
    EXPECT_EQ (confirmed, 0);

    // The current confirmation: 0 closes without confirming, 1 confirms once.
    for (const int result : { 0, 1 })
    {
        panel->getContext().boxes.showConfirmation ("Delete Engine", "Delete it?", "Delete", confirm, juce::MessageBoxIconType::QuestionIcon);
        panel->getContext().boxes.confirmationDismissed (panel->getContext().boxes.getCurrentBoxSerial (), result, confirm);
        EXPECT_EQ (panel->getContext().boxes.getCurrentBox (), nullptr);
        // The count equals the result only because 0 is tried before 1: after the first round
        // nothing has been confirmed, after the second exactly one confirmation has run.
        EXPECT_EQ (confirmed, result);
    }
}

TEST_F (CreateEnginePanelTest, AConfirmationOutlivingItsPanelRunsNothing)
{
    UITEST_REQUIRE_DISPLAY();
    int confirmed = 0;
    panel->getContext().boxes.showConfirmation ("Delete Engine", "Delete it?", "Delete", [&confirmed] { ++confirmed; },
                             juce::MessageBoxIconType::WarningIcon);
    juce::Component::SafePointer<juce::AlertWindow> box (panel->getContext().boxes.getCurrentBox ());
    panel->setLookAndFeel (nullptr);
    // The panel pointer is null from here on, so neither it nor state() may be used again. The box
    // is watched through the SafePointer taken above.
    panel.reset();
    // Lets a completion that is still queued arrive while the panel is already gone. It must find
    // nothing to run, and no modal component may be left over.
    uitest::pumpPending();
    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (confirmed, 0);
    EXPECT_EQ (uitest::modalCount(), 0);
}

TEST_F (CreateEnginePanelTest, BoxesAreStyledByTheirKind)
{
    UITEST_REQUIRE_DISPLAY();
    // The buttons are ordinary children of the alert window, so they are found by their text. Null
    // means there is no such button, which the caller checks before using the result.
    auto buttonNamed = [] (juce::AlertWindow& w, const juce::String& text) -> juce::TextButton*
    {
        for (auto* c : w.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    };

    const std::tuple<juce::MessageBoxIconType, juce::Colour> cases[] = {
        { juce::MessageBoxIconType::WarningIcon, CreateStyle::danger().withAlpha (0.78f) },
        { juce::MessageBoxIconType::QuestionIcon, CreateStyle::accent().withAlpha (0.68f) },
    };
    for (const auto& [icon, colour] : cases)
    {
        // Each round replaces the box of the round before, so the reference taken below is good
        // only until the next call. The empty action is fine because no box is confirmed here.
        panel->getContext().boxes.showConfirmation ("Title", "Message", "Go", {}, icon);
        auto& box = *panel->getContext().boxes.getCurrentBox ();
        EXPECT_EQ (box.getBounds().getWidth(), 430);
        EXPECT_EQ (box.findColour (juce::AlertWindow::backgroundColourId), CreateStyle::panelBase());
        // Compares addresses: the box must use the fixture's own look and feel, not merely one
        // that gives the same colours.
        EXPECT_EQ (&box.getLookAndFeel(), &lookAndFeel);
        auto* go = buttonNamed (box, "Go");
        auto* cancel = buttonNamed (box, "Cancel");
        ASSERT_TRUE (go != nullptr && cancel != nullptr);
        EXPECT_EQ (go->findColour (juce::TextButton::buttonColourId), colour);
        EXPECT_EQ (cancel->findColour (juce::TextButton::buttonColourId), CreateStyle::cardFillDark().withAlpha (0.78f));
    }
}

TEST_F (CreateEnginePanelTest, FailedLinksAreShownInTheMessageBox)
{
    UITEST_REQUIRE_DISPLAY();
    storeArt ("mix_knob", juce::Colours::yellow);
    panel->showAssetsPage();
    panel->getAssetsPage().openAssetCategory (2);

    // No draft waits for the asset.
    panel->getAssetsPage().linkSelectedAssetToDraft();
    ASSERT_NE (panel->getContext().boxes.getCurrentBox (), nullptr);
    EXPECT_EQ (panel->getContext().boxes.getCurrentBox ()->getName(), "Create Asset Link Failed");

    // A factory engine's profile: the session refuses.
    auto s = state();
    const auto factory = std::find_if (s.engineItems().begin(), s.engineItems().end(),
                                       [] (const CreateEngineListItem& e) { return e.isFactory; });
    ASSERT_NE (factory, s.engineItems().end());
    WorkspaceViewState profile;
    profile.profileOpen = true;
    profile.selectedEngineId = factory->id;
    s.history().push_back (profile);
    // The first box is closed before the second link is tried. Otherwise the box found afterwards
    // could still be the old one, and its title is the same.
    panel->getContext().boxes.messageBoxDismissed (panel->getContext().boxes.getCurrentBoxSerial (), 1);
    ASSERT_EQ (panel->getContext().boxes.getCurrentBox (), nullptr);
    panel->getAssetsPage().linkSelectedAssetToProfileEngine();
    ASSERT_NE (panel->getContext().boxes.getCurrentBox (), nullptr);
    EXPECT_EQ (panel->getContext().boxes.getCurrentBox ()->getName(), "Create Asset Link Failed");
    EXPECT_EQ (s.page(), 1) << "the page does not change";
    // A refused link must keep the return entry, so the user can still go back to the profile or
    // try another asset.
    EXPECT_FALSE (s.history().empty());
}

TEST_F (CreateEnginePanelTest, SixtyFourUserEnginesPageAndTheFilterDecides)
{
    auto s = state();
    for (int i = 0; i < 64; ++i)
        library().createEngine ("User Engine " + juce::String (i));
    panel->showEnginesPage();
    // The 64 engines just created plus five factory ones make 69 in the list. The filter does not
    // shorten this list; it decides which items the pages count and show.
    ASSERT_EQ (s.engineItems().size(), 64u + 5u);

    s.engineFilter() = ownerYours;
    // 64 cards at six a page fill ten pages and leave four for an eleventh. The five factory
    // engines fit on one page, so below the next arrow disappears.
    EXPECT_EQ (panel->getEnginesPage().getEnginePageCount(), 11) << "six cards a page at this size";
    panel->getFrame().updatePageButtons();
    EXPECT_TRUE (panel->getFrame().getPageButton (false).isVisible());
    EXPECT_TRUE (panel->getFrame().handlePageArrowClick (panel->getFrame().getActivePageArrowBounds (false).getCentre()));
    EXPECT_TRUE (panel->getContext().navigator.isGridSliding ("engine-grid"));

    s.engineFilter() = ownerFactory;
    EXPECT_EQ (panel->getEnginesPage().getEnginePageCount(), 1);
    EXPECT_TRUE (panel->getFrame().getActivePageArrowBounds (false).isEmpty());
    // Even a click at the place where the arrow would be must not count as a hit while there is no
    // page to turn to.
    EXPECT_FALSE (panel->getFrame().hitPageArrow (panel->getFrame().getPageArrowBounds (false).getCentre()));
}

TEST_F (CreateEnginePanelTest, ARefreshEnteredAgainFinishesBeforeOneMorePass)
{
    session->newEngineDraft();

    // The preview callback changes the session, whose synchronous notice
    // asks the panel to refresh while it is still refreshing.
    int calls = 0, inside = 0, deepest = 0;
    // Stands in for the fixture's callback. The depth counter goes up on entry and down on exit,
    // so it would reach 2 if a refresh ran inside another. The limit of 4 keeps a faulty panel
    // from renaming without end.
    panel->onEndAssetPreview = [&]
    {
        ++calls;
        deepest = std::max (deepest, ++inside);
        if (calls <= 4)
            session->setDraftName ("Renamed " + juce::String (calls));
        --inside;
    };

    const int noticesBefore = notices;
    panel->refreshFromSession();
    // First pass: the rename to "Renamed 1" asks for a refresh, which is put off. Second pass: the
    // rename to "Renamed 2" asks again, but no third pass follows. That gives two calls, two
    // notices and the second name in the editor.
    EXPECT_EQ (deepest, 1) << "a refresh ran inside another";
    EXPECT_EQ (calls, 2) << "the running pass, then one more";
    EXPECT_EQ (notices - noticesBefore, 2);
    EXPECT_EQ (state().nameEditor().getText(), "Renamed 2");

    // The callback above refers to local variables of this test and would rename the draft once
    // more, so the plain one goes back in before the next refresh.
    panel->onEndAssetPreview = [this] { ++previewEnds; };
    panel->refreshFromSession(); // not stuck in the refreshing state
    EXPECT_EQ (state().nameEditor().getText(), "Renamed 2");
}

TEST_F (CreateEnginePanelTest, APaintAsksWhereThePointerIsOnceOnEveryLibraryPage)
{
    // The main mouse source asks the display server where the pointer is
    // each time (a round trip): a paint reads it once, and every painter and
    // the header text of the page follow that one reading.
    int asked = 0;
    juce::Point<int> at { 120, 160 };
    // Replaces the real pointer query with one that counts its calls and returns a point the test
    // can move.
    panel->getContext().mousePosition = [&] { ++asked; return at; };

    const std::pair<const char*, std::function<void()>> pages[] = { { "engines", [&] { panel->showEnginesPage(); } },
                                                                    { "assets", [&] { panel->showAssetsPage(); } },
                                                                    { "cores", [&] { panel->showCoresPage(); } } };
    for (const auto& [page, show] : pages)
    {
        show();
        // Reset after the page is shown, so readings made while switching pages are left out and
        // only those made by the paint are counted.
        asked = 0;
        const auto painted = paintPanel();
        EXPECT_TRUE (painted.isValid());
        EXPECT_EQ (asked, 1) << page;
    }

    // Outside a paint the context asks afresh each time, and a hold inside
    // a hold keeps the first reading.
    asked = 0;
    EXPECT_EQ (panel->getContext().getPointerPosition(), at);
    EXPECT_EQ (panel->getContext().getPointerPosition(), at);
    EXPECT_EQ (asked, 2);
    {
        const marivolute::create::WorkspaceContext::PointerHeld outer (panel->getContext());
        EXPECT_EQ (asked, 2) << "a hold reads nothing until asked";
        EXPECT_EQ (panel->getContext().getPointerPosition(), at);
        // The pointer moves during the hold, yet both holds must go on giving 120, 160. The end of
        // the inner hold must not drop the reading that the outer one still keeps.
        at = { 5, 6 };
        {
            const marivolute::create::WorkspaceContext::PointerHeld inner (panel->getContext());
            EXPECT_EQ (panel->getContext().getPointerPosition(), juce::Point<int> (120, 160));
        }
        EXPECT_EQ (panel->getContext().getPointerPosition(), juce::Point<int> (120, 160));
    }
    // With both holds gone the new position is read. The total is four: two readings before the
    // holds, one shared by both holds, and this one.
    EXPECT_EQ (panel->getContext().getPointerPosition(), juce::Point<int> (5, 6));
    EXPECT_EQ (asked, 4);
}
