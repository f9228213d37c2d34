/*
 * Lets the user move, scale, hide, lock, snap and align the selected control, and shows where it
 * sits in a small painted map. One pure function turns a size and a flag into the full set of
 * rectangles, which both the child placement and the painting use, so what is drawn lines up with
 * what is clickable. Edits run from a slider or button into the session, and a refresh copies the
 * session's state back into the widgets. A flag set during that refresh keeps it from being sent
 * back as an edit. The panel works with a null session: it then shows neutral values and disables
 * what needs a selection. Grid visibility is the one state kept here, reported through a callback.
 */
#include "CreatePlacementPanel.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "UI/UiFonts.h"
#include "Util/Rounding.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
// Panel heights in px below which the preview and all slider rows are dropped and just the title
// and button rows remain. showValueRows tests the first constant directly, so it has to stay the
// same limit that isPlacementCompactHeight uses for an editable readout.
constexpr int compactHeightWithReadout = 206;
constexpr int compactHeightWithoutReadout = 170;

/** Takes n px (or what is left) off the top of area. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int n)
{
    // removeFromTop limits n to the height left but not at zero: a negative n would make area grow
    // upwards, so it is raised to 0 here.
    return area.removeFromTop (std::max (0, n));
}

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int n)
{
    return area.removeFromLeft (std::max (0, n));
}

/** Three buttons in a row after a caption column of skip px. */
std::array<juce::Rectangle<int>, 3> splitButtonRow (juce::Rectangle<int> row, int skip, int gap)
{
    // The remaining width, less two gaps, is shared by three and rounded down, so up to 2 px stay
    // unused at the right. A row of 200 px with skip 40 and gap 1 gives (160 - 2) / 3 = 52 px per
    // button, with 2 px over. If the row is narrower than the gaps, cell is negative and takeLeft
    // turns it into an empty rectangle.
    takeLeft (row, std::min (skip, row.getWidth()));
    const int cell = (row.getWidth() - 2 * gap) / 3;
    std::array<juce::Rectangle<int>, 3> cells;
    for (size_t i = 0; i < 3; ++i)
    {
        cells[i] = takeLeft (row, std::min (cell, row.getWidth()));
        if (i < 2)
            takeLeft (row, std::min (gap, row.getWidth()));
    }
    return cells;
}

/** An axis row: label of width a at the left, the slider filling the rest. */
void axisRow (juce::Rectangle<int> row, int labelWidth, juce::Rectangle<int>& label, juce::Rectangle<int>& slider)
{
    label = takeLeft (row, std::min (labelWidth, row.getWidth()));
    slider = row;
}

// Whole-pixel offsets from -160 to 160, with an editable text box at the right. The range is
// symmetric, so an offset of 0 puts the thumb in the middle, and paintPreview relies on the same
// range to put 0 in the middle of the map.
void styleOffsetSlider (juce::Slider& s)
{
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 42, 18);
    s.setRange (-160.0, 160.0, 1.0);
    s.setColour (juce::Slider::trackColourId, CreateStyle::accent());
    s.setColour (juce::Slider::thumbColourId, CreateStyle::textBright());
    s.setColour (juce::Slider::textBoxTextColourId, CreateStyle::textPrimary());
    s.setColour (juce::Slider::textBoxBackgroundColourId, CreateStyle::cardFillDark());
    s.setColour (juce::Slider::textBoxOutlineColourId, CreateStyle::borderStrong());
}

// The slider's value as a fraction of its range: offset 0 in -160 to 160 gives 0.5, scale 1.0 in
// 0.5 to 1.6 gives about 0.45. The small floor on the divisor avoids a division by zero on an
// empty range.
double normalised (const juce::Slider& s)
{
    return (s.getValue() - s.getMinimum()) / std::max (s.getMaximum() - s.getMinimum(), 0.0001);
}
} // namespace

// The limit depends on the readout because its two extra rows need room: a panel 180 px high is
// compact with an editable readout and full without one.
bool isPlacementCompactHeight (int height, bool readoutEditable) noexcept
{
    return height < (readoutEditable ? compactHeightWithReadout : compactHeightWithoutReadout);
}

