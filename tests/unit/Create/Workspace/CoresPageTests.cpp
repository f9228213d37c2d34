/*
 * Checks how factory cores are sorted into families, how recipe names are made unique, and how the
 * Cores page browses, creates, swaps, deletes and paints cores. The page tests drive a real panel
 * through its page methods, while an access struct writes selection state straight into the
 * panel's view. Recipes reach the panel by way of disk: a test saves one through UserCoreLibrary,
 * calls refreshFromSession, and then selects it by id. Results are read from both sides, the
 * panel's loaded entry and a fresh load of the file, because the two may differ while an edit is
 * unsaved. Tests that open boxes or menus must pump pending messages before their effects can be
 * checked.
 */
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/EnginePanelFixture.h"
#include "Create/Workspace/LibraryPagePainting.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>

namespace marivolute::create
{
/** The Cores page's state that only pointer clicks and the setup flow set. */
struct CoresPageTestAccess
{
    // Left implicit so that access() can build it from a braced panel reference. It keeps only a
    // reference to the context, so it must not outlive the panel.
    CoresPageTestAccess (CreateEnginePanel& panel) : p (panel.getContext()) {}
    WorkspaceContext& p;
    // The accessors return references, so a test can assign through them. Such a write skips
    // whatever the page does on a real click, which lets a test set up stale or out-of-range
    // states.
    int& coreFamily() { return p.view.coreFamily; }
    int& corePage() { return p.view.corePage; }
    uint8_t& factoryCoreId() { return p.view.factoryCoreId; }
    juce::Uuid& selectedUserCoreId() { return p.view.selectedUserCoreId; }
    int& stageIndex() { return p.view.stageIndex; }
    int& coreSort() { return p.view.coreSort; }
    std::vector<WorkspaceViewState>& history() { return p.navigator.history; }
};
} // namespace marivolute::create

using namespace marivolute::create;
using R = juce::Rectangle<int>;

TEST (CoreFamilies, EveryFactoryCoreBelongsToExactlyOneFamily)
{
    // Indexed by core id, with the family as the value: core 8 is in family 4, and core 13 is back
    // in family 2, so families are not runs of consecutive ids.
    const int expected[] = { 0, 0, 0, 0, 1, 1, 2, 2, 4, 3, 3, 3, 3, 2, 2, 4, 4 };
    for (int id = 0; id < 17; ++id)
        EXPECT_EQ (coreFamilyOfCore (id), expected[id]) << id;
    // Ids outside 0 to 16 must give -1. The value 256 would turn into core 0, and 1000 into 232,
    // if the id were narrowed to eight bits before the range check.
    for (int id : { 17, 18, 255, 256, -1, 1000 })
        EXPECT_EQ (coreFamilyOfCore (id), -1) << id;

    struct Case { int family; std::vector<uint8_t> ids; };
    // The vectors are compared element by element, so the order counts too: family 2 lists 14
    // before 13, and family 3 puts 12 between 9 and 10. Families 5, -1 and 9 hold no factory cores
    // and give an empty list.
    const Case cases[] = { { 0, { 0, 1, 2, 3 } },  { 1, { 4, 5 } },       { 2, { 6, 7, 14, 13 } }, { 3, { 9, 12, 10, 11 } },
                           { 4, { 8, 15, 16 } },   { 5, {} },             { -1, {} },              { 9, {} } };
    for (const auto& c : cases)
        EXPECT_EQ (familyCoreIds (c.family), c.ids) << c.family;
    EXPECT_EQ (getFactoryCoreFamilyCount(), 5);
}

