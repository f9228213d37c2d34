#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace marivolute::ui
{
/** The small slide-out drawer over the left end of the header. Closed, only
    its tab shows: the Create icon and a chevron handle. A press on the tab
    opens it (the panel slides right and the Help and bug-report icons grow
    and fade in); a second press closes it. It paints everything itself:
    its three image buttons are invisible hit areas that carry the click
    callbacks and the Create tooltip. Everything scales with the drawer's
    own height (56 at scale 1). Message thread only. */
class TopBarDrawer : public juce::Component,
                     public juce::TooltipClient,
                     private juce::Timer
{
public:
    TopBarDrawer();
    ~TopBarDrawer() override;

    /** The owner sets their onClick and tooltips. */
    juce::ImageButton createButton, helpButton, feedbackButton;

    /** The handle is painted, not a child: over it the drawer itself says
        what a click does (the icons answer for themselves). */
    juce::String getTooltip() override;

    /** The mouse as the drawer reads it outside its own events (default:
        the desktop's mouse, and whether a button is held on the drawer
        itself rather than on one of its buttons). Tests inject both. */
    std::function<juce::Point<int>()> mouseScreenPosition;
    std::function<bool()> mouseButtonDownOnDrawer;

    /** Told on every press that opens or closes the drawer, with whether it
        is opening: what the open panel covers can make room beside it. */
    std::function<void (bool opening)> onOpenChange;

    /** The violet accent, no button images, no tooltips; re-lays out. */
    void resetAccentColour();
    /** The drawer keeps its violet whatever the engine: the colour passed is
        recorded nowhere; only a drifted accent is reset. */
    void setAccentColour (juce::Colour);
    /** Sets the icon, panel and handle sizes (22, 150, 60); the scale itself
        comes from the height. */
    void setUiScale (float);
    void setDrawerEnabled (bool);

    static constexpr juce::uint32 accentArgb = 0xffb989ff;

    // State, for the owner's tests and the picture tool.
    float getProgress() const noexcept { return progress; }
    bool isShown() const noexcept { return shown; }
    bool isOpening() const noexcept { return opening; }
    bool isAnimating() const { return isTimerRunning(); }
    int getHoverIndex() const noexcept { return hoverIndex; }
    int getPressedIndex() const noexcept { return pressedIndex; }
    int getLabelIndex() const noexcept { return labelIndex; }
    float getHighlightAmount() const noexcept { return highlightAmount; }
    float getHandleHoverAmount() const noexcept { return handleHoverAmount; }
    juce::Colour getAccent() const noexcept { return accent; }

    /** s = max(height, 1) / 56. */
    float scale() const noexcept;
    /** The eased opening e. */
    float eased() const;
    juce::Rectangle<float> panelRect() const;
    juce::Rectangle<float> handleRect() const;

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One 60 Hz animation step; public so a test can drive the drawer tick by tick. */
    void timerCallback() override;

private:
    juce::ImageButton* button (int index);
    void relayout();
    void updateHoverIndex();
    void updateHandleHover();
    void startTimerIfStopped();
    juce::Point<int> localMouse() const;
    float reveal() const;
    void paintIcon (juce::Graphics&, int index, float iconScale, float fade) const;
    void paintBackdrop (juce::Graphics&, juce::Rectangle<float>, float amount, bool pressed, juce::Colour tint) const;
    void paintHandle (juce::Graphics&) const;

    int hoverIndex = -1, pressedIndex = -1, labelIndex = -1, highlightIndex = -1;
    bool labelPressed = false, highlightPressed = false;
    float highlightAmount = 0.0f, highlightTarget = 0.0f;
    float handleHoverAmount = 0.0f, handleHoverTarget = 0.0f;
    bool handlePressed = false, shown = false, opening = false, enabled = true;
    float progress = 0.0f;
    int iconSize = 0, panelWidth = 0, handleWidth = 0;
    juce::Colour accent { accentArgb };

    // Declared after the buttons, so they go first.
    std::unique_ptr<juce::Drawable> icons[3];
    std::unique_ptr<juce::Drawable> chevronRight, chevronLeft;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarDrawer)
};
} // namespace marivolute::ui
