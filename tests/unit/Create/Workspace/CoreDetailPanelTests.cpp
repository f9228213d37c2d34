/*
 * Drives a whole CreateEnginePanel with mouse events and checks the core detail inside it:
 * opening, scrolling, stage cards, tuning drags, the frame timer and the header's buttons. A
 * recipe exists in two places, the panel's cache and a file in the user library. A press on a
 * tuning card starts a drag, each move changes the cached recipe and auditions it, and the release
 * writes the file. The tests read both places to see which step changed what. Most open a recipe
 * first, since the card helpers need a selected one.
 */
#include "Create/Stages/CoreDetailView.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/EnginePanelFixture.h"
#include "Create/Workspace/PaintingKit.h"
#include "Create/Workspace/TuningDragMapping.h"
#include "Create/Workspace/WorkspaceGrid.h"
#include "TestSupport.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace marivolute::create
{
// Gives the tests direct access to view state that the panel otherwise changes through clicks. It
// holds references into the panel, so it must not outlive it; access() builds a new one for each
// use. A value written this way does not lay the panel out again by itself.
struct CoreDetailTestAccess
{
    // Must stay non-explicit, because access() returns it from a braced list.
    CoreDetailTestAccess (CreateEnginePanel& panel) : p (panel.getContext()), actions (panel.getFrame().getActions()) {}
    WorkspaceContext& p;
    LibraryFrame::ActionButtons& actions;
    int& coreFamily() { return p.view.coreFamily; }
    uint8_t& factoryCoreId() { return p.view.factoryCoreId; }
    juce::Uuid& selectedUserCoreId() { return p.view.selectedUserCoreId; }
    int& stageIndex() { return p.view.stageIndex; }
    juce::Button& editButton() { return actions.editButton; }
};
} // namespace marivolute::create

using namespace marivolute::create;
using R = juce::Rectangle<int>;