// Computes each rectangle by cutting strips off a shrinking area, so the order of the cuts is the
// order on screen. Nothing here touches a component. When space runs out, later strips come out
// short or empty instead of overlapping earlier ones, and rectangles that do not apply, such as
// the preview in compact mode, keep their default empty value.
PlacementLayout layoutPlacementPanel (int width, int height, bool readoutEditable)
{
    PlacementLayout l;
    width = std::max (0, width);
    height = std::max (0, height);
    l.compact = isPlacementCompactHeight (height, readoutEditable);
    l.title = { 16, 12, std::max (0, width - 32), std::min (24, std::max (0, height - 24)) };

    // Content area below the title, centred and clamped when wide.
    int x = 16, cw = std::max (0, width - 32);
    // Margins of 12 px above and below are taken off first, then up to 42 px for the title band,
    // so the content starts at y = 54 in a panel of normal height.
    const int available = std::max (0, height - 24), top = std::min (42, available);
    int y = 12 + top, ch = available - top;
    if (cw < 400)
    {
        // Narrow content stays directly under the title and is only capped in height; it is not
        // centred.
        ch = std::max (0, std::min (450, ch));
    }
    else
    {
        // Wide content is capped at 740 by 330 and centred in what is left. A panel of 1000 by 600
        // has 968 by 534 available, so the content moves right by 114 and down by 102 and becomes
        // { 130, 156, 740, 330 }.
        const int w = std::min (740, cw), h = std::min (330, ch);
        x += (cw - w) / 2;
        y += (ch - h) / 2;
        cw = w;
        ch = h;
    }
    l.content = { x, y, cw, ch };
    // Capping at 740 cannot bring a wide panel under 400, so this matches the branch taken above.
    // The flags must be read after the capping, since shortArea depends on the final height.
    l.narrow = cw < 400;
    l.shortArea = ch < 320;
    l.tight = l.narrow || l.shortArea;
    l.rowHeight = l.tight ? 24 : 30;
    l.rowGap = l.tight ? 1 : 7;
    l.captionColumn = l.narrow ? 40 : 48;

    auto area = l.content;
    if (! l.compact)
    {
        if (l.narrow)
        {
            // The narrow preview sits above the sliders and takes a third of the content height,
            // kept between 80 and 112 px: content 434 px high would give 144, so it gets 112.
            l.preview = takeTop (area, std::min (ch, juce::jlimit (80, 112, ch / 3)));
            takeTop (area, 14);
        }
        else
        {
            // The wide preview is a column at the left with the full content height. Everything
            // cut from area after this, the button rows included, lies to its right.
            l.preview = takeLeft (area, std::min (cw, cw < 620 ? 120 : 220));
            takeLeft (area, 16);
        }

        // The control block: caption column, then X, Y and Size rows.
        auto block = takeTop (area, l.tight ? 72 : 100);
        // The block height above has to hold three rows of rowHeight: 3 * 24 = 72 when tight, 3 *
        // 30 = 90 plus 10 spare otherwise. Raising rowHeight alone would cut the Size row short.
        const int labelColumn = std::min (block.getWidth(), l.narrow ? 42 : 66);
        l.controlCaption = { block.getX() + 2, block.getY(), std::max (0, labelColumn - 4), block.getHeight() };
        auto rest = block.withTrimmedLeft (labelColumn);
        const int axisWidth = std::min (rest.getWidth(), l.narrow ? 14 : 16);
        axisRow (takeTop (rest, l.rowHeight), axisWidth, l.controlXLabel, l.controlXSlider);
        axisRow (takeTop (rest, l.rowHeight), axisWidth, l.controlYLabel, l.controlYSlider);
        auto sizeRow = takeTop (rest, l.rowHeight);
        // The label comes off the left and the reset button off the right before the slider takes
        // the remainder, so the slider is the part that absorbs a change of width.
        l.sizeLabel = takeLeft (sizeRow, std::min (sizeRow.getWidth(), l.narrow ? 22 : 28));
        const int resetWidth = std::min (sizeRow.getWidth(), l.narrow ? 48 : 72);
        auto reset = sizeRow.removeFromRight (resetWidth);
        l.sizeSlider = sizeRow;
        l.resetSize = { reset.getX() + 2, reset.getY(), std::max (0, resetWidth - 4), reset.getHeight() };

        takeTop (area, l.tight ? 2 : 8);
        if (readoutEditable)
        {
            // Room for two rows, 48 px tight or 64 otherwise. Using the same labelColumn and
            // axisWidth as the control block keeps the X and Y sliders of both blocks in line.
            // Without an editable readout no space is taken and the button rows move up.
            auto value = takeTop (area, l.tight ? 48 : 64);
            l.valueCaption = { value.getX() + 2, value.getY(), std::max (0, labelColumn - 4), value.getHeight() };
            auto valueRest = value.withTrimmedLeft (labelColumn);
            axisRow (takeTop (valueRest, l.rowHeight), axisWidth, l.valueXLabel, l.valueXSlider);
            axisRow (takeTop (valueRest, l.rowHeight), axisWidth, l.valueYLabel, l.valueYSlider);
        }
        takeTop (area, l.tight ? 2 : 12);
    }

    // The four button rows; each caption sits in its own row's caption
    // column, so captions and rows share one height and gap.
    for (size_t r = 0; r < 4; ++r)
    {
        // At the 330 px cap with a readout, the loose column adds up to 100 + 8 + 64 + 12 + 4 * 30
        // + 3 * 7 = 325 px, so all four rows fit with 5 px left. The same rowGap separates the
        // rows and the buttons inside them.
        l.rows[r] = takeTop (area, l.rowHeight);
        takeTop (area, l.rowGap);
        l.buttons[r] = splitButtonRow (l.rows[r], l.captionColumn, l.rowGap);
        // A row cut short by lack of height gets no caption; its rectangle stays empty and paint
        // skips it.
        if (l.rows[r].getHeight() >= l.rowHeight && l.rows[r].getWidth() > 0)
            l.captions[r] = l.rows[r].withWidth (std::min (l.rows[r].getWidth(), l.captionColumn));
    }
    return l;
}