TEST (CoreFamilies, NewRecipeNamesAreUniqueAmongTheRecipes)
{
    const auto cores = [] (std::initializer_list<const char*> names)
    {
        // Each entry gets a fresh random id from juce::Uuid(), so only the names can collide.
        std::vector<UserCoreEntry> list;
        for (const char* n : names)
            list.push_back ({ juce::Uuid(), n });
        return list;
    };
    // Takes "Busy" and then "Busy 2" to "Busy 999", which is 999 entries. With each of those
    // suffixes in use, the name falls back to "Busy Copy".
    std::vector<UserCoreEntry> full = cores ({ "Busy" });
    for (int n = 2; n <= 999; ++n)
        full.push_back ({ juce::Uuid(), "Busy " + juce::String (n) });

    struct Case { const char* name; std::vector<UserCoreEntry> existing; const char* expected; };
    // A clash is found regardless of case and outer spaces, and the first free number from 2 is
    // used: with "Tape", "Tape 2" and "tape 4" taken, the gap at 3 is filled. A blank name becomes
    // "User Core", and outer spaces are trimmed from the result.
    const Case cases[] = {
        { "Lagrange 3rd Recipe", {}, "Lagrange 3rd Recipe" },
        { "Lagrange 3rd Recipe", cores ({ "  lagrange 3RD recipe " }), "Lagrange 3rd Recipe 2" },
        { "Tape", cores ({ "Tape", "Tape 2", "tape 4" }), "Tape 3" },
        { "   ", cores ({ "Other" }), "User Core" },
        { "  Spaced  ", {}, "Spaced" },
        { "Busy", full, "Busy Copy" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeUniqueUserCoreName (c.name, c.existing), juce::String (c.expected)) << c.name;
}

namespace
{
// Starts each test with a 600 by 500 panel already on the Cores page, and supplies the helpers
// that move recipes between the disk and the panel.
class CoresPageTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
        EnginePanelTest::SetUp();
        makePanel (600, 500);
        panel->showCoresPage();
    }

    CoresPageTestAccess access() { return { *panel }; }
    CoresPage& page() { return panel->getCoresPage(); }

    /** A saved recipe of a factory core, selected in Your Cores. */
    UserCoreEntry makeSelectedRecipe (uint8_t coreId = 0)
    {
        // The order matters: the file must exist before the refresh can list it, and the id is set
        // last so that it names a recipe the panel has loaded. EXPECT is used because gtest's
        // ASSERT macros cannot return from a function with a result.
        auto core = UserCoreLibrary::makeRecipeFromFactoryCore (coreId);
        EXPECT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
        panel->refreshFromSession();
        panel->getCoresPage().selectCoreFamily (yourCoresFamily);
        access().selectedUserCoreId() = core.id;
        return core;
    }

    // One JSON file per recipe, named by its id. Tests use it to check existence, compare text,
    // set file times and take the recipe's lock.
    static juce::File recipeFile (const juce::Uuid& id)
    {
        return UserCoreLibrary::getFolder().getChildFile (id.toString() + ".json");
    }

    // Loads the library afresh, so it shows what was saved and not what the panel holds in memory.
    // An id that is not found gives a default entry, so check that the recipe exists before
    // indexing its components.
    static UserCoreEntry onDisk (const juce::Uuid& id)
    {
        for (const auto& core : UserCoreLibrary::loadAll())
            if (core.id == id)
                return core;
        return {};
    }

    /** The first stage with another swappable module of its kind, and those
        modules in catalogue order (the swap menu's candidates). */
    static int swappableStage (const UserCoreEntry& core, std::vector<juce::String>& candidates)
    {
        for (int s = 0; s < (int) core.recipe.components.size(); ++s)
        {
            // A stage may name a module the catalogue does not have, which gives a null pointer;
            // such a stage is passed over.
            const auto* m = findSoundModule (core.recipe.components[(size_t) s].component);
            if (m == nullptr || ! m->swappable)
                continue;
            // Cleared for each stage tried, so that a rejected stage leaves nothing behind. The
            // list includes the stage's own module, which is why more than one entry is needed for
            // a real swap. On a result of -1 its contents mean nothing.
            candidates.clear();
            for (const auto& module : getSoundModuleCatalogue())
                if (module.swappable && module.stage == m->stage)
                    candidates.push_back (module.id);
            if (candidates.size() > 1)
                return s;
        }
        return -1;
    }

    /** The 1-based menu result of a candidate other than the stage's module. */
    static int otherCandidate (const UserCoreEntry& core, int stage, const std::vector<juce::String>& candidates)
    {
        // With candidates A, B and C and a stage holding A, the result is 2, meaning B. Zero is
        // left for "none", which is also the result of a dismissed menu.
        for (int i = 0; i < (int) candidates.size(); ++i)
            if (candidates[(size_t) i] != core.recipe.components[(size_t) stage].component)
                return i + 1;
        return 0;
    }

    // Gives an empty string when no box is open, so a title check fails with a readable message
    // instead of following a null pointer.
    juce::String boxTitle() const
    {
        return panel->getContext().boxes.getCurrentBox () != nullptr ? panel->getContext().boxes.getCurrentBox ()->getName() : juce::String();
    }
};
} // namespace

