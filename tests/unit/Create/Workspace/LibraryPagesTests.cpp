/*
 * Presses, hovers, wheels and paints a whole CreateEnginePanel over a session and a processor, and
 * checks where each action leaves the page state, the history and the layout. Cards are addressed
 * by ids made of a prefix and a display position, such as engine-card:0, and an id whose card is
 * not on the shown page has empty bounds. The access struct hands out references into the
 * navigator's view state, so a test can set up a situation directly and then call resized or
 * refreshFromSession to make the panel follow. Slides, fades and hover paints run on a clock and a
 * pointer that the tests move by hand.
 */
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Workspace/CoreFamilies.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/EnginePanelFixture.h"
#include "Create/Workspace/EnginesPage.h"
#include "Assets/UserAssetStore.h"
#include "ImageFixtures.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>

namespace marivolute::create
{
/** Reads and sets the panel's page state where no public operation reaches it. */
struct WorkspacePagesTestAccess
{
    // Not explicit, so that state() can return a braced panel. It keeps references into the panel,
    // so it must not outlive it or be kept once another panel is made.
    WorkspacePagesTestAccess (CreateEnginePanel& panel)
        : p (panel.getContext()), actions (panel.getFrame().getActions()), engines (panel.getEnginesPage()), assets (panel.getAssetsPage()),
          navigator (panel.getNavigator())
    {
    }
    WorkspaceContext& p;
    LibraryFrame::ActionButtons& actions;
    EnginesPage& engines;
    AssetsPage& assets;
    WorkspaceNavigator& navigator;
    // These accessors return references into the view state. Writing through one moves nothing on
    // screen by itself; the tests lay out or refresh the panel afterwards where that matters.
    int& page() { return p.view.page; }
    int& engineFilter() { return p.view.engineFilter; }
    int& enginePage() { return p.view.enginePage; }
    bool& profileOpen() { return p.view.profileOpen; }
    juce::Uuid& selectedEngineId() { return p.view.selectedEngineId; }
    int& assetCategory() { return p.view.assetCategory; }
    int& assetOwnerFilter() { return p.view.assetOwnerFilter; }
    int& assetPage() { return p.view.assetPage; }
    juce::String& selectedAssetKey() { return p.view.selectedAssetKey; }
    int& coreFamily() { return p.view.coreFamily; }
    int& corePage() { return p.view.corePage; }
    uint8_t& factoryCoreId() { return p.view.factoryCoreId; }
    juce::Uuid& selectedUserCoreId() { return p.view.selectedUserCoreId; }
    int& stageIndex() { return p.view.stageIndex; }
    int& setupStep() { return p.view.setupStep; }
    int& setupSubStep() { return p.view.setupSubStep; }
    bool pickingCoreForSlot() const { return navigator.isPickingCore(); }
    std::vector<WorkspaceViewState>& history() { return p.navigator.history; }
    const std::vector<CreateEngineListItem>& engineItems() { return engines.getItems(); }
    // Any name other than the five tested here returns the export button.
    juce::TextButton& button (const char* name)
    {
        const juce::String n (name);
        return n == "new" ? actions.newEngineButton : n == "load" ? actions.loadButton : n == "edit" ? actions.editButton
             : n == "more" ? actions.moreActionsButton : n == "import" ? assets.getImportButton() : engines.getExportButton();
    }
    juce::TextButton& engineChip (int i) { return engines.getFilterButtons()[i]; }
    juce::TextButton& assetChip (int i) { return assets.getFilterButtons()[(size_t) i]; }
};
} // namespace marivolute::create

using namespace marivolute::create;

namespace
{
/** A real panel over a real session, refreshed synchronously after every
    change notice as the dock wires it, with its own clock and pointer. */
class LibraryPagesTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
        EnginePanelTest::SetUp();
        makePanel (640, 520);
        useTestClock();
        useTestPointer();
        // Wired before the refresh below, which also runs on the test clock and pointer already.
        panel->onSectionChanged = [this] (const juce::String& s) { sections.add (s); };
        panel->refreshFromSession();
    }

    // Holds references and no copies, so one taken at the start of a test sees every later change
    // of the view.
    WorkspacePagesTestAccess state() { return { *panel }; }

    // Sends the button-down event alone: the panel acts on the press and waits for no release.
    void click (juce::Point<int> p) { panel->mouseDown (uitest::mouseEvent (*panel, p.toFloat())); }
    void clickId (const juce::String& id)
    {
        const auto r = panel->getHitTargetBounds (id);
        // A failed ASSERT leaves only this helper, so the test goes on without the click.
        ASSERT_FALSE (r.isEmpty()) << id;
        click (r.getCentre());
    }

    // Returns the ids in the order made, which need not be the order of the cards; tests look up
    // the display position before they click.
    std::vector<juce::Uuid> makeEngines (int n)
    {
        std::vector<juce::Uuid> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back (makeUserEngine ("User " + juce::String (i)));
        panel->refreshFromSession();
        return ids;
    }

    /** The ids the shown page of the shown grid answers to. */
    juce::StringArray idsOfPage (const char* prefix, int count)
    {
        juce::StringArray ids;
        // Count is only how far the ids are probed: cards on other pages have empty bounds and
        // drop out.
        for (int i = 0; i < count; ++i)
            if (! panel->getHitTargetBounds (prefix + juce::String (i)).isEmpty())
                ids.add (prefix + juce::String (i));
        return ids;
    }

    juce::StringArray sections;
};
} // namespace