//==============================================================================
CreatePlacementPanel::CreatePlacementPanel (CreateSession* session) : createSession (session)
{
    titleLabel.setText ("Placement", juce::dontSendNotification);
    controlCaption.setText ("Control", juce::dontSendNotification);
    valueCaption.setText ("Value", juce::dontSendNotification);
    controlXLabel.setText ("X", juce::dontSendNotification);
    controlYLabel.setText ("Y", juce::dontSendNotification);
    sizeLabel.setText ("Size", juce::dontSendNotification);
    valueXLabel.setText ("X", juce::dontSendNotification);
    valueYLabel.setText ("Y", juce::dontSendNotification);

    CreateStyle::styleValueLabel (titleLabel, 12.5f);
    CreateStyle::styleTitleLabel (controlCaption, 9.5f);
    CreateStyle::styleTitleLabel (valueCaption, 9.5f);
    for (auto* label : { &controlXLabel, &controlYLabel, &sizeLabel, &valueXLabel, &valueYLabel })
        CreateStyle::styleTitleLabel (*label, 9.0f);

    for (auto* slider : { &controlXSlider, &controlYSlider, &valueXSlider, &valueYSlider })
        styleOffsetSlider (*slider);
    // The shared styling sets the offset range, so the scale's own range has to be set after it.
    styleOffsetSlider (sizeSlider);
    sizeSlider.setRange (0.5, 1.6, 0.01);
    sizeSlider.setTextValueSuffix ("x");

    resetSizeButton.setButtonText ("Reset Size");
    gridButton.setButtonText ("Grid Off");
    hideButton.setButtonText ("Hide");
    lockButton.setButtonText ("Lock");
    snap8Button.setButtonText ("Snap 8");
    snap16Button.setButtonText ("Snap 16");
    resetOffsetsButton.setButtonText ("Reset");
    alignLeftButton.setButtonText ("Left");
    alignCenterButton.setButtonText ("Center");
    alignRightButton.setButtonText ("Right");
    alignTopButton.setButtonText ("Top");
    alignMiddleButton.setButtonText ("Middle");
    alignBottomButton.setButtonText ("Bottom");
    // These three flip their own toggle state before onClick runs, so their handlers read the
    // state the user has just asked for.
    for (auto* b : { &gridButton, &hideButton, &lockButton })
        b->setClickingTogglesState (true);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &titleLabel, &controlCaption, &valueCaption, &controlXLabel, &controlYLabel, &sizeLabel, &valueXLabel,
             &valueYLabel, &controlXSlider, &controlYSlider, &sizeSlider, &resetSizeButton, &valueXSlider, &valueYSlider,
             &gridButton, &hideButton, &lockButton, &snap8Button, &snap16Button, &resetOffsetsButton, &alignLeftButton,
             &alignCenterButton, &alignRightButton, &alignTopButton, &alignMiddleButton, &alignBottomButton })
        addAndMakeVisible (c);

    for (auto id : { ButtonId::resetSize, ButtonId::grid, ButtonId::hide, ButtonId::lock, ButtonId::snap8,
                     ButtonId::snap16, ButtonId::resetOffsets, ButtonId::alignLeft, ButtonId::alignCenter,
                     ButtonId::alignRight, ButtonId::alignTop, ButtonId::alignMiddle, ButtonId::alignBottom })
        getButton (id).getProperties().set ("createCompactText", true);

    // sendControlOffset and sendValueOffset take a flag for the axis: false for X, true for Y.
    // Both return early while updating is set.
    controlXSlider.onValueChange = [this] { sendControlOffset (false); };
    controlYSlider.onValueChange = [this] { sendControlOffset (true); };
    valueXSlider.onValueChange = [this] { sendValueOffset (false); };
    valueYSlider.onValueChange = [this] { sendValueOffset (true); };
    sizeSlider.onValueChange = [this]
    {
        if (! updating && createSession != nullptr)
            createSession->setSelectedControlScale ((float) sizeSlider.getValue());
    };

    // Buttons that call one session operation and then re-read the session.
    const auto bind = [this] (juce::TextButton& button, const char* tooltip, std::function<void (CreateSession&)> action)
    {
        if (tooltip != nullptr)
            button.setTooltip (tooltip);
        // The handler holds its own copy of action, because the bind helper and its arguments are
        // gone once the constructor returns. The refresh after the action makes the widgets show
        // what the session holds, whatever the action did.
        button.onClick = [this, action]
        {
            if (createSession != nullptr)
                action (*createSession);
            refreshFromSession();
        };
    };
    bind (resetSizeButton, nullptr, [] (CreateSession& s) { s.resetSelectedControlScale(); });
    // The toggle state is read here, before the session call, so a refresh triggered from inside
    // that call cannot change the value being passed.
    bind (hideButton, "Hide or show the selected visual control",
          [this] (CreateSession& s) { s.setSelectedControlHidden (hideButton.getToggleState()); });
    bind (lockButton, "Lock the selected control against accidental canvas selection",
          [this] (CreateSession& s) { s.setSelectedControlLocked (lockButton.getToggleState()); });
    bind (snap8Button, "Snap selected control and value offsets to 8 px", [] (CreateSession& s) { s.snapSelectedPlacement (8); });
    bind (snap16Button, "Snap selected control and value offsets to 16 px",
          [] (CreateSession& s) { s.snapSelectedPlacement (16); });
    bind (resetOffsetsButton, "Reset selected control and value placement offsets",
          [] (CreateSession& s) { s.resetSelectedOffsets(); });
    // The align buttons set a position as a fraction, not a pixel offset. The horizontal anchors
    // mirror each other around 0.5 (0.18 and 0.82), but the vertical ones do not (0.25 and 0.78),
    // so one cannot be derived from the other.
    bind (alignLeftButton, "Align the selected control to the left canvas anchor",
          [] (CreateSession& s) { s.setSelectedControlX (0.18f); });
    bind (alignCenterButton, "Align the selected control to the horizontal canvas centre",
          [] (CreateSession& s) { s.setSelectedControlX (0.5f); });
    bind (alignRightButton, "Align the selected control to the right canvas anchor",
          [] (CreateSession& s) { s.setSelectedControlX (0.82f); });
    bind (alignTopButton, "Align the selected control to the upper canvas anchor",
          [] (CreateSession& s) { s.setSelectedControlY (0.25f); });
    bind (alignMiddleButton, "Align the selected control to the vertical canvas centre",
          [] (CreateSession& s) { s.setSelectedControlY (0.5f); });
    bind (alignBottomButton, "Align the selected control to the lower canvas anchor",
          [] (CreateSession& s) { s.setSelectedControlY (0.78f); });

    gridButton.setTooltip ("Show layout grid guides on the live GUI");
    // Grid visibility belongs to the panel and not to the session, so this button does not go
    // through bind. The state and the button text are up to date before the callback runs, which
    // may therefore call back into the panel.
    gridButton.onClick = [this]
    {
        gridVisible = gridButton.getToggleState();
        updateButtonStates();
        if (onGridChanged)
            onGridChanged (gridVisible);
    };

    refreshFromSession();
}

