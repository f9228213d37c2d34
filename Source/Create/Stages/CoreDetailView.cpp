#include "CoreDetailView.h"

namespace marivolute::create
{
std::unique_ptr<CoreDetail> makeCoreDetailView (WorkspaceContext& context)
{
    return std::make_unique<CoreDetailView> (context);
}
} // namespace marivolute::create
