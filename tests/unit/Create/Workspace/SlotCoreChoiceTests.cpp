/*
 * Checks how sound cores are assigned to an engine's two slots, from the geometry of the rows to
 * the state left behind after a visit to the Cores page. One table test passes plain rectangles to
 * computeSlotCoreRows; the rest drive a live panel, make a choice, then compare the draft's lanes,
 * the chosen flags, the menus and the recipe tied to the slot, which have to agree. Menu item ids
 * link them: 100 plus a factory core id, or 1000 plus a recipe's index in the panel's cache.
 * Inspect and Modify suspend the draft and push a history entry, so a test has to go back before
 * using the active draft again.
 */
#include "WorkspacePanelFixture.h"

#include "Create/Workspace/CoreFamilies.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/SetupCards.h"
#include "Create/Workspace/SetupFlow.h"
#include "Create/Workspace/SlotCoreRows.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiTestKit.h"

namespace marivolute::create
{
/** The slot controls and the state only the setup and the pointer set. */
struct SlotCoreChoiceTestAccess
{
    // Keeps only references into the panel, so the temporary that slots() returns is enough: the
    // controls and fields handed out belong to the panel and outlive it.
    SlotCoreChoiceTestAccess (CreateEnginePanel& panel)
        : p (panel.getContext()), setup (panel.getSetupPage()), navigator (panel.getNavigator()),
          chooser (panel.getSetupPage().getSlotCoreChooser())
    {
    }
    WorkspaceContext& p;
    DraftSetupPage& setup;
    WorkspaceNavigator& navigator;
    SlotCoreChooser& chooser;
    // Returned by reference so that a test can also write the field. A write changes the view
    // state alone; the controls follow only after a layout or a refresh.
    int& setupStep() { return p.view.setupStep; }
    int& setupSubStep() { return p.view.setupSubStep; }
    // Points at the first entry of a per-slot array, so the index is not checked: use 0 or 1. It
    // gives the raw flag, which can differ from isSlotCoreChosen in a one-core engine.
    bool* slotCoreChosen() { return p.view.slotCoreChosen; }
    juce::Uuid* slotUserCoreIds() { return p.view.slotUserCoreIds; }
    int& page() { return p.view.page; }
    int& coreFamily() { return p.view.coreFamily; }
    uint8_t& factoryCoreId() { return p.view.factoryCoreId; }
    juce::Uuid& selectedUserCoreId() { return p.view.selectedUserCoreId; }
    bool pickingCoreForSlot() const { return navigator.isPickingCore(); }
    int pickSlot() const { return navigator.getPickSlot(); }
    std::vector<WorkspaceViewState>& history() { return navigator.history; }
    juce::ComboBox& menu (int s) { return chooser.getControls (s).menu; }
    juce::TextButton& card (int s) { return chooser.getControls (s).card; }
    juce::TextButton& preview (int s) { return chooser.getControls (s).preview; }
    juce::TextButton& inspect (int s) { return chooser.getControls (s).inspect; }
    juce::TextButton& modify (int s) { return chooser.getControls (s).modify; }
    juce::TextButton& nextStep() { return setup.getControls().nextStepButton; }
};
} // namespace marivolute::create

using namespace marivolute::create;
using R = juce::Rectangle<int>;