CreatePlacementPanel::~CreatePlacementPanel() = default;

// The last id breaks out to the final return, which gives every path a valid reference without a
// default case. getButton and getLabel follow the same pattern.
juce::Slider& CreatePlacementPanel::getSlider (SliderId id)
{
    switch (id)
    {
        case SliderId::controlX: return controlXSlider;
        case SliderId::controlY: return controlYSlider;
        case SliderId::size: return sizeSlider;
        case SliderId::valueX: return valueXSlider;
        case SliderId::valueY: break;
    }
    return valueYSlider;
}

juce::TextButton& CreatePlacementPanel::getButton (ButtonId id)
{
    switch (id)
    {
        case ButtonId::resetSize: return resetSizeButton;
        case ButtonId::grid: return gridButton;
        case ButtonId::hide: return hideButton;
        case ButtonId::lock: return lockButton;
        case ButtonId::snap8: return snap8Button;
        case ButtonId::snap16: return snap16Button;
        case ButtonId::resetOffsets: return resetOffsetsButton;
        case ButtonId::alignLeft: return alignLeftButton;
        case ButtonId::alignCenter: return alignCenterButton;
        case ButtonId::alignRight: return alignRightButton;
        case ButtonId::alignTop: return alignTopButton;
        case ButtonId::alignMiddle: return alignMiddleButton;
        case ButtonId::alignBottom: break;
    }
    return alignBottomButton;
}

