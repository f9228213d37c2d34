// Back on CreateEnginePanel: through the navigator's history, else one
// level up on the page shown.

#include "CreateEnginePanel.h"

namespace marivolute::create
{
void CreateEnginePanel::goBack()
{
    if (context.navigator.back())
        return;

    getShownPage().stepBack();
}
} // namespace marivolute::create
