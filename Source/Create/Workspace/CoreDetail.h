#pragma once

#include "WorkspaceContext.h"

#include <functional>
#include <memory>

namespace marivolute::create
{
/** The open core's detail below the Cores page header as the workspace
    knows it: scrolled, painted, pressed and dragged through this interface.
    Its view lives with the stage pictures, a room above the workspace, and
    whoever builds the panel hands it the view's factory. Message thread
    only. */
class CoreDetail
{
public:
    virtual ~CoreDetail() = default;
};

/** Makes the detail view over the workspace's context. */
using CoreDetailFactory = std::function<std::unique_ptr<CoreDetail> (WorkspaceContext&)>;
} // namespace marivolute::create