namespace
{
// Gives each test a 900 x 700 panel on the Cores page with a clock and a pointer under the test's
// control, and adds helpers for opening recipes, finding tuning cards and sending mouse events.
class CoreDetailPanelTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
        // The base sets up first, and the panel must exist before it can be sent to a page.
        EnginePanelTest::SetUp();
        makePanel (900, 700);
        useTestClock();
        useTestPointer();
        panel->showCoresPage();
    }

    CoreDetailTestAccess access() { return { *panel }; }

    /** The panel's core detail as the view it is, for the view's own members. */
    CoreDetailView& detail()
    {
        auto* view = dynamic_cast<CoreDetailView*> (&panel->getCoreDetail());
        // Throws because ASSERT macros work only in functions that return void. GoogleTest reports
        // the exception as a failure of the test, where a null pointer would end the whole run.
        if (view == nullptr)
            throw std::logic_error ("the panel's core detail is not a CoreDetailView");
        return *view;
    }

    /** A saved recipe of a factory core, opened in Your Cores. */
    UserCoreEntry openRecipe (uint8_t coreId = 0)
    {
        // The recipe has to be on disk before the refresh, which is when the panel picks it up.
        // The id is then written straight into the view, so resized() is needed to lay the panel
        // out for the opened detail. The returned entry is the test's own copy and does not follow
        // later edits in the panel.
        auto core = UserCoreLibrary::makeRecipeFromFactoryCore (coreId);
        EXPECT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
        panel->refreshFromSession();
        panel->getCoresPage().selectCoreFamily (yourCoresFamily);
        access().selectedUserCoreId() = core.id;
        panel->resized();
        return core;
    }

    // Reads the library's files again and not the panel's cache, so it shows what has really been
    // saved.
    static UserCoreEntry onDisk (const juce::Uuid& id)
    {
        for (const auto& core : UserCoreLibrary::loadAll())
            if (core.id == id)
                return core;
        return {};
    }

    // Returns NAN when the stage or the key is missing. NAN equals nothing, itself included, so an
    // EXPECT_EQ on a missing value fails even when both sides are missing.
    static float valueOf (const UserCoreEntry& core, int stage, const juce::String& key)
    {
        if (stage < 0 || stage >= (int) core.recipe.components.size())
            return NAN;
        const auto* p = findStageParam (core.recipe.components[(size_t) stage], key);
        return p != nullptr ? p->value : NAN;
    }

    /** The stage (by index) whose editable keys put key on a tuning card,
        and that card's index; -1 when none. */
    static int stageWithCardFor (const UserCoreEntry& core, int& cardIndex, int skipStage = -1)
    {
        // Goes through the stages in order and writes cardIndex only on success. Passing the stage
        // found first as skipStage makes a second call return a different one.
        for (int s = 0; s < (int) core.recipe.components.size(); ++s)
        {
            if (s == skipStage)
                continue;
            const auto keys = getEditableTuningKeys (core, s);
            // A stage shows at most five tuning cards, so a key further down the list has no card
            // that could be dragged.
            for (int k = 0; k < juce::jmin ((int) keys.size(), 5); ++k)
            {
                const auto* p = findStageParam (core.recipe.components[(size_t) s], keys[(size_t) k]);
                // A parameter whose range has no width could not change in a drag, so its card is
                // of no use to the tests.
                if (p != nullptr && p->min < p->max)
                {
                    cardIndex = k;
                    return s;
                }
            }
        }
        return -1;
    }

    /** The first user recipe opened at the first stage with a tuning card;
        stage -1 when it has none. */
    struct CardAtStage
    {
        // The tests unpack this struct by position as core, stage, index, key and card, so the
        // order of the members matters.
        UserCoreEntry core;
        int stage = -1, index = -1;
        juce::String key;
        R card;
    };

    // Callers must check that the stage is not negative before using the rest: without a suitable
    // card, the key and the card rectangle stay empty.
    CardAtStage openRecipeAtACard()
    {
        CardAtStage at;
        at.core = openRecipe (0);
        at.stage = stageWithCardFor (at.core, at.index);
        if (at.stage < 0)
            return at;
        access().stageIndex() = at.stage;
        at.key = getEditableTuningKeys (at.core, at.stage)[(size_t) at.index];
        at.card = card (at.stage, at.index);
        return at;
    }

    // Works from the scrolled bounds, so the rectangle is where the card is now. A recipe must be
    // selected, because the pointer is used unchecked, and index must not be negative. An index
    // past the last card gives an empty rectangle.
    R card (int stage, int index)
    {
        const auto cards = getTuningControlBounds (panel->getCoreDetail().getScrolledCoreDetailBounds (),
                                                   *panel->getUserCores().getSelected(), stage);
        return index < (int) cards.size() ? cards[(size_t) index] : R();
    }

    // These call the panel's mouse handlers directly with positions in the panel's own
    // coordinates, so no window or message loop has to deliver the events.
    void press (juce::Point<int> p) { panel->mouseDown (uitest::mouseEvent (*panel, p.toFloat())); }
    void drag (juce::Point<int> p) { panel->mouseDrag (uitest::mouseEvent (*panel, p.toFloat())); }
    void release (juce::Point<int> p) { panel->mouseUp (uitest::mouseEvent (*panel, p.toFloat())); }

    /** Press at the left end of the card, drag to its right end, release. */
    void dragCardAcross (R c)
    {
        // The ends are 11 px inside the card. Tests that expect the maximum afterwards rely on the
        // right one already mapping to the top of the range. The release repeats the last drag
        // position, so it adds no movement.
        press ({ c.getX() + 11, c.getCentreY() });
        drag ({ c.getRight() - 11, c.getCentreY() });
        release ({ c.getRight() - 11, c.getCentreY() });
    }

    // Finds the card by its hit id, so it works for a scrolled detail too. The assertion leaves
    // this helper but not the calling test, which is why some tests check the stage index
    // afterwards.
    void clickStage (int stage)
    {
        const auto r = panel->getHitTargetBounds ("core-stage:" + juce::String (stage));
        ASSERT_FALSE (r.isEmpty()) << stage;
        press (r.getCentre());
        release (r.getCentre());
    }

    // An empty string stands for no open message box, so comparing with juce::String() checks that
    // nothing has been reported.
    juce::String boxTitle() const
    {
        return panel->getContext().boxes.getCurrentBox () != nullptr ? panel->getContext().boxes.getCurrentBox ()->getName() : juce::String();
    }

};
} // namespace

