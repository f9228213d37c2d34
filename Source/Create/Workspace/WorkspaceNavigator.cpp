/*
 * Holds the shown view, a bounded history for going back, and the timing of the page slide. Each
 * jump updates the history and the view, then notifies the sink, which must be set beforehand. A
 * draft-return entry in the history leads back to a suspended draft instead of a library page.
 */
#include "WorkspaceNavigator.h"

#include "CoreFamilies.h"
#include "WorkspaceGrid.h"

#include <utility>

namespace marivolute::create
{
namespace
{
constexpr size_t historyCapacity = 8;
constexpr int coresPageIndex = 2;
} // namespace

WorkspaceNavigator::WorkspaceNavigator (std::function<double()> c) : clock (std::move (c))
{
}

void WorkspaceNavigator::arrive (const WorkspaceView& target)
{
    // Only the library part is replaced; the setup step and sub-step stay as they are.
    static_cast<WorkspaceLibraryView&> (view) = target;
    sink->viewJumped();
}

void WorkspaceNavigator::goTo (const WorkspaceView& target, Jump mode)
{
    jassert (sink != nullptr);
    // Jump::remember adds the current view to the history; other modes start it afresh. Jump::page
    // still leaves one draft-return entry while a draft is suspended, so back() can reach it.
    if (mode == Jump::remember)
    {
        pushView();
        pickSlot = -1;
    }
    else
    {
        history.clear();
        if (mode == Jump::page && sink->isDraftSuspended())
            history.push_back (WorkspaceView::draftReturn (view.setupStep, view.setupSubStep, view));
    }
    arrive (target);
    sink->sectionChanged();
    sink->refresh();
}

void WorkspaceNavigator::jumpFromDraft (const WorkspaceView& target, int slot)
{
    jassert (sink != nullptr);
    history.clear();
    history.push_back (WorkspaceView::draftReturn (target.setupStep, target.setupSubStep, target));
    arrive (target);
    // Negative slots become -1, meaning no pick; 0 stays 0 and anything above 1 becomes 1.
    pickSlot = slot < 0 ? -1 : juce::jmin (slot, 1);
    sink->suspendDraft();
    sink->sectionChanged();
    sink->refresh();
}

bool WorkspaceNavigator::back()
{
    jassert (sink != nullptr);
    if (history.empty())
        return false;
    const auto entry = history.back();
    history.pop_back();

    // Returning to a draft restores only the setup part of the view and reports draftShown() in
    // place of a section change and refresh.
    if (entry.isDraftReturn)
    {
        sink->resumeDraft();
        static_cast<WorkspaceSetupView&> (view) = entry;
        pickSlot = -1;
        sink->viewJumped();
        sink->draftShown (true);
        return true;
    }

    arrive (entry);
    sink->sectionChanged();
    sink->refresh();
    return true;
}

void WorkspaceNavigator::enterDraft (int step)
{
    jassert (sink != nullptr);
    // A negative step keeps the current one.
    if (step >= 0)
    {
        view.setupStep = step;
        if (step == 0)
            view.setupSubStep = 0;
    }
    pickSlot = -1;
    history.clear();
    sink->viewJumped();
    sink->draftShown (false);
}

void WorkspaceNavigator::selectFactoryCore (uint8_t coreId)
{
    const int family = coreFamilyOfCore (coreId);
    if (family < 0)
        return;
    // Changes a copy, so that goTo() can still push the old view.
    auto target = view;
    target.showLibraryPage (coresPageIndex);
    target.openCore (family, coreId, juce::Uuid::null());
    goTo (target, Jump::remember);
}

void WorkspaceNavigator::pushView()
{
    WorkspaceViewState e;
    static_cast<WorkspaceView&> (e) = view;
    history.push_back (e);
    // The ninth entry pushes out the oldest.
    if (history.size() > historyCapacity)
        history.erase (history.begin());
}

bool WorkspaceNavigator::hasDraftReturnEntry() const
{
    for (const auto& e : history)
        if (e.isDraftReturn)
            return true;
    return false;
}

void WorkspaceNavigator::notePickedCore (const juce::Uuid& userCoreId)
{
    if (pickSlot < 0)
        return;
    // Writes the id into the stored draft entry, so back() restores the draft with it.
    for (auto& entry : history)
        if (entry.isDraftReturn && entry.slotCoreChosen[pickSlot])
            entry.slotUserCoreIds[pickSlot] = userCoreId;
}
bool WorkspaceNavigator::startPageSlide (const juce::String& gridId, int fromPage, int toPage)
{
    if (gridId.isEmpty() || fromPage == toPage)
        return false;
    slideGridId = gridId;
    slideFromPage = fromPage;
    // Going from page 0 to 1 gives 1, going back gives -1.
    slideDirection = fromPage < toPage ? 1 : -1;
    slideStartMs = clock();
    return true;
}

bool WorkspaceNavigator::isPageSlideActive() const
{
    return slideGridId.isNotEmpty() && clock() - slideStartMs < pageSlideMs;
}

bool WorkspaceNavigator::isGridSliding (const juce::String& gridId) const
{
    return isPageSlideActive() && gridId.isNotEmpty() && gridId == slideGridId;
}

float WorkspaceNavigator::getPageSlideProgress() const
{
    return slideGridId.isEmpty() ? 1.0f : pageSlideProgress (clock() - slideStartMs);
}

// Returns true while the slide needs more ticks. At 100 ms it continues; at exactly 245 ms it ends
// and the grid id is cleared.
bool WorkspaceNavigator::tickPageSlide()
{
    if (slideGridId.isEmpty())
        return false;
    if (clock() - slideStartMs < pageSlideMs)
        return true;
    slideGridId.clear();
    slideFromPage = 0;
    return false;
}
} // namespace marivolute::create
