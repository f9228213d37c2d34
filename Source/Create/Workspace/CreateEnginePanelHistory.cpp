// Back on CreateEnginePanel: through the navigator's history, else one
// level up on the page shown.

#include "CreateEnginePanel.h"

namespace marivolute::create
{
void CreateEnginePanel::goBack()
{
    if (context.navigator.back())
        return;

    if (context.view.page == enginesPage && context.view.profileOpen)
    {
        context.view.profileOpen = false;
        frame.resetWheel();
        enginesPageView.ensureSelectedEngineVisible (false);
        resized();
        repaint();
    }
    else if (context.view.page == assetsPage && context.view.assetCategory >= 0)
        assetsPageView.closeAssetCategory();
    else if (context.view.page == coresPage && context.view.coreFamily >= 0)
        coresPageView.stepBackOnCoresPage();
}
} // namespace marivolute::create
