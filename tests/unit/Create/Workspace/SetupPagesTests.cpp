/*
 * Drives the setup pages of a real panel through its session and checks which controls show, what
 * reaches the draft and what gets painted. A test gets references to the panel's view state and
 * buttons, calls a button's onClick directly, and reads the outcome from the draft, from the
 * controls' bounds or from a painted image. Tests that write the step or sub-step straight into
 * the view call resized() before they look, because a plain assignment lays nothing out. The
 * readiness tests at the end mostly skip the session and hand small drafts of their own to
 * computeAssetGroupReadiness.
 */
#include "Create/Workspace/AssetReadiness.h"
#include "Create/Workspace/SetupFlow.h"
#include "Create/Workspace/SetupLayout.h"
#include "Create/Workspace/SetupReview.h"
#include "WorkspacePaintTestKit.h"
#include "WorkspacePanelFixture.h"

namespace marivolute::create
{
/** The setup controls the tests look at. */
struct SetupPagesTestAccess
{
    // Binds references and copies nothing, so values read through this object are current, and it
    // must not outlive the panel.
    SetupPagesTestAccess (CreateEnginePanel& panel)
        : p (panel.getContext()), c (panel.getSetupPage().getControls()), actions (panel.getFrame().getActions())
    {
    }
    WorkspaceContext& p;
    DraftSetupPage::Controls& c;
    LibraryFrame::ActionButtons& actions;
    // Returned by reference so that a test can jump to a step by assigning it; the assignment runs
    // no layout.
    int& step() { return p.view.setupStep; }
    int& subStep() { return p.view.setupSubStep; }
    juce::TextButton& fix (int i) { return c.reviewFixButtons[i]; }
    juce::TextButton& chip (int i) { return c.stepChipButtons[i]; }
    // Takes a display position, not a group number; assetRoleGroupDisplayOrder maps one to the
    // other.
    juce::TextButton& group (int position) { return c.assetGroupButtons[position]; }
    juce::TextButton& coreCount (int i) { return c.coreCountButtons[i]; }
    juce::TextButton& canvas (int i) { return c.canvasProfileButtons[i]; }
    juce::TextButton& import1() { return c.importCore1Button; }
    juce::TextButton& import2() { return c.importCore2Button; }
    juce::TextButton& save() { return c.saveEngineButton; }
    juce::TextButton& next() { return c.nextStepButton; }
    juce::TextButton& back() { return c.backStepButton; }
    juce::TextButton& newEngine() { return actions.newEngineButton; }
    // The editors are reached through get() of a deferred field. A test that asks whether a field
    // has been made yet must use ifMade() instead.
    juce::TextEditor& name() { return c.nameEditor.get(); }
    juce::TextEditor& description() { return c.descriptionEditor.get(); }
    juce::TextEditor& tags() { return c.tagsEditor.get(); }
    juce::TextEditor& canvasWidth() { return c.canvasWidthEditor.get(); }
};
} // namespace marivolute::create

using namespace marivolute::create;
using R = juce::Rectangle<int>;

namespace
{
/** What the step shows, as a short word per control group that is visible. */
juce::String visibleControls (SetupPagesTestAccess& s)
{
    // Words are added in a fixed order, so a caller can compare the whole string, such as "name
    // details next" on the details step.
    juce::StringArray shown;
    // A group counts as shown when one of its buttons is visible and has a non-empty rectangle; a
    // visible button without an area does not count.
    const auto any = [] (auto&& get, int n)
    {
        for (int i = 0; i < n; ++i)
            if (get (i).isVisible() && ! get (i).getBounds().isEmpty())
                return true;
        return false;
    };
    if (any ([&] (int i) -> juce::Component& { return s.coreCount (i); }, 2)) shown.add ("count");
    if (any ([&] (int i) -> juce::Component& { return s.canvas (i); }, 6)) shown.add ("canvas");
    if (s.import1().isVisible() && ! s.import1().getBounds().isEmpty()) shown.add ("import1");
    if (s.import2().isVisible() && ! s.import2().getBounds().isEmpty()) shown.add ("import2");
    if (any ([&] (int i) -> juce::Component& { return s.group (i); }, 6)) shown.add ("groups");
    if (s.name().isVisible() && ! s.name().getBounds().isEmpty()) shown.add ("name");
    if (s.description().isVisible() && ! s.description().getBounds().isEmpty()) shown.add ("details");
    if (s.save().isVisible() && ! s.save().getBounds().isEmpty()) shown.add ("save");
    if (s.next().isVisible() && ! s.next().getBounds().isEmpty()) shown.add ("next");
    return shown.joinIntoString (" ");
}

/** How much redder than blue an area of the picture is. */
int redness (const juce::Image& image, R area)
{
    // The result runs from -255 for pure blue to 255 for pure red, and is 0 for any grey.
    const auto c = workspacepaint::meanColour (image, area);
    return (int) c.getRed() - (int) c.getBlue();
}
} // namespace

