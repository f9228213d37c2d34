#include "LibraryFinder.h"

#include "Create/Look/CreateStyle.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
namespace
{
juce::String kindText (const LibraryHit& hit, const LibraryFinder::Lists& lists)
{
    switch (hit.kind)
    {
        case LibraryHit::Kind::engine:
        {
            const auto& e = (*lists.engines)[(size_t) hit.index];
            return e.isFactory ? "Factory engine" : "Your engine";
        }
        case LibraryHit::Kind::factoryCore: return "Core";
        case LibraryHit::Kind::userCore: return "Your core";
        case LibraryHit::Kind::picture: return "Picture - " + (*lists.pictures)[(size_t) hit.index].roleLabel;
    }
    return {};
}
} // namespace

LibraryFinder::LibraryFinder (Lists listsToSearch) : lists (listsToSearch)
{
    field.setMultiLine (false);
    field.setTextToShowWhenEmpty ("Find an engine, core or picture by name", CreateStyle::textSecondary().withAlpha (0.7f));
    field.setFont (marivolute::ui::makeUiFont (13.0f, false));
    field.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
    field.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderStrong());
    field.setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accent());
    field.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
    field.setTitle ("Find by name");
    field.onTextChange = [this] { search(); };
    field.onReturnKey = [this] { pick (std::max (list.getSelectedRow(), 0)); };
    field.onEscapeKey = [this] { close(); };
    addAndMakeVisible (field);

    list.setRowHeight (30);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setTitle ("Found");
    addAndMakeVisible (list);

    closeButton.setTooltip ("Close the search (Escape)");
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
    setWantsKeyboardFocus (false);
}

LibraryFinder::~LibraryFinder()
{
    list.setModel (nullptr);
}

void LibraryFinder::open()
{
    setVisible (true);
    toFront (false);
    search();
    field.grabKeyboardFocus();
    field.selectAll();
}

void LibraryFinder::close()
{
    if (! isVisible())
        return;
    setVisible (false);
    if (onClosed != nullptr)
        onClosed();
}

void LibraryFinder::search()
{
    static const std::vector<CreateEngineListItem> noEngines;
    static const std::vector<UserCoreEntry> noCores;
    static const std::vector<CreateAssetListItem> noPictures;
    auto found = findInLibrary (NameQuery (field.getText()), lists.engines != nullptr ? *lists.engines : noEngines,
                                lists.userCores != nullptr ? *lists.userCores : noCores,
                                lists.pictures != nullptr ? *lists.pictures : noPictures, maxRows + 1);
    more = found.size() > maxRows;
    found.resize (std::min (found.size(), maxRows));
    hits = std::move (found);
    list.updateContent();
    if (hits.empty())
        list.deselectAllRows();
    else
        list.selectRow (0, true, true);
    list.repaint();
    repaint();
}

void LibraryFinder::pick (int row)
{
    if (row < 0 || row >= (int) hits.size())
        return;
    const auto hit = hits[(size_t) row];
    setVisible (false);
    if (onPicked != nullptr)
        onPicked (hit);
}

//==============================================================================
void LibraryFinder::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff141515));
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.6f));
    g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);

    // What the list holds, under it.
    auto status = getLocalBounds().reduced (12, 8).removeFromBottom (16);
    juce::String text;
    if (NameQuery (field.getText()).isEmpty())
        text = "Type part of a name: every word must appear in it.";
    else if (hits.empty())
        text = "Nothing in the library has that name.";
    else
        text = juce::String ((int) hits.size()) + (more ? "+" : "") + (hits.size() == 1 ? " match" : " matches")
               + (more ? ": type more to narrow it" : ", A to Z");
    g.setColour (CreateStyle::textSecondary().withAlpha (0.8f));
    g.setFont (marivolute::ui::makeUiFont (11.0f, false));
    g.drawFittedText (text, status, juce::Justification::centredLeft, 1);
}

void LibraryFinder::resized()
{
    auto r = getLocalBounds().reduced (10, 8);
    auto top = r.removeFromTop (28);
    closeButton.setBounds (top.removeFromRight (std::min (56, top.getWidth() / 3)));
    top.removeFromRight (6);
    field.setBounds (top);
    r.removeFromTop (6);
    r.removeFromBottom (20);
    list.setBounds (r);
}

bool LibraryFinder::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return false;
}

//==============================================================================
int LibraryFinder::getNumRows()
{
    return (int) hits.size();
}

void LibraryFinder::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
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
    const int kindWidth = std::min (r.getWidth() / 2, g.getCurrentFont().getStringWidth (kind) + 4);
    g.setColour (CreateStyle::textSecondary());
    g.drawFittedText (kind, r.removeFromRight (kindWidth), juce::Justification::centredRight, 1);
    g.setColour (CreateStyle::textPrimary());
    g.setFont (marivolute::ui::makeUiFont (13.0f, true));
    g.drawFittedText (hit.name, r.withTrimmedRight (8), juce::Justification::centredLeft, 1, 0.8f);
}

void LibraryFinder::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    pick (row);
}

void LibraryFinder::returnKeyPressed (int row)
{
    pick (row);
}
} // namespace marivolute::create