TEST_F (CoreDetailPanelTest, OpenOnlyWithAFamilyAndACoreThatExists)
{
    EXPECT_FALSE (panel->getCoreDetail().isCoreDetailOpen ());
    panel->getCoresPage().selectCoreFamily (0);
    EXPECT_FALSE (panel->getCoreDetail().isCoreDetailOpen ());
    access().factoryCoreId() = 3;
    EXPECT_TRUE (panel->getCoreDetail().isCoreDetailOpen ());

    // A user core id that names no recipe (deleted elsewhere) opens nothing.
    access().factoryCoreId() = noFactoryCore;
    // The default constructor of juce::Uuid makes a new random id, not a null one, so this names a
    // recipe that cannot be in the library.
    access().selectedUserCoreId() = juce::Uuid();
    EXPECT_FALSE (panel->getCoreDetail().isCoreDetailOpen ());
    // With nothing open, the scrolled bounds fall back to the plain content area and there is
    // nothing to scroll.
    EXPECT_EQ (panel->getCoreDetail().getScrolledCoreDetailBounds (), getInsetContentBounds (*panel));
    EXPECT_EQ (detail().getCoreDetailScrollRange(), 0);
}

// The range is the part of the design height that does not fit into the content area. The offset
// can be set to any value and is brought back into the range by a paint or by a direct clamp.
TEST_F (CoreDetailPanelTest, ScrollRangeClampAndWheel)
{
    panel->setSize (700, 300);
    panel->getCoresPage().selectCoreFamily (0);
    access().factoryCoreId() = 1;
    const auto inset = getInsetContentBounds (*panel);
    const int range = detail().getCoreDetailScrollRange();
    ASSERT_EQ (range, juce::jmax (0, coreDetailDesignHeight (inset.getWidth()) - inset.getHeight()));
    // The range must exceed one wheel step, or the step tested below would be cut short.
    ASSERT_GT (range, 24);

    // Past the range: clamped on the next paint.
    detail().setDetailScroll (range + 500);
    juce::Image image (juce::Image::ARGB, 700, 300, true);
    {
        juce::Graphics g (image);
        panel->paint (g);
    }
    EXPECT_EQ (detail().getDetailScroll(), range);
    detail().setDetailScroll (-40);
    // The clamp returns the range, not the offset; correcting the offset from -40 to 0 is its side
    // effect.
    EXPECT_EQ (detail().clampCoreDetailScroll(), range);
    EXPECT_EQ (detail().getDetailScroll(), 0);

    // One wheel step down scrolls 24 px; the detail moves as one piece.
    const auto before = panel->getCoreDetail().getScrolledCoreDetailBounds ();
    // The detail is laid out at the content height plus the range, so its parts keep their design
    // size and are moved instead of squeezed.
    EXPECT_EQ (before, R (inset.getX(), inset.getY(), inset.getWidth(), inset.getHeight() + range));
    panel->mouseWheelMove (uitest::mouseEvent (*panel, inset.getCentre().toFloat()), { 0.0f, -0.08f, false, false, false });
    EXPECT_EQ (detail().getDetailScroll(), 24);
    EXPECT_EQ (panel->getCoreDetail().getScrolledCoreDetailBounds (), before.translated (0, -24));
    // A hit area is the painted card cut off at the content area, so a part scrolled out of view
    // cannot be clicked.
    EXPECT_EQ (panel->getHitTargetBounds ("core-stage:0"),
               getRecipeStageCardBounds (before.translated (0, -24), 0).getIntersection (inset));

    // Many steps stop at the range; outside the content nothing scrolls.
    for (int i = 0; i < 40; ++i)
        panel->mouseWheelMove (uitest::mouseEvent (*panel, inset.getCentre().toFloat()), { 0.0f, -0.08f, false, false, false });
    EXPECT_EQ (detail().getDetailScroll(), range);
    // This wheel turns the other way and would move the offset off its limit. Turning further down
    // would prove nothing here, since the offset could not grow anyway.
    panel->mouseWheelMove (uitest::mouseEvent (*panel, { 1.0f, 1.0f }), { 0.0f, 0.5f, false, false, false });
    EXPECT_EQ (detail().getDetailScroll(), range);

    // A page tall enough has no range.
    panel->setSize (700, 900);
    EXPECT_EQ (detail().getCoreDetailScrollRange(), 0);
    EXPECT_EQ (detail().clampCoreDetailScroll(), 0);
    // The offset left over from the short page must not survive, or the detail would stay shifted
    // with no way to scroll it back.
    EXPECT_EQ (detail().getDetailScroll(), 0);
}