juce::Label& CreatePlacementPanel::getLabel (LabelId id)
{
    switch (id)
    {
        case LabelId::title: return titleLabel;
        case LabelId::controlCaption: return controlCaption;
        case LabelId::valueCaption: return valueCaption;
        case LabelId::controlX: return controlXLabel;
        case LabelId::controlY: return controlYLabel;
        case LabelId::size: return sizeLabel;
        case LabelId::valueX: return valueXLabel;
        case LabelId::valueY: break;
    }
    return valueYLabel;
}

bool CreatePlacementPanel::controlSelected() const
{
    return createSession != nullptr && createSession->isControlSelected();
}

bool CreatePlacementPanel::readoutEditable() const
{
    return createSession != nullptr && createSession->canEditSelectedReadout();
}

// Uses the live height and the current selection, so the answer can change without a resize when
// the readout becomes editable or stops being so.
bool CreatePlacementPanel::isCompactHeight() const
{
    return isPlacementCompactHeight (getHeight(), readoutEditable());
}

// Reads the whole offset from the session and replaces one axis, so the other keeps the session's
// value and is not taken from its slider. With an offset of (12, -40), moving Y to 30 sends (12,
// 30).
void CreatePlacementPanel::sendControlOffset (bool vertical)
{
    if (updating || createSession == nullptr)
        return;
    auto offset = createSession->getSelectedControlOffset();
    const int moved = roundHalfAwayFromZero ((vertical ? controlYSlider : controlXSlider).getValue());
    (vertical ? offset.y : offset.x) = moved;
    createSession->setSelectedControlOffset (offset);
}

