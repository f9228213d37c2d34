#pragma once

#include "Create/Model/LibrarySearch.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

namespace marivolute::create
{
/** The library's search: a field over a list of what it finds by name
    (engines, factory and user cores, pictures) in natural order. The field
    sits in a row of its own at the top of every library page; a click into
    it, a keystroke, Ctrl+F or the actions menu opens the list under it, over
    the page, and each keystroke searches again. A click (or Return) on a row
    shows that card on its page. The list closes with Escape, a pick, its
    close button or a press elsewhere, and the field empties with it, so text
    in the field always belongs to an open list. On a panel with no row for
    the field, the field shows only while the list is open, above it. It
    reads the lists it is handed at every search (they outlive it). Message
    thread only. */
class LibraryFinder final : public juce::Component, private juce::ListBoxModel, private juce::KeyListener
{
public:
    struct Lists
    {
        /** The Engines page's list, which its refresh replaces rather than changes. */
        const std::shared_ptr<const std::vector<CreateEngineListItem>>* engines = nullptr;
        /** The user's cores as they stand at each search: a refresh may
            hand out a different list. */
        std::function<const std::vector<UserCoreEntry>&()> userCores;
        /** The Assets page's list, which its refresh replaces rather than changes. */
        const std::shared_ptr<const std::vector<CreateAssetListItem>>* pictures = nullptr;
    };
    explicit LibraryFinder (Lists listsToSearch);
    ~LibraryFinder() override;

    /** A row was picked: the list has closed; show the card. */
    std::function<void (const LibraryHit&)> onPicked;
    /** The list opened or closed: the owner places the finder again. */
    std::function<void()> onOpenChanged;

    /** Opens the list with the field focused and its text selected. */
    void open();
    /** Closes the list and empties the field. */
    void close();
    bool isOpen() const noexcept { return listShown; }
    /** Searches again (a keystroke, or the lists changed). */
    void search();

    /** Where it lies on its owner: the field's own row (empty where the page
        has none) and, while the list is open, the area the list may take
        under the field (the field takes its top where it has no row). */
    void place (juce::Rectangle<int> fieldRow, juce::Rectangle<int> listArea);

    juce::TextEditor& getField() noexcept { return field; }
    const std::vector<LibraryHit>& getHits() const noexcept { return hits; }
    /** Picks the row, as a click on it does. */
    void pick (int row);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** At most this many rows are listed: a query that finds more says so. */
    static constexpr size_t maxRows = 200;
    static constexpr int fieldHeight = 26;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    void setListShown (bool shown);
    /** The list's panel under the field, empty while closed. */
    juce::Rectangle<int> getListPanelBounds() const;

    Lists lists;
    juce::TextEditor field;
    juce::ListBox list { "Found", this };
    juce::TextButton closeButton;
    std::vector<LibraryHit> hits;
    bool more = false, listShown = false, closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryFinder)
};
} // namespace marivolute::create