TEST_F (CoresPageTest, FamiliesGridsAndBack)
{
    // The overview: six family cards on one page, each a distinct rectangle.
    std::vector<juce::Rectangle<int>> cards;
    // Each new card is compared with those before it, which covers all 15 pairs of the six cards
    // once.
    for (int p = 0; p < 6; ++p)
    {
        cards.push_back (page().getCoreFamilyCardBounds (p));
        EXPECT_FALSE (cards.back().isEmpty()) << p;
        for (int q = 0; q < p; ++q)
            EXPECT_FALSE (cards[(size_t) q].intersects (cards.back())) << q << " and " << p;
    }
    EXPECT_EQ (page().getCorePageCount(), 1);

    panel->getCoresPage().selectCoreFamily (1);
    EXPECT_EQ (panel->getCoresPage().getFamilyCoreIds (), (std::vector<uint8_t> { 4, 5 }));
    EXPECT_TRUE (page().getUserCoreIndices().empty());
    EXPECT_FALSE (page().computeCoreGridLayout (1).isEmpty());
    EXPECT_TRUE (page().computeCoreGridLayout (2).isEmpty()) << "two cores, two cards";

    // Back closes an open core first, then the family.
    access().factoryCoreId() = 5;
    // Set to something other than 0 so that the reset made by the first Back can be seen.
    access().stageIndex() = 3;
    page().stepBackOnCoresPage();
    EXPECT_EQ (access().factoryCoreId(), noFactoryCore);
    EXPECT_EQ (access().stageIndex(), 0);
    EXPECT_EQ (access().coreFamily(), 1);
    page().stepBackOnCoresPage();
    EXPECT_EQ (access().coreFamily(), -1);

    // Your Cores lists the recipes and no factory ids; a stale selection is none.
    makeSelectedRecipe (2);
    // Saving and selecting through the helper also moved the page to Your Cores, so no separate
    // family selection is needed here.
    EXPECT_TRUE (page().isYourCoresFamilySelected());
    EXPECT_TRUE (panel->getCoresPage().getFamilyCoreIds ().empty());
    EXPECT_EQ (page().getUserCoreIndices(), (std::vector<int> { 0 }));
    // A new random id matches no saved recipe, unlike a null id, which means nothing was selected.
    // Back must judge by the recipe that is found, not by whether an id is set.
    access().selectedUserCoreId() = juce::Uuid();
    EXPECT_EQ (panel->getUserCores().getSelected(), nullptr);
    page().stepBackOnCoresPage();
    EXPECT_EQ (access().coreFamily(), -1) << "no recipe was open, so Back leaves the family";
}

