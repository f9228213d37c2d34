#pragma once

#include "EngineDraft.h"

/** The six-row checklist a draft passes before it is saved as a library
    engine. Pure reading of the draft. */

enum class ReviewStatus : int
{
    ready = 0,
    polish = 1,
    blocker = 2
};

/** What the faceplate shows as the panel, as the review names it. */
enum class PanelShown : int
{
    none = 0,    // another row, or no panel to show
    supplied,    // the supplied panel, on the canvas it is made for
    drawn,       // a panel the faceplate draws, the supplied one not fitting the canvas
    fitted,      // the user's picture, of the canvas's shape
    stretched    // the user's picture, of another shape, stretched over the canvas
};

struct ReviewItem
{
    /** "name", "canvas", "backpanels", "lanes", "readouts" or "profile". */
    juce::String key;
    juce::String title;
    juce::String detail;
    ReviewStatus status = ReviewStatus::ready;
    /** What the panel shown is; the detail names it. Only on the
        "backpanels" row. */
    PanelShown panel = PanelShown::none;
};

struct ReviewSummary
{
    /** Blockers first, then polish rows, then ready rows; checklist order
        within each. */
    std::vector<ReviewItem> items;
    int completedCount = 0; // rows that are not blockers
    int totalCount = 0;
    bool canSave = false;
};

/** The checklist of a draft; no draft gives an empty summary that cannot
    be saved. */
ReviewSummary reviewEngineDraft (const EngineDraft* draft);
