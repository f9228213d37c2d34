// The faceplate as the port Create's hosting reaches it by (the visual
// shown, where the faceplate is, its selectable controls, the readouts'
// texts, the room beside it, the library it lists), with the editor's toggle
// and the key and click it forwards to Create.

#include "PluginEditorFaceplatePort.h"
#include "PluginEditorOverlays.h"

#include "../Engines/CustomEngineManager.h"
#include "../Processor/PluginProcessor.h"
#include "../UI/TopHeaderBar.h"

namespace ch = marivolute::createhost;

namespace
{
// One selectable control: what Create calls it, and where the visual keeps its hidden and locked
// flags. As pointers to members, the flags can be read from the current visual inside a single
// loop.
struct TargetRow
{
    const char* id;
    const char* label;
    int kind;
    bool marivolute::CustomEngineVisual::*hidden;
    bool marivolute::CustomEngineVisual::*locked;
};

// The faceplate's selectable controls in pick order; the background follows.
const TargetRow targetRows[] = {
    { "rate", "Rate Knob", 3, &marivolute::CustomEngineVisual::rate_control_hidden, &marivolute::CustomEngineVisual::rate_control_locked },
    { "depth", "Depth Knob", 3, &marivolute::CustomEngineVisual::depth_control_hidden, &marivolute::CustomEngineVisual::depth_control_locked },
    { "offset", "Offset Knob", 3, &marivolute::CustomEngineVisual::offset_control_hidden, &marivolute::CustomEngineVisual::offset_control_locked },
    { "width", "Width Knob", 3, &marivolute::CustomEngineVisual::width_control_hidden, &marivolute::CustomEngineVisual::width_control_locked },
    { "color", "Color Slider", 4, &marivolute::CustomEngineVisual::color_control_hidden, &marivolute::CustomEngineVisual::color_control_locked },
    { "mix", "Mix Knob", 3, &marivolute::CustomEngineVisual::mix_control_hidden, &marivolute::CustomEngineVisual::mix_control_locked },
    { "hq", "Core Switch", 5, &marivolute::CustomEngineVisual::hq_control_hidden, &marivolute::CustomEngineVisual::hq_control_locked },
};
} // namespace

// Hosting receives this object as its port while it is still being built. That works because
// editor is declared before hosting and so is already bound if hosting calls back. The reverse
// order on destruction keeps the reference usable until hosting has gone.
MarivolutePluginEditor::Create::Create (MarivolutePluginEditor& e)
    : editor (e), hosting (e, *this, e.processor.getCreateHost(), chromeOf (e))
{
}

// Takes plain pointers once, at construction: the header, loading screen and tooltips must be made
// before Create if it is to have them, and must outlive its use of them.
ch::EditorChrome MarivolutePluginEditor::Create::chromeOf (MarivolutePluginEditor& e)
{
    ch::EditorChrome chrome;
    chrome.header = e.header.get();
    chrome.engineSelector = &e.engineSelector;
    chrome.inFront = { e.header.get(), &e.drawer };
    chrome.loadingScreen = e.loadingOverlay.get();
    chrome.tooltips = e.tooltips.get();
    // The factory is left empty unless there are both presets and a header. It makes a new bar on
    // each call and refers to the processor and presets without owning them.
    if (auto* presets = e.processor.getPresetManager(); presets != nullptr && e.header != nullptr)
        chrome.makeWindowHeader = [&processor = e.processor, presets]
        { return std::make_unique<marivolute::ui::TopHeaderBar> (processor, *presets); };
    return chrome;
}

void MarivolutePluginEditor::Create::showVisual (const marivolute::CustomEngineVisual& visual)
{
    editor.applyCustomEngineVisual (visual);
}

// Reads the look from the processor again, so no copy of the earlier visual has to be kept here.
void MarivolutePluginEditor::Create::restoreEngineVisual()
{
    editor.syncEngineSkinFromProcessor();
}

// Returned by value, so the caller's copy stays as it was when the faceplate changes later.
marivolute::CustomEngineVisual MarivolutePluginEditor::Create::shownVisual() const
{
    return editor.currentVisual;
}

ch::FaceplateBounds MarivolutePluginEditor::Create::faceplateBounds() const
{
    return { editor.getFaceplateBounds(), editor.baseWidth, editor.baseHeight, editor.headerHeight(), editor.uiScale };
}