//==============================================================================
// Hit ids and the painted cards
TEST_F (LibraryPagesTest, EveryCardIsHitWhereItIsPaintedOnEveryPageAndMidSlide)
{
    // Nine engines fill more than one page of six, so that page 1 exists for the first case.
    makeEngines (9);
    auto s = state();
    struct Page
    {
        const char* name;
        std::function<void()> show;
        const char* prefix;
        int count;
        const char* grid;
    };
    const int engines = (int) s.engineItems().size();
    // Each show function sets its page state completely, because it runs twice and follows
    // whatever the case before it left. Those that write a page number call resized, so the cards
    // are laid out for it.
    const Page pages[] = {
        { "engines", [&] { panel->showEnginesPage(); s.enginePage() = 1; panel->resized(); }, "engine-card:", engines, "engine-grid" },
        { "asset groups", [&] { panel->showAssetsPage(); }, "asset-category:", 6, "asset-categories" },
        { "knobs", [&] { panel->showAssetsPage(); panel->getAssetsPage().openAssetCategory (1); s.assetPage() = 2; panel->resized(); },
          "asset-card:", 72, "asset-grid" },
        { "core families", [&] { panel->showCoresPage(); }, "core-family:", 6, "core-families" },
    };
    for (const auto& page : pages)
    {
        for (const bool midSlide : { false, true })
        {
            SCOPED_TRACE (juce::String (page.name) + (midSlide ? " mid-slide" : ""));
            page.show();
            if (midSlide)
            {
                // Forward onto the shown page, 40 % of the way.
                panel->getFrame().startPageSlide (page.grid, 0, 1);
                // At 40 % the cards stand between their start and end places, so hit bounds that
                // ignored the slide would miss the painted cards.
                clock += 0.4 * pageSlideMs;
            }
            const auto ids = idsOfPage (page.prefix, page.count);
            ASSERT_FALSE (ids.isEmpty());
            // The baseline: every later picture is compared with it pixel by pixel, at the same
            // clock time, so only the pointer can make a difference.
            const auto quiet = paintPanel();
            // Only the pixel comparison is skipped for the core families; their hit rectangles are
            // still checked.
            const bool painted = juce::String (page.grid) != "core-families"; // the Cores page paints itself
            int litCards = 0;
            const auto header = getInsetContentBounds (*panel).withHeight (panel->getFrame().getGridBounds().getY() - 8);
            for (const auto& id : ids)
            {
                const auto r = panel->getHitTargetBounds (id);
                EXPECT_EQ (panel->getHitIdAt (r.getCentre()), id);
                // The core families are the only ids here that may have no description.
                EXPECT_FALSE (panel->describeHitTarget (id).isEmpty() && ! id.startsWith ("core-family:")) << id;

                // Paint with the pointer on the card: the card lights up where
                // its hit rectangle is and nowhere else (the header names it).
                if (! painted)
                    continue;
                pointer = r.getCentre();
                const auto lit = paintPanel();
                pointer = { -1, -1 };
                // A changed pixel up to 3 px outside the hit rectangle still counts as inside;
                // anything farther away, the header apart, means the wrong place lit up.
                int inside = 0, outside = 0;
                for (int y = 0; y < lit.getHeight(); ++y)
                    for (int x = 0; x < lit.getWidth(); ++x)
                        if (lit.getPixelAt (x, y) != quiet.getPixelAt (x, y) && ! header.contains (x, y))
                            ++(r.expanded (3).contains (x, y) ? inside : outside);
                litCards += inside > 0 ? 1 : 0;
                EXPECT_EQ (outside, 0) << id;
            }
            // The selected card shows its selection mark, not the hover.
            if (painted)
                EXPECT_GE (litCards, ids.size() - 1);
            // A full slide length on top of the 40 % ends the slide, and the timer step settles
            // it, so the next case starts at rest.
            clock += pageSlideMs;
            panel->timerCallback();
        }
    }
}