//==============================================================================
TEST (SlotCoreRows, RowsMenusAndButtonsFollowTheAreaTheyAreGiven)
{
    struct Case
    {
        const char* what;
        R area;
        bool oneCore;
        int rowHeight;
        bool small;
        // For one-core cases the second entry stays empty and is not compared, because the loop
        // below stops at rowCount.
        R rows[2];
        R menus[2];
        bool withButtons;
        R firstButton, lastButton; // of row 0
    };
    // The two-core rows are 7 px apart: 150 px gives (150 - 7) / 2 = 71 px each, and 103 px is 2 *
    // 48 + 7, the least that holds two 48 px rows. Controls keep 9 px from the sides, plus 68 px
    // for the left column, so a 400 px row has its menu at x = 77 with a width of 400 - 77 - 9 =
    // 314. Three buttons with 5 px gaps then get (314 - 10) / 3 = 101 px, and the last one starts
    // at 77 + 2 * 106 = 289.
    const Case cases[] = {
        { "two rows share a 150 px area: small controls, buttons kept", { 0, 0, 400, 150 }, false, 71, true,
          { { 0, 0, 400, 71 }, { 0, 78, 400, 71 } }, { { 77, 12, 314, 24 }, { 77, 90, 314, 24 } }, true,
          { 77, 39, 101, 24 }, { 289, 39, 101, 24 } },
        { "120 px: 56 px rows show the menu only, centred", { 0, 0, 400, 120 }, false, 56, true,
          { { 0, 0, 400, 56 }, { 0, 63, 400, 56 } }, { { 77, 14, 314, 28 }, { 77, 77, 314, 28 } }, false, {}, {} },
        { "below 103 px the rows stay 48 px and the last one is cut", { 0, 0, 400, 90 }, false, 48, true,
          { { 0, 0, 400, 48 }, { 0, 55, 400, 35 } }, { { 77, 10, 314, 28 }, { 77, 59, 314, 27 } }, false, {}, {} },
        { "a roomy two-core area: 92 px rows", { 10, 20, 400, 200 }, false, 92, false,
          { { 10, 20, 400, 92 }, { 10, 119, 400, 92 } }, { { 87, 46, 314, 28 }, { 87, 145, 314, 28 } }, true,
          { 87, 78, 101, 28 }, { 299, 78, 101, 28 } },
        { "a tall two-core area grows the rows to 112 px", { 0, 0, 400, 400 }, false, 112, false,
          { { 0, 0, 400, 112 }, { 0, 119, 400, 112 } }, { { 77, 26, 314, 28 }, { 77, 145, 314, 28 } }, true,
          { 77, 58, 101, 28 }, { 289, 58, 101, 28 } },
        { "one core: one 96 px row, 20 px above the menu", { 0, 0, 400, 100 }, true, 96, false,
          { { 0, 0, 400, 96 }, {} }, { { 77, 26, 314, 28 }, {} }, true, { 77, 58, 101, 28 }, { 289, 58, 101, 28 } },
        { "one core in a tall area: 112 px", { 0, 0, 400, 300 }, true, 112, false,
          { { 0, 0, 400, 112 }, {} }, { { 77, 26, 314, 28 }, {} }, true, { 77, 58, 101, 28 }, { 289, 58, 101, 28 } },
        { "229 px: no left column", { 0, 0, 229, 200 }, false, 92, false,
          { { 0, 0, 229, 92 }, { 0, 99, 229, 92 } }, { { 9, 26, 211, 28 }, { 9, 125, 211, 28 } }, true,
          { 9, 58, 67, 28 }, { 153, 58, 67, 28 } },
        { "230 px: the 68 px left column", { 0, 0, 230, 200 }, false, 92, false,
          { { 0, 0, 230, 92 }, { 0, 99, 230, 92 } }, { { 77, 26, 144, 28 }, { 77, 125, 144, 28 } }, true,
          { 77, 58, 44, 28 }, { 175, 58, 44, 28 } },
        { "18 px: zero-width controls", { 0, 0, 18, 200 }, false, 92, false,
          { { 0, 0, 18, 92 }, { 0, 99, 18, 92 } }, { { 9, 26, 0, 28 }, { 9, 125, 0, 28 } }, true,
          { 9, 58, 0, 28 }, { 9, 58, 0, 28 } },
        { "an empty area", { 5, 5, 0, 0 }, false, 48, true,
          { { 5, 5, 0, 0 }, { 5, 5, 0, 0 } }, { { 14, 9, 0, 0 }, { 14, 9, 0, 0 } }, false, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The function gets the area and the core count and no panel, so this test needs no
        // fixture, session or display state.
        const auto l = computeSlotCoreRows (c.area, c.oneCore);
        EXPECT_EQ (l.rowCount, c.oneCore ? 1 : 2);
        EXPECT_EQ (l.rowHeight, c.rowHeight);
        EXPECT_EQ (l.small, c.small);
        for (int r = 0; r < l.rowCount; ++r)
        {
            EXPECT_EQ (l.rows[r].row, c.rows[r]) << "row " << r;
            EXPECT_EQ (l.rows[r].menu, c.menus[r]) << "row " << r;
            EXPECT_EQ (l.rows[r].withButtons, c.withButtons);

            // The card's painted label, name and detail ("Selection required")
            // stay clear of the menu and buttons laid over it.
            const auto text = coreSlotCardTextBounds (l.rows[r].row);
            // The three buttons are tested even for rows that show none; their rectangles are
            // empty then and cannot overlap the text.
            for (const auto& control : { l.rows[r].menu, l.rows[r].buttons[0], l.rows[r].buttons[1], l.rows[r].buttons[2] })
            {
                EXPECT_FALSE (control.intersects (text.labels)) << "row " << r << " " << control.toString();
                EXPECT_FALSE (control.intersects (text.nameAndDetail)) << "row " << r << " " << control.toString();
            }
        }
        if (c.withButtons)
        {
            EXPECT_EQ (l.rows[0].buttons[0], c.firstButton);
            EXPECT_EQ (l.rows[0].buttons[2], c.lastButton);
            // The buttons sit side by side, never overlapping, inside the row.
            for (int i = 0; i < 3; ++i)
            {
                // The 18 px case leaves no room between the side margins, so its buttons are zero
                // wide. Those are accepted by width, whatever the row says about containing them.
                EXPECT_TRUE (c.rows[0].contains (l.rows[0].buttons[i]) || l.rows[0].buttons[i].getWidth() == 0) << i;
                if (i > 0)
                    EXPECT_LE (l.rows[0].buttons[i - 1].getRight(), l.rows[0].buttons[i].getX()) << i;
            }
        }
        else
            for (const auto& b : l.rows[0].buttons)
                EXPECT_TRUE (b.isEmpty());
    }
}

//==============================================================================
namespace
{
// Adds recipe, menu and navigation helpers to the panel fixture. The helpers that use ASSERT
// return void, as GoogleTest requires, and a failed ASSERT leaves only the helper: the test that
// called it runs on.
class SlotCoreChoiceTest : public WorkspacePanelTest
{
protected:
    SlotCoreChoiceTestAccess slots() { return { *panel }; }
    SlotCoreChooser& chooser() { return panel->getSetupPage().getSlotCoreChooser(); }

    // Needs an active draft. While Inspect or Modify has it suspended, read
    // session->getSuspendedDraft() instead, or call backToDraft() first.
    EngineDraft& draft()
    {
        auto* d = session->getActiveDraft();
        EXPECT_NE (d, nullptr);
        return *d;
    }

    /** A blank draft on the "Choose sound" sub-step. */
    void openBlankDraft (bool twoCores)
    {
        // The draft has to exist before the core count is chosen, since the count is a setting of
        // that draft. The two asserts then confirm that choosing it leads on to the sub-step where
        // the slot menus are shown.
        session->newEngineDraft();
        panel->getSetupPage().chooseCoreCount (twoCores);
        ASSERT_EQ (slots().setupStep(), 0);
        ASSERT_EQ (slots().setupSubStep(), (int) chooseSound);
    }

    /** A saved user recipe of a factory core with its first tuning value
        at that fraction of its range, so its lane is told apart. */
    UserCoreEntry saveRecipe (const juce::String& name, uint8_t base, float fraction = 0.25f)
    {
        auto core = UserCoreLibrary::makeRecipeFromFactoryCore (base);
        core.name = name;
        auto& component = core.recipe.components.front();
        EXPECT_FALSE (component.tuning.empty());
        const auto& param = component.tuning.front();
        // The value is min + fraction * (max - min), so different fractions give recipes values
        // that can be told apart on a lane. It is written before the save, so the file, the cache
        // and the returned copy agree.
        core.recipe.setTuningValue (component.id, param.key, param.min + fraction * (param.max - param.min));
        EXPECT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
        // Reloads the panel's cache; without it userItemId() would not find the new recipe and the
        // menus would not list it.
        panel->refreshFromSession();
        return core;
    }

    // The id depends on the recipe's place in a cache sorted by name, so look it up again after
    // every save or delete. "Zed" saved alone is 1000, but once "Alpha" is saved too, "Alpha" is
    // 1000 and "Zed" is 1001.
    int userItemId (const juce::Uuid& id)
    {
        const auto& cores = panel->getUserCores();
        for (size_t i = 0; i < cores.size(); ++i)
            if (cores[i].id == id)
                return 1000 + (int) i;
        // Recorded as a failure without stopping, because a function that returns a value cannot
        // use the fatal form. The 0 returned is the id a ComboBox uses for no selection.
        ADD_FAILURE() << "recipe not cached";
        return 0;
    }

    // Reads the same first component and first parameter that saveRecipe() set, so it is the
    // number expected on a lane running the recipe.
    static float tunedValue (const UserCoreEntry& core) { return core.recipe.components.front().tuning.front().value; }

    /** The lane's value of the recipe's first tuned key, read through the session. */
    float laneValueOfRecipe (int lane, const UserCoreEntry& core)
    {
        const auto& component = core.recipe.components.front();
        // The session is asked with the component id the recipe gets when built for this lane, not
        // with the id stored in the recipe. The parameter key is the same in both.
        const auto id = laneFromUserCore (core, (uint8_t) lane).components.front().id;
        return session->getLaneTuningValue (lane, id, component.tuning.front().key, -1.0f);
    }

    /** "# heading" and "id text" lines of a menu, in order. */
    static juce::StringArray menuLines (juce::ComboBox& box)
    {
        juce::StringArray lines;
        // Walks the top level of the menu only. A separator would add a line of its own with id 0,
        // so comparing whole lists also shows that there is none.
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            lines.add (item.isSectionHeader ? "# " + item.text : juce::String (item.itemID) + " " + item.text);
        }
        return lines;
    }

    // isVisible() reports the component's own flag, whatever its parents do, while isEnabled()
    // also takes the parents into account.
    static bool shown (juce::Component& c) { return c.isVisible() && c.isEnabled(); }

    /** Back from the Cores page to the waiting draft. */
    void backToDraft()
    {
        // Undoes one visit to the Cores page: the history entry made by Inspect, Modify or the
        // core picker is used up and the suspended draft becomes active again.
        panel->goBack();
        ASSERT_NE (session->getActiveDraft(), nullptr);
    }
};
} // namespace