// Adds access to the setup controls and a shortcut for choosing both recipes to the panel fixture,
// which supplies the panel and the session.
class SetupPagesTest : public WorkspacePanelTest
{
protected:
    SetupPagesTestAccess pages() { return { *panel }; }

    /** Both slots' recipes picked from their menus. */
    void chooseSlots()
    {
        // Each slot gets a choice of its own. The walk test sees Next go from disabled to enabled
        // across this call.
        panel->getSetupPage().getSlotCoreChooser().applySlotCoreChoice (0, 100 + 3);
        panel->getSetupPage().getSlotCoreChooser().applySlotCoreChoice (1, 100 + 8);
    }
};

//==============================================================================
TEST_F (SetupPagesTest, ABlankDraftWalksFromSetupToReviewAndSavesOnlyWithoutBlockers)
{
    auto s = pages();
    session->newEngineDraft();
    // The sub-step is compared only on step 0; the later stops pass 0 as a filler.
    struct Stop { int step, sub; const char* controls; };
    // Each stop and the controls it shows; every stop paints its page.
    const auto check = [&] (const Stop& stop)
    {
        SCOPED_TRACE ("step " + juce::String (stop.step) + "." + juce::String (stop.sub));
        EXPECT_EQ (s.step(), stop.step);
        if (stop.step == 0)
        {
            EXPECT_EQ (s.subStep(), stop.sub);
        }
        EXPECT_EQ (visibleControls (s), stop.controls);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (s.chip (i).getToggleState(), i == stop.step);
        // Painted after the control checks, so a stop whose buttons are right but whose page stays
        // blank still fails: the top 44 pixels must hold more than 200 drawn ones.
        const auto image = paintPanel();
        const auto page = computeSetupFrame (panel->getLocalBounds(), stop.step).page;
        EXPECT_GT (workspacepaint::countDrawn (image, page.withHeight (44)), 200) << "the page's heading";
    };

    // Sub-steps are visited in the order 0, 1, 4, 2, 3, since the canvas size comes before the two
    // panel imports. The number of a sub-step is therefore not its place in the walk.
    check ({ 0, 0, "count next" });
    EXPECT_FALSE (s.next().isEnabled());
    // This click both stores the core count and moves on to sub-step 1, which is why no Next
    // follows it.
    s.coreCount (1).onClick();
    EXPECT_FALSE (isOneCoreDraft (*session->getActiveDraft()));
    check ({ 0, 1, "next" });
    EXPECT_FALSE (s.next().isEnabled()) << "no recipe chosen yet";
    chooseSlots();
    EXPECT_TRUE (s.next().isEnabled());
    s.next().onClick();
    check ({ 0, 4, "canvas next" });
    // Picking a canvas stays on sub-step 4; the Next after it makes the move to 2. If the pick
    // moved on as well, the walk would arrive at 3 and the check below would fail.
    s.canvas (1).onClick();
    s.next().onClick();
    check ({ 0, 2, "import1 next" });
    s.next().onClick();
    check ({ 0, 3, "import2 next" });
    s.next().onClick();
    check ({ 1, 0, "groups name next" });
    s.next().onClick();
    check ({ 2, 0, "name details next" });

    // The false argument suppresses the change message, so the empty name has to be committed by
    // hand. A blank name does not hold back Next here; it is the review that blocks on it.
    s.name().setText ("", false);
    panel->getSetupPage().commitDraftName();
    s.next().onClick();
    check ({ 3, 0, "save" });

    // Save Engine is enabled exactly when no row blocks, and a blocker's row
    // carries a "Fix" button.
    for (const auto* name : { "", "Wide Slow", "  ", "Untitled Engine", "Shimmer" })
    {
        SCOPED_TRACE (name);
        // No layout call follows, so the change of name has to reach the save and fix buttons
        // through the session's own update of the panel.
        session->setDraftName (name);
        const auto review = session->reviewDraft();
        // Worked out from the rows themselves, so that canSave and the save button are each
        // compared with the same independent answer.
        const bool blocked = std::any_of (review.items.begin(), review.items.end(),
                                          [] (const auto& i) { return i.status == ReviewStatus::blocker; });
        EXPECT_EQ (s.save().isEnabled(), ! blocked);
        EXPECT_EQ (review.canSave, ! blocked);
        // Only the text "Fix" counts, because a visible button on a polish row reads "Edit" and
        // must not pass for a blocker.
        bool fixShown = false;
        for (int i = 0; i < 6; ++i)
            fixShown = fixShown || (s.fix (i).isVisible() && s.fix (i).getButtonText() == "Fix");
        EXPECT_EQ (fixShown, blocked);
    }
}