TEST_F (CoreDetailPanelTest, StageCardsAreHitSelectedAndDescribed)
{
    panel->getCoresPage().selectCoreFamily (0);
    access().factoryCoreId() = 2;
    for (int i = 0; i < 5; ++i)
    {
        // The rectangle for an id and the id at a point must agree, so the rectangle's own centre
        // is looked up again.
        const auto r = panel->getHitTargetBounds ("core-stage:" + juce::String (i));
        ASSERT_FALSE (r.isEmpty()) << i;
        EXPECT_EQ (panel->getHitIdAt (r.getCentre()), "core-stage:" + juce::String (i));
    }
    clickStage (3);
    EXPECT_EQ (access().stageIndex(), 3);
    EXPECT_EQ (panel->describeHitTarget ("core-stage:3"), "Tone");
    EXPECT_TRUE (panel->describeHitTarget ("core-stage:1").startsWith ("Voice"));
    EXPECT_TRUE (panel->getHitTargetBounds ("core-stage:5").isEmpty());

    // A user recipe shows a card per stage it has: two stages, two cards.
    auto core = openRecipe (0);
    // This points into the panel's cache, so removing stages here changes what the panel shows
    // without touching the file.
    auto* cached = panel->getUserCores().getSelected();
    ASSERT_NE (cached, nullptr);
    cached->recipe.components.resize (2);
    EXPECT_FALSE (panel->getHitTargetBounds ("core-stage:1").isEmpty());
    EXPECT_TRUE (panel->getHitTargetBounds ("core-stage:2").isEmpty());

    // A too narrow detail has no cards to hit.
    panel->setSize (200, 600);
    EXPECT_TRUE (panel->getHitTargetBounds ("core-stage:0").isEmpty());
    EXPECT_EQ (panel->getHitIdAt ({ 100, 100 }), juce::String());
}

// The same press is made twice at the same spot, first during a pick and then after it. The
// library must stay empty the first time and hold exactly one recipe the second time.
TEST_F (CoreDetailPanelTest, TheDuplicateTabMakesARecipeOnlyOutsidePicking)
{
    panel->getCoresPage().selectCoreFamily (0);
    access().factoryCoreId() = 1;
    const auto tab = getFactoryCoreDuplicateTabBounds (panel->getCoreDetail().getScrolledCoreDetailBounds ());
    ASSERT_FALSE (tab.isEmpty());
    EXPECT_EQ (panel->getMouseCursor(), juce::MouseCursor::NormalCursor); // pointer outside

    // A pick for slot 0 starts on the view shown, then a remembered jump to
    // the same view ends it.
    auto& navigator = panel->getNavigator();
    // The target is the view already shown, so the tab stays where it was and the pick is the only
    // thing that changes.
    navigator.jumpFromDraft (navigator.view, 0);
    ASSERT_TRUE (navigator.isPickingCore());
    press (tab.getCentre());
    EXPECT_TRUE (UserCoreLibrary::loadAll().empty());
    navigator.goTo (navigator.view, WorkspaceNavigator::Jump::remember);
    ASSERT_FALSE (navigator.isPickingCore());
    press (tab.getCentre());
    const auto all = UserCoreLibrary::loadAll();
    ASSERT_EQ (all.size(), 1u);
    EXPECT_EQ (all[0].baseCore, 1);
    // The new recipe is also opened, so the user goes on in the copy and not in the factory core.
    EXPECT_EQ (access().selectedUserCoreId(), all[0].id);
}

// Follows one drag through its three steps and compares cache and file after each. The edited flag
// is set by the move and cleared by a release that manages to save.
TEST_F (CoreDetailPanelTest, ACardDragIsHeardAtOnceAndSavedOnRelease)
{
    const auto [core, stage, index, key, c] = openRecipeAtACard();
    ASSERT_GE (stage, 0);
    ASSERT_FALSE (c.isEmpty());
    // Points into the test's own copy of the recipe, so the range it gives is not affected by the
    // drag or by a reload of the panel's cache.
    const auto* param = findStageParam (core.recipe.components[(size_t) stage], key);
    const auto fileBefore = onDisk (core.id);

    press ({ c.getX() + 11, c.getCentreY() });
    EXPECT_TRUE (panel->getCoreDetail().isTuningDragActive ());
    EXPECT_EQ (panel->getCoreDetail().getTuningDragKey (), key);
    // The pointer ends 400 px right of the card and far below its centre. The value stops at the
    // maximum, and the drag does not jump to another card on the way.
    drag ({ c.getRight() + 400, c.getCentreY() + 300 }); // the key stays while the pointer leaves the card
    EXPECT_EQ (valueOf (*panel->getUserCores().getSelected(), stage, key), param->max);
    EXPECT_EQ (valueOf (onDisk (core.id), stage, key), valueOf (fileBefore, stage, key)) << "nothing saved while held";
    EXPECT_TRUE (detail().isTuningDragEdited());

    release ({ c.getRight(), c.getCentreY() });
    EXPECT_FALSE (panel->getCoreDetail().isTuningDragActive ());
    EXPECT_FALSE (detail().isTuningDragEdited());
    EXPECT_EQ (valueOf (onDisk (core.id), stage, key), param->max);
    EXPECT_EQ (boxTitle(), juce::String());
}