TEST_F (LibraryPagesTest, MalformedAndForeignIdsNameNothing)
{
    makeEngines (2);
    panel->showEnginesPage();
    // The ids cover text in place of a number, a negative index, one too large for an int, indices
    // past the end, cards of pages not shown, an empty id and a prefix without its number.
    for (const auto* id : { "engine-card:x", "engine-card:-1", "engine-card:999999999999", "engine-card:99", "asset-card:0",
                            "core-family:6", "core-family:-1", "core-stage:0", "", "engine-card" })
    {
        EXPECT_TRUE (panel->getHitTargetBounds (id).isEmpty()) << id;
        // Stage ids still have a description while their cards are off the screen, so describing
        // an id does not show that it can be hit.
        EXPECT_TRUE (panel->describeHitTarget (id).isEmpty() || juce::String (id).startsWith ("core-stage")) << id;
    }
    EXPECT_TRUE (panel->getHitIdAt ({ -5, 10 }).isEmpty());
    // An id that names no card falls back to the page's own title.
    EXPECT_EQ (panel->getLibraryHeaderText ("engine-card:77").first, "Engines");

    // Tooltips of the stage cards: the selected one is its name alone.
    EXPECT_EQ (panel->describeHitTarget ("core-stage:0"), "Movement");
    EXPECT_EQ (panel->describeHitTarget ("core-stage:3"), "Tone - spectral shaping and brightness balance");
    EXPECT_EQ (panel->describeHitTarget ("asset-category:1"), "Knobs - Sheets");

    // The header follows the card under the pointer; a same-core engine reads "1 core".
    const auto sameCore = makeUserEngine ("Twin", 5, 5);
    panel->refreshFromSession();
    // A card id carries the position in this filtered and sorted list, not the index in
    // engineItems, so the new engine has to be searched for by its id.
    const auto visible = panel->getEnginesPage().getVisibleEngineIndices();
    int twin = -1;
    for (size_t i = 0; i < visible.size(); ++i)
        if (state().engineItems()[(size_t) visible[i]].id == sameCore)
            twin = (int) i;
    ASSERT_GE (twin, 0);
    EXPECT_EQ (panel->getLibraryHeaderText ("engine-card:" + juce::String (twin)).second,
               "User engine - 1 core: " + juce::String (getChorusCoreInfo ((uint8_t) 5).displayName));
}

//==============================================================================
// Presses
TEST_F (LibraryPagesTest, ClickingAnEngineCardLoadsItAndBackWalksTheProfileJumps)
{
    const auto ids = makeEngines (2);
    auto s = state();
    panel->showEnginesPage();
    const auto visible = panel->getEnginesPage().getVisibleEngineIndices();
    int target = -1;
    for (size_t i = 0; i < visible.size(); ++i)
        if (s.engineItems()[(size_t) visible[i]].id == ids[1])
            target = (int) i;
    ASSERT_GE (target, 0);

    // Card i may sit on another page: bring it into view first.
    s.selectedEngineId() = ids[1];
    // Without this the card could have empty bounds and clickId would fail. Selecting the engine
    // does not load it; the click has to do that.
    panel->getEnginesPage().ensureSelectedEngineVisible (false);
    clickId ("engine-card:" + juce::String (target));
    EXPECT_EQ (processor->getCustomEngineId(), ids[1]) << "the click made it the processor's engine";
    EXPECT_TRUE (s.profileOpen());
    EXPECT_EQ (s.selectedEngineId(), ids[1]);
    // The profile takes the grid's place, so a point inside it must not answer with the id of a
    // card that was there before.
    EXPECT_TRUE (panel->getHitIdAt (panel->getEnginesPage().getProfileViewBounds().getCentre()).isEmpty()) << "no ids on the profile";
    EXPECT_FALSE (panel->getFrame().getBackButtonBounds().isEmpty());

    // The Knobs card of the profile: Assets page on the group, one entry to return to.
    click (panel->getEnginesPage().getProfileGroupCardRect (1).getCentre());
    // Page 0 is Engines, 1 is Assets and 2 is Cores.
    EXPECT_EQ (s.page(), 1);
    EXPECT_EQ (s.assetCategory(), 1);
    // The entry records the state that was left, so its profile is open although the page now
    // shown is Assets.
    ASSERT_EQ (s.history().size(), 1u);
    EXPECT_TRUE (s.history().back().profileOpen);
    EXPECT_EQ (panel->getFrame().getBackButtonBounds().getWidth(), 58) << "wide Back: there is a profile to return to";
    EXPECT_EQ (sections[sections.size() - 1], "assets");

    click (panel->getFrame().getBackButtonBounds().getCentre());
    EXPECT_EQ (s.page(), 0);
    EXPECT_TRUE (s.profileOpen());
    EXPECT_EQ (s.selectedEngineId(), ids[1]);
    // Going back takes the entry out and adds none, so there is no way forward again.
    EXPECT_TRUE (s.history().empty());

    // The Core 2 chip: the Cores page on that factory core, then Back again.
    click (panel->getEnginesPage().getProfileActionRect (1).getCentre());
    EXPECT_EQ (s.page(), 2);
    // Core 8 is the second core the fixture gave this engine, and the family shown has to be the
    // one that holds it.
    EXPECT_EQ (s.factoryCoreId(), 8);
    EXPECT_EQ (s.coreFamily(), coreFamilyOfCore (8));
    panel->goBack();
    EXPECT_TRUE (s.profileOpen());

    // Back with no history closes the profile onto the engine's grid page.
    panel->goBack();
    EXPECT_FALSE (s.profileOpen());
    // With the profile closed and no history, Back has nowhere to go and loses its bounds; the
    // further goBack below changes nothing.
    EXPECT_TRUE (panel->getFrame().getBackButtonBounds().isEmpty());
    panel->goBack();
    EXPECT_EQ (s.page(), 0) << "nothing left to go back to";
}

