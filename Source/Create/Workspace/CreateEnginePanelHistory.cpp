// Back on CreateEnginePanel: through the navigator's history, else one
// level up on the page shown; and where the Back affordance sits.

#include "CreateEnginePanel.h"

#include "CoreFamilies.h"
#include "EngineProfileLayout.h"
#include "PaintingKit.h"

namespace marivolute::create
{
void CreateEnginePanel::goBack()
{
    if (navigator.back())
        return;

    if (view.page == enginesPage && view.profileOpen)
    {
        view.profileOpen = false;
        wheelAccumulator = 0.0f;
        enginesPageView.ensureSelectedEngineVisible (false);
        resized();
        repaint();
    }
    else if (view.page == assetsPage && view.assetCategory >= 0)
        assetsPageView.closeAssetCategory();
    else if (view.page == coresPage && view.coreFamily >= 0)
        coresPageView.stepBackOnCoresPage();
}

juce::Rectangle<int> CreateEnginePanel::getBackButtonBounds() const
{
    const bool innerLevel = (view.page == enginesPage && view.profileOpen) || (view.page == assetsPage && view.assetCategory >= 0)
                            || (view.page == coresPage && view.coreFamily >= 0);
    if (navigator.history.empty() && ! innerLevel)
        return {};

    const bool wide = view.page == assetsPage && view.assetCategory >= 0 && (navigator.hasDraftReturnEntry() || assetsPageView.hasProfileReturnEntry());
    const int w = wide ? 58 : 44;

    // Over the engine profile or an open core's detail: in the end slot of
    // the header card, so Back stays inside the card it belongs to.
    juce::Rectangle<int> s;
    if (enginesPageView.isProfileShown())
        s = computeSectionCardLayout (getProfileLayout (enginesPageView.getProfileViewBounds()).title, 44, true, true).endAction;
    else if (const auto header = coreDetail->getCoreDetailHeaderBounds(); ! header.isEmpty())
        s = computeSectionCardLayout (header, 44, true, true).endAction;
    if (! s.isEmpty())
    {
        const int d = std::min (s.getWidth(), w);
        const int h = std::min (s.getHeight(), 22);
        return { s.getX() + s.getWidth() - d + (d - w) / 2, s.getY() + (s.getHeight() - h) / 2, w, h };
    }

    const auto c = getInsetContentBounds (*this);
    const int cw = std::max (c.getWidth() - 20, 0);
    const int m = std::min (cw, w + 2);
    const int x = c.getX() + 10 + (cw - m) + (m - w) / 2;
    const int y = c.getY() + 8 + (std::min (std::max (c.getHeight() - 16, 0), 20) - 18) / 2;
    return { x, y, w, 18 };
}

} // namespace marivolute::create