TEST_F (CoresPageTest, YourCoresSortByNameOrNewestSavedAndACardOpensTheCoreItShows)
{
    // Saved in the order 2, 1, 10: the file times say so, a minute apart.
    const char* names[] = { "Core 2", "Core 1", "Core 10" };
    // Times are set by hand because three quick saves could share one timestamp. Starting an hour
    // back keeps even the last, two minutes later, in the past.
    const auto start = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    for (int i = 0; i < 3; ++i)
    {
        auto core = UserCoreLibrary::makeRecipeFromFactoryCore (0);
        core.name = names[i];
        ASSERT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
        ASSERT_TRUE (recipeFile (core.id).setLastModificationTime (start + juce::RelativeTime::minutes (i)));
    }
    panel->refreshFromSession();
    panel->getCoresPage().selectCoreFamily (yourCoresFamily);

    // Reads the titles as the cards present them, so it tests the order on screen and not the
    // order of the stored list. A card without header text is skipped and shortens the result.
    const auto shown = [this]
    {
        juce::StringArray titles;
        for (int i = 0; i < 3; ++i)
            if (const auto text = page().getCardHeaderText ("core-card:" + juce::String (i), i))
                titles.add (text->first);
        return titles.joinIntoString (", ");
    };
    // A plain character comparison would put "Core 10" before "Core 2"; natural order compares the
    // digits as numbers.
    EXPECT_EQ (shown(), "Core 1, Core 2, Core 10") << "by name, in natural order";

    access().corePage() = 1;
    // Menu result 54 selects newest first, stored as 1, and 53 further down selects by name,
    // stored as 0.
    panel->handleActionsMenuResult (54);
    EXPECT_EQ (access().coreSort(), 1);
    EXPECT_EQ (access().corePage(), 0) << "a new order starts at its first page";
    // The file times are minute 0 for "Core 2", minute 1 for "Core 1" and minute 2 for "Core 10",
    // so newest first reads 10, 1, 2.
    EXPECT_EQ (shown(), "Core 10, Core 1, Core 2") << "newest saved first";

    // A press opens the core its card shows, not the one at that place by name.
    page().pressCoreCard (0);
    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    EXPECT_EQ (panel->getUserCores().getSelected()->name, "Core 10");

    panel->handleActionsMenuResult (53);
    EXPECT_EQ (access().coreSort(), 0);
}

TEST_F (CoresPageTest, NewCoreSavesARecipeAndOpensIt)
{
    // No factory core chosen: a recipe of core 0; the second gets " 2".
    panel->getCoresPage().selectCoreFamily (0);
    page().createUserCoreFromFactoryCore();
    // This pointer is into the panel's own list, so it is used only up to the next creation; after
    // that the selection is fetched again.
    const auto* first = panel->getUserCores().getSelected();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->baseCore, 0);
    EXPECT_EQ (first->name, "Lagrange 3rd Recipe");
    EXPECT_TRUE (recipeFile (first->id).existsAsFile());
    EXPECT_EQ (access().coreFamily(), yourCoresFamily);
    EXPECT_EQ (access().factoryCoreId(), noFactoryCore);

    // The first creation moved the page to Your Cores, so the factory family has to be selected
    // again before the second.
    panel->getCoresPage().selectCoreFamily (0);
    page().createUserCoreFromFactoryCore();
    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    EXPECT_EQ (panel->getUserCores().getSelected()->name, "Lagrange 3rd Recipe 2");

    // From an open factory core: that core's recipe, heard on the audition lane.
    panel->getCoresPage().selectCoreFamily (1);
    access().factoryCoreId() = 5;
    page().createUserCoreFromFactoryCore();
    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    EXPECT_EQ (panel->getUserCores().getSelected()->baseCore, 5);
    EXPECT_EQ (onDisk (panel->getUserCores().getSelected()->id).baseCore, 5);
    EXPECT_EQ (UserCoreLibrary::loadAll().size(), 3u);
}

