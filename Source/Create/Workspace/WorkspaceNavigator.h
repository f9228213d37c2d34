#pragma once

#include "WorkspaceViewState.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

namespace marivolute::create
{
/** Where the engine workspace stands and how it got there: the view shown
    (one value), the history Back returns through, and the slide of a paged
    grid from one page to the next. The pages read and write the view; the
    panel runs the slide's timer and repaints. Message thread. */
class WorkspaceNavigator
{
public:
    /** clock gives the milliseconds the slide is timed by. */
    explicit WorkspaceNavigator (std::function<double()> clock);

    WorkspaceView view;
    std::vector<WorkspaceViewState> history;

    /** Remembers the view shown; beyond eight entries the oldest goes. */
    void pushView();
    /** Some entry returns to a suspended draft. */
    bool hasDraftReturnEntry() const;

    //==============================================================================
    // Page slide: the grid slid, the page it left, the direction (1 on,
    // -1 back) and when it started.
    juce::String slideGridId;
    int slideFromPage = 0;
    int slideDirection = 0;
    double slideStartMs = 0.0;

    /** Starts a slide; false (nothing starts) for no grid or the same page. */
    bool startPageSlide (const juce::String& gridId, int fromPage, int toPage);
    bool isPageSlideActive() const;
    bool isGridSliding (const juce::String& gridId) const;
    float getPageSlideProgress() const;
    /** One timer step: true while the slide runs; its end clears it. */
    bool tickPageSlide();

private:
    std::function<double()> clock;
};
} // namespace marivolute::create
