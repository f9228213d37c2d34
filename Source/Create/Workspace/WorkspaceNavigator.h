#pragma once

#include "WorkspaceViewState.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace marivolute::create
{
/** Where the engine workspace stands and how it got there: the view shown
    (one value), the history Back returns through, and the slide of a paged
    grid from one page to the next. Every jump from one page to another is
    made here: the pages build the view they want and say how to get there;
    the navigator keeps the history and tells its sink what happened. It
    knows neither the panel nor the session. Message thread. */
class WorkspaceNavigator
{
public:
    /** What the navigator tells the workspace that shows it. */
    class Sink
    {
    public:
        virtual ~Sink() = default;
        /** A draft waits, set aside, while the library is browsed. */
        virtual bool isDraftSuspended() const = 0;
        /** The open draft is set aside for a jump into the library. */
        virtual void suspendDraft() = 0;
        /** The draft set aside is taken back (Back from the library). */
        virtual void resumeDraft() = 0;
        /** The draft's walk shows again at the view's step; resumed when it
            came back from the library with its slot choices. */
        virtual void draftShown (bool resumed) = 0;
        /** The view jumped: what scrolls starts over. */
        virtual void viewJumped() = 0;
        /** The library page shown may have changed. */
        virtual void sectionChanged() = 0;
        /** Read the session again and show the view. */
        virtual void refresh() = 0;
    };

    /** How a jump between library views treats the history. */
    enum class Jump
    {
        page,     ///< a page of the page bar: the history starts over, with the way back to a waiting draft
        remember, ///< Back returns to the view left; a core pick ends
        forget    ///< the history starts over
    };

    /** clock gives the milliseconds the slide is timed by. */
    explicit WorkspaceNavigator (std::function<double()> clock);

    /** Set once by the workspace that shows the view; it outlives the jumps. */
    void setSink (Sink& s) noexcept { sink = &s; }

    WorkspaceView view;
    std::vector<WorkspaceViewState> history;

    //==============================================================================
    /** Shows target's library view (the setup part stays as it is). */
    void goTo (const WorkspaceView& target, Jump mode);
    /** Sets the open draft aside and shows target's library view; Back
        returns to the draft at target's setup step, sub-step and slot
        choices. slot names the slot whose core is picked, -1 for none. */
    void jumpFromDraft (const WorkspaceView& target, int slot = -1);
    /** Returns to the newest history entry: false when there is none. */
    bool back();
    /** A draft was opened from the library: the history starts over and the
        walk shows at step (its first sub-step at step 0; -1 keeps the step
        the draft opened at). */
    void enterDraft (int step);
    /** The Cores page with coreId shown in its family; Back returns here.
        Nothing happens for an id no family holds. */
    void selectFactoryCore (uint8_t coreId);

    /** Remembers the view shown; beyond eight entries the oldest goes. */
    void pushView();
    /** Some entry returns to a suspended draft. */
    bool hasDraftReturnEntry() const;

    //==============================================================================
    // The core pick: the Cores page picks the core of a slot of the draft set
    // aside. A jump from the draft that names a slot starts it; a remembered
    // jump, the return to the draft and a draft opened end it.
    bool isPickingCore() const noexcept { return pickSlot >= 0; }
    /** The slot the core is picked for (0 or 1), -1 while no pick runs. */
    int getPickSlot() const noexcept { return pickSlot; }
    /** The lane an edit of a core is heard on: the picked slot's while a
        pick runs, else fallback. */
    int getPickLaneOr (int fallback) const noexcept { return pickSlot >= 0 ? pickSlot : fallback; }
    /** A core was picked (null id: a factory core): the draft-return entries
        that carry the slot as chosen follow it. The entries a pick makes
        start unchosen and stay so. */
    void notePickedCore (const juce::Uuid& userCoreId);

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
    /** The library part of target becomes the view's; the sink hears of it. */
    void arrive (const WorkspaceView& target);

    std::function<double()> clock;
    Sink* sink = nullptr;
    int pickSlot = -1;
};
} // namespace marivolute::create
