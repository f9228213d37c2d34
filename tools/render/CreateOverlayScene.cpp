// "create-overlay": the Create selection overlay over the real editor's
// faceplate, with the eight targets built from the editor's own controls
// as the editor hands them over when Create is open.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Create/Dock/CreateSelectionOverlay.h"
#include "Editor/PluginEditor.h"
#include "Processor/PluginProcessor.h"

#include <iostream>

/** The render's window into the editor's controls (the unit tests have
    their own). */
struct MarivolutePluginEditorProbe
{
    using E = MarivolutePluginEditor;
    // The index isn't range-checked here. Callers in the overlay scene pass 0 to 5, matching the
    // first six rows of controlRows.
    static marivolute::ui::SmoothedSlider& slider (E& e, int i) { return *e.faceplateSliders()[(size_t) i]; }
    static marivolute::ui::LabelWithContainer& readout (E& e, int i) { return *e.readoutLabels()[(size_t) i]; }
    static marivolute::ui::AnimatedToggleButton& hqSwitch (E& e) { return e.hqSwitch; }
    static const marivolute::CustomEngineVisual& visual (const E& e) { return e.currentVisual; }
};

namespace marivolute::render
{
namespace
{
using Probe = MarivolutePluginEditorProbe;

// One row ties a control's command-line id to its overlay target and to its two flags in the
// visual. The pointers to members let a single loop set or read the right flag for any control
// without a switch.
struct ControlRow
{
    // Matched against --hidden and --locked, and also the key under which components are
    // registered with the overlay, so it must be unique in the table.
    const char* id;
    const char* label;
    int kind;
    bool CustomEngineVisual::*hidden;
    bool CustomEngineVisual::*locked;
};

// The six sliders in the editor's order, then the core switch.
const ControlRow controlRows[] = {
    { "rate", "Rate Knob", 3, &CustomEngineVisual::rate_control_hidden, &CustomEngineVisual::rate_control_locked },
    { "depth", "Depth Knob", 3, &CustomEngineVisual::depth_control_hidden, &CustomEngineVisual::depth_control_locked },
    { "offset", "Offset Knob", 3, &CustomEngineVisual::offset_control_hidden, &CustomEngineVisual::offset_control_locked },
    { "width", "Width Knob", 3, &CustomEngineVisual::width_control_hidden, &CustomEngineVisual::width_control_locked },
    { "color", "Color Slider", 4, &CustomEngineVisual::color_control_hidden, &CustomEngineVisual::color_control_locked },
    { "mix", "Mix Knob", 3, &CustomEngineVisual::mix_control_hidden, &CustomEngineVisual::mix_control_locked },
    { "hq", "Core Switch", 5, &CustomEngineVisual::hq_control_hidden, &CustomEngineVisual::hq_control_locked },
};

// Maps a controlRows index to its live component: 0 to 5 are sliders, anything else is the switch.
// Index 4 gives the "color" slider and 6 gives "hq". Reordering or inserting rows without changing
// this would attach ids to the wrong controls.
juce::Component& controlComponent (MarivolutePluginEditor& editor, size_t row)
{
    if (row < 6)
        return Probe::slider (editor, (int) row);
    return Probe::hqSwitch (editor);
}

// The visual comes in as a parameter instead of being read from the editor, so flags set on the
// command line reach the targets. The result holds the seven control rows in table order, then the
// background.
std::vector<CreateSelectionTarget> buildTargets (MarivolutePluginEditor& editor, const CustomEngineVisual& visual)
{
    std::vector<CreateSelectionTarget> targets;
    for (size_t i = 0; i < std::size (controlRows); ++i)
    {
        const auto& row = controlRows[i];
        CreateSelectionTarget t (row.id, row.label, row.id, row.kind, &controlComponent (editor, i));
        t.hidden = visual.*row.hidden;
        t.locked = visual.*row.locked;
        targets.push_back (std::move (t));
    }
    CreateSelectionTarget background ("background", "Background", "", 2, nullptr);
    juce::Component::SafePointer<MarivolutePluginEditor> weak (&editor);
    // The background has no component, so its rectangle comes from this getter. The weak pointer
    // makes it return an empty rectangle if it is called after the editor is gone.
    background.boundsGetter = [weak] { return weak != nullptr ? weak->getFaceplateBounds() : juce::Rectangle<int>(); };
    targets.push_back (std::move (background));
    return targets;
}
} // namespace

// Returns 2 for bad arguments, 1 if the editor can't be used or the image isn't written, and 0 on
// success.
int runCreateOverlay (const juce::StringArray& arguments)
{
    auto args = arguments;
    const bool grid = args.contains ("--grid");
    args.removeString ("--grid");

    Options options;
    if (! options.parse (args, { "engine", "select", "hidden", "locked", "png", "pack" }))
        return 2;
    const auto engine = options.getInt ("engine", 0, 4);
    // Tests whether a number came back, not its value, so engine 0 goes on.
    if (! engine)
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    usePackFolder (options.get ("pack"));
    TemporaryUserFolders folders ("marivolute-render-create-overlay");

    int result = 1;
    {
        MarivoluteAudioProcessor processor;
        // Set before the editor opens, so the editor starts on the requested engine.
        processor.setActiveEngine (*engine);
        auto owned = openSettledEditor (processor);
        auto* editor = dynamic_cast<MarivolutePluginEditor*> (owned.get());
        if (editor == nullptr)
            return 1;

        // The flags come from the faceplate's visual; the options set them
        // there as a draft would.
        auto visual = Probe::visual (*editor);
        // visual is a copy, so these flags change the overlay's targets but not the editor's own
        // state. For example, --hidden depth sets depth_control_hidden in the copy. Each option
        // names a single control, because its whole value is compared with the row ids.
        for (const auto& [option, isHidden] : { std::pair<const char*, bool> { "hidden", true }, { "locked", false } })
        {
            if (! options.has (option))
                continue;
            bool known = false;
            for (const auto& row : controlRows)
                if (options.get (option) == row.id)
                    visual.*(isHidden ? row.hidden : row.locked) = known = true;
            if (! known)
                return fail ("--" + juce::String (option) + " names one of rate, depth, offset, width, color, mix, hq"), 2;
        }

        // Declared after the editor, so on an early return it is destroyed first and detaches
        // itself from its parent.
        create::CreateSelectionOverlay overlay;
        overlay.setTargets (buildTargets (*editor, visual));
        for (size_t i = 0; i < std::size (controlRows); ++i)
        {
            overlay.registerTargetComponent (controlRows[i].id, controlComponent (*editor, i));
            // A slider and its readout share one id, so both belong to the same target. The
            // switch, row 6, has no readout.
            if (i < 6)
                overlay.registerTargetComponent (controlRows[i].id, Probe::readout (*editor, (int) i));
        }
        const auto faceplate = editor->getFaceplateBounds();
        // Starting at the editor's origin keeps overlay and editor coordinates the same, so the
        // faceplate bounds need no shifting. A faceplate at x 10 and 300 wide gives an overlay 310
        // wide.
        overlay.setBounds (0, 0, faceplate.getRight(), faceplate.getBottom());
        editor->addAndMakeVisible (overlay);
        overlay.setGridVisible (grid);

        if (options.has ("select"))
        {
            const int index = create::findSelectionTarget (overlay.getTargets(), options.get ("select"));
            if (index < 0)
                return fail ("--select names one of rate, depth, offset, width, color, mix, hq, background"), 2;
            overlay.setSelectedTarget (overlay.getTargets()[(size_t) index].toSelectedTarget());
        }

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        {
            // The inner scope ends the Graphics before the image is written.
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        // The overlay is a local that the editor doesn't own, so it is detached once painting is
        // done.
        editor->removeChildComponent (&overlay);
        result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
    }
    return result;
}
} // namespace marivolute::render