TEST_F (CoresPageTest, NewCoreWhilePickingMarksTheSlotInTheDraftReturnEntry)
{
    // A pick for slot 1 whose draft returns at step 2.
    auto& navigator = panel->getNavigator();
    // The draft is a copy of the current view with its step changed. Jumping from it stores that
    // copy in the history as the place to return to, and remembers slot 1 as the one being picked
    // for.
    auto target = navigator.view;
    target.setupStep = 2;
    navigator.jumpFromDraft (target, 1);
    ASSERT_EQ (navigator.getPickSlot(), 1);

    panel->getCoresPage().selectCoreFamily (2);
    access().factoryCoreId() = 7;
    page().createUserCoreFromFactoryCore();

    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    const auto id = panel->getUserCores().getSelected()->id;
    // A single entry means that creating the core added no history of its own. The choice is
    // written into the stored draft, so slot 0 and the setup step must come through unchanged.
    ASSERT_EQ (access().history().size(), 1u);
    EXPECT_TRUE (access().history()[0].slotCoreChosen[1]);
    EXPECT_EQ (access().history()[0].slotUserCoreIds[1], id);
    EXPECT_FALSE (access().history()[0].slotCoreChosen[0]);
    EXPECT_EQ (access().history()[0].setupStep, 2);
}

TEST_F (CoresPageTest, ASwapResultThatNoLongerAppliesChangesNothing)
{
    const auto core = makeSelectedRecipe (0);
    // Saved as well, so that selecting it below is a valid selection. That case must then be
    // refused because the ids differ, not because nothing is selected.
    const auto other = UserCoreLibrary::makeRecipeFromFactoryCore (4);
    {
        auto copy = other;
        ASSERT_TRUE (UserCoreLibrary::saveUserCore (copy).wasOk());
    }
    panel->refreshFromSession();
    std::vector<juce::String> candidates;
    const int stage = swappableStage (core, candidates);
    ASSERT_GE (stage, 0);
    const int pick = otherCandidate (core, stage, candidates);
    // A stage has two names: id identifies the component within the recipe, and component names
    // the catalogue module it holds. The swap is checked against the id, while the module name is
    // what it replaces.
    const auto componentId = core.recipe.components[(size_t) stage].id;
    // Comparing the whole file text catches any write at all, not just a changed module.
    const auto before = recipeFile (core.id).loadFileAsString();

    // Each row alters one condition between opening the menu and its answer. With three
    // candidates, for example, "past the candidates" passes 4.
    struct Case { const char* name; std::function<void()> change; int result; juce::String component; };
    const Case cases[] = {
        { "dismissed", [] {}, 0, componentId },
        { "past the candidates", [] {}, (int) candidates.size() + 1, componentId },
        { "another recipe selected", [&] { access().selectedUserCoreId() = other.id; }, pick, componentId },
        { "another stage selected", [&] { access().stageIndex() = stage + 1; }, pick, componentId },
        { "the stage holds another component", [] {}, pick, "nq.not-this-one" },
        { "no recipe selected", [&] { access().selectedUserCoreId() = juce::Uuid::null(); }, pick, componentId },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The valid recipe and stage are restored before each change, so a refusal can come only
        // from that row's own difference.
        access().selectedUserCoreId() = core.id;
        access().stageIndex() = stage;
        c.change();
        EXPECT_FALSE (page().handleStageModuleSwapResult (c.result, core.id, c.component, candidates));
        EXPECT_EQ (recipeFile (core.id).loadFileAsString(), before);
    }

    // Applied: the file holds the new module, no longer the factory default.
    access().selectedUserCoreId() = core.id;
    access().stageIndex() = stage;
    EXPECT_TRUE (page().handleStageModuleSwapResult (pick, core.id, componentId, candidates));
    const auto saved = onDisk (core.id);
    ASSERT_EQ (saved.recipe.components.size(), core.recipe.components.size());
    // The menu result counts from 1, so a pick of 2 stands for candidates[1].
    EXPECT_EQ (saved.recipe.components[(size_t) stage].component, candidates[(size_t) pick - 1]);
    EXPECT_FALSE (saved.recipe.components[(size_t) stage].factoryDefault);
}

