#pragma once

#include "Create/Workspace/CoreDetail.h"

namespace marivolute::create
{
/** The open core's detail: its scroll, stage cards, tuning drags, macro LFO
    editor and saves, over the workspace's context. */
class CoreDetailView final : public CoreDetail
{
public:
    explicit CoreDetailView (WorkspaceContext& contextToUse) : context (contextToUse) {}

private:
    WorkspaceContext& context;

    JUCE_DECLARE_NON_COPYABLE (CoreDetailView)
};

/** The factory the panel's builders hand it. */
std::unique_ptr<CoreDetail> makeCoreDetailView (WorkspaceContext& context);
} // namespace marivolute::create