TEST_F (LibraryPagesTest, AssetPressesOpenGroupsAndSelectCards)
{
    auto s = state();
    panel->showAssetsPage();
    clickId ("asset-category:3"); // display position 3: Slider Thumb, table group 4
    // The view keeps the index in the group table, while the id carries the display position, so
    // the two numbers may differ.
    EXPECT_EQ (s.assetCategory(), 4);
    const auto items = panel->getAssetsPage().getCategoryAssetIndices();
    // Three items at least, so that position 2 exists for the click.
    ASSERT_GT (items.size(), 2u);
    clickId ("asset-card:2");
    // getAssetKeyAt takes the item value found at a position, which is negative for a factory
    // picture, and not the position itself.
    EXPECT_EQ (s.selectedAssetKey(), panel->getAssetsPage().getAssetKeyAt (items[2]));
    panel->goBack();
    // -1 means that no group is open.
    EXPECT_EQ (s.assetCategory(), -1);
    EXPECT_TRUE (panel->getFrame().getBackButtonBounds().isEmpty());

    // Draft mode: the pointer does nothing.
    session->newEngineDraft();
    const auto before = s.page();
    click ({ 100, 200 });
    panel->mouseMove (uitest::mouseEvent (*panel, { 100.0f, 200.0f }));
    EXPECT_EQ (s.page(), before);
    EXPECT_TRUE (panel->getHitIdAt ({ 100, 200 }).isEmpty());
    EXPECT_TRUE (panel->getFrame().getHover().hoveredId.isEmpty());
}

TEST_F (LibraryPagesTest, PickingAUserCoreWritesTheSuspendedLaneFromACopy)
{
    // Two user cores; the session's lane write refreshes the panel, which
    // replaces the cache the pressed entry came from.
    for (const uint8_t base : { (uint8_t) 2, (uint8_t) 6 })
    {
        auto entry = UserCoreLibrary::makeRecipeFromFactoryCore (base);
        entry.name = "Recipe " + juce::String (base);
        // Stored before the picker opens, so the panel finds both recipes when it lists the user's
        // cores.
        ASSERT_TRUE (UserCoreLibrary::saveUserCore (entry).wasOk());
    }
    auto s = state();
    session->newEngineDraft();
    // The picker is opened for slot 1, which is Core 2. It suspends the draft and returns the
    // panel to the library, on the Cores page.
    panel->getSetupPage().getSlotCoreChooser().openCorePicker (1, 0);
    ASSERT_TRUE (panel->isHomeMode());
    ASSERT_NE (session->getSuspendedDraft(), nullptr);
    EXPECT_TRUE (s.pickingCoreForSlot());
    EXPECT_EQ (s.page(), 2);

    // Into "Your Cores" and onto the second recipe.
    s.coreFamily() = 5;
    s.factoryCoreId() = 17;
    panel->resized();
    ASSERT_EQ (panel->getUserCores().size(), 2u);
    // Copied by value, because the click below makes the panel replace the list that this entry
    // lives in.
    const auto picked = panel->getUserCores()[1];
    clickId ("core-card:1");
    EXPECT_EQ (s.selectedUserCoreId(), picked.id);
    ASSERT_NE (session->getSuspendedDraft(), nullptr);
    EXPECT_EQ (session->getSuspendedDraft()->hqCore, picked.baseCore) << "the suspended draft's Core 2 lane took the recipe";
    // The lane was written while the draft stayed suspended; picking a core does not resume it.
    EXPECT_EQ (session->getActiveDraft(), nullptr);

    // Back resumes the draft at the step the picker was opened for, with nothing left behind.
    panel->goBack();
    // The draft becomes active again only through Back, which also uses up the history entry that
    // marked the pick.
    ASSERT_NE (session->getActiveDraft(), nullptr);
    EXPECT_EQ (s.setupStep(), 0);
    EXPECT_FALSE (s.pickingCoreForSlot());
    EXPECT_TRUE (s.history().empty());
}

//==============================================================================
// History
TEST_F (LibraryPagesTest, HistoryKeepsTheLatestEightAndBackPopsThemInOrder)
{
    const auto ids = makeEngines (1);
    auto s = state();
    panel->showEnginesPage();
    panel->getEnginesPage().loadEngineAndShowProfile (ids[0]);
    // Nine jumps from the profile; each records where it left from.
    for (int i = 0; i < 9; ++i)
    {
        // Puts the view back on the profile by hand, so that all nine jumps leave from the same
        // place and only stageIndex tells their entries apart.
        s.page() = 0;
        s.profileOpen() = true;
        s.stageIndex() = i; // a marker of each entry
        panel->getNavigator().selectFactoryCore ((uint8_t) i);
        EXPECT_EQ (s.factoryCoreId(), i);
    }
    // The markers 0 to 8 were recorded and the history holds eight, so marker 0 was dropped and 1
    // is now the oldest.
    ASSERT_EQ (s.history().size(), 8u);
    EXPECT_EQ (s.history().front().stageIndex, 1) << "the oldest entry went";
    for (int i = 8; i >= 1; --i)
    {
        panel->goBack();
        // The entries come back newest first, from marker 8 down to 1.
        EXPECT_EQ (s.stageIndex(), i);
        EXPECT_EQ (s.page(), 0);
    }
    EXPECT_TRUE (s.history().empty());
    EXPECT_TRUE (s.profileOpen());
    panel->goBack();
    EXPECT_FALSE (s.profileOpen()) << "the ninth Back steps back within the page";
}