TEST_F (CoresPageTest, AnUnsavedSwapSurvivesARefreshAndIsSavedWithTheNextEdit)
{
    UITEST_REQUIRE_DISPLAY();
    // Two stages to swap.
    const auto core = makeSelectedRecipe (0);
    std::vector<juce::String> firstCandidates;
    const int first = swappableStage (core, firstCandidates);
    ASSERT_GE (first, 0);
    int second = -1;
    std::vector<juce::String> secondCandidates;
    // Looks for a later swappable stage by cutting the first s components from a copy and
    // searching the rest. The index found is relative to the cut: with s at 2 and a match at 3,
    // the stage is 5 in the full recipe.
    for (int s = first + 1; s < (int) core.recipe.components.size() && second < 0; ++s)
    {
        auto rest = core;
        rest.recipe.components.erase (rest.recipe.components.begin(), rest.recipe.components.begin() + s);
        if (const int found = swappableStage (rest, secondCandidates); found >= 0)
            second = s + found;
    }
    ASSERT_GE (second, 0);
    const int firstPick = otherCandidate (core, first, firstCandidates);
    const int secondPick = otherCandidate (core, second, secondCandidates);

    // Another instance holds the recipe's lock: the first swap cannot be saved.
    {
        // The lock lasts until the end of this block, so the save inside it fails and the one
        // after it can succeed.
        auto held = UserCoreLibrary::lockFile (recipeFile (core.id));
        ASSERT_NE (held, nullptr);
        access().stageIndex() = first;
        // The result is true although the save fails: it says that the swap was applied to the
        // loaded recipe, not that it reached the disk.
        EXPECT_TRUE (page().handleStageModuleSwapResult (firstPick, core.id, core.recipe.components[(size_t) first].id, firstCandidates));
        EXPECT_EQ (boxTitle(), "Core Save Failed");
        panel->refreshFromSession();
        ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
        EXPECT_EQ (panel->getUserCores().getSelected()->recipe.components[(size_t) first].component,
                   firstCandidates[(size_t) firstPick - 1])
            << "the unsaved edit is still shown after a reload";
        // The file must still hold the old module here; otherwise the later check that both edits
        // are saved would prove nothing.
        EXPECT_EQ (onDisk (core.id).recipe.components[(size_t) first].component,
                   core.recipe.components[(size_t) first].component);
    }

    // Released: the next swap saves both edits.
    access().stageIndex() = second;
    EXPECT_TRUE (page().handleStageModuleSwapResult (secondPick, core.id, core.recipe.components[(size_t) second].id, secondCandidates));
    const auto saved = onDisk (core.id);
    EXPECT_EQ (saved.recipe.components[(size_t) first].component, firstCandidates[(size_t) firstPick - 1]);
    EXPECT_EQ (saved.recipe.components[(size_t) second].component, secondCandidates[(size_t) secondPick - 1]);

    // Saved, the edit is no longer laid over what is on disk: a change made
    // elsewhere now shows.
    auto elsewhere = saved;
    elsewhere.name = "Renamed Elsewhere";
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (elsewhere).wasOk());
    panel->refreshFromSession();
    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    EXPECT_EQ (panel->getUserCores().getSelected()->name, "Renamed Elsewhere");
}