TEST_F (CoreDetailPanelTest, ADragChangesTheProcessorsOutput)
{
    // The tone stage's high-pass cutoff reaches the engine's tuning block.
    const auto core = openRecipe (0);
    int stage = -1, index = -1;
    // The outer loop stops once a stage is found. The search covers the five keys that get a card,
    // since the test needs one it can drag.
    for (int s = 0; s < (int) core.recipe.components.size() && stage < 0; ++s)
    {
        const auto keys = getEditableTuningKeys (core, s);
        for (int k = 0; k < juce::jmin ((int) keys.size(), 5); ++k)
            if (keys[(size_t) k] == "hpfCutoffHz")
                stage = s, index = k;
    }
    ASSERT_GE (stage, 0) << "a stage with a high-pass card";
    clickStage (stage);
    ASSERT_EQ (access().stageIndex(), stage);
    // Rendered before and after the drag with nothing else changed in between, so a difference in
    // the output comes from the dragged value.
    const auto quiet = render();
    dragCardAcross (card (stage, index));
    const auto moved = render();
    double difference = 0.0;
    // Keeps the largest difference of any one sample. Empty output would leave it at zero and fail
    // the check instead of passing unnoticed.
    for (size_t i = 0; i < std::min (quiet.size(), moved.size()); ++i)
        difference = std::max (difference, (double) std::abs (quiet[i] - moved[i]));
    EXPECT_GT (difference, 1.0e-3) << "the dragged cutoff is heard";
}

// A failed save must not lose the edit. The recipe is locked, one stage is dragged, another stage
// is clicked, which reloads the recipes, and after the lock is gone a second drag has to save both
// values.
TEST_F (CoreDetailPanelTest, AnUnsavedDragSurvivesAStageClickAndIsSavedWithTheNextDrag)
{
    UITEST_REQUIRE_DISPLAY();
    const auto core = openRecipe (0);
    int firstCard = -1, secondCard = -1;
    const int first = stageWithCardFor (core, firstCard);
    // The second edit has to be on another stage, since the test is about an edit that is no
    // longer on the stage shown.
    const int second = stageWithCardFor (core, secondCard, first);
    ASSERT_GE (first, 0);
    ASSERT_GE (second, 0);
    const auto firstKey = getEditableTuningKeys (core, first)[(size_t) firstCard];
    const auto secondKey = getEditableTuningKeys (core, second)[(size_t) secondCard];
    const float firstMax = findStageParam (core.recipe.components[(size_t) first], firstKey)->max;
    const float secondMax = findStageParam (core.recipe.components[(size_t) second], secondKey)->max;

    {
        // Another instance holds the recipe's lock: the release cannot save.
        auto held = UserCoreLibrary::lockFile (UserCoreLibrary::getFolder().getChildFile (core.id.toString() + ".json"));
        ASSERT_NE (held, nullptr);
        // The lock lasts until the block ends, so each release inside it fails to save.
        clickStage (first);
        dragCardAcross (card (first, firstCard));
        EXPECT_EQ (boxTitle(), "Core Save Failed");
        // The flag stays set after the failure; it marks the edit as still waiting to be written.
        EXPECT_TRUE (detail().isTuningDragEdited());
        // The box has to be gone before the next step, so that a title seen later belongs to a new
        // failure.
        panel->getContext().boxes.messageBoxDismissed (panel->getContext().boxes.getCurrentBoxSerial (), 1);
        ASSERT_EQ (boxTitle(), juce::String());

        // A stage click auditions, and so reloads the recipes from disk.
        const int before = notices;
        // The notice count has to rise here, which shows that the audition really took place;
        // without the reload, finding the edit still in place would prove little.
        clickStage (second);
        EXPECT_GT (notices, before);
        EXPECT_EQ (valueOf (*panel->getUserCores().getSelected(), first, firstKey), firstMax) << "the unsaved edit is still shown";
        EXPECT_NE (valueOf (onDisk (core.id), first, firstKey), firstMax);
        // (That click's release tried the save again, still locked out.)
        panel->getContext().boxes.messageBoxDismissed (panel->getContext().boxes.getCurrentBoxSerial (), 1);
    }

    // Released: the next drag's release saves both edits.
    dragCardAcross (card (second, secondCard));
    EXPECT_EQ (boxTitle(), juce::String()) << (panel->getContext().boxes.getCurrentBox () != nullptr ? panel->getContext().boxes.getCurrentBox ()->getDescription() : "");
    const auto saved = onDisk (core.id);
    // The first value was dragged while the file was locked and has not been touched since, so the
    // later save must have written the whole recipe and not just the card dragged last.
    EXPECT_EQ (valueOf (saved, first, firstKey), firstMax);
    EXPECT_EQ (valueOf (saved, second, secondKey), secondMax);
    EXPECT_FALSE (detail().isTuningDragEdited());
}

