#pragma once

#include "Create/Model/DraftReview.h"

#include <juce_graphics/juce_graphics.h>
#include <vector>

/** The Review step's geometry and wording: where the artwork card, the
    summary rows, the footer and the save button go, the order of the rows,
    each row's slot and the texts a row shows. Pure; the page painter and the
    placement of the row buttons share them so each button stands on its row. */
namespace marivolute::create
{
struct ReviewPageLayout
{
    /** Empty unless wide. */
    juce::Rectangle<int> art;
    juce::Rectangle<int> rows;
    juce::Rectangle<int> footer;
    juce::Rectangle<int> saveButton;
    /** At least 640 px wide. */
    bool wide = false;
};

/** Splits the area (what is left below the page title) and takes all of it. */
ReviewPageLayout computeReviewLayout (juce::Rectangle<int>& area);

/** Blockers, then polish rows, then ready rows, each in review order; the
    wide layout leaves a ready "name" row out (the artwork card shows it). */
std::vector<const ReviewItem*> getOrderedReviewItems (const ReviewSummary& review, bool wide);

/** Each row's rectangle: below the 32 px "ENGINE SUMMARY" label, each
    clamp((rows.h - 32) / count, 30, 60) high while room is left. */
std::vector<juce::Rectangle<int>> layoutReviewRows (juce::Rectangle<int> rows, int count);

/** The row's title with " / Required" or " / Optional". */
juce::String reviewRowTitle (const ReviewItem& item);
/** The row's detail, or the page's own wording for a few keys. */
juce::String reviewRowDetail (const ReviewItem& item);
/** The fix button of a row that needs action: 48 x 28 centred in the row's
    last min(width, 52) px. */
juce::Rectangle<int> reviewFixButtonBounds (juce::Rectangle<int> row);

/** An empty name, or "Untitled Engine" in any letter case (trimmed): the
    name still has to be replaced. */
bool isDefaultEngineName (const juce::String& name);
} // namespace marivolute::create