// Covers two separate promises: Next keeps one rectangle over the first three steps, and a typed
// name can be undone and redone with draft and editor staying in agreement.
TEST_F (SetupPagesTest, UndoAndRedoAreButtonsTheNameReachesTheDraftAtOnceAndNextNeverMoves)
{
    session->newEngineDraft();
    auto& view = panel->getContext().view;
    auto& c = panel->getSetupPage().getControls();
    std::vector<juce::Rectangle<int>> nextPlaces;
    for (int step : { 0, 1, 2 })
    {
        // Writes the view directly and lays out again, without the step changes a click would
        // bring.
        view.setupStep = step;
        panel->resized();
        nextPlaces.push_back (c.nextStepButton.getBounds());
        EXPECT_TRUE (c.undoButton.isVisible() && c.redoButton.isVisible()) << step;
        EXPECT_FALSE (c.undoButton.getBounds().intersects (c.nextStepButton.getBounds()));
    }
    EXPECT_EQ (nextPlaces[0], nextPlaces[1]) << "the name row must not push Next down under the pointer";
    EXPECT_EQ (nextPlaces[1], nextPlaces[2]);
    // The editor's bounds are those of step 2, the last one laid out by the loop.
    EXPECT_FALSE (c.nameEditor.getBounds().intersects (nextPlaces[0]));

    view.setupStep = 1;
    panel->resized();
    EXPECT_FALSE (c.undoButton.isEnabled());
    EXPECT_FALSE (c.redoButton.isEnabled());
    // Copied by value, since the draft's own name changes below and the copy is what undo has to
    // restore.
    const auto before = session->getActiveDraft()->name;
    // Set silently, so that the call on the next line is the single change notification, as for
    // one keystroke.
    c.nameEditor->setText ("Lush", false);
    c.nameEditor->onTextChange(); // a keystroke
    EXPECT_EQ (session->getActiveDraft()->name, "Lush") << "the draft, and the header naming it, follow each keystroke";
    // Asserted rather than expected: clicking a disabled button's handler would make the checks
    // after it meaningless.
    ASSERT_TRUE (c.undoButton.isEnabled());

    // Undo has two places to restore. A draft that went back while the editor still read "Lush"
    // would put the undone name back on the next commit.
    c.undoButton.onClick();
    EXPECT_EQ (session->getActiveDraft()->name, before);
    EXPECT_EQ (c.nameEditor->getText(), before);
    ASSERT_TRUE (c.redoButton.isEnabled());
    c.redoButton.onClick();
    EXPECT_EQ (session->getActiveDraft()->name, "Lush");
    EXPECT_EQ (c.nameEditor->getText(), "Lush");
}

TEST_F (SetupPagesTest, TheSetupControlsLeaveWithTheDraft)
{
    // Left visible (if transparent) over a library page, they would take its clicks.
    auto s = pages();
    // A library engine opens on step 3, so Save and the fourth chip are showing and there is
    // something that has to disappear.
    session->openLibraryEngineAsDraft (makeUserEngine ("Reviewed"));
    ASSERT_EQ (s.step(), 3);
    ASSERT_TRUE (visibleControls (s).contains ("save"));
    ASSERT_TRUE (s.chip (3).isVisible());

    session->suspendActiveDraft();
    panel->showEnginesPage();
    ASSERT_TRUE (panel->isHomeMode());
    EXPECT_EQ (visibleControls (s), "");
    // The word list covers neither the chips nor Back, tags and canvas width, so these are checked
    // one by one.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (s.chip (i).isVisible());
    for (auto* control : std::initializer_list<juce::Component*> { &s.back(), &s.tags(), &s.canvasWidth() })
        EXPECT_FALSE (control->isVisible());
}

