#include "EditorUi.h"

#include "PluginInstance.h"

#include "Processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace marivolute::lv2
{
/** The component in the host's window that holds the editor: it takes the
    editor's size (scaled) and tells the host, and hands a size the host asks
    for to the editor, which keeps to its own constraints. */
struct EditorUi::Window : juce::Component, private juce::ComponentListener
{
    Window (MarivoluteAudioProcessor& p, const HostSide& h) : processor (p), host (h)
    {
        editor.reset (processor.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        setOpaque (true);
        addAndMakeVisible (*editor);
        editor->setScaleFactor (host.scale);
        fitToEditor();
        addToDesktop (0, host.parentWindow);
        setVisible (true);
        editor->addComponentListener (this);
        tellHost();
    }

    ~Window() override
    {
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
        removeFromDesktop();
    }

    juce::Rectangle<int> editorArea() const { return getLocalArea (editor.get(), editor->getLocalBounds()); }

    void fitToEditor()
    {
        const juce::ScopedValueSetter<bool> inside (fitting, true);
        const auto area = editorArea();
        setSize (area.getWidth(), area.getHeight());
    }

    void tellHost()
    {
        if (host.resize != nullptr && host.resize->ui_resize != nullptr)
            host.resize->ui_resize (host.resize->handle, getWidth(), getHeight());
    }

    void resized() override
    {
        if (fitting || editor == nullptr)
            return;
        // The host's size, as the editor allows it.
        const juce::ScopedValueSetter<bool> inside (fitting, true);
        const auto wanted = editor->getLocalArea (this, getLocalBounds());
        editor->setBoundsConstrained ({ 0, 0, wanted.getWidth(), wanted.getHeight() });
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (! wasResized || fitting)
            return;
        followEditor();
    }

    // The editor tells its parent once more when it took another size than
    // the one it was given.
    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get() && ! fitting)
            followEditor();
    }

    void followEditor()
    {
        const auto before = getBounds();
        fitToEditor();
        if (getBounds() != before)
            tellHost();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    MarivoluteAudioProcessor& processor;
    HostSide host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool fitting = false;
};

//==============================================================================
std::unique_ptr<EditorUi> EditorUi::open (void* instanceHandle, const HostSide& host)
{
    if (host.parentWindow == nullptr || ! PluginInstance::isLive (instanceHandle))
        return nullptr;
    auto& instance = *static_cast<PluginInstance*> (instanceHandle);
    std::unique_ptr<EditorUi> ui (new EditorUi (instance, host));
    if (ui->window == nullptr || ui->window->editor == nullptr)
        return nullptr;
    return ui;
}

EditorUi::EditorUi (PluginInstance& i, const HostSide& h) : instance (i), host (h)
{
    hostValues.fill (std::numeric_limits<float>::quiet_NaN());
    // One editor per instance: a second UI of the same instance is refused.
    if (instance.getProcessor().getActiveEditor() != nullptr)
        return;
    if (! (std::isfinite (host.scale) && host.scale >= 0.25f && host.scale <= 4.0f))
        host.scale = 1.0f;
    window = std::make_unique<Window> (instance.getProcessor(), host);
}

EditorUi::~EditorUi()
{
    window.reset();
}

void* EditorUi::getWidget() const noexcept
{
    return window != nullptr ? window->getWindowHandle() : nullptr;
}

void EditorUi::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept
{
    if (format != 0 || size != sizeof (float) || buffer == nullptr || port >= numPorts || roleOfPort (port) != PortRole::parameter)
        return;
    hostValues[(size_t) indexOf (parameterOfPort (port))] = *static_cast<const float*> (buffer);
}

void EditorUi::idle()
{
    loop.dispatchPending();
    passOnAnnouncedValues();
}

void EditorUi::passOnAnnouncedValues()
{
    const auto announced = instance.takeAnnouncedParameters();
    if (announced == 0 || host.write == nullptr)
        return;
    auto& processor = instance.getProcessor();
    for (const auto& port : parameterPorts)
    {
        const auto i = (size_t) indexOf (port.param);
        const auto* p = processor.getParameter (port.param);
        if ((announced & (1u << i)) == 0 || p == nullptr)
            continue;
        const float value = portFromNormalised (processor, port.param, p->getValue());
        // The host holds it already (it set the value itself).
        if (std::abs (value - hostValues[i]) <= 1.0e-5f * std::max (1.0f, std::abs (value)))
            continue;
        hostValues[i] = value;
        host.write (host.controller, portIndexOf (port.param), sizeof (float), 0, &value);
    }
}

int EditorUi::resizeTo (int width, int height)
{
    if (window == nullptr || width <= 0 || height <= 0)
        return 1;
    window->setSize (width, height);
    // The editor keeps to its own shape: the host learns the size it took.
    window->followEditor();
    return 0;
}
} // namespace marivolute::lv2
