#pragma once

#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace marivolute::create
{
/** Where the parts of an open core's detail sit inside its bounds. One
    layout serves every painter and every hit test of the detail, so what is
    clicked is what is drawn. */
struct CoreDetailLayout
{
    /** The area used: at most 1280 px wide, centred. */
    juce::Rectangle<int> content;
    juce::Rectangle<int> header;
    juce::Rectangle<int> stageStrip;
    /** The 22 px banner of the selected stage. */
    juce::Rectangle<int> stageBanner;
    juce::Rectangle<int> visual;
    /** A 12 px row under the picture. */
    juce::Rectangle<int> captionRow;
    juce::Rectangle<int> controls;
    /** The card drawn behind the whole detail. */
    juce::Rectangle<int> frame;
    /** Too little height for the smallest picture and controls together. */
    bool compactHeight = false;
};

/** The header card's height in every width class: its text above the
    card's 34 px action row. */
constexpr int coreDetailHeaderHeight = 68;

/** Rows from the top of the content, by width class (under 360, under 620,
    else); every row is cut to what remains, never negative. */
CoreDetailLayout computeCoreDetailLayout (juce::Rectangle<int> bounds);

/** Card 0..4 of the stage strip: one centred row of five with 4 px gaps;
    empty for any other index. */
juce::Rectangle<int> getStageCardBounds (juce::Rectangle<int> strip, int index);

/** The inner area of a card or picture: empty when 23 px wide or less or
    under 48 px high; else inset 13 x 10 px when taller than 109 px, 8 x 4
    px otherwise. */
juce::Rectangle<int> getTuningControlAreaBounds (juce::Rectangle<int> r);

/** The narrowest "Duplicate to edit" tab that still shows its caption. */
constexpr int duplicateTabMinimumWidth = 100;

/** The "Duplicate to edit" tab in the header of a factory core's detail:
    the header's wide action slot, or in a header too narrow for one up to
    126 px of its action row left of the other actions, 3 px lower and 6 px
    shorter; empty for a compact detail or where even that row has less
    than duplicateTabMinimumWidth. */
juce::Rectangle<int> getFactoryCoreDuplicateTabBounds (juce::Rectangle<int> detailBounds);

/** Narrower than 220 px: the detail shows only its notice. */
bool isCompactWidth (juce::Rectangle<int> r);

/** The module id of the macro LFO, whose stage is edited by its own editor. */
inline constexpr const char* macroLfoModuleId = "motion.macro_lfo";

/** The catalogue keys of the stage's module that get tuning cards, in
    catalogue order, without the LFO shape's own keys; none for a stage out
    of range, an unknown module or the macro LFO. */
std::vector<juce::String> getEditableTuningKeys (const UserCoreEntry& core, int stage);

/** The tuning cards of the stage (at most five) in the detail laid out in
    bounds: one column, or two of 42 px high cards when the controls are at
    least 520 px wide and there are two or more, under a 16 px caption band. */
std::vector<juce::Rectangle<int>> getTuningControlBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core,
                                                          int stage);

/** The design heights of the whole detail by the inset content width, and
    how far it scrolls inside insetBounds (0 under 220 px wide). */
int coreDetailDesignHeight (int insetWidth);
int coreDetailScrollRange (juce::Rectangle<int> insetBounds);

/** Stage card 0..4 (Movement to Output) of the core detail laid out in
    bounds; empty for other indices. */
juce::Rectangle<int> getRecipeStageCardBounds (juce::Rectangle<int> bounds, int stageIndex);
} // namespace marivolute::create
