#include "Create/Model/LfoNodeEditing.h"
#include "Create/Stages/CoreDetailView.h"
#include "Create/Stages/MacroLfoEditor.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/EnginePanelFixture.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace marivolute::create
{
/** The selection the Cores page's pointer code sets. */
struct MacroLfoEditorTestAccess
{
    MacroLfoEditorTestAccess (CreateEnginePanel& panel) : p (panel.getContext()) {}
    WorkspaceContext& p;
    juce::Uuid& selectedUserCoreId() { return p.view.selectedUserCoreId; }
    int& stageIndex() { return p.view.stageIndex; }
    bool& pickingCoreForSlot() { return p.pickingCoreForSlot; }
    uint8_t& pickSlot() { return p.pickSlot; }
};
} // namespace marivolute::create

using namespace marivolute::create;

namespace
{
/** A real panel on the Cores page over a real session, refreshed after every
    change notice as the dock wires it, with a saved recipe of factory core 0
    (whose first stage is the macro LFO) selected. */
class MacroLfoHandlersTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
        EnginePanelTest::SetUp();
        makePanel (640, 620);
        panel->showCoresPage();

        core = UserCoreLibrary::makeRecipeFromFactoryCore (0);
        ASSERT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
        panel->refreshFromSession();
        panel->getCoresPage().selectCoreFamily (yourCoresFamily);
        access().selectedUserCoreId() = core.id;
        access().stageIndex() = 0;
        ASSERT_EQ (core.recipe.components[0].component, "motion.macro_lfo");
        editor = detail().getMacroLfoEditorBounds();
        ASSERT_FALSE (editor.isEmpty());
        plot = getLfoCurvePlotBounds (editor);
    }

    MacroLfoEditorTestAccess access() { return { *panel }; }

    /** The panel's core detail as the view it is, for the view's own members. */
    CoreDetailView& detail() const
    {
        auto* view = dynamic_cast<CoreDetailView*> (&panel->getCoreDetail());
        if (view == nullptr)
            throw std::logic_error ("the panel's core detail is not a CoreDetailView");
        return *view;
    }

    static juce::File recipeFile (const juce::Uuid& id)
    {
        return UserCoreLibrary::getFolder().getChildFile (id.toString() + ".json");
    }

    /** The macro LFO stage as the recipe file holds it. */
    LaneComponent stageOnDisk() const
    {
        for (const auto& entry : UserCoreLibrary::loadAll())
            if (entry.id == core.id)
                return entry.recipe.components[0];
        ADD_FAILURE() << "recipe not on disk";
        return {};
    }

    /** The macro LFO stage as the panel shows it. */
    LaneComponent stageShown() const
    {
        const auto* shown = panel->getUserCores().getSelected();
        EXPECT_NE (shown, nullptr);
        return shown != nullptr ? shown->recipe.components[0] : LaneComponent {};
    }

    static int nodeCount (const LaneComponent& stage)
    {
        int count = 0;
        readLfoNodes (stage, count);
        return count;
    }

    bool press (juce::Rectangle<int> r, bool alt = false) { return detail().handleMacroLfoPress (r.getCentre(), alt); }
    bool press (juce::Point<int> p, bool alt = false) { return detail().handleMacroLfoPress (p, alt); }

    /** Where node i of the stage shown sits for the pointer code. */
    juce::Point<int> nodePoint (int i) const
    {
        int count = 0;
        const auto nodes = readLfoNodes (stageShown(), count);
        return { plot.getX() + 10 + juce::roundToInt (nodes[(size_t) i].x * (float) (plot.getWidth() - 20)),
                 plot.getY() + 8 + juce::roundToInt ((float) (plot.getHeight() - 16) * (1.0f - nodes[(size_t) i].y)) };
    }

    juce::String boxTitle() const
    {
        return panel->getContext().boxes.getCurrentBox () != nullptr ? panel->getContext().boxes.getCurrentBox ()->getName() : juce::String();
    }

    UserCoreEntry core;
    juce::Rectangle<int> editor, plot;
};
} // namespace

TEST_F (MacroLfoHandlersTest, ShapeButtonsStoreAndSaveAtOnce)
{
    ASSERT_TRUE (press (getLfoEditorButtonBounds (editor, 3)));
    auto disk = stageOnDisk();
    EXPECT_EQ (readLfoTuningValue (disk, "lfoShapeIndex", -1.0f), 3.0f);
    const auto points = readLfoPoints (disk);
    for (int i = 0; i < lfoPointCount; ++i)
        EXPECT_EQ (points[(size_t) i], i < 8 ? 0.18f : 0.82f) << i;
    EXPECT_FALSE (disk.factoryDefault);
    EXPECT_FALSE (detail().isLfoEditPending());

    // Draw: the Square's points become five editable nodes.
    ASSERT_TRUE (press (getLfoEditorButtonBounds (editor, 4)));
    disk = stageOnDisk();
    int count = 0;
    const auto nodes = readLfoNodes (disk, count);
    EXPECT_EQ (readLfoTuningValue (disk, "lfoShapeIndex", -1.0f), 4.0f);
    EXPECT_EQ (count, 5);
    EXPECT_EQ (nodes[1].y, 0.18f);
    EXPECT_EQ (nodes[3].y, 0.82f);
}