TEST_F (SetupPagesTest, DraftFieldsAreMadeWhenADraftShowsThemInTheirPlaceInTheHitOrder)
{
    // Each field made asks the display server where the pointer is: a panel
    // opened on its library makes none.
    auto s = pages();
    auto& c = s.c;
    // Pointers to the deferred fields themselves; taking their editors here through get() would
    // defeat the check that none has been made.
    const std::pair<const char*, DeferredTextField*> fields[] = { { "name", &c.nameEditor },
                                                                  { "description", &c.descriptionEditor },
                                                                  { "tags", &c.tagsEditor },
                                                                  { "width", &c.canvasWidthEditor },
                                                                  { "height", &c.canvasHeightEditor } };
    panel->showEnginesPage();
    panel->resized();
    for (const auto& [what, field] : fields)
    {
        EXPECT_EQ (field->ifMade(), nullptr) << what;
        // The place holder is a child of the panel from the start, and it marks the position that
        // the real editor takes later.
        EXPECT_EQ (field->getSlot().getParentComponent(), panel.get()) << what;
        EXPECT_FALSE (field->getSlot().isVisible()) << what;
    }

    session->newEngineDraft();
    // All five fields are expected after this layout, the width and height editors included,
    // although step 2 is not the step on which the canvas is chosen.
    s.step() = 2;
    panel->resized();
    for (const auto& [what, field] : fields)
    {
        auto* made = field->ifMade();
        ASSERT_NE (made, nullptr) << what;
        ASSERT_EQ (made->getParentComponent(), panel.get()) << what;
        // Just below its place holder: the same order among the panel's
        // controls as a field added where the place holder was.
        EXPECT_EQ (panel->getIndexOfChildComponent (made) + 1, panel->getIndexOfChildComponent (&field->getSlot())) << what;
        // A component without a look and feel of its own takes its parent's, so an editor made
        // late must still end up with the panel's.
        EXPECT_EQ (&made->getLookAndFeel(), &panel->getLookAndFeel()) << what;
    }
    EXPECT_TRUE (s.description().isVisible() && ! s.description().getBounds().isEmpty());
    EXPECT_EQ (s.name().getText(), session->getActiveDraft()->name);
    EXPECT_TRUE (s.description().isMultiLine()) << "styled as it was made";

    // Typing reaches the draft through the made field's own callbacks.
    s.tags().setText ("slow, wide", false);
    // The text was set silently, so only this callback can carry it to the draft, where "slow,
    // wide" becomes two tags.
    s.tags().onReturnKey();
    ASSERT_NE (session->getActiveDraft(), nullptr);
    EXPECT_EQ (session->getActiveDraft()->tags.size(), 2u);
}

TEST_F (SetupPagesTest, StepChipTooltipsFollowTheSubStep)
{
    auto s = pages();
    session->newEngineDraft();
    struct Case { int step, sub; const char* tip; };
    // The first chip describes the sub-step only while step 0 is open. In the last case sub-step 3
    // is left over from earlier, but the step is 2, so the chip shows its general text. Sub-step 4
    // reads "3 of 5" because the text counts places in the walk, not numbers.
    const Case cases[] = {
        { 0, 0, "Setup, 1 of 5 - Choose one core or two switchable cores." },
        { 0, 1, "Setup, 2 of 5 - Choose the sound recipe for each core." },
        { 0, 4, "Setup, 3 of 5 - Choose the panel size before importing art." },
        { 0, 2, "Setup - Keep the supplied panel or import your own artwork." },
        { 0, 3, "Setup - Keep the second supplied panel or import your own artwork." },
        { 2, 3, "Step 1 - Setup: choose the sound recipe, panel size, and panel art." },
    };
    for (const auto& c : cases)
    {
        s.step() = c.step;
        s.subStep() = c.sub;
        panel->resized();
        EXPECT_EQ (s.chip (0).getTooltip(), c.tip);
    }
    EXPECT_EQ (s.chip (3).getTooltip(), "Step 4 - Review: fix anything required, then save the engine.");
}

TEST_F (SetupPagesTest, OneCoreVisualsShowFiveGroupsWithoutSwitches)
{
    auto s = pages();
    session->newEngineDraft();
    // False means one core, true means two.
    panel->getSetupPage().chooseCoreCount (false);
    panel->getSetupPage().setSetupStep (1);
    ASSERT_EQ (s.step(), 1);
    std::vector<R> shown;
    // The loop runs over display positions and looks up the group at each. Group 3, the switches,
    // must be invisible and also have an empty rectangle, so that no gap or click area is left
    // behind.
    for (int k = 0; k < 6; ++k)
    {
        const int group = marivolute::assetRoleGroupDisplayOrder[(size_t) k];
        auto& b = s.group (k);
        if (group == 3)
        {
            EXPECT_FALSE (b.isVisible());
            EXPECT_TRUE (b.getBounds().isEmpty());
            continue;
        }
        EXPECT_TRUE (b.isVisible());
        EXPECT_EQ (b.getTooltip(), "Open " + juce::String (marivolute::assetRoleGroups[(size_t) group].title) + " in the Assets bay");
        shown.push_back (b.getBounds());
    }
    ASSERT_EQ (shown.size(), 5u);
    // Five cards stand as three over two: the first and third share a row, and the fourth starts
    // lower.
    EXPECT_EQ (shown[0].getY(), shown[2].getY());
    EXPECT_GT (shown[3].getY(), shown[0].getY());
    const auto page = computeSetupFrame (panel->getLocalBounds(), 1).controls;
    // The space left and right of the short row may differ by one pixel, as an odd remainder
    // cannot be halved: 101 spare pixels split into 50 and 51.
    EXPECT_NEAR (shown[3].getX() - page.getX(), page.getRight() - shown[4].getRight(), 1) << "the short row is centred";
}

