/*
 * Searches as the user types and turns a chosen row into a callback. A text change shows the list
 * and runs search(), which fills hits, selects the first and tells the owner, who is expected to
 * answer with place() because the panel's height follows the number of hits. Clicks and Return all
 * end in pick(), which closes the finder before it reports. The listShown flag decides layout,
 * painting and key handling, so it changes only in setListShown(), and closing stops close() from
 * entering itself through focus changes.
 */
#include "LibraryFinder.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
// The list box and the height sum in place() both use this, so the panel fits whole rows.
constexpr int rowHeight = 30;
/** The list's panel: its gap under the field, padding and status line. */
constexpr int listGap = 4, listPadding = 6, statusHeight = 20;
// Room for the magnifier, which paintOverChildren() draws from 9 to 22 inside the field.
constexpr int iconIndent = 28;

juce::String kindText (const LibraryHit& hit, const LibraryFinder::Lists& lists)
{
    // hit.index counts in the list that search() read, so search() has to run again after a list
    // is replaced. The engine and picture cases need their list to be there.
    switch (hit.kind)
    {
        case LibraryHit::Kind::engine:
        {
            const auto& e = (**lists.engines)[(size_t) hit.index];
            return e.isFactory ? "Factory engine" : "Your engine";
        }
        case LibraryHit::Kind::factoryCore: return "Core";
        case LibraryHit::Kind::userCore: return "Your core";
        case LibraryHit::Kind::picture: return "Picture - " + (**lists.pictures)[(size_t) hit.index].roleLabel;
    }
    return {};
}

/** A magnifier glass in r. */
void paintMagnifier (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    const float d = std::min (r.getWidth(), r.getHeight()) * 0.62f;
    const juce::Rectangle<float> lens (r.getX(), r.getY(), d, d);
    g.setColour (colour);
    g.drawEllipse (lens.reduced (0.75f), 1.5f);
    // The handle starts on the rim at 45 degrees: 0.7071 of the radius both across and down from
    // the centre. For a side of 13 the lens is about 8 wide and the handle ends near 11.7.
    const float k = 0.7071f * d * 0.5f;
    const auto c = lens.getCentre();
    g.drawLine (c.x + k, c.y + k, r.getX() + d * 1.45f, r.getY() + d * 1.45f, 1.8f);
}
} // namespace

LibraryFinder::LibraryFinder (Lists listsToSearch) : lists (listsToSearch)
{
    field.setMultiLine (false);
    field.setTextToShowWhenEmpty ("Find an engine, core or picture", CreateStyle::textSecondary().withAlpha (0.78f));
    field.setFont (marivolute::ui::makeUiFont (13.0f, false));
    field.setJustification (juce::Justification::centredLeft);
    field.setIndents (iconIndent, 0);
    field.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
    field.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderStrong());
    field.setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accent());
    field.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
    field.setTitle ("Find by name");
    field.setTooltip ("Find an engine, core or picture by name (Ctrl+F)");
    field.onTextChange = [this]
    {
        // Shown first, because search() reports the new height only while the list is open.
        if (! listShown)
            setListShown (true);
        search();
    };
    // With no row selected the first is taken; with no hits pick() ignores it.
    field.onReturnKey = [this] { pick (std::max (list.getSelectedRow(), 0)); };
    field.onEscapeKey = [this] { close(); };
    // A key listener sees keys before the editor does, which lets Up and Down drive the list while
    // the caret stays in the field.
    field.addKeyListener (this);
    addAndMakeVisible (field);

    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setTitle ("Found");
    addChildComponent (list);

    closeButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x00d7));
    closeButton.setTitle ("Close the search");
    closeButton.setTooltip ("Close the search (Escape)");
    closeButton.onClick = [this] { close(); };
    addChildComponent (closeButton);
    setWantsKeyboardFocus (false);
}

LibraryFinder::~LibraryFinder()
{
    // hits is declared after list and so is destroyed before it; without its model the list can't
    // ask for rows that are gone.
    field.removeKeyListener (this);
    list.setModel (nullptr);
}

//==============================================================================
void LibraryFinder::open()
{
    // The flag must be set before the field takes focus: focusOfChildComponentChanged() calls
    // open() when it finds the field focused and the list closed. When the list is already open,
    // this just searches again and selects the text.
    setListShown (true);
    toFront (false);
    search();
    field.grabKeyboardFocus();
    field.selectAll();
}