TEST_F (LibraryPagesTest, DraftJumpsSuspendAndBackResumesAtTheStoredStep)
{
    auto s = state();
    session->newEngineDraft();
    // Kept to prove below that Back resumes this very draft and does not start another.
    const auto draftId = session->getActiveDraft()->draftId;
    // Set to 2 on purpose: the return below lands on step 1, where the visuals are, so the step
    // stored with the entry is not simply the one showing here.
    s.setupStep() = 2;
    s.setupSubStep() = 1;
    panel->getSetupPage().openDraftAssetCategory (4);
    EXPECT_TRUE (panel->isHomeMode());
    EXPECT_EQ (s.page(), 1);
    EXPECT_EQ (s.assetCategory(), 4);
    ASSERT_EQ (s.history().size(), 1u);
    EXPECT_TRUE (panel->getNavigator().hasDraftReturnEntry());
    EXPECT_EQ (panel->getFrame().getBackButtonBounds().getWidth(), 58);

    // A library jump stacks above the draft return and is walked first.
    s.profileOpen() = false;
    panel->getNavigator().selectFactoryCore (3);
    // The draft return lies below and the library jump above it. The first Back takes only the
    // jump and stays in the library, and the second resumes the draft.
    EXPECT_EQ (s.history().size(), 2u);
    panel->goBack();
    EXPECT_EQ (s.page(), 1);
    EXPECT_TRUE (panel->isHomeMode());
    panel->goBack();
    ASSERT_NE (session->getActiveDraft(), nullptr);
    EXPECT_EQ (session->getActiveDraft()->draftId, draftId);
    EXPECT_EQ (s.setupStep(), 1) << "the visuals step the group was opened from";
    EXPECT_EQ (s.setupSubStep(), 1);
    EXPECT_TRUE (s.history().empty());

    // Guards: no draft, a group outside 0..5, a slot outside 0..1.
    session->closeAllDrafts();
    s.history().clear();
    // Without an active draft neither call may leave an entry, as there would be no draft to
    // return to.
    panel->getSetupPage().openDraftAssetCategory (1);
    panel->getSetupPage().getSlotCoreChooser().openCorePicker (0, 0);
    EXPECT_TRUE (s.history().empty());
    session->newEngineDraft();
    // Both arguments are one past their range. The panel has to stay in the draft, so the checks
    // run before anything is suspended or recorded.
    panel->getSetupPage().openDraftAssetCategory (6);
    panel->getSetupPage().getSlotCoreChooser().openCorePicker (2, 0);
    EXPECT_FALSE (panel->isHomeMode());
    EXPECT_TRUE (s.history().empty());

    // Opening a library engine at a step leaves the history behind.
    session->closeAllDrafts();
    const auto id = makeUserEngine ("Open Me");
    panel->refreshFromSession();
    s.selectedEngineId() = id;
    // Two default entries are planted so that the clearing can be seen; an empty history would
    // pass without it.
    s.history().resize (2);
    panel->getEnginesPage().openSelectedEngineAtStep (0);
    ASSERT_NE (session->getActiveDraft(), nullptr);
    EXPECT_EQ (s.setupStep(), 0);
    EXPECT_TRUE (s.history().empty());
}

TEST_F (LibraryPagesTest, AnEntryWhoseEngineWentClosesTheProfileAndTheSelectionMoves)
{
    const auto ids = makeEngines (3);
    auto s = state();
    panel->showEnginesPage();
    panel->getEnginesPage().loadEngineAndShowProfile (ids[2]);
    panel->getEnginesPage().openProfileAssetCategory (0);
    // This entry names the engine about to be deleted.
    ASSERT_EQ (s.history().size(), 1u);

    // The engine goes while the Assets page is shown; Back cannot reopen it.
    library().deleteEngine (ids[2]);
    // The refresh drops the engine from the list while the history still refers to it, so the
    // check for a vanished engine has to happen on the way back.
    panel->refreshFromSession();
    panel->goBack();
    EXPECT_EQ (s.page(), 0);
    EXPECT_FALSE (s.profileOpen());
    EXPECT_NE (s.selectedEngineId(), ids[2]);
    // The selection has moved to an engine that still exists, so code that reads the summary finds
    // one.
    EXPECT_NE (panel->getEnginesPage().getSelectedEngineSummary(), nullptr);
    (void) paintPanel(); // paints the grid, no stale profile

    // A filter that hides the selected engine is released by the refresh.
    panel->getEnginesPage().loadEngineAndShowProfile (ids[0]);
    // Closes the profile first, so that the filter is tested on the grid.
    panel->goBack();
    // Written directly, past the chip's own handling. The selected engine is a user's and would
    // vanish under this filter, so the refresh gives up the filter and keeps the engine.
    s.engineFilter() = ownerFactory;
    panel->refreshFromSession();
    EXPECT_EQ (s.engineFilter(), ownerAll);
    EXPECT_EQ (s.selectedEngineId(), ids[0]) << "the processor's engine is selected";
    const auto visible = panel->getEnginesPage().getVisibleEngineIndices();
    // Six cards make a page at this size, so the whole-number quotient is the page: position 7
    // would be on page 1.
    EXPECT_EQ (indexOfSelectedEngine (visible, s.engineItems(), ids[0]) / 6, s.enginePage());
}