TEST_F (SetupPagesTest, VisualsCardsKeepTheirBadgesClearOfThePreviewAtEveryPanelSize)
{
    // Docked at 0.5, 1.0 and 1.5, then wide: on a narrow card the preview
    // once lay over "READY" and "SUPPLIED".
    auto s = pages();
    session->newEngineDraft();
    panel->getSetupPage().chooseCoreCount (false);
    for (const auto size : { R (0, 0, 166, 260), R (0, 0, 316, 470), R (0, 0, 474, 720), R (0, 0, 900, 600) })
    {
        // The size is set first, and the step change after it lays out the cards for that size.
        panel->setBounds (size);
        panel->getSetupPage().setSetupStep (1);
        ASSERT_EQ (s.step(), 1);
        for (int k = 0; k < 6; ++k)
        {
            // Hidden cards and cards under 64 pixels high are passed over, so the rules on the
            // parts apply to the taller card form only.
            const auto card = s.group (k).getBounds();
            if (! s.group (k).isVisible() || card.getHeight() < 64)
                continue;
            SCOPED_TRACE (size.toString() + " card " + card.toString());
            const auto l = layoutAssetReadinessCard (card);
            EXPECT_FALSE (l.frame.isEmpty());
            // Badges, preview, title and both tags: each must lie inside the card, and no two may
            // overlap.
            const R parts[] = { l.statusBadge, l.sourceBadge, l.frame, l.title, l.tags[0], l.tags[1] };
            for (size_t i = 0; i < std::size (parts); ++i)
            {
                EXPECT_TRUE (card.contains (parts[i])) << i;
                // Starting at i + 1 tests each pair once and never a part against itself, which
                // makes 15 pairs for the six parts.
                for (size_t j = i + 1; j < std::size (parts); ++j)
                    EXPECT_FALSE (parts[i].intersects (parts[j])) << i << " " << j;
            }
        }
    }

    // A wide card keeps the preview centred on the badge row.
    const auto wide = layoutAssetReadinessCard ({ 0, 0, 160, 80 });
    // The left edge is 6 + 54 = 60, so the 40 pixel preview ends at 100 and leaves 60 pixels on
    // either side of the 160 pixel card.
    EXPECT_EQ (wide.frame, R (6 + (148 - 40) / 2, 6, 40, 26));
    // The preview ends at 6 + 26 = 32, exactly where the title begins. Touching edges do not count
    // as an intersection.
    EXPECT_EQ (wide.title, R (5, 32, 150, 11));
}

TEST_F (SetupPagesTest, MoreRowsNeedingActionThanButtonsFillTheFirstSix)
{
    auto s = pages();
    session->newEngineDraft();
    panel->getSetupPage().setSetupStep (3);
    // Built by hand, because the test needs more rows than buttons whatever the session's own
    // review would hold.
    ReviewSummary review;
    const char* keys[] = { "canvas", "lanes", "backpanels", "readouts", "profile", "name", "canvas", "lanes" };
    // Even rows are blockers and odd ones polish, four of each. With the ready row that makes nine
    // rows for six buttons, so two polish rows go without a button.
    for (int i = 0; i < 8; ++i)
        review.items.push_back ({ keys[i], "Row " + juce::String (i), "detail", i % 2 == 0 ? ReviewStatus::blocker : ReviewStatus::polish });
    review.items.push_back ({ "name", "Ready row", "detail", ReviewStatus::ready });

    const R area { 12, 120, 876, 470 };
    panel->getSetupPage().layoutReviewRowButtons (area, review);
    // The expected row rectangles are computed from the same area and the same review, so that
    // button i can be checked against row i.
    auto rest = area;
    const auto layout = computeReviewLayout (rest);
    const auto ordered = getOrderedReviewItems (review, layout.wide);
    const auto rows = layoutReviewRows (layout.rows, (int) ordered.size());
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        auto& fix = s.fix (i);
        EXPECT_TRUE (fix.isVisible());
        // Blockers first: the four blockers, then two polish rows.
        const auto& item = *ordered[(size_t) i];
        EXPECT_EQ (fix.getButtonText(), i < 4 ? "Fix" : "Edit");
        EXPECT_EQ (fix.getTooltip(), "Open " + item.title);
        EXPECT_EQ (fix.getTitle(), "Review: " + item.title);
        EXPECT_TRUE (rows[(size_t) i].contains (fix.getBounds())) << "the button stands on its own row";
    }
    EXPECT_EQ (s.save().getBounds(), layout.saveButton);
    EXPECT_TRUE (s.save().isVisible());

    // A shorter review hides and disarms the buttons it no longer needs.
    review.items.resize (2);
    panel->getSetupPage().layoutReviewRowButtons (area, review);
    EXPECT_TRUE (s.fix (1).isVisible());
    EXPECT_FALSE (s.fix (2).isVisible());
    EXPECT_TRUE (s.fix (2).getBounds().isEmpty());
    // The handler is called although the button is hidden. It has to remain callable, since
    // calling an empty std::function throws.
    s.fix (2).onClick();
    EXPECT_EQ (s.step(), 3) << "a hidden button opens nothing";
}

