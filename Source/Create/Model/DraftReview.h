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

struct ReviewItem
{
    /** "name", "canvas", "backpanels", "lanes", "readouts" or "profile". */
    juce::String key;
    juce::String title;
    juce::String detail;
    ReviewStatus status = ReviewStatus::ready;
    /** A panel's shape is not the canvas's; the detail says what the
        faceplate makes of it. Only on the "backpanels" row. */
    bool panelMisfit = false;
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