TEST_F (CoresPageTest, DeleteAsksFirstAndRefusesARecipeChangedElsewhere)
{
    UITEST_REQUIRE_DISPLAY();
    const auto core = makeSelectedRecipe (3);

    // Cancel keeps it.
    page().confirmDeleteSelectedUserCore();
    // An ASSERT, because the next line uses the current box without a null check.
    ASSERT_EQ (boxTitle(), "Delete Core");
    // Exit code 0 stands for Cancel and 1 for the confirming button. JUCE delivers the modal
    // result through the message queue, so the pump must run before the outcome is checked.
    panel->getContext().boxes.getCurrentBox ()->exitModalState (0);
    uitest::pumpPending();
    EXPECT_TRUE (recipeFile (core.id).existsAsFile());

    // Changed by another instance after this one read it: refused, kept selected.
    page().confirmDeleteSelectedUserCore();
    // Saved while the box is open, so the change falls between the panel's last read and the
    // confirmation. That is the gap the delete has to notice.
    auto elsewhere = onDisk (core.id);
    elsewhere.name = "Changed Elsewhere";
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (elsewhere).wasOk());
    panel->getContext().boxes.getCurrentBox ()->exitModalState (1);
    uitest::pumpPending();
    EXPECT_EQ (boxTitle(), "Core Was Not Deleted");
    EXPECT_TRUE (recipeFile (core.id).existsAsFile());
    EXPECT_EQ (access().selectedUserCoreId(), core.id);

    // Busy: refused too.
    panel->refreshFromSession();
    {
        // The refresh just before has taken in the outside change, so the lock is the only reason
        // left for a refusal. It is let go at the end of the block, before the last attempt.
        auto held = UserCoreLibrary::lockFile (recipeFile (core.id));
        page().confirmDeleteSelectedUserCore();
        panel->getContext().boxes.getCurrentBox ()->exitModalState (1);
        uitest::pumpPending();
        EXPECT_EQ (boxTitle(), "Core Was Not Deleted");
        EXPECT_TRUE (recipeFile (core.id).existsAsFile());
    }

    // Confirmed: gone, and the Your Cores grid shows again.
    page().confirmDeleteSelectedUserCore();
    panel->getContext().boxes.getCurrentBox ()->exitModalState (1);
    uitest::pumpPending();
    EXPECT_FALSE (recipeFile (core.id).existsAsFile());
    EXPECT_EQ (panel->getUserCores().getSelected(), nullptr);
    EXPECT_EQ (access().coreFamily(), yourCoresFamily);
    EXPECT_TRUE (page().getUserCoreIndices().empty());
}

TEST_F (CoresPageTest, AFailedNewCoreChangesNothing)
{
    UITEST_REQUIRE_DISPLAY();
    // No lock file can be made: the locks' folder is a plain file.
    const auto locks = UserCoreLibrary::getFolder().getChildFile (".locks");
    // Whatever is there is removed first, since text cannot be written over an existing folder.
    locks.deleteRecursively();
    ASSERT_TRUE (locks.replaceWithText ("not a folder"));

    panel->getCoresPage().selectCoreFamily (3);
    access().factoryCoreId() = 9;
    page().createUserCoreFromFactoryCore();
    EXPECT_EQ (boxTitle(), "Core Save Failed");
    // The family and the open core stay as they were: the move to Your Cores may happen only once
    // the recipe has been saved.
    EXPECT_EQ (access().coreFamily(), 3);
    EXPECT_EQ (access().factoryCoreId(), 9);
    EXPECT_TRUE (UserCoreLibrary::loadAll().empty());
}

TEST_F (CoresPageTest, TheSwapMenuOpensOnlyForASwappableKnownModule)
{
    UITEST_REQUIRE_DISPLAY();
    // The panel must be on screen for a menu to target it.
    panel->addToDesktop (0);
    panel->setVisible (true);

    auto core = makeSelectedRecipe (0);
    std::vector<juce::String> candidates;
    const int stage = swappableStage (core, candidates);
    ASSERT_GE (stage, 0);

    // A recipe file with a base core past the registry and a module this
    // build does not know loads without trouble.
    auto odd = core;
    // The copy keeps the same id, so saving it replaces the selected recipe's file. Factory ids
    // end at 16, so a base core of 40 has to be brought into range on loading.
    odd.recipe.components[(size_t) stage].component = "no_such_module";
    odd.baseCore = 40;
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (odd).wasOk());
    panel->refreshFromSession();
    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    EXPECT_LE (panel->getUserCores().getSelected()->baseCore, 16);

    // A stage whose module the catalogue lacks offers no swap, nor does a
    // stage the recipe does not have.
    const int before = uitest::modalCount();
    // Written into the loaded entry itself, so the check does not depend on what loading made of
    // the unknown name in the file.
    panel->getUserCores().getSelected()->recipe.components[(size_t) stage].component = "no_such_module";
    access().stageIndex() = stage;
    page().showStageModuleSwapMenu();
    uitest::pumpPending();
    EXPECT_EQ (uitest::modalCount(), before) << "no menu for an unknown module";
    access().stageIndex() = 99;
    page().showStageModuleSwapMenu();
    uitest::pumpPending();
    EXPECT_EQ (uitest::modalCount(), before) << "no menu for a stage the recipe lacks";

    // A known swappable module opens the menu.
    panel->refreshFromSession();
    // The refresh reads the odd file again, so a known module has to be put back in memory. Any
    // candidate will do, as the list holds only swappable modules of this stage.
    panel->getUserCores().getSelected()->recipe.components[(size_t) stage].component = candidates.front();
    access().stageIndex() = stage;
    page().showStageModuleSwapMenu();
    // The menu appears asynchronously, so the test waits up to five seconds for exactly one more
    // modal component. It is dismissed before the panel leaves the desktop.
    EXPECT_TRUE (uitest::pumpUntil ([before] { return uitest::modalCount() == before + 1; }, 5000));
    juce::PopupMenu::dismissAllActiveMenus();
    uitest::pumpPending();
    panel->removeFromDesktop();
}