TEST_F (CoreDetailPanelTest, DragsWhilePickingGiveTheSessionCopies)
{
    // Each move writes the suspended draft's lane and auditions: both
    // refresh the panel and replace the cache the edit was made in.
    auto entry = UserCoreLibrary::makeRecipeFromFactoryCore (6);
    // The recipe is saved before the picker opens, so that it appears as the first card in Your
    // Cores.
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (entry).wasOk());
    session->newEngineDraft();
    // Opening the picker for slot 1 suspends the draft. From here on, picking or editing a core
    // has to reach lane 1 of that suspended draft.
    panel->getSetupPage().getSlotCoreChooser().openCorePicker (1, 0);
    ASSERT_NE (session->getSuspendedDraft(), nullptr);
    panel->getCoresPage().selectCoreFamily (yourCoresFamily);
    ASSERT_EQ (panel->getNavigator().getPickSlot(), 1);
    const auto r = panel->getHitTargetBounds ("core-card:0");
    ASSERT_FALSE (r.isEmpty());
    press (r.getCentre());
    ASSERT_EQ (access().selectedUserCoreId(), entry.id);

    int index = -1;
    const int stage = stageWithCardFor (entry, index);
    ASSERT_GE (stage, 0);
    clickStage (stage);
    const auto key = getEditableTuningKeys (entry, stage)[(size_t) index];
    const auto c = card (stage, index);
    press ({ c.getX() + 11, c.getCentreY() });
    // Many small moves, so that later ones run on a cache that earlier ones have already replaced.
    // The steps are 7 px, so the last position is at most 6 px short of the right edge and gives
    // the maximum.
    for (int x = c.getX(); x <= c.getRight(); x += 7)
        drag ({ x, c.getCentreY() });
    const float max = findStageParam (entry.recipe.components[(size_t) stage], key)->max;
    // The selected recipe is asked for again after the drag, because a pointer taken before it
    // could refer to the replaced cache.
    ASSERT_NE (panel->getUserCores().getSelected(), nullptr);
    EXPECT_EQ (valueOf (*panel->getUserCores().getSelected(), stage, key), max);
    const auto& lane = session->getSuspendedDraft()->lanes[1];
    const auto& laneStage = lane.components[(size_t) stage];
    ASSERT_NE (findStageParam (laneStage, key), nullptr);
    EXPECT_EQ (findStageParam (laneStage, key)->value, max) << "the slot's lane follows the drag";
    // The release is at the middle of the card, yet the maximum is saved: the value comes from the
    // last move, not from where the button is let go.
    release (c.getCentre());
    EXPECT_EQ (valueOf (onDisk (entry.id), stage, key), max);
}