// Works as sendControlOffset does, but on the offset of the value readout.
void CreatePlacementPanel::sendValueOffset (bool vertical)
{
    if (updating || createSession == nullptr)
        return;
    auto offset = createSession->getSelectedValueOffset();
    const int moved = roundHalfAwayFromZero ((vertical ? valueYSlider : valueXSlider).getValue());
    (vertical ? offset.y : offset.x) = moved;
    createSession->setSelectedValueOffset (offset);
}

// The refresh fills the widgets from the session and not from target, so the session's selection
// has to be in place before this is called.
void CreatePlacementPanel::setSelectedTarget (const CreateSelectedTarget& target)
{
    selectedTarget = target;
    refreshFromSession();
}

// Takes the state from outside without calling onGridChanged, so a host that passes on a change
// does not get it echoed back. Only a click on the button reports.
void CreatePlacementPanel::setGridVisible (bool visible)
{
    gridVisible = visible;
    updateButtonStates();
}

void CreatePlacementPanel::refreshFromSession()
{
    // The setter puts back the previous value on leaving, not plain false, so a refresh nested
    // inside another leaves the outer one still guarded.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    const bool control = controlSelected();
    const bool readout = readoutEditable();

    // Without a session the neutral values are offset (0, 0) and scale 1. Values are set without
    // notification, so a refresh does not count as a user edit.
    const auto offset = createSession != nullptr ? createSession->getSelectedControlOffset() : juce::Point<int>();
    controlXSlider.setValue (offset.x, juce::dontSendNotification);
    controlYSlider.setValue (offset.y, juce::dontSendNotification);
    sizeSlider.setValue (createSession != nullptr ? createSession->getSelectedControlScale() : 1.0f,
                         juce::dontSendNotification);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &controlCaption, &controlXLabel, &controlYLabel,
                                                                         &sizeLabel, &controlXSlider, &controlYSlider,
                                                                         &sizeSlider, &resetSizeButton })
        c->setEnabled (control);

    const auto valueOffset = createSession != nullptr ? createSession->getSelectedValueOffset() : juce::Point<int>();
    valueXSlider.setValue (valueOffset.x, juce::dontSendNotification);
    valueYSlider.setValue (valueOffset.y, juce::dontSendNotification);
    // The value rows are shown or hidden, while the control rows above are only enabled or
    // disabled; their visibility is decided in resized.
    showValueRows (readout);

    updateButtonStates();
    // The preview is painted from the slider values and is not a child component, so moving the
    // sliders does not redraw it by itself.
    repaint();
}

// For an editable readout this height test is the exact opposite of the compact test, so the rows
// are not shown in a layout that gives them no bounds.
void CreatePlacementPanel::showValueRows (bool readout)
{
    const bool show = readout && getHeight() >= compactHeightWithReadout;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &valueCaption, &valueXLabel, &valueYLabel,
                                                                         &valueXSlider, &valueYSlider })
        c->setVisible (show);
}

