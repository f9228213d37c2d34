#pragma once

#include "WorkspaceContext.h"

namespace marivolute::create
{
/** The choice of each core slot of a draft: the slot menus, preview,
    inspect and modify, and a core picked for a slot on the Cores page.
    A plain object the panel dispatches to; it depends on the workspace's
    context and asks for anything else through context.shell. Message
    thread only. */
class SlotCoreChooser
{
public:
    explicit SlotCoreChooser (WorkspaceContext& contextToUse) : context (contextToUse) {}

private:
    WorkspaceContext& context;

    JUCE_DECLARE_NON_COPYABLE (SlotCoreChooser)
};
} // namespace marivolute::create