// Covers drags that have nothing to change: a key missing from the recipe, a stage index outside
// it and a move without a press. In each case the file must keep its exact text.
TEST_F (CoreDetailPanelTest, InertDragsChangeNothing)
{
    const auto [core, stage, index, key, c] = openRecipeAtACard();
    ASSERT_GE (stage, 0);
    const auto text = UserCoreLibrary::getFolder().getChildFile (core.id.toString() + ".json").loadFileAsString();

    // A recipe written before its module had the key: the drag stays inert.
    auto& cached = panel->getUserCores().getSelected()->recipe.components[(size_t) stage].tuning;
    // Takes the key out of the cached recipe only. The card rectangle was worked out before this,
    // so the drag still aims at the same spot.
    cached.erase (std::remove_if (cached.begin(), cached.end(), [&] (const TuningParam& p) { return p.key == key; }),
                  cached.end());
    const int before = notices;
    dragCardAcross (c);
    EXPECT_EQ (notices, before) << "no audition";
    EXPECT_FALSE (detail().isTuningDragEdited());

    // Stage indices out of range and a drag with no press.
    for (int bad : { -3, 99 })
    {
        // Written directly, since no click could select such a stage. Pressing, moving, releasing
        // and painting must all cope with it.
        access().stageIndex() = bad;
        press (c.getCentre());
        EXPECT_FALSE (detail().dragTuningControl (c.getCentre()));
        release (c.getCentre());
        juce::Image image (juce::Image::ARGB, 900, 700, true);
        juce::Graphics g (image);
        panel->paint (g);
    }
    EXPECT_FALSE (detail().dragTuningControl ({ 10, 10 }));
    EXPECT_EQ (UserCoreLibrary::getFolder().getChildFile (core.id.toString() + ".json").loadFileAsString(), text);
}

// Alternates drag moves with audio blocks. Each move auditions a new value first, so the next
// block has to take up the change without allocating memory or taking a lock.
TEST_F (CoreDetailPanelTest, AuditionedDragsLeaveTheAudioThreadAlone)
{
    const auto [core, stage, index, key, c] = openRecipeAtACard();
    ASSERT_GE (stage, 0);

    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    juce::Random rng (7);
    long allocations = 0, locks = 0;
    press ({ c.getX() + 11, c.getCentreY() });
    for (int move = 0; move < 40; ++move)
    {
        // Multiplying by 37 makes the pointer jump about between the card's 11 px margins. For a
        // card 380 px wide the offsets are taken modulo 358: 0, 37 and so on up to 333, and then
        // 12. The lower limit of 1 avoids a division by zero on a very narrow card.
        drag ({ c.getX() + 11 + (move * 37) % juce::jmax (c.getWidth() - 22, 1), c.getCentreY() });
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, rng.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (1, i, rng.nextFloat() * 2.0f - 1.0f);
        }
        // Created after the drag and the noise, so what these allocate or lock is not counted. It
        // ends with each pass of the loop, which is why its counts are added up outside.
        testsupport::AudioThreadGuard guard;
        processor->processBlock (buffer, midi);
        allocations += guard.allocations();
        locks += guard.locks();
    }
    release (c.getCentre());
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    processor->releaseResources();
}

TEST_F (CoreDetailPanelTest, AnOpenRecipeKeepsItsFrameTimerUntilItCloses)
{
    openRecipe (0);
    juce::Image image (juce::Image::ARGB, 900, 700, true);
    {
        juce::Graphics g (image);
        panel->paint (g);
    }
    ASSERT_TRUE (panel->isTimerRunning()) << "the open recipe's live parts animate";
    EXPECT_EQ (panel->getTimerInterval(), 33);

    // Stepped frames keep it running; nothing else is animating.
    for (int frame = 0; frame < 3; ++frame)
    {
        // Time moves only when the test moves it, and the timer callback is called by hand, so the
        // result does not depend on real time or a message loop.
        clock += 33.3;
        panel->timerCallback();
        EXPECT_TRUE (panel->isTimerRunning()) << frame;
    }

    // Closed (Back to the grid): the next tick stops it.
    panel->getCoresPage().stepBackOnCoresPage();
    ASSERT_FALSE (panel->getCoreDetail().isCoreDetailOpen ());
    clock += 33.3;
    panel->timerCallback();
    EXPECT_FALSE (panel->isTimerRunning());
}