// Sets toggle states without notification, so bringing the buttons in line does not run their
// click handlers and change the session.
void CreatePlacementPanel::updateButtonStates()
{
    const bool control = controlSelected();
    // control is true only with a session, so it also guards the pointer here and in the next
    // line.
    const bool hidden = control && createSession->isSelectedControlHidden();
    const bool locked = control && createSession->isSelectedControlLocked();
    const bool placement = createSession != nullptr && createSession->selectionHasPlacement();

    gridButton.setEnabled (true);
    gridButton.setToggleState (gridVisible, juce::dontSendNotification);
    // The grid text names the current state, whereas the hide and lock texts name what the next
    // click will do: a hidden control shows "Show".
    gridButton.setButtonText (gridVisible ? "Grid On" : "Grid Off");

    hideButton.setEnabled (control);
    hideButton.setToggleState (hidden, juce::dontSendNotification);
    hideButton.setButtonText (hidden ? "Show" : "Hide");

    lockButton.setEnabled (control);
    lockButton.setToggleState (locked, juce::dontSendNotification);
    lockButton.setButtonText (locked ? "Unlock" : "Lock");

    for (auto* b : { &snap8Button, &snap16Button, &resetOffsetsButton })
        b->setEnabled (placement);
    for (auto* b : { &alignLeftButton, &alignCenterButton, &alignRightButton, &alignTopButton, &alignMiddleButton,
                     &alignBottomButton })
        b->setEnabled (control);
}

//==============================================================================
void CreatePlacementPanel::resized()
{
    const auto l = layoutPlacementPanel (getWidth(), getHeight(), readoutEditable());
    titleLabel.setBounds (l.title);

    // Each entry pairs by index with the bounds array in the full layout below; a component added
    // or moved here needs the same change there.
    juce::Component* const controlBlock[] = { &controlCaption, &controlXLabel, &controlXSlider, &controlYLabel,
                                              &controlYSlider, &sizeLabel, &sizeSlider, &resetSizeButton };
    juce::Component* const valueBlock[] = { &valueCaption, &valueXLabel, &valueXSlider, &valueYLabel, &valueYSlider };
    if (l.compact)
    {
        // Compact mode hides these rows and also clears their bounds. The full layout has to make
        // the control rows visible again, since no other method does.
        for (auto* c : controlBlock)
            c->setVisible (false), c->setBounds ({});
        for (auto* c : valueBlock)
            c->setVisible (false), c->setBounds ({});
    }
    else
    {
        const juce::Rectangle<int> controlBounds[] = { l.controlCaption, l.controlXLabel, l.controlXSlider, l.controlYLabel,
                                                       l.controlYSlider, l.sizeLabel, l.sizeSlider, l.resetSize };
        for (size_t i = 0; i < std::size (controlBlock); ++i)
        {
            controlBlock[i]->setVisible (true);
            controlBlock[i]->setBounds (controlBounds[i]);
        }
        // Empty without an editable readout.
        const juce::Rectangle<int> valueBounds[] = { l.valueCaption, l.valueXLabel, l.valueXSlider, l.valueYLabel,
                                                     l.valueYSlider };
        for (size_t i = 0; i < std::size (valueBlock); ++i)
            valueBlock[i]->setBounds (valueBounds[i]);
        // The dock hands the selection over while this tab is still hidden
        // and unsized, so the rows' visibility is settled again here once
        // the panel has its size, not only on the next refresh.
        showValueRows (readoutEditable());
    }

    // The order of rows and columns must match the button cells of the layout, and each row must
    // match its entry in rowCaptions, which paint draws beside it.
    juce::TextButton* const rows[4][3] = { { &gridButton, &hideButton, &lockButton },
                                           { &snap8Button, &snap16Button, &resetOffsetsButton },
                                           { &alignLeftButton, &alignCenterButton, &alignRightButton },
                                           { &alignTopButton, &alignMiddleButton, &alignBottomButton } };
    for (size_t r = 0; r < 4; ++r)
        for (size_t b = 0; b < 3; ++b)
            rows[r][b]->setBounds (l.buttons[r][b]);
}

void CreatePlacementPanel::paint (juce::Graphics& g)
{
    CreateStyle::fillHeaderBand (g, getLocalBounds());
    CreateStyle::drawEtchedSeparator (g, { 12, 36, std::max (0, getWidth() - 24), 4 });

    // The layout is computed again from the same inputs as in resized, so there is no stored copy
    // that could go stale when the readout changes between a resize and a paint.
    const auto l = layoutPlacementPanel (getWidth(), getHeight(), readoutEditable());
    if (! l.compact)
        paintPreview (g, l.preview, l.narrow);

    g.setColour (CreateStyle::textSecondary().withAlpha (0.82f));
    g.setFont (ui::makeUiFont (l.narrow ? 6.8f : 8.0f, true));
    for (size_t r = 0; r < 4; ++r)
        if (! l.captions[r].isEmpty())
            g.drawText (rowCaptions[r], l.captions[r], juce::Justification::centredLeft, false);
}

