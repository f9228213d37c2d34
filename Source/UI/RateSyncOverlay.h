#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

namespace marivolute::ui
{
/** One musical division of a tab: its name, length in quarter-note beats and
    the LFO rate it gives at the stored tempo. */
struct RateSyncRow
{
    juce::String label;
    double beats = 0.0;
    double hz = 0.0;
    bool inRange = false;
    bool isCurrent = false;
};

/** The tempo-sync chooser of the Rate knob: a dimmed cover over the editor
    with a card of three tabs (straight, triplet, dotted divisions) beside
    the knob. It knows no parameters: the owner receives the chosen rate in
    Hz and deletes the pop-up when told to dismiss it. */
class RateSyncOverlay : public juce::Component
{
public:
    RateSyncOverlay();

    std::function<void (double)> onRateSelected;
    std::function<void()> onDismiss;

    /** Rebuilds the tabs for a tempo, the current rate and the Rate range,
        and shows the first tab that holds a current division. A division is
        current when isCurrentRate says so (the owner knows the knob's grid:
        a division is current when choosing it would leave the knob where it
        is); without it, when its rate lies within 0.01 Hz of current. */
    void setTempoAndRange (double bpm, double current, double minHz, double maxHz,
                           const std::function<bool (double hz)>& isCurrentRate = {});

    /** The point the card is placed against (the Rate knob's centre). */
    void setAnchor (juce::Point<int> point) { anchor = point; }

    /** The row of the tab shown under a point, or -1. */
    int rowAt (juce::Point<int> point) const;

    const std::vector<RateSyncRow>& getRows (int tab) const;
    int getColumn() const noexcept { return column; }
    juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }

    static constexpr int cardWidth = 220;
    static constexpr int rowHeight = 22;
    static constexpr int rowsTop = 56;
    static constexpr int tabWidth = cardWidth / 3;

    /** The card keeps the height of the longest tab, so switching tabs
        never moves the tabs from under the pointer. */
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    const std::vector<RateSyncRow>& shownRows() const { return getRows (column); }

    double bpm = 120.0;
    std::vector<RateSyncRow> straightRows, tripletRows, dottedRows;
    int column = 0;
    int hoverIndex = -1;
    juce::Point<int> anchor;
    juce::Rectangle<int> cardBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateSyncOverlay)
};
} // namespace marivolute::ui
