#include "WorkspaceNavigator.h"

#include "WorkspaceGrid.h"

#include <utility>

namespace marivolute::create
{
namespace
{
constexpr size_t historyCapacity = 8;
} // namespace

WorkspaceNavigator::WorkspaceNavigator (std::function<double()> c) : clock (std::move (c))
{
}

void WorkspaceNavigator::pushView()
{
    WorkspaceViewState e;
    static_cast<WorkspaceView&> (e) = view;
    history.push_back (e);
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

bool WorkspaceNavigator::startPageSlide (const juce::String& gridId, int fromPage, int toPage)
{
    if (gridId.isEmpty() || fromPage == toPage)
        return false;
    slideGridId = gridId;
    slideFromPage = fromPage;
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