void LibraryFinder::close()
{
    // Giving away focus below can lead back here through focusOfChildComponentChanged().
    if (closing)
        return;
    const juce::ScopedValueSetter<bool> guard (closing, true);
    // Sent without a change message, since onTextChange would open the list again.
    field.setText ({}, false);
    hits.clear();
    more = false;
    list.updateContent();
    if (field.hasKeyboardFocus (true) || list.hasKeyboardFocus (true) || closeButton.hasKeyboardFocus (true))
        field.giveAwayKeyboardFocus();
    setListShown (false);
}

void LibraryFinder::setListShown (bool shown)
{
    // The owner hears only of real changes. The flag and visibility are set before the callback,
    // so place() called from it already sees the new state.
    if (listShown == shown)
        return;
    listShown = shown;
    list.setVisible (shown);
    closeButton.setVisible (shown);
    if (onOpenChanged != nullptr)
        onOpenChanged();
    // Called directly because the children's layout depends on listShown even when the bounds stay
    // the same.
    resized();
    repaint();
}

void LibraryFinder::search()
{
    // Stand in for lists that aren't there, so that each choice below is between existing vectors
    // and copies none.
    static const std::vector<CreateEngineListItem> noEngines;
    static const std::vector<UserCoreEntry> noCores;
    static const std::vector<CreateAssetListItem> noPictures;
    // Asks for one more than can be shown, to learn whether there are more: 201 found sets more
    // and keeps 200, while exactly 200 leaves it false.
    auto found = findInLibrary (NameQuery (field.getText()), lists.engines != nullptr && *lists.engines != nullptr ? **lists.engines : noEngines,
                                lists.userCores != nullptr ? lists.userCores() : noCores,
                                lists.pictures != nullptr && *lists.pictures != nullptr ? **lists.pictures : noPictures, maxRows + 1);
    more = found.size() > maxRows;
    found.resize (std::min (found.size(), maxRows));
    hits = std::move (found);
    // The list must learn the new row count before a row is selected. The first hit is then ready
    // for Return.
    list.updateContent();
    if (hits.empty())
        list.deselectAllRows();
    else
        list.selectRow (0, true, true);
    // The list's panel is as tall as what it lists.
    if (listShown && onOpenChanged != nullptr)
        onOpenChanged();
    // The same number of rows can hold different hits, so they are redrawn in any case.
    list.repaint();
    repaint();
}

void LibraryFinder::pick (int row)
{
    if (row < 0 || row >= (int) hits.size())
        return;
    // A copy, because close() empties hits before the callback runs.
    const auto hit = hits[(size_t) row];
    close();
    if (onPicked != nullptr)
        onPicked (hit);
}

void LibraryFinder::place (juce::Rectangle<int> fieldRow, juce::Rectangle<int> listArea)
{
    if (! listShown)
    {
        setVisible (! fieldRow.isEmpty());
        setBounds (fieldRow);
        return;
    }
    // Without a row of its own the field borrows the top of the list area.
    const auto fieldBounds = fieldRow.isEmpty() ? listArea.withHeight (std::min (fieldHeight, listArea.getHeight())) : fieldRow;
    const int top = fieldBounds.getBottom() + listGap;
    // Five hits want 12 + 20 + 150 = 182. No hits still count as one row, giving 62, which is also
    // the least height below, even where the area has less room.
    const int wanted = 2 * listPadding + statusHeight + std::max ((int) hits.size(), 1) * rowHeight;
    const int height = std::max (std::min (wanted, listArea.getBottom() - top), 2 * listPadding + statusHeight + rowHeight);
    setVisible (true);
    setBounds (fieldBounds.getUnion ({ fieldBounds.getX(), top, fieldBounds.getWidth(), height }));
}

juce::Rectangle<int> LibraryFinder::getListPanelBounds() const
{
    if (! listShown)
        return {};
    // Assumes the field is fieldHeight tall, as place() measures the gap from the bottom of the
    // row it was given.
    return getLocalBounds().withTrimmedTop (fieldHeight + listGap);
}

//==============================================================================
void LibraryFinder::paint (juce::Graphics& g)
{
    const auto panel = getListPanelBounds();
    if (panel.isEmpty())
        return;
    const auto r = panel.toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (r.translated (0.0f, 2.0f), 8.0f);
    g.setColour (juce::Colour (0xff141515));
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.6f));
    g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);

    // What the list holds, under it.
    auto status = panel.reduced (12, listPadding).removeFromBottom (statusHeight - 4);
    juce::String text;
    // The empty query is tested first, so a blank field shows the hint and not the message about
    // no match. A cut list reads "200+ matches: type more to narrow it".
    if (NameQuery (field.getText()).isEmpty())
        text = "Type part of a name: every word must appear in it.";
    else if (hits.empty())
        text = "Nothing in the library has that name.";
    else
        text = juce::String ((int) hits.size()) + (more ? "+" : "") + (hits.size() == 1 ? " match" : " matches")
               + (more ? ": type more to narrow it" : ", A to Z");
    g.setColour (CreateStyle::textSecondary().withAlpha (0.86f));
    g.setFont (marivolute::ui::makeUiFont (11.0f, false));
    g.drawFittedText (text, status, juce::Justification::centredLeft, 1);
}