//==============================================================================
// Layout
TEST_F (LibraryPagesTest, ActionsAndChipsFollowTheWidthClasses)
{
    makeEngines (9); // more than a page
    auto s = state();
    struct Case
    {
        int w, h;
        bool buttons;
        int chipWidth; // 0: no chips
        bool moreShown;
    };
    // Content is the panel less 16 px across and 21..26 px down.
    const Case cases[] = {
        { 230, 520, false, 0, true },  // compact (content under 220): More alone
        { 300, 260, true, 76, true },  // class 1: buttons, the chips on a row of their own under the arrows
        { 640, 520, true, 78, true },  // class 4: everything in the header's row
    };
    // At 230 px the content is 230 - 16 = 214 px wide, under the 220 of the compact class; at 300
    // px it is 284 and the buttons and chips fit.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        panel->setSize (c.w, c.h);
        panel->showEnginesPage();
        // A button without room gets empty bounds, so these checks look at the bounds and not only
        // at the visible flag.
        EXPECT_EQ (! s.button ("new").getBounds().isEmpty(), c.buttons);
        EXPECT_EQ (! s.button ("load").getBounds().isEmpty(), c.buttons);
        // A width of 0 is how a chip that was not placed reads.
        EXPECT_EQ (s.engineChip (0).getWidth(), c.chipWidth);
        EXPECT_EQ (s.button ("more").isVisible() && ! s.button ("more").getBounds().isEmpty(), c.moreShown);
        // Nothing placed overlaps another control or leaves the panel.
        juce::Array<juce::Rectangle<int>> placed;
        // Each placed control is compared with those placed before it, so every pair is checked
        // once; controls with empty bounds are left out.
        for (auto* b : { &s.button ("new"), &s.button ("load"), &s.button ("edit"), &s.button ("more"), &s.engineChip (0),
                         &s.engineChip (1), &s.engineChip (2) })
            if (! b->getBounds().isEmpty())
            {
                EXPECT_TRUE (panel->getLocalBounds().contains (b->getBounds()));
                for (const auto& r : placed)
                    EXPECT_FALSE (r.intersects (b->getBounds()));
                placed.add (b->getBounds());
            }
        if (c.chipWidth > 0)
        {
            for (const bool previous : { true, false })
            {
                // Compared with the active bounds, because those are the places where a press
                // would turn the page.
                EXPECT_FALSE (s.engineChip (2).getBounds().intersects (panel->getFrame().getActivePageArrowBounds (previous)));
            }
        }
    }

    // The Assets group bar: without a pick the page's Back alone leaves the
    // group (no load tab reading BACK beside it); while a draft waits, Load
    // (SELECT) and Import widen.
    panel->setSize (640, 520);
    panel->showAssetsPage();
    panel->getAssetsPage().openAssetCategory (0);
    EXPECT_EQ (s.button ("load").getWidth(), 0);
    EXPECT_FALSE (panel->getFrame().getBackButtonBounds().isEmpty());
    EXPECT_EQ (s.button ("import").getWidth(), 42);
    EXPECT_EQ (s.button ("more").getTooltip(), "Asset actions");
    // A bare history entry stands in for a suspended draft, as the layout looks for the draft flag
    // there. The push lays nothing out, so resized has to follow.
    s.history().push_back ({});
    s.history().back().isDraftReturn = true;
    panel->resized();
    // Load goes from no width to 70 px and Import from 42 to 58, and the bar still has to end
    // short of Back.
    EXPECT_EQ (s.button ("load").getWidth(), 70);
    EXPECT_EQ (s.button ("import").getWidth(), 58);
    EXPECT_FALSE (s.button ("more").getBounds().intersects (panel->getFrame().getBackButtonBounds()));
}

