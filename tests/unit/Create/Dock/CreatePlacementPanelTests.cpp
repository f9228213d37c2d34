/*
 * Tests the placement panel in two ways: through a live session, and through its layout function
 * alone. The fixture wires the panel and session into a loop: a click or drag on the panel calls
 * the session, whose change notice makes the fixture push the selection back into the panel, so
 * toggles and sliders show the stored state before the next step. Tests therefore open a draft and
 * select an element first, then act, then read either the session's stored placement or the
 * panel's widgets. The layout tests need no session, since layoutPlacementPanel works from a
 * width, a height and a readout flag.
 */
#include "Create/Dock/CreatePlacementPanel.h"
#include "DockPanelFixture.h"

#include <functional>

namespace
{
using marivolute::create::CreatePlacementPanel;
using marivolute::create::layoutPlacementPanel;
using SliderId = CreatePlacementPanel::SliderId;
using ButtonId = CreatePlacementPanel::ButtonId;
using LabelId = CreatePlacementPanel::LabelId;

constexpr ButtonId alignButtons[] = { ButtonId::alignLeft, ButtonId::alignCenter, ButtonId::alignRight,
                                      ButtonId::alignTop, ButtonId::alignMiddle, ButtonId::alignBottom };

/** A placement panel as the dock holds it: every change notice pushes the
    session's selection back in. */
class PlacementPanelTest : public DockPanelTest
{
protected:
    void SetUp() override
    {
        DockPanelTest::SetUp();
        // Tall enough for the full panel: with a readout selected the compact form ends at 206 px,
        // so 520 shows the preview, the sliders and the button rows.
        makePanel (360, 520);
    }

    void TearDown() override
    {
        // The panel was given a raw session pointer and the fixture's look, so it has to go before
        // the base fixture takes anything down.
        panel.reset();
        DockPanelTest::TearDown();
    }

    void makePanel (int w, int h)
    {
        // Destroys an old panel before the new one is built; assigning alone would leave both
        // alive on the same session for a moment.
        panel.reset();
        panel = std::make_unique<CreatePlacementPanel> (session.get());
        panel->setLookAndFeel (&look);
        panel->setBounds (0, 0, w, h);
        // Captures the fixture and not the panel, so the notice reaches whichever panel is
        // current. It needs a live panel: a notice sent after panel.reset() would dereference
        // null.
        session->onChanged = [this]
        {
            ++notices;
            panel->setSelectedTarget (session->getSelection());
        };
    }

    /** A click as the button gives it: the toggle flips first. */
    void click (ButtonId id)
    {
        auto& b = panel->getButton (id);
        // Only buttons that toggle on a click are flipped, and silently, because a notifying flip
        // would itself run onClick and the handler would then run twice.
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        // Calls the handler directly, so it runs even when the button is disabled. A button
        // without a handler would throw here.
        b.onClick();
    }

    // The synchronous notification makes the slider's handler run before setValue returns, so a
    // test can read the session on the next line. Setting the value already shown sends nothing,
    // so a drag has to go to a different value.
    void drag (SliderId id, double value) { panel->getSlider (id).setValue (value, juce::sendNotificationSync); }