TEST_F (SlotCoreChoiceTest, MenusListEveryFactoryCoreByFamilyThenTheUsersRecipes)
{
    openBlankDraft (true);
    juce::StringArray expected;
    // The expected list is built from the same tables that define the families and the display
    // names, so a renamed or moved core needs no change here. The total of 17 further down does.
    for (const auto& family : coreFamilyTable)
    {
        expected.add ("# " + juce::String (family.name));
        for (int i = 0; i < family.count; ++i)
            expected.add (juce::String (100 + family.coreIds[i]) + " " + getChorusCoreInfo (family.coreIds[i]).displayName);
    }
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ (menuLines (slots().menu (s)), expected) << "slot " << s;
    // getNumItems() leaves out section headings, whose id is 0, so this counts the cores alone:
    // ids 100 to 116.
    EXPECT_EQ (slots().menu (0).getNumItems(), 17);
    EXPECT_EQ (slots().menu (0).getTextWhenNothingSelected(), "Choose Core 1");
    EXPECT_EQ (slots().menu (1).getTextWhenNothingSelected(), "Choose Core 2");
    EXPECT_EQ (slots().menu (0).getTextWhenNoChoicesAvailable(), "No core recipes");

    // Recipes follow under "Your Cores" in cache order (sorted by name).
    saveRecipe ("Zed", 4);
    // Saved after "Zed" though it sorts before it, so the order checked below cannot come from the
    // order of saving.
    saveRecipe ("Alpha", 9);
    auto lines = menuLines (slots().menu (1));
    // Three more lines: the heading and two recipes. This is fatal on mismatch because the next
    // checks index into the list.
    ASSERT_EQ (lines.size(), expected.size() + 3);
    EXPECT_EQ (lines[expected.size()], "# Your Cores");
    EXPECT_EQ (lines[expected.size() + 1], "1000 Alpha");
    EXPECT_EQ (lines[expected.size() + 2], "1001 Zed");

    // A one-core engine asks for "Core" in both menus.
    session->setTwoCoreEngine (false);
    // The change of core count is made on the session, so the panel has to be refreshed before the
    // menus take up the new text.
    panel->refreshFromSession();
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ (slots().menu (s).getTextWhenNothingSelected(), "Choose Core") << s;
}