//==============================================================================
// Hover, wheel and timer
TEST_F (LibraryPagesTest, HoverRunsTheTimerOnlyWhileSomethingAnimates)
{
    makeEngines (2);
    panel->showEnginesPage();
    // Both centres are taken up front, while the page is at rest, and stay valid since the grid
    // does not move in this test.
    const auto a = panel->getHitTargetBounds ("engine-card:0").getCentre();
    const auto b = panel->getHitTargetBounds ("engine-card:1").getCentre();

    panel->setHoverTarget (a);
    EXPECT_EQ (panel->getFrame().getHover().hoveredId, "engine-card:0");
    EXPECT_TRUE (panel->isTimerRunning());
    EXPECT_TRUE (panel->getTooltip().endsWith ("2 Cores"));
    // Lets the first card's entry effect get well under way before the pointer leaves it, so that
    // its fade has something to start from.
    clock += 100.0;
    panel->setHoverTarget (b);
    EXPECT_GT (panel->getFrame().getCardEffectProgress ("engine-card:0"), 0.4f);
    // The first card has now faded for 150 ms and is done, while the second is still lighting up,
    // so the timer has to go on.
    clock += 150.0;
    panel->timerCallback();
    EXPECT_TRUE (panel->getFrame().getHover().fadeId.isEmpty());
    // 250 ms after the pointer reached the second card its effect is over too, and the step stops
    // the timer by itself.
    clock += 100.0;
    panel->timerCallback();
    EXPECT_FALSE (panel->isTimerRunning()) << "both effects are over";
    EXPECT_EQ (panel->getFrame().getCardEffectProgress ("engine-card:1"), -1.0f);

    // Leaving the panel clears the hovered id, and with it the tooltip, which is made from that
    // id.
    panel->mouseExit (uitest::mouseEvent (*panel, { -1.0f, -1.0f }));
    EXPECT_TRUE (panel->getFrame().getHover().hoveredId.isEmpty());
    EXPECT_TRUE (panel->getTooltip().isEmpty());
}

TEST_F (LibraryPagesTest, TheWheelPagesTheGridUnderThePointer)
{
    makeEngines (14);
    auto s = state();
    panel->showEnginesPage();
    // Fourteen engines at six a page need three pages, which leaves room to turn both ways.
    ASSERT_GE (panel->getEnginesPage().getEnginePageCount(), 3);
    s.enginePage() = 0;
    const auto inGrid = panel->getFrame().getGridCardArea().getCentre().toFloat();
    // The last two flags mark a smooth and an inertial movement; the reversed flag turns the
    // direction round.
    auto wheel = [&] (juce::Point<float> at, float dy, bool reversed = false)
    { panel->mouseWheelMove (uitest::mouseEvent (*panel, at), { 0.0f, dy, reversed, false, false }); };

    // Small deltas add up: the first 0.05 turns nothing, the second makes 0.10, which turns one
    // page.
    wheel (inGrid, -0.05f);
    EXPECT_EQ (s.enginePage(), 0);
    wheel (inGrid, -0.05f);
    EXPECT_EQ (s.enginePage(), 1);
    EXPECT_TRUE (panel->getContext().navigator.isGridSliding ("engine-grid"));
    // 0.10 less the 0.08 a page takes leaves 0.02, kept for the next movement and not thrown away.
    EXPECT_NEAR (panel->getFrame().getWheelRemainder(), 0.02f, 1e-5);
    const auto selected = s.selectedEngineId();
    // With six cards a page, position 6 is the first card of page 1.
    EXPECT_EQ (indexOfSelectedEngine (panel->getEnginesPage().getVisibleEngineIndices(), s.engineItems(), selected), 6)
        << "the selection follows the page";

    wheel (inGrid, -0.2f, true); // reversed: back
    EXPECT_EQ (s.enginePage(), 0);
    wheel (inGrid, 5.0f); // far past the first page: clamped
    EXPECT_EQ (s.enginePage(), 0);
    wheel ({ 2.0f, 2.0f }, -1.0f); // outside the card area
    EXPECT_EQ (s.enginePage(), 0);

    // Drops what earlier movements left over, so only the inertial flag can explain that nothing
    // turns; 0.5 would otherwise be enough for several pages.
    panel->getFrame().resetWheel();
    panel->mouseWheelMove (uitest::mouseEvent (*panel, inGrid), { 0.0f, -0.5f, false, false, true });
    EXPECT_EQ (s.enginePage(), 0) << "inertial";

    // The next arrow pages too, and the layout that follows keeps the page.
    ASSERT_TRUE (panel->getFrame().handlePageArrowClick (panel->getFrame().getActivePageArrowBounds (false).getCentre()));
    EXPECT_EQ (s.enginePage(), 1);
    // The layout keeps the selected engine in view. It would pull the page back if the arrow had
    // not moved the selection along with it.
    panel->resized();
    EXPECT_EQ (s.enginePage(), 1);
    EXPECT_EQ (indexOfSelectedEngine (panel->getEnginesPage().getVisibleEngineIndices(), s.engineItems(), s.selectedEngineId()), 6);
}

