// Back on CreateEnginePanel: through the navigator's history, else one
// level up on the page shown.

#include "CreateEnginePanel.h"

namespace marivolute::create
{
void CreateEnginePanel::goBack()
{
    if (navigator.back())
        return;

    if (view.page == enginesPage && view.profileOpen)
    {
        view.profileOpen = false;
        frame.resetWheel();
        enginesPageView.ensureSelectedEngineVisible (false);
        resized();
        repaint();
    }
    else if (view.page == assetsPage && view.assetCategory >= 0)
        assetsPageView.closeAssetCategory();
    else if (view.page == coresPage && view.coreFamily >= 0)
        coresPageView.stepBackOnCoresPage();
}
} // namespace marivolute::create
