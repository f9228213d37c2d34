#pragma once

#include "WorkspaceContext.h"

namespace marivolute::create
{
/** The guided setup of an open draft: its steps, the metadata editors, the
    review rows and the canvas.
    A plain object the panel dispatches to; it depends on the workspace's
    context and asks for anything else through context.shell. Message
    thread only. */
class DraftSetupPage
{
public:
    explicit DraftSetupPage (WorkspaceContext& contextToUse) : context (contextToUse) {}

private:
    WorkspaceContext& context;

    JUCE_DECLARE_NON_COPYABLE (DraftSetupPage)
};
} // namespace marivolute::create