// At each size a factory core and then a user core is opened, and the visible buttons and Back are
// checked against the header and its two text rows. Where the detail can scroll, the user core is
// checked once more after a wheel step.
TEST_F (CoreDetailPanelTest, BackAndTheActionBarSitInTheHeaderClearOfItsEyebrowAndName)
{
    // Sizes of the docked Create at its scales, and a roomy page.
    const R sizes[] = { { 0, 0, 262, 300 }, { 0, 0, 320, 330 }, { 0, 0, 480, 520 }, { 0, 0, 900, 700 } };
    // Collects the panel's visible child buttons at the time of the call, so a button added later
    // is checked without being listed here.
    auto buttonsOf = [this]
    {
        std::vector<std::pair<juce::String, R>> shown;
        for (auto* child : panel->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isVisible() && ! b->getBounds().isEmpty())
                shown.push_back ({ b->getTitle().isNotEmpty() ? b->getTitle() : b->getButtonText(), b->getBounds() });
        return shown;
    };
    auto check = [&] (const juce::String& state, bool userCore)
    {
        SCOPED_TRACE (state);
        // Read anew on each call, because the header moves with the size and with the scroll
        // offset.
        const auto header = detail().getCoreDetailHeaderBounds();
        ASSERT_FALSE (header.isEmpty());
        // Inside the card's padding: nothing straddles its edge or chamfer.
        const auto inner = header.reduced (8, 4);
        const auto back = panel->getFrame().getBackButtonBounds();
        EXPECT_TRUE (inner.contains (back)) << back.toString() << " in " << header.toString();

        // The painter's text column: a 9 px eyebrow over a name row that
        // holds the 14 px title font.
        const auto S = computeSectionCardLayout (header, 38, ! userCore && header.getWidth() >= 560, false);
        const R eyebrow (S.text.getX(), S.text.getY(), S.text.getWidth(), 9);
        // The name gets what the eyebrow leaves, up to 22 px. A text column of 26 px leaves 17,
        // the least the next check accepts.
        const auto name = S.text.withTrimmedTop (9).withHeight (std::min (S.text.getHeight() - 9, 22));
        EXPECT_GE (name.getHeight(), 17) << S.text.toString();
        for (const auto& [what, r] : buttonsOf())
        {
            EXPECT_TRUE (inner.contains (r)) << what << " " << r.toString() << " in " << header.toString();
            // Back comes from the frame and must not be among the collected buttons, as it would
            // then overlap itself here.
            EXPECT_FALSE (r.intersects (back)) << what;
            EXPECT_FALSE (r.intersects (name)) << what << " over the name " << name.toString();
            EXPECT_FALSE (r.intersects (eyebrow)) << what << " over the eyebrow";
        }
        EXPECT_FALSE (back.intersects (name));
        // A user core's Modify keeps its place in the bar.
        if (userCore)
        {
            EXPECT_TRUE (access().editButton().isVisible());
            EXPECT_TRUE (inner.contains (access().editButton().getBounds())) << access().editButton().getBounds().toString();
        }
    };

    const auto recipe = openRecipe (0);
    for (const auto& size : sizes)
    {
        panel->setSize (size.getWidth(), size.getHeight());
        panel->getCoresPage().selectCoreFamily (0);
        // The factory core is opened by clicking its card in the grid, so the header is checked in
        // the state a user would reach.
        const auto card = panel->getHitTargetBounds ("core-card:0");
        ASSERT_FALSE (card.isEmpty());
        press (card.getCentre());
        release (card.getCentre());
        check ("factory core at " + size.toString(), false);

        panel->getCoresPage().selectCoreFamily (yourCoresFamily);
        access().selectedUserCoreId() = recipe.id;
        panel->resized();
        check ("user core at " + size.toString(), true);

        // The bar and Back ride with the header when the detail scrolls.
        if (detail().getCoreDetailScrollRange() > 0)
        {
            const auto back = panel->getFrame().getBackButtonBounds();
            const auto inset = getInsetContentBounds (*panel);
            panel->mouseWheelMove (uitest::mouseEvent (*panel, inset.getCentre().toFloat()), { 0.0f, -0.08f, false, false, false });
            // The distance is read back instead of assumed, because a small range can cut the step
            // short.
            const int moved = detail().getDetailScroll();
            ASSERT_GT (moved, 0);
            EXPECT_EQ (panel->getFrame().getBackButtonBounds(), back.translated (0, -moved));
            check ("user core scrolled at " + size.toString(), true);
            // Back to the top, so that the next size starts unscrolled.
            detail().setDetailScroll (0);
        }
    }
}
