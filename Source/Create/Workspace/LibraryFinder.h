#pragma once

#include "Create/Model/LibrarySearch.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

namespace marivolute::create
{
/** The library's search: a field over the list of what it finds by name
    (engines, factory and user cores, pictures) in natural order; each
    keystroke searches again, and a click (or Return) on a row shows that
    card on its page. It lies over the library page that opened it and
    closes with Escape, its Close button or a pick. It reads the lists it is
    handed at every search (they outlive it). Message thread only. */
class LibraryFinder final : public juce::Component, private juce::ListBoxModel
{
public:
    struct Lists
    {
        const std::vector<CreateEngineListItem>* engines = nullptr;
        const std::vector<UserCoreEntry>* userCores = nullptr;
        const std::vector<CreateAssetListItem>* pictures = nullptr;
    };
    explicit LibraryFinder (Lists listsToSearch);
    ~LibraryFinder() override;

    /** A row was picked: the finder has closed; show the card. */
    std::function<void (const LibraryHit&)> onPicked;
    std::function<void()> onClosed;

    /** Shows the finder with the query kept from last time, the field focused. */
    void open();
    void close();
    /** Searches again (a keystroke, or the lists changed). */
    void search();

    juce::TextEditor& getField() noexcept { return field; }
    const std::vector<LibraryHit>& getHits() const noexcept { return hits; }
    /** Picks the row, as a click on it does. */
    void pick (int row);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    /** At most this many rows are listed: a query that finds more says so. */
    static constexpr size_t maxRows = 200;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    Lists lists;
    juce::TextEditor field;
    juce::ListBox list { "Found", this };
    juce::TextButton closeButton { "Close" };
    std::vector<LibraryHit> hits;
    bool more = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryFinder)
};
} // namespace marivolute::create