ch::FaceplateTargets MarivolutePluginEditor::Create::selectionTargets()
{
    auto& e = editor;
    // Both arrays and targetRows are matched by index: at 4, colorSlider, colorReadout and the
    // "color" row belong together. A new control needs an entry at the same place in each, and the
    // sizes changed with it.
    const std::array<juce::Component*, 7> controls { &e.rateKnob, &e.depthKnob, &e.offsetKnob, &e.widthKnob,
                                                     &e.colorSlider, &e.mixKnob, &e.hqSwitch };
    const std::array<juce::Component*, 7> readouts { &e.rateReadout, &e.depthReadout, &e.offsetReadout, &e.widthReadout,
                                                     &e.colorReadout, &e.mixReadout, &e.hqLabel };
    ch::FaceplateTargets found;
    found.targets.reserve (8);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& row = targetRows[i];
        CreateSelectionTarget t (row.id, row.label, row.id, row.kind, controls[i]);
        t.hidden = e.currentVisual.*row.hidden;
        t.locked = e.currentVisual.*row.locked;
        found.targets.push_back (std::move (t));
        // Two parts under one id, so seven controls give fourteen parts but only seven targets;
        // the background is added after them without any part.
        found.parts.push_back ({ row.id, controls[i] });
        found.parts.push_back ({ row.id, readouts[i] });
    }

    CreateSelectionTarget background ("background", "Background", {}, 2, nullptr);
    // Worked out when asked, so it follows a resize, and empty once the editor is gone.
    background.boundsGetter = [weak = juce::Component::SafePointer<MarivolutePluginEditor> (&e)]
    { return weak != nullptr ? weak->getFaceplateBounds() : juce::Rectangle<int>(); };
    found.targets.push_back (std::move (background));
    return found;
}

juce::String MarivolutePluginEditor::Create::readoutText (const juce::String& parameterId)
{
    // The order must match faceplateSliders(), since the index found here picks the slider:
    // "color" is at 4 and reads sliders[4]. An id outside the list, such as "hq", gives an empty
    // string.
    static const char* const ids[6] = { "rate", "depth", "offset", "width", "color", "mix" };
    const auto sliders = editor.faceplateSliders();
    for (size_t i = 0; i < 6; ++i)
        if (parameterId == ids[i])
            return editor.processor.formatParameterValue (parameterId, (float) sliders[i]->getValue());
    return {};
}

void MarivolutePluginEditor::Create::setDockedWidth (int dockWidth)
{
    // The limits are renewed first because they depend on whether dock room is held now. With a
    // baseWidth of 900, a dockWidth of 400 makes the editor 1300 wide and 0 leaves the faceplate
    // alone; the height stays the same.
    editor.applyResizeLimits();
    editor.setSize (editor.baseWidth + dockWidth, editor.baseHeight);
}

void MarivolutePluginEditor::Create::libraryChanged()
{
    // Looked up again from the processor, and the header is then given the same pointer, so
    // selector and menu list one library.
    editor.engineSelector.library = editor.processor.getCustomEngineManager();
    if (editor.header != nullptr)
        editor.header->refreshEngineMenu (editor.engineSelector.library);
}

//==============================================================================
void MarivolutePluginEditor::toggleCreate()
{
    // Needs create to exist, as getCreateHosting does; the queries below check for null instead
    // and answer false.
    create->hosting.toggleCreate();
}

ch::CreateHosting& MarivolutePluginEditor::getCreateHosting() noexcept
{
    return create->hosting;
}

bool MarivolutePluginEditor::isCreateDocked() const noexcept
{
    return create != nullptr && create->hosting.isCreateDocked();
}

// Not the same as being docked: the room can still be held after the dock has gone, and resized()
// then keeps the header off the empty part.
bool MarivolutePluginEditor::holdsCreateDockRoom() const noexcept
{
    return create != nullptr && create->hosting.holdsDockRoom();
}

bool MarivolutePluginEditor::keyPressed (const juce::KeyPress& key)
{
    // Create's Undo and Redo reach it from anywhere in the editor.
    return create != nullptr && create->hosting.keyPressed (key);
}

void MarivolutePluginEditor::mouseDown (const juce::MouseEvent& e)
{
    if (create != nullptr)
        create->hosting.editorClicked (e.getPosition());
}