TEST_F (MacroLfoHandlersTest, PlusAndMinusStayBetweenTwoAndEightNodes)
{
    // From a preset shape "+" starts from its five sampled nodes.
    ASSERT_TRUE (press (getLfoAddNodeButtonBounds (editor)));
    EXPECT_EQ (nodeCount (stageOnDisk()), 6);
    EXPECT_EQ (readLfoTuningValue (stageOnDisk(), "lfoShapeIndex", -1.0f), 4.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (press (getLfoAddNodeButtonBounds (editor)));
    EXPECT_EQ (nodeCount (stageOnDisk()), 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (press (getLfoRemoveNodeButtonBounds (editor))) << "consumed even when nothing changes";
    EXPECT_EQ (nodeCount (stageOnDisk()), 2);
    EXPECT_FALSE (detail().isLfoEditPending());
}

TEST_F (MacroLfoHandlersTest, ADragIsHeardOnEveryMoveAndSavedOnceOnRelease)
{
    ASSERT_TRUE (press (getLfoEditorButtonBounds (editor, 4)));
    const auto before = recipeFile (core.id).loadFileAsString();

    // Node 1 of five sits at x = 0.25, half way up (node 2 sits at the top,
    // under the shape buttons, which take the press first); drag it to the
    // top right.
    ASSERT_TRUE (press (nodePoint (1)));
    EXPECT_TRUE (detail().isLfoDragActive());
    EXPECT_EQ (detail().getLfoDragNode(), 1);
    const int noticesBefore = notices;
    EXPECT_TRUE (detail().dragMacroLfoNode ({ plot.getRight() - 10, plot.getY() }));
    EXPECT_GT (notices, noticesBefore) << "the move is auditioned";
    EXPECT_EQ (recipeFile (core.id).loadFileAsString(), before) << "nothing saved during the drag";
    int count = 0;
    auto nodes = readLfoNodes (stageShown(), count);
    EXPECT_EQ (nodes[1].y, 1.0f) << "the shown recipe keeps the edit across the audition's refresh";
    EXPECT_FLOAT_EQ (nodes[1].x, nodes[2].x - 0.025f) << "held 0.025 from its neighbour";

    detail().endLfoDrag();
    EXPECT_FALSE (detail().isLfoDragActive());
    EXPECT_EQ (detail().getLfoDragNode(), -1);
    EXPECT_FALSE (detail().isLfoEditPending());
    nodes = readLfoNodes (stageOnDisk(), count);
    EXPECT_EQ (nodes[1].y, 1.0f);
    EXPECT_FALSE (detail().dragMacroLfoNode ({ plot.getX(), plot.getY() })) << "no drag after release";
}

TEST_F (MacroLfoHandlersTest, EmptySpaceAddsANodeAndAltClickRemovesOneUnlessTwoRemain)
{
    ASSERT_TRUE (press (getLfoEditorButtonBounds (editor, 4)));
    // Empty space at x = 0.125 (between nodes 0 and 1), level 0.75: a sixth
    // node, dragged.
    const juce::Point<int> empty (plot.getX() + 10 + (plot.getWidth() - 20) / 8, plot.getY() + 8 + (plot.getHeight() - 16) / 4);
    ASSERT_TRUE (press (empty));
    EXPECT_EQ (detail().getLfoDragNode(), 1);
    detail().endLfoDrag();
    EXPECT_EQ (nodeCount (stageOnDisk()), 6);

    ASSERT_TRUE (press (nodePoint (1), true));
    EXPECT_FALSE (detail().isLfoDragActive()) << "Alt-click removes, starts no drag";
    EXPECT_EQ (nodeCount (stageOnDisk()), 5);

    while (nodeCount (stageShown()) > 2)
        ASSERT_TRUE (press (getLfoRemoveNodeButtonBounds (editor)));
    ASSERT_TRUE (press (nodePoint (1), true));
    EXPECT_TRUE (detail().isLfoDragActive()) << "with two nodes Alt-click drags instead";
    detail().endLfoDrag();
    EXPECT_EQ (nodeCount (stageOnDisk()), 2);
}

TEST_F (MacroLfoHandlersTest, PressesOutsideTheEditorOrOnAnotherStageAreNotTaken)
{
    EXPECT_FALSE (press (juce::Point<int> (plot.getX() - 20, plot.getY() - 20)));
    EXPECT_FALSE (press (juce::Point<int> (editor.getCentreX(), editor.getBottom() + 40)));

    access().stageIndex() = 1; // the voice stage
    EXPECT_TRUE (detail().getMacroLfoEditorBounds().isEmpty());
    EXPECT_FALSE (press (plot.getCentre()));
    const auto before = recipeFile (core.id).loadFileAsString();
    detail().applyLfoShape (3);
    EXPECT_EQ (recipeFile (core.id).loadFileAsString(), before);
    EXPECT_EQ (readLfoTuningValue (stageOnDisk(), "lfoShapeIndex", -1.0f), 0.0f);

    // A negative stage index is the first stage, as painted.
    access().stageIndex() = -4;
    EXPECT_EQ (detail().getMacroLfoEditorBounds(), editor);

    access().selectedUserCoreId() = juce::Uuid();
    EXPECT_TRUE (detail().getMacroLfoEditorBounds().isEmpty());
    EXPECT_FALSE (press (plot.getCentre()));
    EXPECT_FALSE (detail().dragMacroLfoNode (plot.getCentre()));
}

TEST_F (MacroLfoHandlersTest, AFailedSaveKeepsEveryEditUntilASaveSucceeds)
{
    UITEST_REQUIRE_DISPLAY();
    ASSERT_TRUE (press (getLfoEditorButtonBounds (editor, 4)));

    {
        // Another instance holds the recipe's lock: "+" cannot be saved.
        auto held = UserCoreLibrary::lockFile (recipeFile (core.id));
        ASSERT_NE (held, nullptr);
        ASSERT_TRUE (press (getLfoAddNodeButtonBounds (editor)));
        EXPECT_EQ (boxTitle(), "Core Save Failed");
        EXPECT_TRUE (detail().isLfoEditPending());
        EXPECT_EQ (nodeCount (stageOnDisk()), 5);

        // A refresh in between (a stage click auditions, so reloads): the edit stays.
        session->auditionUserCore (*panel->getUserCores().getSelected(), 0);
        panel->refreshFromSession();
        EXPECT_EQ (nodeCount (stageShown()), 6);
        uitest::closeModals<juce::AlertWindow>();
    }

    // Released: the next gesture's end saves both edits.
    // Nodes now at 0, 0.125, 0.25, 0.5, 0.75, 1: drag the one at 0.75 down.
    ASSERT_TRUE (press (nodePoint (4)));
    EXPECT_TRUE (detail().dragMacroLfoNode ({ nodePoint (4).x, plot.getBottom() }));
    detail().endLfoDrag();
    EXPECT_FALSE (detail().isLfoEditPending());
    const auto disk = stageOnDisk();
    int count = 0;
    const auto nodes = readLfoNodes (disk, count);
    EXPECT_EQ (count, 6);
    EXPECT_FLOAT_EQ (nodes[1].x, 0.125f);
    EXPECT_EQ (nodes[4].y, 0.0f);
}

TEST_F (MacroLfoHandlersTest, WhilePickingForASlotTheEditIsHeardOnThatSlotsLane)
{
    // The save goes through the slot's branch (its lane and the suspended
    // draft's slot) as it would while a core is picked for a slot.
    access().pickingCoreForSlot() = true;
    access().pickSlot() = 1;
    ASSERT_TRUE (press (getLfoEditorButtonBounds (editor, 2)));
    EXPECT_FALSE (detail().isLfoEditPending());
    EXPECT_EQ (readLfoTuningValue (stageOnDisk(), "lfoShapeIndex", -1.0f), 2.0f);
}

TEST_F (MacroLfoHandlersTest, ThePanelsPointerGesturesReachTheEditor)
{
    ASSERT_TRUE (press (getLfoEditorButtonBounds (editor, 4)));
    const auto at = [] (juce::Point<int> p) { return p.toFloat(); };

    // Alt-click through the pointer removes a node and starts no drag.
    panel->mouseDown (uitest::mouseEvent (*panel, at (nodePoint (1)), juce::ModifierKeys::altModifier));
    panel->mouseUp (uitest::mouseEvent (*panel, at (nodePoint (1))));
    EXPECT_EQ (nodeCount (stageOnDisk()), 4);

    // Press, drag and release: saved once, on the release. Nodes now at 0,
    // 0.5 (at the top, under the shape buttons), 0.75 and 1.
    const auto start = nodePoint (2);
    const juce::Point<int> end (start.x, plot.getBottom());
    panel->mouseDown (uitest::mouseEvent (*panel, at (start)));
    EXPECT_TRUE (detail().isLfoDragActive());
    const auto before = recipeFile (core.id).loadFileAsString();
    panel->mouseDrag (uitest::mouseEvent (*panel, at (end)));
    EXPECT_EQ (recipeFile (core.id).loadFileAsString(), before);
    panel->mouseUp (uitest::mouseEvent (*panel, at (end)));
    EXPECT_FALSE (detail().isLfoDragActive());
    int count = 0;
    EXPECT_EQ (readLfoNodes (stageOnDisk(), count)[2].y, 0.0f);
}