namespace
{
/** The bounds of every pixel that differs between two renders. */
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    // Stays empty when the renders match. Differences at (3, 5) and (7, 6) give x 3, y 5, width 5
    // and height 2. Only the first image's size is scanned, so both should be equally large.
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace

TEST_F (CoresPageTest, ThePagePaintsWhatItsCardsHold)
{
    useTestPointer();

    // The overview: a new recipe changes the "Your Cores" card and nothing else.
    const auto before = paintPanel();
    auto core = UserCoreLibrary::makeRecipeFromFactoryCore (2);
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
    panel->refreshFromSession();
    const auto after = paintPanel();
    const auto changed = differingArea (before, after);
    EXPECT_FALSE (changed.isEmpty());
    // Factory families take cards 0 to 4, so card 5 is Your Cores. Since the area bounds every
    // changed pixel, containing it proves that nothing outside the card changed.
    EXPECT_TRUE (page().getCoreFamilyCardBounds (5).contains (changed)) << changed.toString();

    // A family grid: its header goes while the pointer is over a core card.
    panel->getCoresPage().selectCoreFamily (3);
    const auto header = getPageHeaderTextBounds (getInsetContentBounds (*panel));
    const auto plain = paintPanel();
    pointer = page().computeCoreGridLayout (0).getCentre();
    const auto overCard = paintPanel();
    // Only the header strip is compared, because the card under the pointer may change its own
    // look as well.
    EXPECT_FALSE (differingArea (plain.getClippedImage (header), overCard.getClippedImage (header)).isEmpty());
    // Moves the pointer off the panel so that later renders show no hover effect.
    pointer = { -1, -1 };

    // Your Cores without recipes: the empty card where the first card would be.
    ASSERT_TRUE (UserCoreLibrary::deleteUserCore (core).wasOk());
    panel->refreshFromSession();
    panel->getCoresPage().selectCoreFamily (yourCoresFamily);
    const auto empty = paintPanel();
    const auto area = panel->getFrame().getGridCardArea();
    // Repeats the expected place of the empty card: inset by 16 and 12, and at most 260 by 104. An
    // area 600 wide gives min (568, 260), so 260; one only 100 high gives min (76, 104), so 76.
    const R card { area.getX() + 16, area.getY() + 12, std::min (area.getWidth() - 32, 260), std::min (area.getHeight() - 24, 104) };
    // Compares a pixel 4 inside the card's left edge with one 8 beyond its right edge at the same
    // height. They would match if no card were painted.
    EXPECT_NE (empty.getPixelAt (card.getX() + 4, card.getCentreY()), empty.getPixelAt (card.getRight() + 8, card.getCentreY()));

    // An open recipe's live parts animate: painting it starts the 30 Hz timer.
    auto recipe = makeSelectedRecipe (1);
    // Stopped first, so that a timer found running afterwards must have been started by the paint.
    panel->stopTimer();
    paintPanel();
    EXPECT_TRUE (panel->isTimerRunning());
}
