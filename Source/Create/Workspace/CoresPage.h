#pragma once

#include "WorkspaceContext.h"

namespace marivolute::create
{
/** The Cores page: the core families, a family's grid, the user recipes,
    New Core, the stage swap and delete.
    A plain object the panel dispatches to; it depends on the workspace's
    context and asks for anything else through context.shell. Message
    thread only. */
class CoresPage
{
public:
    explicit CoresPage (WorkspaceContext& contextToUse) : context (contextToUse) {}

private:
    WorkspaceContext& context;

    JUCE_DECLARE_NON_COPYABLE (CoresPage)
};
} // namespace marivolute::create
