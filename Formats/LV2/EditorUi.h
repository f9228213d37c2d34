#pragma once

// The plug-in's editor as an LV2 X11 UI: it reaches the processor through
// the host's instance access, sits in the window the host hands it, follows
// the editor's size and the host's, and passes the values the processor
// announces (the faceplate's moves, a preset or state it loaded) on to the
// host's control ports, so that the host reads what plays.

#include "MessageLoop.h"
#include "ParameterPorts.h"

#include <lv2/ui/ui.h>

#include <array>
#include <memory>

namespace marivolute::lv2
{
class PluginInstance;

class EditorUi
{
public:
    struct HostSide
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        void* parentWindow = nullptr;
        const LV2UI_Resize* resize = nullptr; // optional
        float scale = 1.0f;
    };

    /** Null when the instance is not a live one of ours or already shows an
        editor. Called on the host's UI thread, as is everything below. */
    static std::unique_ptr<EditorUi> open (void* instanceHandle, const HostSide& host);
    ~EditorUi();

    /** The X11 window the host embeds. */
    void* getWidget() const noexcept;
    /** The host's value of a control port. */
    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept;
    /** The host's idle call: JUCE's messages run, then announced values go out. */
    void idle();
    /** The host asks for another size. */
    int resizeTo (int width, int height);

private:
    EditorUi (PluginInstance& instance, const HostSide& host);
    void passOnAnnouncedValues();

    HostUiLoopHold loop; // before any component: this thread runs JUCE's messages
    PluginInstance& instance;
    HostSide host;
    struct Window;
    std::unique_ptr<Window> window;
    /** What the host holds in each control port, as far as the UI knows. */
    std::array<float, numHostParams> hostValues;
};
} // namespace marivolute::lv2
