#pragma once

#include "DockViewState.h"

#include <juce_graphics/juce_graphics.h>
#include <functional>

namespace marivolute::create::docklayout
{
/** The dock's geometry as pure functions of its size and state, in the
    dock's (frame) and the body content's (body) coordinates. Integer
    pixels; divisions truncate toward zero. */

/** A dock narrower or lower than this shows only the home card. */
constexpr int compactWidth = 280, compactHeight = 260;
constexpr int minContentHeight = 520;
constexpr int scrollBarThickness = 12;

bool isCompact (int width, int height) noexcept;

/** The dock's own children. */
struct Frame
{
    bool compact = false;
    juce::Rectangle<int> engineBuilderButton; // the compact dock's only button
    juce::Rectangle<int> viewport;
    juce::Rectangle<int> overlay; // the tour overlay: the whole dock
    juce::Rectangle<int> card;    // the tour card's reserved place; empty without the tour
};

/** tourActive: the tour runs, so the body gives room to its card once the
    body has more than 132 px. */
Frame computeFrame (int width, int height, bool tourActive) noexcept;

/** What the body's arrangement depends on. */
struct BodyInput
{
    int viewWidth = 0, viewHeight = 0;
    DockVisibility visibility;
    /** The height the control-layout map wants at a width, when it stands
        beside the inspector; none wants nothing. */
    std::function<int (int width)> topologyPreferredHeight;
};

/** Rectangles of the body's children (empty for the ones not shown) and how
    the viewport scrolls. */
struct Body
{
    bool scrollByDragging = false;
    /** True: the vertical bar shows whenever the content is taller than the
        view; false: never. */
    bool verticalScrollBar = false;
    juce::Rectangle<int> targetLabel, targetDetailLabel, allControlsButton;
    std::array<juce::Rectangle<int>, numInspectorTabs> tabButtons;
    juce::Rectangle<int> enginePanel, topologyPanel, soundChainPanel;
    std::array<juce::Rectangle<int>, numInspectorTabs> inspectorPanels;
    juce::Point<int> contentSize;
};

Body computeBody (const BodyInput& input);
} // namespace marivolute::create::docklayout
