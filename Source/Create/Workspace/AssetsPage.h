#pragma once

#include "WorkspaceContext.h"

namespace marivolute::create
{
/** The Assets page: the asset groups, a group's filtered grid, the selected
    asset's preview and link, the asset dialogs and the picture worker.
    A plain object the panel dispatches to; it depends on the workspace's
    context and asks for anything else through context.shell. Message
    thread only. */
class AssetsPage
{
public:
    explicit AssetsPage (WorkspaceContext& contextToUse) : context (contextToUse) {}

private:
    WorkspaceContext& context;

    JUCE_DECLARE_NON_COPYABLE (AssetsPage)
};
} // namespace marivolute::create