// Draws the map from slider positions: each slider's range covers the map's full width or height,
// so offset 0 lands in the centre and -160 on the left or top edge.
void CreatePlacementPanel::paintPreview (juce::Graphics& g, juce::Rectangle<int> p, bool compactLook) const
{
    if (p.isEmpty())
        return;
    CreateStyle::paintToggleChipF (g, p, true);

    // The larger vertical inset keeps the map clear of the caption, which is drawn in the top
    // strip of the preview.
    const int insetX = compactLook ? 8 : 16, insetY = compactLook ? 30 : 34;
    const juce::Rectangle<float> map ((float) (p.getX() + insetX), (float) (p.getY() + insetY),
                                      (float) std::max (0, p.getWidth() - 2 * insetX),
                                      (float) std::max (0, p.getHeight() - 2 * insetY));

    g.setColour (CreateStyle::textSecondary().withAlpha (0.16f));
    // Three lines per direction cut the map into quarters, so the middle lines cross where an
    // offset of (0, 0) is drawn.
    for (int i = 1; i <= 3; ++i)
    {
        const int vx = roundHalfAwayFromZero (map.getX() + map.getWidth() * (float) i / 4.0f);
        const int hy = roundHalfAwayFromZero (map.getY() + map.getHeight() * (float) i / 4.0f);
        g.drawVerticalLine (vx, map.getY(), map.getBottom());
        g.drawHorizontalLine (hy, map.getX(), map.getRight());
    }

    const float px = map.getX() + (float) normalised (controlXSlider) * map.getWidth();
    const float py = map.getY() + (float) normalised (controlYSlider) * map.getHeight();
    // The side grows with the scale from 0.55 * 42 = 23.1 px at 0.5 to 1.3 * 42 = 54.6 px at 1.6;
    // scale 1.0 gives about 37 px. The box is then clipped to the map, so at an offset of 160 only
    // the half inside the edge is drawn.
    const float side = ((float) normalised (sizeSlider) * 0.75f + 0.55f) * 42.0f;
    const auto box = juce::Rectangle<float> (side, side).withCentre ({ px, py }).getIntersection (map);
    if (! box.isEmpty())
    {
        g.setColour (CreateStyle::accent().withAlpha (0.18f));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (CreateStyle::accent().withAlpha (0.88f));
        g.drawRoundedRectangle (box, 5.0f, 1.2f);
    }

    // The readout is a 7 px dot joined to the control's centre by a thin line. It uses the same
    // mapping as the box, so equal offsets put the dot on the box's centre.
    if (readoutEditable())
    {
        const float vx = map.getX() + (float) normalised (valueXSlider) * map.getWidth();
        const float vy = map.getY() + (float) normalised (valueYSlider) * map.getHeight();
        g.setColour (CreateStyle::textPrimary().withAlpha (0.82f));
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ vx, vy }));
        g.setColour (CreateStyle::textPrimary().withAlpha (0.3f));
        g.drawLine (px, py, vx, vy, 0.8f);
    }

    const int captionInset = compactLook ? 5 : 12;
    g.setColour (CreateStyle::textSecondary().withAlpha (0.84f));
    g.setFont (ui::makeUiFont (compactLook ? 7.0f : 11.5f, true));
    g.drawText ("PLACEMENT PREVIEW",
                juce::Rectangle<int> (p.getX() + captionInset, p.getY() + 8, std::max (0, p.getWidth() - 2 * captionInset),
                                      std::min (18, std::max (0, p.getHeight() - 16))),
                juce::Justification::centred, false);
}
} // namespace marivolute::create