    std::unique_ptr<CreatePlacementPanel> panel;
};

//==============================================================================
struct SelectionCase
{
    const char* what;
    bool draft;
    // Id to select in the session; an empty string stands for no selection.
    const char* select;
    bool hidden, locked;
    // Expected results. controlRows is compared with the enabled state, but valueRows with
    // visibility, because the readout rows disappear when they don't apply and the control rows
    // only grey out.
    bool controlRows, valueRows, hideOn, lockOn, snap;
    const char* hideCaption;
    const char* lockCaption;
};

// Walks a table of selections and compares the panel's enabling, visibility, toggle states and
// captions with each row. A hidden or locked control keeps its rows enabled, since the user must
// still be able to show or unlock it.
TEST_F (PlacementPanelTest, EnablingTogglesAndCaptionsFollowTheSelection)
{
    const SelectionCase cases[] = {
        { "no draft", false, "rate", false, false, false, false, false, false, false, "Hide", "Lock" },
        { "background", true, "background", false, false, false, false, false, false, false, "Hide", "Lock" },
        { "nothing selected", true, "", false, false, false, false, false, false, false, "Hide", "Lock" },
        { "rate knob", true, "rate", false, false, true, true, false, false, true, "Hide", "Lock" },
        { "colour slider", true, "color", false, false, true, true, false, false, true, "Hide", "Lock" },
        { "core switch: no readout", true, "hq", false, false, true, false, false, false, true, "Hide", "Lock" },
        { "hidden knob", true, "mix", true, false, true, true, true, false, true, "Show", "Lock" },
        { "locked knob", true, "width", false, true, true, true, false, true, true, "Hide", "Unlock" },
        { "hidden and locked switch", true, "hq", true, true, true, false, true, true, true, "Show", "Unlock" },
    };

    for (const auto& c : cases)
    {
        // Starts each case without a draft, so the hidden and locked flags of the case before
        // cannot leak in, and the first case really runs with none open.
        session->closeAllDrafts();
        if (c.draft)
            startFactoryDraft();
        select (c.select);
        session->setSelectedControlHidden (c.hidden);
        session->setSelectedControlLocked (c.locked);
        // Pushed by hand as well, so the checks below do not depend on one of the setters having
        // sent a notice.
        panel->setSelectedTarget (session->getSelection());
        SCOPED_TRACE (c.what);

        for (auto id : { SliderId::controlX, SliderId::controlY, SliderId::size })
            EXPECT_EQ (panel->getSlider (id).isEnabled(), c.controlRows);
        for (auto id : { LabelId::controlCaption, LabelId::controlX, LabelId::controlY, LabelId::size })
            EXPECT_EQ (panel->getLabel (id).isEnabled(), c.controlRows);
        EXPECT_EQ (panel->getButton (ButtonId::resetSize).isEnabled(), c.controlRows);
        for (auto id : { SliderId::valueX, SliderId::valueY })
            EXPECT_EQ (panel->getSlider (id).isVisible(), c.valueRows);
        EXPECT_EQ (panel->getLabel (LabelId::valueCaption).isVisible(), c.valueRows);

        auto& hide = panel->getButton (ButtonId::hide);
        auto& lock = panel->getButton (ButtonId::lock);
        EXPECT_EQ (hide.isEnabled(), c.controlRows);
        EXPECT_EQ (lock.isEnabled(), c.controlRows);
        EXPECT_EQ (hide.getToggleState(), c.hideOn);
        EXPECT_EQ (lock.getToggleState(), c.lockOn);
        EXPECT_EQ (hide.getButtonText(), c.hideCaption);
        EXPECT_EQ (lock.getButtonText(), c.lockCaption);
        for (auto id : { ButtonId::snap8, ButtonId::snap16, ButtonId::resetOffsets })
            EXPECT_EQ (panel->getButton (id).isEnabled(), c.snap);
        for (auto id : alignButtons)
            EXPECT_EQ (panel->getButton (id).isEnabled(), c.controlRows);
        // The grid does not belong to a selection, so its button stays enabled even with no draft
        // open.
        EXPECT_TRUE (panel->getButton (ButtonId::grid).isEnabled());
    }
}

// For each button, runs the matching session call directly and records the result, then restores
// the same start and clicks the button; both must leave the same state. The sliders follow with
// one value each.
TEST_F (PlacementPanelTest, EveryButtonAndSliderCallsItsOwnSessionOperation)
{
    startFactoryDraft();
    select ("rate");

    // The placement state of the rate knob and its readout.
    const auto state = [this]
    {
        const auto& v = visual();
        // One string holds the whole placement, so a handler that also touches a neighbouring
        // value fails the comparison. The scale is cut to three decimals to keep float noise out.
        return juce::StringArray { juce::String (v.rate_control_offset_x), juce::String (v.rate_control_offset_y),
                                   juce::String (v.rate_value_offset_x), juce::String (v.rate_value_offset_y),
                                   juce::String (v.rate_control_scale, 3), juce::String ((int) v.rate_control_hidden),
                                   juce::String ((int) v.rate_control_locked) }
            .joinIntoString (" ");
    };
    // Chosen so that each operation has something to change: offsets that are no multiples of 8, a
    // scale of 1.3, and both flags off. The notices also bring the Hide and Lock toggles back to
    // off, so the next click turns them on.
    const auto start = [this]
    {
        session->setSelectedControlOffset ({ 13, -6 });
        session->setSelectedValueOffset ({ 5, 9 });
        session->setSelectedControlScale (1.3f);
        session->setSelectedControlHidden (false);
        session->setSelectedControlLocked (false);
    };

    struct Case
    {
        ButtonId button;
        std::function<void (CreateSession&)> direct;
    };
    // The alignment fractions are written out here, so a change to the panel's own numbers must be
    // made in this table too. The vertical ones are not symmetric: top is 0.25 from the upper
    // edge, bottom 0.22 from the lower.
    const Case cases[] = {
        { ButtonId::resetSize, [] (CreateSession& s) { s.resetSelectedControlScale(); } },
        { ButtonId::hide, [] (CreateSession& s) { s.setSelectedControlHidden (true); } },
        { ButtonId::lock, [] (CreateSession& s) { s.setSelectedControlLocked (true); } },
        { ButtonId::snap8, [] (CreateSession& s) { s.snapSelectedPlacement (8); } },
        { ButtonId::snap16, [] (CreateSession& s) { s.snapSelectedPlacement (16); } },
        { ButtonId::resetOffsets, [] (CreateSession& s) { s.resetSelectedOffsets(); } },
        { ButtonId::alignLeft, [] (CreateSession& s) { s.setSelectedControlX (0.18f); } },
        { ButtonId::alignCenter, [] (CreateSession& s) { s.setSelectedControlX (0.5f); } },
        { ButtonId::alignRight, [] (CreateSession& s) { s.setSelectedControlX (0.82f); } },
        { ButtonId::alignTop, [] (CreateSession& s) { s.setSelectedControlY (0.25f); } },
        { ButtonId::alignMiddle, [] (CreateSession& s) { s.setSelectedControlY (0.5f); } },
        { ButtonId::alignBottom, [] (CreateSession& s) { s.setSelectedControlY (0.78f); } },
    };
    for (const auto& c : cases)
    {
        start();
        const auto before = state();
        c.direct (*session);
        const auto expected = state();
        start();
        click (c.button);
        EXPECT_EQ (state(), expected) << "button " << (int) c.button;
        // Without this check a button that does nothing would pass whenever the direct call did
        // nothing either.
        EXPECT_NE (state(), before) << "button " << (int) c.button << " changed nothing";
    }

    start();
    // Five different values, so two sliders wired to each other's operation would show up in the
    // string, which reads control x and y, value x and y, scale, hidden, locked.
    drag (SliderId::controlX, 40.0);
    drag (SliderId::controlY, -70.0);
    drag (SliderId::valueX, 150.0);
    drag (SliderId::valueY, -3.0);
    drag (SliderId::size, 0.75);
    EXPECT_EQ (state(), "40 -70 150 -3 0.750 0 0");
}

TEST_F (PlacementPanelTest, EachOffsetSliderMovesOnlyItsOwnAxis)
{
    startFactoryDraft();
    select ("rate");
    // An alignment may store an offset beyond the sliders' reach.
    session->setSelectedControlOffset ({ 300, 0 });
    click (ButtonId::alignBottom);
    const auto aligned = session->getSelectedControlOffset();
    ASSERT_EQ (aligned.x, 300);
    // The slider stops at 160 while the session keeps 300. The next step proves something only
    // while the two differ.
    ASSERT_EQ (panel->getSlider (SliderId::controlX).getValue(), 160.0);

    // A handler that wrote both sliders back would store x as 160 here; the expected (300, 20)
    // shows that the untouched axis comes from the session.
    drag (SliderId::controlY, 20.0);
    EXPECT_EQ (session->getSelectedControlOffset(), juce::Point<int> (300, 20));

    session->setSelectedControlOffset ({ 0, -290 });
    drag (SliderId::controlX, -12.0);
    EXPECT_EQ (session->getSelectedControlOffset(), juce::Point<int> (-12, -290));

    // The readout's offset follows the same rule: dragging x to 7 leaves y at 310, and y changes
    // only when its own slider moves.
    session->setSelectedValueOffset ({ -250, 310 });
    drag (SliderId::valueX, 7.0);
    EXPECT_EQ (session->getSelectedValueOffset(), juce::Point<int> (7, 310));
    drag (SliderId::valueY, 8.0);
    EXPECT_EQ (session->getSelectedValueOffset(), juce::Point<int> (7, 8));
}

TEST_F (PlacementPanelTest, RefreshingWritesNothingBackAndWithoutASessionNothingHappens)
{
    startFactoryDraft();
    select ("depth");
    session->setSelectedControlOffset ({ 200, -220 });
    // Clears the notices sent by the setup above, so the count covers the two refreshes alone.
    resetCounts();
    // The stored x of 200 is past the slider's 160. If the refresh notified, the clamped value
    // would be written back and the user's offset lost merely by showing it.
    panel->refreshFromSession();
    panel->setSelectedTarget (session->getSelection());
    EXPECT_EQ (notices, 0);
    EXPECT_EQ (session->getSelectedControlOffset(), juce::Point<int> (200, -220));

    CreatePlacementPanel alone (nullptr);
    alone.setBounds (0, 0, 300, 400);
    alone.getSlider (SliderId::controlX).setValue (30.0, juce::sendNotificationSync);
    // Calling onClick directly gets past the disabled state, so the handlers themselves must cope
    // with a null session.
    for (auto id : { ButtonId::hide, ButtonId::snap8, ButtonId::alignLeft, ButtonId::resetSize })
        alone.getButton (id).onClick();
    EXPECT_FALSE (alone.getButton (ButtonId::hide).isEnabled());
    // Even a pushed target enables nothing while there is no session to edit.
    alone.setSelectedTarget (marivolute::create::makeTopologyElementTarget (1));
    EXPECT_FALSE (alone.getSlider (SliderId::controlX).isEnabled());
}

TEST_F (PlacementPanelTest, TheGridButtonFlipsAtOnceAndTheDockEchoChangesNothing)
{
    std::vector<bool> sent;
    // Captures a local by reference while the panel lives on until TearDown, so the grid must not
    // be clicked once this test has returned.
    panel->onGridChanged = [&sent] (bool on) { sent.push_back (on); };
    auto& grid = panel->getButton (ButtonId::grid);
    EXPECT_EQ (grid.getButtonText(), "Grid Off");

    click (ButtonId::grid);
    EXPECT_EQ (grid.getButtonText(), "Grid On");
    EXPECT_TRUE (panel->isGridVisible());
    panel->setGridVisible (true); // the dock's echo
    EXPECT_EQ (grid.getButtonText(), "Grid On");
    EXPECT_EQ (sent, std::vector<bool> ({ true }));

    // A change from the dock updates caption and toggle but sends no notice, so the count stays at
    // 1 and dock and panel cannot call each other in circles.
    panel->setGridVisible (false);
    EXPECT_EQ (grid.getButtonText(), "Grid Off");
    EXPECT_FALSE (grid.getToggleState());
    EXPECT_EQ (sent.size(), 1u);
}

//==============================================================================
struct CompactCase
{
    int height;
    const char* select;
    bool compact;
};

// Pins the height limit on both sides. With a readout the full form needs 206 px, without one 170,
// so 205 is compact for the rate knob but not for the background.
TEST_F (PlacementPanelTest, ACompactPanelShowsOnlyTheButtonRows)
{
    startFactoryDraft();
    const CompactCase cases[] = {
        { 205, "rate", true }, { 206, "rate", false }, { 169, "hq", true }, { 170, "hq", false },
        { 169, "background", true }, { 205, "background", false }, { 0, "rate", true },
    };
    for (const auto& c : cases)
    {
        select (c.select);
        panel->setBounds (0, 0, 360, c.height);
        panel->setSelectedTarget (session->getSelection());
        SCOPED_TRACE (juce::String (c.height) + " " + c.select);
        EXPECT_EQ (panel->isCompactHeight(), c.compact);

        // Uses the readout flag from the session, so the bare layout function and the live panel
        // are judged on the same input.
        const auto l = layoutPlacementPanel (360, c.height, session->canEditSelectedReadout());
        EXPECT_EQ (l.preview.isEmpty(), c.compact || c.height == 0);
        EXPECT_EQ (panel->getSlider (SliderId::controlX).isVisible(), ! c.compact);
        EXPECT_EQ (panel->getButton (ButtonId::resetSize).isVisible(), ! c.compact);
        if (c.compact)
        {
            for (auto id : { SliderId::controlX, SliderId::controlY, SliderId::size, SliderId::valueX, SliderId::valueY })
            {
                EXPECT_FALSE (panel->getSlider (id).isVisible());
                // Hidden sliders must also give up their bounds, so none keeps a place from an
                // earlier, taller layout.
                EXPECT_TRUE (panel->getSlider (id).getBounds().isEmpty());
            }
            // The rows start at the top of the content.
            EXPECT_EQ (l.rows[0].getY(), l.content.getY());
        }
        // At height 0 there is no room for any row, so the button's bounds are checked only above
        // that.
        if (c.compact && c.height > 0)
        {
            EXPECT_FALSE (panel->getButton (ButtonId::grid).getBounds().isEmpty());
        }
    }
}

TEST_F (PlacementPanelTest, GrowingFromCompactOrUnsizedShowsTheControlBlockAndTheReadoutAtOnce)
{
    startFactoryDraft();
    // 180 is below the 206 px limit of a knob with a readout, and 0 is a panel not yet sized.
    for (const int before : { 180, 0 })
    {
        SCOPED_TRACE (before);
        select ("rate");
        panel->setBounds (0, 0, 360, before);
        panel->setSelectedTarget (session->getSelection());
        // No target is pushed after this resize, so the resize alone has to bring the rows back.
        panel->setBounds (0, 0, 360, 520);
        EXPECT_TRUE (panel->getSlider (SliderId::controlX).isVisible());
        EXPECT_TRUE (panel->getSlider (SliderId::valueX).isVisible());
        EXPECT_FALSE (panel->getSlider (SliderId::valueX).getBounds().isEmpty());

        // A background has no editable readout: the rows go with the next resize.
        select ("background");
        panel->setSelectedTarget (session->getSelection());
        panel->setBounds (0, 0, 360, 500);
        EXPECT_FALSE (panel->getSlider (SliderId::valueX).isVisible());
    }
}

//==============================================================================
struct LayoutCase
{
    int width, height;
    bool readout;
};

TEST (PlacementLayout, EachRowCaptionSitsBesideItsOwnButtonRow)
{
    // Narrow and tall is where captions once drifted below their rows.
    const LayoutCase cases[] = {
        { 360, 900, true }, { 360, 900, false }, { 300, 700, true }, { 800, 520, true }, { 800, 320, true },
        { 800, 900, false }, { 500, 260, true }, { 360, 180, true }, { 360, 150, false }, { 120, 1200, true },
    };
    for (const auto& c : cases)
    {
        const auto l = layoutPlacementPanel (c.width, c.height, c.readout);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        for (size_t r = 0; r < 4; ++r)
        {
            const auto& row = l.rows[r];
            // A row without its full height has no room for a caption, which must then be empty;
            // the alignment checks below would mean nothing for it.
            if (row.getHeight() < l.rowHeight)
            {
                EXPECT_TRUE (l.captions[r].isEmpty());
                continue;
            }
            EXPECT_EQ (l.captions[r].getY(), row.getY());
            EXPECT_EQ (l.captions[r].getHeight(), row.getHeight());
            EXPECT_EQ (l.captions[r].getX(), row.getX());
            EXPECT_LE (l.captions[r].getRight(), l.buttons[r][0].getX());
            for (const auto& b : l.buttons[r])
            {
                EXPECT_EQ (b.getY(), row.getY());
                EXPECT_EQ (b.getHeight(), row.getHeight());
                EXPECT_LE (b.getRight(), row.getRight());
            }
            if (r > 0 && ! l.rows[r - 1].isEmpty())
            {
                EXPECT_GE (row.getY(), l.rows[r - 1].getBottom());
            }
        }
    }
}

// Checks exact numbers. The content leaves 16 px at each side, 54 above and 12 below, then is
// capped: at 1000 x 600 the free height is 600 - 54 - 12 = 534, so a 330 px block starts at 54 +
// 102 = 156. Narrow content stays at the top instead. Narrow or short each tighten the rows to 24
// px with a gap of 1, but the caption column shrinks to 40 only when narrow.
TEST (PlacementLayout, TheContentIsCentredWhenWideAndTheMetricsTightenWhenNarrowOrShort)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> content;
        bool narrow, shortArea;
        int rowHeight, rowGap, captionColumn;
    };
    const Case cases[] = {
        // Narrow: full width, height capped at 450.
        { 360, 900, { 16, 54, 328, 450 }, true, false, 24, 1, 40 },
        // Wide: 740 x 330 at most, centred.
        { 1000, 600, { 130, 54 + (534 - 330) / 2, 740, 330 }, false, false, 30, 7, 48 },
        { 600, 300, { 16, 54, 568, 234 }, false, true, 24, 1, 48 },
        { 0, 0, { 16, 12, 0, 0 }, true, true, 24, 1, 40 },
    };
    for (const auto& c : cases)
    {
        const auto l = layoutPlacementPanel (c.width, c.height, true);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (l.content, c.content);
        EXPECT_EQ (l.narrow, c.narrow);
        EXPECT_EQ (l.shortArea, c.shortArea);
        EXPECT_EQ (l.rowHeight, c.rowHeight);
        EXPECT_EQ (l.rowGap, c.rowGap);
        EXPECT_EQ (l.captionColumn, c.captionColumn);
    }

    // Narrow: the preview is a band on top; wide: a column at the left.
    const auto narrow = layoutPlacementPanel (360, 600, true);
    EXPECT_EQ (narrow.preview, juce::Rectangle<int> (16, 54, 328, 112));
    EXPECT_EQ (narrow.controlCaption.getY(), 54 + 112 + 14);
    const auto wide = layoutPlacementPanel (700, 500, true);
    EXPECT_EQ (wide.preview.getWidth(), 220);
    // The caption starts 238 px right of the content's edge: the 220 px preview, a 16 px gap and a
    // 2 px inset.
    EXPECT_EQ (wide.controlCaption.getX(), wide.content.getX() + 220 + 16 + 2);
}

// Has no expectations: it passes when painting the panel with its children finishes at zero, tiny,
// very narrow, huge and compact sizes.
TEST_F (PlacementPanelTest, PanelsOfAnySizePaintWithoutTrouble)
{
    startFactoryDraft();
    select ("rate");
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (40, 900),
                       juce::Point<int> (3000, 2000), juce::Point<int> (360, 205) })
    {
        panel->setBounds (0, 0, size.x, size.y);
        panel->setSelectedTarget (session->getSelection());
        // An image needs at least one pixel each way, so the 0 x 0 panel paints into a 1 x 1
        // image. The software type keeps the drawing independent of the platform's renderer.
        juce::Image image (juce::Image::ARGB, std::max (1, size.x), std::max (1, size.y), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        panel->paintEntireComponent (g, true);
    }
}
} // namespace