void LibraryFinder::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children because the field's own background would cover it.
    const auto f = field.getBounds().toFloat();
    const float side = 13.0f;
    paintMagnifier (g, { f.getX() + 9.0f, f.getCentreY() - side / 2.0f, side, side },
                    field.hasKeyboardFocus (true) ? CreateStyle::accent() : CreateStyle::textSecondary().withAlpha (0.9f));
}

void LibraryFinder::resized()
{
    auto r = getLocalBounds();
    auto top = r.removeFromTop (std::min (fieldHeight, r.getHeight()));
    if (listShown)
    {
        // At most a third of the width: a finder 300 wide gives the button 26, the gap 4 and the
        // field 270, while one 60 wide gives the button 20.
        closeButton.setBounds (top.removeFromRight (std::min (fieldHeight, top.getWidth() / 3)));
        top.removeFromRight (4);
    }
    field.setBounds (top);
    const auto panel = getListPanelBounds();
    // The list ends 22 above the panel's bottom, just where the status text begins. A panel of 182
    // leaves it 154, enough for five rows of 30.
    list.setBounds (panel.isEmpty() ? juce::Rectangle<int>()
                                    : panel.reduced (listPadding).withTrimmedBottom (statusHeight - listPadding + 2));
}

bool LibraryFinder::keyPressed (const juce::KeyPress& key)
{
    // For Escape pressed outside the field, which has its own handler. While closed the key is
    // passed on.
    if (key == juce::KeyPress::escapeKey && listShown)
    {
        close();
        return true;
    }
    return false;
}

bool LibraryFinder::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Up and Down in the field walk the list, as they do in the list.
    const bool up = key == juce::KeyPress::upKey, down = key == juce::KeyPress::downKey;
    if (! listShown || hits.empty() || ! (up || down))
        return false;
    // Stops at either end without wrapping; with nothing selected, both keys land on the first
    // row.
    const int row = juce::jlimit (0, (int) hits.size() - 1, list.getSelectedRow() + (down ? 1 : -1));
    list.selectRow (row);
    return true;
}

void LibraryFinder::focusOfChildComponentChanged (FocusChangeType)
{
    // Focus moving between the field, the list and the close button keeps the list open.
    if (hasKeyboardFocus (true))
    {
        // A click into the field opens the list.
        if (! listShown && field.hasKeyboardFocus (false))
            open();
        return;
    }
    // Focus went to another control: the list closes. A window that loses
    // the system's focus keeps its focused control, and the list with it.
    if (listShown && juce::Component::getCurrentlyFocusedComponent() != nullptr)
        close();
}

//==============================================================================
int LibraryFinder::getNumRows()
{
    return (int) hits.size();
}

void LibraryFinder::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows past the end.
    if (row < 0 || row >= (int) hits.size())
        return;
    const auto& hit = hits[(size_t) row];
    if (selected)
    {
        g.setColour (CreateStyle::accent().withAlpha (0.22f));
        g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 1.0f, (float) width, (float) height - 2.0f), 4.0f);
    }
    auto r = juce::Rectangle<int> (8, 0, std::max (width - 16, 0), height);
    const auto kind = kindText (hit, lists);
    g.setFont (marivolute::ui::makeUiFont (11.0f, false));
    // Measured in the font just set, and held to half the row so that a long kind can't push out
    // the name. The name gets what is left.
    const int kindWidth = std::min (r.getWidth() / 2, g.getCurrentFont().getStringWidth (kind) + 4);
    g.setColour (CreateStyle::textSecondary());
    g.drawFittedText (kind, r.removeFromRight (kindWidth), juce::Justification::centredRight, 1);
    g.setColour (CreateStyle::textPrimary());
    g.setFont (marivolute::ui::makeUiFont (13.0f, true));
    // A long name is squeezed to no less than 80 percent of its width before it is cut short.
    g.drawFittedText (hit.name, r.withTrimmedRight (8), juce::Justification::centredLeft, 1, 0.8f);
}

void LibraryFinder::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    pick (row);
}

void LibraryFinder::returnKeyPressed (int row)
{
    // Return while the list has focus; in the field it arrives through onReturnKey.
    pick (row);
}
} // namespace marivolute::create