TEST_F (LibraryPagesTest, EveryEngineIsOnExactlyOnePageWhateverTheLastPageHolds)
{
    // A short last page once shrank the grid to its rows, which changed how
    // many cards a page holds: the last engine fell off its page.
    auto s = state();
    for (const int extra : { 1, 4, 8 })
    {
        // The engines of earlier rounds stay, so 1, then 5, then 13 have been made, which gives
        // last pages of different lengths.
        makeEngines (extra);
        for (const auto& size : { juce::Point<int> (640, 520), juce::Point<int> (420, 330), juce::Point<int> (900, 700) })
        {
            SCOPED_TRACE (juce::String (extra) + " more at " + size.toString());
            panel->setSize (size.x, size.y);
            panel->showEnginesPage();
            const int count = (int) panel->getEnginesPage().getVisibleEngineIndices().size();
            // The page count is read on the first page and serves as the reference for all the
            // others.
            s.enginePage() = 0;
            const int pages = panel->getEnginesPage().getEnginePageCount();
            std::vector<int> seen ((size_t) count, 0);
            for (int p = 0; p < pages; ++p)
            {
                // No resized is needed here, since the card bounds are worked out from the view
                // state when asked.
                s.enginePage() = p;
                // The count must not depend on the page being shown, not even on a short last one.
                EXPECT_EQ (panel->getEnginesPage().getEnginePageCount(), pages) << "page " << p;
                for (int i = 0; i < count; ++i)
                    if (! panel->getEnginesPage().getEngineCardBounds (i).isEmpty())
                        ++seen[(size_t) i];
            }
            // A 0 here means that an engine is on no page, and a 2 that it is repeated on the next
            // one.
            for (int i = 0; i < count; ++i)
                EXPECT_EQ (seen[(size_t) i], 1) << "engine " << i;
        }
    }
}

TEST_F (LibraryPagesTest, AProfileJumpSelectsTheEnginesOwnAssetOfTheGroup)
{
    auto s = state();
    const auto withArt = makeUserEngine ("With Knob");
    const auto without = makeUserEngine ("Plain");
    marivolute::EngineAssetRef art;
    art.role = "depth_knob";
    const auto file = imagefixtures::write (folders.home().getChildFile ("Art/depth.png"), imagefixtures::png (64, 64));
    ASSERT_TRUE (marivolute::importUserAsset (file, art).wasOk());
    // The same ref goes through the import, the assignment and the key checks below, so the
    // selection is compared with exactly what the engine was given.
    ASSERT_TRUE (session->assignAssetToEngine (withArt, art, {}).isEmpty());
    panel->showEnginesPage();

    // Its own knob art is selected, on the page that shows it.
    panel->getEnginesPage().loadEngineAndShowProfile (withArt);
    panel->getEnginesPage().openProfileAssetCategory (1);
    const auto items = panel->getAssetsPage().getCategoryAssetIndices();
    // The display position is needed for the card bounds, while the key is looked up by the item
    // value at that position.
    int at = -1;
    for (size_t j = 0; j < items.size(); ++j)
        if (panel->getAssetsPage().getAssetKeyAt (items[j]) == marivolute::getAssetKey (art))
            at = (int) j;
    ASSERT_GE (at, 0);
    EXPECT_EQ (s.selectedAssetKey(), marivolute::getAssetKey (art));
    EXPECT_FALSE (panel->getAssetsPage().getAssetCardBounds (at).isEmpty()) << "the page shows it";

    // An engine with its factory knobs: the first of them, page 0.
    panel->goBack();
    // The Back before this one returned to the profile; this one closes it, which leaves the
    // history empty for the next engine.
    panel->goBack();
    panel->getEnginesPage().loadEngineAndShowProfile (without);
    const auto* plain = panel->getEnginesPage().getSelectedEngineSummary();
    ASSERT_NE (plain, nullptr);
    const auto* firstKnob = marivolute::assetRoleGroups[1].findFirstRef (plain->assets);
    ASSERT_NE (firstKnob, nullptr);
    // The key is taken as a value before the jump, so the check does not lean on the two pointers
    // after the panel has moved on.
    const auto firstKnobKey = marivolute::getAssetKey (*firstKnob);
    panel->getEnginesPage().openProfileAssetCategory (1);
    EXPECT_EQ (s.assetPage(), 0);
    EXPECT_EQ (s.selectedAssetKey(), firstKnobKey);

    // Nothing of the group (no thumbnail): the refresh selects the first item, page 0.
    panel->goBack();
    // A single Back this time: the profile of the same engine is open again and the next jump
    // starts from it.
    panel->getEnginesPage().openProfileAssetCategory (5);
    EXPECT_EQ (s.assetPage(), 0);
    const auto thumbs = panel->getAssetsPage().getCategoryAssetIndices();
    // The group may hold no pictures at all, and then the selected key is empty.
    EXPECT_EQ (s.selectedAssetKey(), thumbs.empty() ? juce::String() : panel->getAssetsPage().getAssetKeyAt (thumbs.front()));

    // Groups outside 0..5 change nothing.
    const auto before = s.history().size();
    // A jump that went through would add an entry, so an unchanged history size shows that both
    // calls were refused.
    panel->getEnginesPage().openProfileAssetCategory (6);
    panel->getEnginesPage().openProfileAssetCategory (-1);
    EXPECT_EQ (s.history().size(), before);
}