TEST_F (SetupPagesTest, AFixButtonOpensItsPlaceAndTheLayoutItRunsRewiresTheButtons)
{
    auto s = pages();
    session->newEngineDraft();
    panel->getSetupPage().chooseCoreCount (true);
    // An empty name is the simplest way to get a blocker whose place, the details step, is known.
    session->setDraftName ("");
    panel->getSetupPage().setSetupStep (3);
    ASSERT_EQ (s.step(), 3);
    const auto review = session->reviewDraft();
    const auto row = std::find_if (review.items.begin(), review.items.end(), [] (const auto& i) { return i.key == "name"; });
    // The iterator is dereferenced on the next line, so the test must stop here if the review has
    // no name row.
    ASSERT_NE (row, review.items.end());
    ASSERT_EQ (row->status, ReviewStatus::blocker);
    // The button is found by its title, because the buttons follow the order on screen, which puts
    // blockers first, and not the order of review.items. A result of -1 must not be used as an
    // index, hence the assertion after the loop.
    int nameFix = -1;
    for (int i = 0; i < 6; ++i)
        if (s.fix (i).isVisible() && s.fix (i).getTitle() == "Review: " + row->title)
            nameFix = i;
    ASSERT_GE (nameFix, 0);
    EXPECT_EQ (s.fix (nameFix).getButtonText(), "Fix");

    // The click moves to "3 Details", whose layout hides every fix button
    // while the click is still running.
    s.fix (nameFix).onClick();
    EXPECT_EQ (s.step(), 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE (s.fix (i).isVisible());
    EXPECT_TRUE (s.description().isVisible());
}

// Eight sizes times eight positions. The sizes run from nothing at all through very thin and very
// flat panels to a large one, where fixed margins could exceed the space there is.
TEST_F (SetupPagesTest, OddPanelSizesLayOutAndPaintEveryStepWithoutNegativeRectangles)
{
    auto s = pages();
    session->newEngineDraft();
    panel->getSetupPage().chooseCoreCount (true);
    const std::pair<int, int> sizes[] = { { 0, 0 }, { 1, 1 }, { 23, 57 }, { 37, 2000 }, { 5000, 30 }, { 300, 45 }, { 301, 187 }, { 2400, 1800 } };
    // The five sub-steps in the order of the walk, then the three later steps with sub-step 0.
    const std::pair<int, int> positions[] = { { 0, 0 }, { 0, 1 }, { 0, 4 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 2, 0 }, { 3, 0 } };
    for (const auto& [w, h] : sizes)
        for (const auto& [step, sub] : positions)
        {
            SCOPED_TRACE (juce::String (w) + " x " + juce::String (h) + " at " + juce::String (step) + "." + juce::String (sub));
            s.step() = step;
            s.subStep() = sub;
            panel->setSize (w, h);
            // setSize runs a layout only when the size changes. From the second position on the
            // size is the same, so without this call the new step would not be laid out.
            panel->resized();
            for (auto* child : panel->getChildren())
            {
                EXPECT_GE (child->getWidth(), 0);
                EXPECT_GE (child->getHeight(), 0);
            }
            // Of these sizes only 0 x 0 is left unpainted; 2400 x 1800 sits exactly on the limit
            // and is still painted.
            if (w * h <= 2400 * 1800 && w > 0 && h > 0)
                paintPanel();
        }
}

TEST_F (SetupPagesTest, DraftModeNeverPaintsTheLibraryAndHomeModeHidesTheSetup)
{
    auto s = pages();
    auto& engines = panel->getEnginesPage();
    session->newEngineDraft();
    panel->resized();
    EXPECT_FALSE (s.newEngine().isVisible());
    EXPECT_TRUE (s.back().isVisible());
    // The Engines page's own controls too: a chip left on the setup would
    // take its clicks.
    EXPECT_FALSE (engines.getExportButton().isVisible());
    // A chip has to be invisible and also have no area; either one alone fails.
    for (auto& chip : engines.getFilterButtons())
        EXPECT_FALSE (chip.isVisible() || ! chip.getBounds().isEmpty()) << chip.getButtonText();

    // With no draft left the panel goes back to its library, so each of the checks above is now
    // expected the other way round.
    session->closeAllDrafts();
    panel->resized();
    EXPECT_TRUE (s.newEngine().isVisible());
    for (auto& chip : engines.getFilterButtons())
        EXPECT_TRUE (chip.isVisible()) << chip.getButtonText();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE (s.fix (i).isVisible());
    EXPECT_FALSE (s.name().isVisible());
    EXPECT_FALSE (s.back().isVisible());
}

//==============================================================================
// Readiness of the Visuals step's asset groups

class AssetReadinessTest : public SetupPagesTest
{
protected:
    /** A draft record with only these references. */
    static std::unique_ptr<EngineDraft> draftWith (std::vector<marivolute::EngineAssetRef> refs, bool oneCore)
    {
        auto d = std::make_unique<EngineDraft>();
        d->assets = std::move (refs);
        // This flag is what marks a draft as having one core.
        d->visual.hq_control_hidden = oneCore;
        // A fixed panel set, so that the preview index of the thumbnail can be checked against 3.
        d->visual.background_set = 3;
        return d;
    }
};

TEST_F (AssetReadinessTest, WithoutReferencesEveryGroupIsSuppliedAndReady)
{
    // Twelve combinations. The one with group 3 and one core has a total of 0, and the equalities
    // below hold for it as 0 = 0.
    for (const bool oneCore : { false, true })
        for (int group = 0; group < 6; ++group)
        {
            SCOPED_TRACE (juce::String (oneCore ? "one core, group " : "two cores, group ") + juce::String (group));
            const auto d = draftWith ({}, oneCore);
            const auto r = computeAssetGroupReadiness (*d, group);
            // State 0 stands for ready, 2 for a group with a missing user file, and 1 comes back
            // for a group number out of range.
            EXPECT_EQ (r.state, 0);
            EXPECT_EQ (r.ready, r.total);
            EXPECT_EQ (r.factory, r.total);
            EXPECT_EQ (r.custom, 0);
            EXPECT_EQ (r.role, marivolute::assetRoleGroups[(size_t) group].roles[0]);
        }
}

TEST_F (AssetReadinessTest, TagsPerGroupForOneAndTwoCoreDrafts)
{
    struct Case { int group; bool oneCore; const char* primary; const char* secondary; int total; };
    // Groups 0, 1 and 3 divide their roles over the two tags with two cores, so "OFF 4/4" and "ON
    // 4/4" add up to 8. Groups 2, 4 and 5 put a word in the first tag and their single role in the
    // second.
    const Case cases[] = {
        { 0, true, "PANEL 1/1", "SINGLE", 1 },   { 0, false, "C1 1/1", "C2 1/1", 2 },
        { 1, true, "OFF 4/4", "ON 4/4", 8 },      { 2, false, "SHARED", "1/1", 1 },
        { 3, true, "HIDDEN", "NOT USED", 0 },     { 3, false, "OFF 1/1", "ON 1/1", 2 },
        { 4, false, "THUMB", "1/1", 1 },          { 5, true, "PROFILE", "1/1", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.primary);
        const auto d = draftWith ({}, c.oneCore);
        const auto r = computeAssetGroupReadiness (*d, c.group);
        EXPECT_EQ (r.primaryTag, c.primary);
        EXPECT_EQ (r.secondaryTag, c.secondary);
        EXPECT_EQ (r.total, c.total);
        EXPECT_EQ (r.state, 0) << "nothing counted is ready, too";
    }

    const auto d = draftWith ({}, false);
    EXPECT_EQ (computeAssetGroupReadiness (*d, 5).previewIndex, 3) << "the thumbnail previews the panel set";
    // Valid groups are 0 to 5, so -1 and 6 lie just beyond either end. Such a number yields an
    // empty result instead of reading past the group table.
    for (const int outside : { -1, 6, 1000 })
    {
        const auto r = computeAssetGroupReadiness (*d, outside);
        EXPECT_EQ (r.state, 1);
        EXPECT_EQ (r.total, 0);
        EXPECT_TRUE (r.role.isEmpty());
    }
}

TEST_F (AssetReadinessTest, AUserKnobOnTheBaseRoleServesBothStates)
{
    const auto rate = storeArt ("rate_knob", juce::Colours::orange, 64);
    const auto d = draftWith ({ rate }, false);
    const auto r = computeAssetGroupReadiness (*d, 1);
    EXPECT_EQ (r.primaryTag, "OFF 4/4");
    EXPECT_EQ (r.secondaryTag, "ON 4/4");
    // Custom counts assets while factory counts roles. The one sheet covers 2 of the 8 roles and
    // leaves 6 to the factory, so custom and factory add up to 7 and not to the total.
    EXPECT_EQ (r.custom, 1) << "one asset, two roles";
    EXPECT_EQ (r.factory, 6);
    EXPECT_EQ (r.ready, 8);
    EXPECT_EQ (r.state, 0);
    EXPECT_EQ (r.previewIndex, rate.index);
}

TEST_F (AssetReadinessTest, AMissingUserFileCountsOnceAndTurnsTheGroupRed)
{
    // One knob sheet on the base role serves the light-off and light-on rate knob.
    auto knob = storeArt ("rate_knob", juce::Colours::red, 64);
    auto mix = storeArt ("mix_knob", juce::Colours::blue, 64);
    // The bytes are read before the file is deleted, so that the same file can be put back at the
    // end.
    juce::MemoryBlock knobBytes;
    ASSERT_TRUE (marivolute::getUserAssetFile (knob).loadFileAsData (knobBytes));
    ASSERT_TRUE (marivolute::getUserAssetFile (knob).deleteFile());
    ASSERT_TRUE (marivolute::getUserAssetFile (mix).deleteFile());

    const auto d = draftWith ({ knob, mix }, false);
    const auto knobs = computeAssetGroupReadiness (*d, 1);
    // The lost sheet takes away one light-off and one light-on role: 8 - 2 = 6 are ready and each
    // tag drops to 3/4, yet the file counts as one custom asset and one missing file.
    EXPECT_EQ (knobs.custom, 1);
    EXPECT_EQ (knobs.missingFiles, 1);
    EXPECT_EQ (knobs.ready, 6);
    EXPECT_EQ (knobs.primaryTag, "OFF 3/4");
    EXPECT_EQ (knobs.secondaryTag, "ON 3/4");
    EXPECT_EQ (knobs.state, 2);

    // The tag still reads 1/1 with the file gone, so the loss has to be read from the state.
    const auto mixGroup = computeAssetGroupReadiness (*d, 2);
    EXPECT_EQ (mixGroup.state, 2);
    EXPECT_EQ (mixGroup.secondaryTag, "1/1") << "whatever was counted";

    // No cache: the file coming back makes the group ready at the next look.
    ASSERT_TRUE (marivolute::getUserAssetFile (knob).replaceWithData (knobBytes.getData(), knobBytes.getSize()));
    EXPECT_EQ (computeAssetGroupReadiness (*d, 1).state, 0);
}

TEST_F (AssetReadinessTest, TheVisualsPageShowsAMissingKnobFileInRed)
{
    auto s = pages();
    session->newEngineDraft();
    panel->getSetupPage().chooseCoreCount (true);
    auto knob = storeArt ("rate_knob", juce::Colours::green, 64);
    auto* draft = session->getActiveDraft();
    // Each rate knob reference is pointed at the stored sheet, whichever state it serves.
    for (auto& ref : draft->assets)
        if (ref.role.startsWith ("rate_knob"))
        {
            // Kept aside because the assignment below overwrites the whole reference, role
            // included.
            const auto role = ref.role;
            ref = knob;
            ref.role = role;
        }
    ASSERT_TRUE (marivolute::getUserAssetFile (knob).deleteFile());
    panel->getSetupPage().setSetupStep (1);
    ASSERT_EQ (s.step(), 1);

    const auto image = paintPanel();
    const auto panels = s.group (0).getBounds(), knobs = s.group (1).getBounds();
    ASSERT_FALSE (knobs.isEmpty());
    // A strip one pixel wide down the left side of a card, 20 pixels short of the top and bottom
    // so that the corners stay out of the mean.
    const auto edge = [] (R r) { return R (r.getX(), r.getY() + 20, 1, r.getHeight() - 40); };
    // Compared with the neighbouring card and not with a fixed colour, so the check does not
    // depend on the exact shades, only on a margin of 20.
    EXPECT_GT (redness (image, edge (knobs)), redness (image, edge (panels)) + 20);

    // Card forms by size: each draws inside its rectangle.
    for (const auto& r : { R (4, 4, 99, 63), R (4, 4, 100, 63), R (4, 4, 100, 64), R (4, 4, 40, 20), R (4, 4, 0, 0) })
    {
        // The sizes cross 100 pixels of width and 64 of height by a single pixel, then go on to a
        // tiny and an empty card.
        SCOPED_TRACE (r.toString());
        const auto card = workspacepaint::paint (120, 80, [&] (juce::Graphics& g)
                                                 { paintAssetGroupReadinessCard (g, r, marivolute::assetRoleGroups[1], *draft, 1); });
        // With false as the last argument the count is of what was drawn outside the area. One
        // pixel to the right and two below the card are tolerated.
        EXPECT_EQ (workspacepaint::countDrawn (card, r.withHeight (r.getHeight() + 2).withWidth (r.getWidth() + 1), false), 0);
        if (! r.isEmpty())
        {
            // More than half of the card must be covered; for 99 x 63 that is over 3118 of its
            // 6237 pixels.
            EXPECT_GT (workspacepaint::countDrawn (card, r), r.getWidth() * r.getHeight() / 2);
        }
    }
}
