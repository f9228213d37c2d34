#pragma once

#include "WorkspaceContext.h"

namespace marivolute::create
{
/** The Engines page: the grid of library engines, its owner filter, the
    engine profile, and New, Load, Edit, Duplicate, Export and Delete.
    A plain object the panel dispatches to; it depends on the workspace's
    context and asks for anything else through context.shell. Message
    thread only. */
class EnginesPage
{
public:
    explicit EnginesPage (WorkspaceContext& contextToUse) : context (contextToUse) {}

private:
    WorkspaceContext& context;

    JUCE_DECLARE_NON_COPYABLE (EnginesPage)
};
} // namespace marivolute::create
