#pragma once

#include <functional>

#include "WorkspaceControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The card faces of the guided setup: the page intro, size and status
    rows, the one / two core cards with their topology picture, the core
    slot cards, the canvas profile cards with their shape glyph and the
    panel import cards with their action button. The setup pages lay real,
    transparent controls over them. Stateless; message thread, in paint. */
namespace marivolute::create
{
/** Title and up to two lines of text at the top of area; takes what it
    used (at most 44 px) and a further gap of up to 10 px off area. */
void paintSetupIntro (juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& title, const juce::String& text,
                      int titleRightReserve = 0);

/** A status row: orb in the state's colour, then label and value on two
    lines (rows over 23 px) or "label: value" on one. */
void paintSizeInfoRow (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, const juce::String& value,
                       int state);

/** A title starting with "Two" paints the two-core card. */
void paintCoreCountCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title,
                         const juce::String& description, bool selected, bool hovered);
void paintCoreCountPicture (juce::Graphics& g, juce::Rectangle<int> r, bool twoCores, juce::Colour colour, bool selected);
/** Nothing for arrows shorter than 4 px. */
void drawFlowArrow (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour);

void paintCoreSlotCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, const juce::String& name,
                        const juce::String& detail, bool chosen, bool sameRecipe);
/** Where a core slot card writes: the label and state in the left column and,
    from 78 px high, the name and detail (empty below that). */
struct CoreSlotCardText
{
    juce::Rectangle<int> labels, nameAndDetail;
};
CoreSlotCardText coreSlotCardTextBounds (juce::Rectangle<int> r);

void paintCanvasProfileCard (juce::Graphics& g, juce::Rectangle<int> r, const CanvasProfile& profile, bool selected,
                             bool hovered);
void paintCanvasShapeGlyph (juce::Graphics& g, juce::Rectangle<float> r, const CanvasProfile& profile, juce::Colour colour);
/** "Standard", "16:9" or "4:3" for the three profiles tiny cards shorten;
    else the profile's label. */
juce::String canvasProfileShortLabel (const CanvasProfile& profile);

/** The panel art a card previews, asked for at most side pixels across;
    a null image while it is being made. */
using PanelArtSource = std::function<juce::Image (int side)>;

/** The card of a panel art sub-step; statusLabel "Custom PNG" marks art of
    the user's own. The preview shows the panel art the draft will use (the
    supplied or the user's); without art, slider lines stand for the panel.
    Its action button comes last. */
void paintPanelImportCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title,
                           const juce::String& description, const juce::String& statusLabel, int state, bool secondPanel,
                           bool sizeChosen, const PanelArtSource& panelArt = {});
void paintPanelImportButton (juce::Graphics& g, juce::Rectangle<int> r, bool customPng, bool sizeChosen);
/** The colour of a panel import card's status line ("Required / Choose size
    first", "Polish / Factory base"): the review state's colour, the warning
    colour while no size is chosen. Always readable on the card. */
juce::Colour panelImportStatusColour (int state, bool customPng, bool sizeChosen);
/** "Replace", "Import" or "Choose Size". */
juce::String panelImportButtonCaption (bool customPng, bool sizeChosen);
} // namespace marivolute::create