TEST_F (SlotCoreChoiceTest, MenuSelectionFollowsEachSlotsChoice)
{
    const auto recipe = saveRecipe ("Mine", 6);
    struct Case
    {
        const char* what;
        bool twoCores;
        // Run once the case's draft is open, since a choice needs a draft to write to.
        std::function<void()> choose;
        // The recipe's id is not written as a number, because it comes from the cache; -1 is
        // replaced through userItemId() when the case is compared.
        int selected[2]; // -1: the recipe's item
        bool chosen[2];
    };
    const Case cases[] = {
        { "nothing chosen yet", true, [] {}, { 0, 0 }, { false, false } },
        { "a factory core on Core 1", true, [this] { chooser().applySlotCoreChoice (0, 105); }, { 105, 0 }, { true, false } },
        { "the recipe on Core 2", true, [&, this] { chooser().applySlotCoreChoice (1, userItemId (recipe.id)); }, { 0, -1 },
          { false, true } },
        { "Core 2 of a one-core engine is never chosen", false,
          [&, this] { chooser().applySlotCoreChoice (0, 103); chooser().applySlotCoreChoice (1, 104); }, { 103, 0 }, { true, false } },
        { "both slots, the same factory core", true,
          [this] { chooser().applySlotCoreChoice (0, 116); chooser().applySlotCoreChoice (1, 116); }, { 116, 116 }, { true, true } },
        { "ids outside both ranges change nothing", true,
          [this] {
              // The values sit at the edges of both ranges: 99 and 117 lie just outside the
              // factory ids 100 to 116, 999 is just below the recipes, and 1001 is one past the
              // only recipe saved, which is 1000.
              for (int id : { 0, -5, 99, 117, 500, 999, 1001, 5000 })
                  chooser().applySlotCoreChoice (0, id);
              // Slots 2 and -1 do not exist. The id 101 is a valid one, so only the slot number
              // can be the reason for ignoring the call.
              chooser().applySlotCoreChoice (2, 101);
              chooser().applySlotCoreChoice (-1, 101);
          },
          { 0, 0 }, { false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openBlankDraft (c.twoCores);
        c.choose();
        for (int s = 0; s < 2; ++s)
        {
            const int want = c.selected[s] < 0 ? userItemId (recipe.id) : c.selected[s];
            EXPECT_EQ (slots().menu (s).getSelectedId(), want) << "slot " << s;
            EXPECT_EQ (chooser().isSlotCoreChosen (s), c.chosen[s]) << "slot " << s;
        }
        // Slot 2 counts only in a two-core engine. In the one-core case a choice on Core 1 is
        // enough, even though Core 2 stays unchosen.
        EXPECT_EQ (panel->getSetupPage().areAllSlotCoresChosen(), c.chosen[0] && (! c.twoCores || c.chosen[1]));
        EXPECT_EQ (slots().nextStep().isEnabled(), panel->getSetupPage().areAllSlotCoresChosen());
        // Drops this case's draft so that the next one starts with nothing chosen; the saved
        // recipe stays and keeps its item id.
        session->closeAllDrafts();
    }
}

TEST_F (SlotCoreChoiceTest, ChoosingPutsTheCoreOnTheSlotsLaneAndAuditionsIt)
{
    // The fraction differs from the helper's default, so the tuning found on lane 0 can be traced
    // to this recipe.
    const auto recipe = saveRecipe ("Bright", 12, 0.3f);
    openBlankDraft (true);

    // Core 2 is chosen before Core 1, which shows that the slots can be filled in either order.
    // Slot 1 is lane 1 and writes hqCore; slot 0 is lane 0 and writes nqCore.
    chooser().applySlotCoreChoice (1, 100 + 9);
    EXPECT_EQ (draft().hqCore, 9);
    EXPECT_EQ (session->getLaneCore (1), 9);
    EXPECT_TRUE (session->getHqAudition()) << "Core 2 is the one heard";
    EXPECT_TRUE (panel->getUserCores().getSlotCore (1) == nullptr);

    chooser().applySlotCoreChoice (0, userItemId (recipe.id));
    // The lane's core number is the recipe's base core. The recipe itself is known only by its
    // tuning on the lane and by the id kept for the slot.
    EXPECT_EQ (draft().nqCore, 12);
    EXPECT_FLOAT_EQ (laneValueOfRecipe (0, recipe), tunedValue (recipe)) << "the recipe's tuning is on lane 0";
    EXPECT_FALSE (session->getHqAudition());
    ASSERT_NE (panel->getUserCores().getSlotCore (0), nullptr);
    EXPECT_EQ (panel->getUserCores().getSlotCore (0)->id, recipe.id);
    EXPECT_EQ (draft().hqCore, 9) << "the other lane keeps its core";

    // Preview switches what is heard without touching the lanes.
    chooser().previewSlotCore (1);
    EXPECT_TRUE (session->getHqAudition());
    chooser().previewSlotCore (0);
    EXPECT_FALSE (session->getHqAudition());
    EXPECT_EQ (draft().nqCore, 12);
    EXPECT_EQ (draft().hqCore, 9);
}

TEST_F (SlotCoreChoiceTest, UnchosenSlotsIgnoreTheirButtons)
{
    openBlankDraft (true);
    // The lanes hold core numbers even before a choice is made, so "unchosen" cannot be read from
    // them. They are stored here to show that the buttons leave them alone.
    const auto nq = draft().nqCore, hq = draft().hqCore;
    const bool audition = session->getHqAudition();
    // Slots 0 and 1 exist but are unchosen, 2 and -1 do not exist; all four have to be turned away
    // by the actions themselves.
    for (int s : { 0, 1, 2, -1 })
    {
        chooser().previewSlotCore (s);
        chooser().inspectSlotCore (s);
        chooser().duplicateCoreForSlot (s);
    }
    EXPECT_NE (session->getActiveDraft(), nullptr) << "nothing suspended the draft";
    EXPECT_EQ (session->getHqAudition(), audition);
    EXPECT_EQ (draft().nqCore, nq);
    EXPECT_EQ (draft().hqCore, hq);
    EXPECT_TRUE (slots().history().empty());
    // Shows that duplicateCoreForSlot() did not write a recipe file for any of the four slots.
    EXPECT_TRUE (UserCoreLibrary::loadAll().empty());

    // Nor does Core 2 of a one-core engine, even with its flag left set.
    session->setTwoCoreEngine (false);
    // Sets the raw flag behind the chooser's back. isSlotCoreChosen() still has to answer false,
    // because it must take the core count into account as well.
    slots().slotCoreChosen()[1] = true;
    EXPECT_FALSE (chooser().isSlotCoreChosen (1));
    chooser().inspectSlotCore (1);
    // Cleared first so that a write by markSlotCoreChosen() would show up as true.
    slots().slotCoreChosen()[1] = false;
    chooser().markSlotCoreChosen (1, juce::Uuid());
    EXPECT_FALSE (slots().slotCoreChosen()[1]);
    EXPECT_TRUE (slots().slotUserCoreIds()[1].isNull());
    EXPECT_NE (session->getActiveDraft(), nullptr);
}

TEST_F (SlotCoreChoiceTest, TheRowsShowTheButtonsOnlyForChosenSlotsAndOnlyWhileChoosingTheSound)
{
    openBlankDraft (true);
    chooser().applySlotCoreChoice (1, 102);
    // The rows are laid out in a known area instead of the panel's own, so the bounds can be given
    // as numbers. With 92 px rows and a 7 px gap, row 1 starts at y = 99 and its menu at 99 + 26 =
    // 125.
    chooser().layoutSlotCoreRows ({ 0, 0, 400, 200 });
    EXPECT_TRUE (shown (slots().menu (0)));
    EXPECT_TRUE (shown (slots().menu (1)));
    for (auto* b : { &slots().preview (0), &slots().inspect (0), &slots().modify (0) })
        EXPECT_FALSE (b->isVisible()) << "unchosen Core 1: " << b->getButtonText();
    for (auto* b : { &slots().preview (1), &slots().inspect (1), &slots().modify (1) })
        EXPECT_TRUE (shown (*b)) << b->getButtonText();
    EXPECT_EQ (slots().card (1).getBounds(), R (0, 99, 400, 92));
    EXPECT_FALSE (slots().card (1).isVisible()) << "the card is painted, its button stays hidden";
    EXPECT_EQ (slots().menu (1).getBounds(), R (77, 125, 314, 28));

    // A one-core engine has one row.
    session->setTwoCoreEngine (false);
    // Laid out again because the row of Core 2 disappears only when the rows are computed for one
    // core; its menu then gets empty bounds as well as being hidden.
    chooser().layoutSlotCoreRows ({ 0, 0, 400, 200 });
    EXPECT_TRUE (shown (slots().menu (0)));
    EXPECT_FALSE (slots().menu (1).isVisible());
    EXPECT_TRUE (slots().menu (1).getBounds().isEmpty());

    // Any other sub-step hides every slot control.
    slots().setupSubStep() = importPanelArt;
    // Writing the sub-step hides nothing by itself; the layout call reads it and hides the
    // controls.
    chooser().layoutSlotCoreRows ({ 0, 0, 400, 200 });
    for (int s = 0; s < 2; ++s)
        for (juce::Component* c : { (juce::Component*) &slots().menu (s), (juce::Component*) &slots().preview (s),
                                    (juce::Component*) &slots().inspect (s), (juce::Component*) &slots().modify (s) })
            EXPECT_FALSE (c->isVisible());
    EXPECT_TRUE (slots().menu (0).getBounds().isEmpty());

    // So does the library.
    slots().setupSubStep() = chooseSound;
    // Brings the controls back first. Without this they would still be hidden from the check
    // above, and the library check would pass whatever the library page did.
    chooser().layoutSlotCoreRows ({ 0, 0, 400, 200 });
    session->closeAllDrafts();
    panel->showEnginesPage();
    EXPECT_FALSE (slots().menu (0).isVisible());
    EXPECT_FALSE (slots().preview (1).isVisible());
}

TEST_F (SlotCoreChoiceTest, InspectShowsTheSlotsCoreAndBackRestoresTheChoice)
{
    const auto recipe = saveRecipe ("Warm", 3);
    openBlankDraft (true);
    // One slot gets a factory core and the other a recipe, because Inspect opens them in different
    // places and the history entry has to keep both kinds.
    chooser().applySlotCoreChoice (0, 110);
    chooser().applySlotCoreChoice (1, userItemId (recipe.id));

    // A factory core: its family with the core open.
    chooser().inspectSlotCore (0);
    EXPECT_TRUE (panel->isHomeMode());
    ASSERT_NE (session->getSuspendedDraft(), nullptr);
    EXPECT_EQ (slots().page(), 2);
    EXPECT_EQ (slots().coreFamily(), coreFamilyOfCore (10));
    EXPECT_EQ (slots().factoryCoreId(), 10);
    EXPECT_TRUE (slots().selectedUserCoreId().isNull());
    EXPECT_TRUE (slots().pickingCoreForSlot());
    EXPECT_EQ (slots().pickSlot(), 0);
    // Exactly one entry, so a single step back leads to the draft.
    ASSERT_EQ (slots().history().size(), 1u);
    // A reference into the history, valid only until backToDraft() removes the entry, so
    // everything about it is checked before that.
    const auto& entry = slots().history().front();
    EXPECT_TRUE (entry.isDraftReturn);
    EXPECT_EQ (entry.setupStep, 0);
    EXPECT_EQ (entry.setupSubStep, (int) chooseSound);
    EXPECT_TRUE (entry.slotCoreChosen[0] && entry.slotCoreChosen[1]);
    // The entry remembers the recipe of the slot that is not being inspected too; otherwise Back
    // would lose the choice on Core 2 when Core 1 was looked at.
    EXPECT_EQ (entry.slotUserCoreIds[1], recipe.id);

    backToDraft();
    EXPECT_EQ (slots().setupStep(), 0);
    EXPECT_EQ (slots().setupSubStep(), (int) chooseSound);
    EXPECT_TRUE (panel->getSetupPage().areAllSlotCoresChosen());
    EXPECT_EQ (slots().menu (0).getSelectedId(), 110);
    EXPECT_EQ (slots().menu (1).getSelectedId(), userItemId (recipe.id));

    // A user recipe: Your Cores with the recipe open.
    chooser().inspectSlotCore (1);
    EXPECT_EQ (slots().coreFamily(), yourCoresFamily);
    // A factory core and a user recipe are not open at the same time: opening one resets the
    // other, as the null recipe id in the factory case shows.
    EXPECT_EQ (slots().factoryCoreId(), noFactoryCore);
    EXPECT_EQ (slots().selectedUserCoreId(), recipe.id);
    EXPECT_EQ (slots().pickSlot(), 1);
    backToDraft();
    EXPECT_EQ (slots().menu (1).getSelectedId(), userItemId (recipe.id));
}

TEST_F (SlotCoreChoiceTest, APickWhileInspectingIsWhatTheMenuShowsAfterBack)
{
    // Picked on the Cores page while a slot is inspected: the suspended
    // lane changes, and Back must not bring back the old choice.
    const auto recipeA = saveRecipe ("A recipe", 2, 0.2f);
    const auto recipeB = saveRecipe ("B recipe", 7, 0.4f);
    openBlankDraft (true);
    chooser().applySlotCoreChoice (0, 100);
    chooser().applySlotCoreChoice (1, userItemId (recipeA.id));

    struct Pick { int slot; bool user; };
    // The order covers each change of kind: slot 0 goes from core 0 to core 13, slot 1 from recipe
    // A to recipe B, slot 0 from core 13 to recipe B, and slot 1 from recipe B to core 13.
    for (const auto& pick : { Pick { 0, false }, Pick { 1, true }, Pick { 0, true }, Pick { 1, false } })
    {
        SCOPED_TRACE (juce::String (pick.slot) + (pick.user ? " user" : " factory"));
        chooser().inspectSlotCore (pick.slot);
        ASSERT_TRUE (panel->isHomeMode());
        juce::String card;
        if (pick.user)
        {
            // The family is selected before the card is looked up, because the hit targets exist
            // only for the cards of the family on show.
            panel->getCoresPage().selectCoreFamily (yourCoresFamily);
            // Cards of recipes are numbered by cache index, which is the item id less 1000: "B
            // recipe" sorts after "A recipe", so its id is 1001 and its card "core-card:1".
            card = "core-card:" + juce::String (userItemId (recipeB.id) - 1000);
        }
        else
        {
            panel->getCoresPage().selectCoreFamily (coreFamilyOfCore (13));
            const auto ids = familyCoreIds (coreFamilyOfCore (13));
            // Factory cards are numbered by position within the family, not by core id, so core 13
            // has to be searched for in the family's list.
            card = "core-card:" + juce::String ((int) (std::find (ids.begin(), ids.end(), (uint8_t) 13) - ids.begin()));
        }
        const auto r = panel->getHitTargetBounds (card);
        ASSERT_FALSE (r.isEmpty()) << card;
        panel->mouseDown (uitest::mouseEvent (*panel, r.getCentre().toFloat()));
        const auto* waiting = session->getSuspendedDraft();
        ASSERT_NE (waiting, nullptr);
        // A recipe shows up on the lane as its base core, here 7 for recipe B; the factory pick is
        // core 13. It is checked before going back, so the lane must have been written while the
        // draft was suspended.
        EXPECT_EQ (pick.slot == 0 ? waiting->nqCore : waiting->hqCore, pick.user ? 7 : 13) << "the suspended lane took it";

        backToDraft();
        EXPECT_TRUE (chooser().isSlotCoreChosen (pick.slot));
        EXPECT_EQ (slots().menu (pick.slot).getSelectedId(), pick.user ? userItemId (recipeB.id) : 113);
        if (pick.user)
        {
            ASSERT_NE (panel->getUserCores().getSlotCore (pick.slot), nullptr);
            EXPECT_EQ (panel->getUserCores().getSlotCore (pick.slot)->id, recipeB.id);
            EXPECT_FLOAT_EQ (laneValueOfRecipe (pick.slot, recipeB), tunedValue (recipeB));
        }
        else
            EXPECT_EQ (panel->getUserCores().getSlotCore (pick.slot), nullptr);
    }

    // The core picker's entry starts unchosen, and a pick leaves it so.
    session->closeAllDrafts();
    openBlankDraft (true);
    panel->getSetupPage().getSlotCoreChooser().openCorePicker (0, 0);
    const auto ids = familyCoreIds (slots().coreFamily());
    // Closes the open core so that the family's cards are on show; resized() then rebuilds the hit
    // targets that the next lookup needs.
    slots().factoryCoreId() = noFactoryCore;
    panel->resized();
    const auto r = panel->getHitTargetBounds ("core-card:" + juce::String ((int) ids.size() - 1));
    ASSERT_FALSE (r.isEmpty());
    panel->mouseDown (uitest::mouseEvent (*panel, r.getCentre().toFloat()));
    backToDraft();
    EXPECT_EQ (draft().nqCore, ids.back());
    // The lane took the core, but the choice goes back to what it was when the picker was opened,
    // which was unchosen. A pick made while inspecting a chosen slot, as above, leaves it chosen.
    EXPECT_FALSE (chooser().isSlotCoreChosen (0));
    EXPECT_EQ (slots().menu (0).getSelectedId(), 0);
}

TEST_F (SlotCoreChoiceTest, ModifyMakesUniquelyNamedRecipesAndOpensThem)
{
    const juce::String base = juce::String (getChorusCoreInfo (5).displayName) + " Recipe";
    struct Case
    {
        const char* what;
        std::vector<juce::String> existing;
        juce::String first, second;
    };
    // A name counts as taken without regard to letter case or leading spaces, and the first free
    // number from 2 up is added. In the last case the plain name and "2" are taken, so the first
    // Modify gives "3" and the second, which now finds that one as well, gives "4".
    const Case cases[] = {
        { "an empty library", {}, base, base + " 2" },
        { "the name taken in other letter case", { base.toUpperCase() }, base + " 2", base + " 3" },
        { "the plain name and 2 taken", { "  " + base.toLowerCase(), base + " 2" }, base + " 3", base + " 4" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The recipes made by the previous case would take up names in this one.
        for (const auto& core : UserCoreLibrary::loadAll())
            ASSERT_TRUE (UserCoreLibrary::deleteUserCore (core).wasOk());
        // These are based on core 0, not 5, so only their names can affect the result.
        for (const auto& name : c.existing)
            saveRecipe (name, 0);

        openBlankDraft (true);
        chooser().applySlotCoreChoice (0, 105);
        chooser().applySlotCoreChoice (1, 105);

        chooser().duplicateCoreForSlot (0);
        ASSERT_TRUE (panel->isHomeMode()) << "the new recipe opens on the Cores page";
        EXPECT_EQ (slots().coreFamily(), yourCoresFamily);
        const auto* first = panel->getUserCores().getSelected();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->name, c.first);
        EXPECT_EQ (first->baseCore, 5);
        // Copied, because the pointer leads into the cache, which is replaced when the panel
        // reloads its recipes.
        const auto firstId = first->id;
        EXPECT_EQ (session->getSuspendedDraft()->nqCore, 5);
        // The history entry already holds the new recipe's id, not the factory choice it was made
        // from. That is how Back comes to show the recipe in the slot's menu.
        EXPECT_EQ (slots().history().front().slotUserCoreIds[0], firstId);

        backToDraft();
        ASSERT_NE (panel->getUserCores().getSlotCore (0), nullptr);
        EXPECT_EQ (panel->getUserCores().getSlotCore (0)->id, firstId);
        EXPECT_EQ (slots().menu (0).getSelectedId(), userItemId (firstId));

        chooser().duplicateCoreForSlot (1);
        const auto* second = panel->getUserCores().getSelected();
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (second->name, c.second);
        backToDraft();
        EXPECT_EQ (panel->getUserCores().getSlotCore (1)->id, slots().selectedUserCoreId());

        // Modify on a slot that runs a recipe only opens it.
        const auto count = UserCoreLibrary::loadAll().size();
        // Slot 0 now runs the recipe made above, so there is nothing left to copy: the same id is
        // opened and the number of files stays the same.
        chooser().duplicateCoreForSlot (0);
        EXPECT_EQ (slots().selectedUserCoreId(), firstId);
        EXPECT_EQ (UserCoreLibrary::loadAll().size(), count);
        backToDraft();
        session->closeAllDrafts();
    }
}

TEST_F (SlotCoreChoiceTest, AFailedModifySaysSoAndChangesNothing)
{
    UITEST_REQUIRE_DISPLAY();
    openBlankDraft (true);
    chooser().applySlotCoreChoice (1, 108);
    // Read after the choice, because choosing a core switches the audition by itself.
    const bool audition = session->getHqAudition();

    // The recipe locks cannot be made: the locks' folder is a plain file.
    const auto locks = UserCoreLibrary::getFolder().getChildFile (".locks");
    // Anything already at that path has to go first, since a text file cannot replace a folder.
    locks.deleteRecursively();
    ASSERT_TRUE (locks.replaceWithText ("not a folder"));

    chooser().duplicateCoreForSlot (1);
    ASSERT_NE (panel->getContext().boxes.getCurrentBox (), nullptr);
    EXPECT_TRUE (currentBox().startsWith ("Core Save Failed")) << currentBox();
    // The save comes before any change to the draft, the slot or the page, so a failure leaves all
    // of them as they were; the checks that follow go through them one by one.
    EXPECT_NE (session->getActiveDraft(), nullptr) << "the draft stays open";
    EXPECT_TRUE (slots().history().empty());
    EXPECT_TRUE (chooser().isSlotCoreChosen (1));
    EXPECT_EQ (panel->getUserCores().getSlotCore (1), nullptr);
    EXPECT_EQ (draft().hqCore, 8);
    EXPECT_EQ (session->getHqAudition(), audition);
    EXPECT_TRUE (UserCoreLibrary::loadAll().empty());
}

TEST_F (SlotCoreChoiceTest, AChosenRecipeDeletedElsewhereUnchoosesItsSlot)
{
    const auto recipe = saveRecipe ("Gone soon", 11, 0.35f);
    const auto other = saveRecipe ("Stays", 1);
    openBlankDraft (true);
    chooser().applySlotCoreChoice (0, 104);
    chooser().applySlotCoreChoice (1, userItemId (recipe.id));
    ASSERT_TRUE (panel->getSetupPage().areAllSlotCoresChosen());

    // Another instance deletes the recipe file.
    ASSERT_TRUE (UserCoreLibrary::getFolder().getChildFile (recipe.id.toString() + ".json").deleteFile());
    // The file was deleted directly, without the library's delete call, so the panel learns of it
    // only when this refresh reloads the cache.
    panel->refreshFromSession();

    EXPECT_FALSE (chooser().isSlotCoreChosen (1));
    EXPECT_EQ (panel->getUserCores().getSlotCore (1), nullptr);
    EXPECT_EQ (slots().menu (1).getSelectedId(), 0);
    EXPECT_FALSE (panel->getSetupPage().areAllSlotCoresChosen());
    EXPECT_FALSE (slots().nextStep().isEnabled());
    EXPECT_EQ (slots().menu (0).getSelectedId(), 104) << "the other slot keeps its choice";
    // Only the slot's choice is withdrawn. The lane holds its own copy of the tuning and goes on
    // sounding the same until another core is chosen.
    EXPECT_FLOAT_EQ (laneValueOfRecipe (1, recipe), tunedValue (recipe)) << "the lane keeps what it runs";
    EXPECT_EQ (menuLines (slots().menu (1)).joinIntoString ("|").contains ("Gone soon"), false);
    // The item ids close up after the deletion: "Gone soon" was 1000 and "Stays" 1001, and now
    // "Stays" is 1000.
    EXPECT_TRUE (menuLines (slots().menu (1)).contains ("1000 Stays"));
    EXPECT_EQ (UserCoreLibrary::loadAll().size(), 1u) << "nothing written";
    (void) other;
}

TEST_F (SlotCoreChoiceTest, ACoreIdBeyondTheFactoryRangeShowsNoItemAndOpensNothing)
{
    openBlankDraft (true);
    chooser().applySlotCoreChoice (0, 100);
    chooser().applySlotCoreChoice (1, 101);
    // 17 is the first id past the last factory core, 16, and 255 is the largest a uint8_t can
    // hold.
    for (const int bad : { 17, 200, 255 })
    {
        SCOPED_TRACE (bad);
        // Written straight into the draft, since applySlotCoreChoice() turns such ids away. Slot 0
        // was chosen before this, so it is the core id that has to stop the actions below.
        draft().nqCore = (uint8_t) bad;
        panel->refreshFromSession();
        EXPECT_EQ (slots().menu (0).getSelectedId(), 0);
        // getSelectedId() answers 0 for any id without an item, so it alone cannot tell an empty
        // menu from one that holds, say, 117. The underlying value is checked for that reason.
        EXPECT_EQ ((int) slots().menu (0).getSelectedIdAsValue().getValue(), 0) << "the menu shows its choose text";
        EXPECT_EQ (slots().menu (1).getSelectedId(), 101);
        chooser().inspectSlotCore (0);
        chooser().duplicateCoreForSlot (0);
        EXPECT_NE (session->getActiveDraft(), nullptr);
        EXPECT_TRUE (slots().history().empty());
        EXPECT_TRUE (UserCoreLibrary::loadAll().empty());
    }
}

TEST_F (SlotCoreChoiceTest, TheSessionGetsCopiesOfCachedRecipes)
{
    // Each lane write refreshes the panel and replaces the cache of recipes;
    // what the session was handed must outlive that (checked under ASan).
    std::vector<UserCoreEntry> saved;
    for (int i = 0; i < 6; ++i)
        saved.push_back (saveRecipe ("R" + juce::String (i), (uint8_t) (i * 2), 0.1f + 0.1f * (float) i));
    openBlankDraft (true);
    // Three rounds over six recipes, so each lane is written again and again while the cache
    // behind the ids is replaced.
    for (int round = 0; round < 3; ++round)
        for (const auto& core : saved)
        {
            // The recipe's index in the list decides the slot, so the choices alternate between
            // slots 0 and 1.
            const int slot = (int) (&core - saved.data()) % 2;
            chooser().applySlotCoreChoice (slot, userItemId (core.id));
            // Compared with the test's own copy in saved, not with the cache, so the expected
            // value stays valid through the reloads.
            EXPECT_FLOAT_EQ (laneValueOfRecipe (slot, core), tunedValue (core));
        }

    // Modify hands the session its new recipe while the cache is reloaded.
    chooser().applySlotCoreChoice (0, 103);
    chooser().duplicateCoreForSlot (0);
    ASSERT_NE (session->getSuspendedDraft(), nullptr);
    EXPECT_EQ (session->getSuspendedDraft()->nqCore, 3);
    backToDraft();
    EXPECT_NE (panel->getUserCores().getSlotCore (0), nullptr);
}

TEST_F (SlotCoreChoiceTest, ADraftFromTheLibraryStartsWithBothSlotsChosen)
{
    // The engine is stored with cores 3 and 8, which become the menu ids 103 and 108 below.
    const auto id = makeUserEngine ("Saved", 3, 8);
    panel->refreshFromSession();
    session->openLibraryEngineAsDraft (id);
    ASSERT_NE (session->getActiveDraft(), nullptr);
    // The cores of a stored engine count as a choice already made, unlike those a blank draft
    // starts with.
    EXPECT_TRUE (panel->getSetupPage().areAllSlotCoresChosen());
    EXPECT_EQ (slots().menu (0).getSelectedId(), 103);
    EXPECT_EQ (slots().menu (1).getSelectedId(), 108);

    // Inspect from there, Back: the choice is still both factory cores.
    chooser().inspectSlotCore (1);
    EXPECT_EQ (slots().coreFamily(), coreFamilyOfCore (8));
    EXPECT_EQ (slots().factoryCoreId(), 8);
    backToDraft();
    EXPECT_EQ (slots().setupSubStep(), (int) chooseSound);
    EXPECT_EQ (slots().menu (1).getSelectedId(), 108);

    // A new blank draft starts over.
    session->closeAllDrafts();
    // Opened after a draft that had both slots chosen, so flags carried over from it would be
    // noticed here.
    openBlankDraft (true);
    EXPECT_FALSE (chooser().isSlotCoreChosen (0));
    EXPECT_EQ (slots().menu (0).getSelectedId(), 0);
}

TEST_F (SlotCoreChoiceTest, TheControlsReachTheirActions)
{
    openBlankDraft (true);
    // A menu change the user makes (the panel's own fills never notify).
    slots().menu (1).setSelectedId (107, juce::sendNotificationSync);
    // The synchronous notification runs the menu's handler before setSelectedId() returns, so the
    // lane can be read at once.
    EXPECT_EQ (draft().hqCore, 7);
    EXPECT_TRUE (chooser().isSlotCoreChosen (1));

    // Calling onClick directly skips the button's hidden state, so this reaches the action's own
    // check for an unchosen slot. The audition stays on Core 2, where the menu change above put
    // it.
    slots().preview (0).onClick();
    EXPECT_TRUE (session->getHqAudition()) << "unchosen Core 1: nothing";
    chooser().applySlotCoreChoice (0, 101);
    slots().preview (0).onClick();
    EXPECT_FALSE (session->getHqAudition());
    slots().preview (1).onClick();
    EXPECT_TRUE (session->getHqAudition());

    slots().inspect (1).onClick();
    EXPECT_EQ (slots().factoryCoreId(), 7);
    backToDraft();
    slots().modify (0).onClick();
    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    // Slot 0 was given item 101, so the recipe made by Modify is based on core 1. A handler wired
    // to the wrong slot would give 7.
    EXPECT_EQ (panel->getUserCores().getSelected()->baseCore, 1);
}
