#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <vector>

/** Where the guided setup of a draft puts things: the frame (identity row,
    step strip, page), the strip's Back, chips and Next, and the controls of
    each step's page. Pure integer arithmetic on rectangles in panel
    coordinates; no width or height ever comes out negative. The panel's
    layoutSetupFlow places its controls from these, and the page painters
    paint at the same rectangles. */
namespace marivolute::create
{
/** The setup's frame in a panel of that size: 12 px from the sides, 10 from
    top and bottom, at most 1080 wide and then centred. */
juce::Rectangle<int> setupFrameArea (juce::Rectangle<int> panelBounds);

struct SetupFrameLayout
{
    juce::Rectangle<int> area;
    /** Steps "2 Visuals" and "3 Details" only; else empty. */
    juce::Rectangle<int> identityRow;
    juce::Rectangle<int> strip;
    /** What the page painter gets: below the strip to the bottom, its top
        band holding the page's heading. */
    juce::Rectangle<int> page;
    /** The page less its 54 px heading band: where the page's controls go. */
    juce::Rectangle<int> controls;
};

SetupFrameLayout computeSetupFrame (juce::Rectangle<int> panelBounds, int setupStep);

/** Undo and Redo at the right of the page's heading row (none where the
    page is too narrow to keep its title beside them). */
std::array<juce::Rectangle<int>, 2> undoRedoBounds (juce::Rectangle<int> page);

/** The name editor beside the identity row's thumbnail and caption. */
juce::Rectangle<int> identityNameEditorBounds (juce::Rectangle<int> identityRow);
/** The "ENGINE NAME" caption of the identity row. */
juce::Rectangle<int> identityCaptionBounds (juce::Rectangle<int> identityRow);

struct StepStripLayout
{
    juce::Rectangle<int> back;
    std::array<juce::Rectangle<int>, 4> chips;
    juce::Rectangle<int> next;
};

/** Back, the four step chips and Next in the strip; Next empty when it is
    not shown (the review step). */
StepStripLayout layoutStepStrip (juce::Rectangle<int> strip, bool withNext);

/** The two core count cards at the top of the area: side by side in areas
    at least 220 x 120, else stacked. */
std::array<juce::Rectangle<int>, 2> splitCoreCountCards (juce::Rectangle<int> area);

/** The visible asset group buttons of the Visuals step, in display order:
    two or three columns from the top of the page, short rows centred. */
std::vector<juce::Rectangle<int>> layoutAssetGroupGrid (juce::Rectangle<int> page, int buttonCount);

struct DetailsEditorLayout
{
    juce::Rectangle<int> description, tags;
    /** Under 188 px of page: tighter margins and labels. */
    bool compact = false;
};

DetailsEditorLayout layoutDetailsEditors (juce::Rectangle<int> page);

/** The panel import button (its card) of the panel art sub-steps. */
juce::Rectangle<int> panelImportCardBounds (juce::Rectangle<int> page);

struct CanvasSizeLayout
{
    std::array<juce::Rectangle<int>, 6> profiles;
    /** The custom row under the grid; the three controls are empty unless
        the canvas is custom. */
    juce::Rectangle<int> customRow;
    juce::Rectangle<int> widthEditor, heightEditor, applyButton;
};

CanvasSizeLayout layoutCanvasSizePage (juce::Rectangle<int> page, bool customCanvas);
} // namespace marivolute::create
