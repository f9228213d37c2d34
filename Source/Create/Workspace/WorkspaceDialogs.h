#pragma once

#include "WorkspaceContext.h"

#include <functional>
#include <memory>

/** The workspace's windows (made, opened modal, dropped) and the weak
    reference by which a window's answer or a chooser's completion holds the
    panel: it does nothing once the panel is gone. Message thread only. */
namespace marivolute::create
{
struct WorkspaceDialogs
{
    /** The workspace while its surface exists: a completion that outlives
        the panel finds null. */
    class Panel
    {
    public:
        Panel (WorkspaceContext* context) : surface (&context->surface), workspace (context) {}
        WorkspaceContext* getComponent() const { return surface != nullptr ? workspace : nullptr; }

    private:
        juce::Component::SafePointer<juce::Component> surface;
        WorkspaceContext* workspace;
    };

    /** An empty dialog in the panel's look-and-feel. */
    static std::unique_ptr<juce::AlertWindow> makeDialog (WorkspaceContext& panel, const juce::String& title,
                                                          const juce::String& message);
    /** Shows a dialog centred on the panel, modal with focus; answer runs with
        the result while the panel exists. */
    static void openDialog (WorkspaceContext& panel, juce::AlertWindow& window, int width, int height,
                            std::function<void (WorkspaceContext&, int)> answer);
    /** Empties a dialog slot: custom components out, look-and-feel cleared. */
    static void dropWindow (std::unique_ptr<juce::AlertWindow>& slot);
};
} // namespace marivolute::create
