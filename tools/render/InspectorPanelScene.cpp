// "create-panel" for the element inspectors: one page of the Create dock (appearance,
// behavior, value text) or the colour picker, on a real processor with a
// factory-engine draft (or none with --no-draft), for a selected element.

#include "CreateSceneSupport.h"
#include "RenderCommands.h"

#include "Create/Dock/ColourPickerPanel.h"
#include "Create/Dock/CreateAppearancePanel.h"
#include "Create/Dock/CreateBehaviorPanel.h"
#include "Create/Dock/CreateTopologyPanel.h"
#include "Create/Dock/CreateValueTextPanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Processor/PluginProcessor.h"

#include <iostream>
#include <memory>

namespace marivolute::render
{
namespace
{
// Matches kind against three words and builds the picker for whatever else it gets, so the caller
// must have checked the word first. The selection is read while the panel is being built, so it
// has to be set on the session beforehand.
std::unique_ptr<juce::Component> makePanel (const juce::String& kind, CreateSession& session)
{
    const auto& selection = session.getSelection();
    if (kind == "appearance")
    {
        auto panel = std::make_unique<create::CreateAppearancePanel> (session);
        panel->setTarget (selection);
        return panel;
    }
    if (kind == "behavior")
    {
        auto panel = std::make_unique<create::CreateBehaviorPanel> (session);
        panel->setTarget (selection);
        return panel;
    }
    if (kind == "valuetext")
    {
        auto panel = std::make_unique<create::CreateValueTextPanel> (session);
        panel->setTarget (selection);
        return panel;
    }
    return std::make_unique<create::ColourPickerPanel> (session.getSelectedValueColour(), nullptr);
}
} // namespace

int runInspectorPanel (const juce::StringArray& arguments)
{
    // A working copy, since the page word and the bare flags are taken out of it before the
    // options are parsed.
    auto args = arguments;
    const juce::StringArray kinds { "appearance", "behavior", "valuetext", "picker" };
    // An empty argument list gives an empty string here, which the kinds check then rejects.
    const auto kind = args[0];
    if (! kinds.contains (kind))
        return fail ("the first word is one of appearance, behavior, valuetext, picker"), 2;
    args.remove (0);

    const bool core2 = args.contains ("--core2");
    const bool noDraft = args.contains ("--no-draft");
    args.removeString ("--core2");
    args.removeString ("--no-draft");

    Options options;
    if (! options.parse (args, { "width", "height", "select", "png" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    const bool picker = kind == "picker";
    // An option that is left out gets a default for its page, while one that is out of range
    // leaves the optional empty and ends the run with 2.
    const auto width = options.has ("width") ? options.getInt ("width", 40, 2400) : std::optional<int> (picker ? 280 : 360);
    const auto height = options.has ("height") ? options.getInt ("height", 40, 1600) : std::optional<int> (picker ? 260 : 620);
    if (! width || ! height)
        return 2;

    const auto selected = parseSelectedElement (options);
    if (! selected)
        return 2;
    const int element = *selected;

    usePackFolder ({});
    // Declared outside the block below, so the folders outlive the processor and the session that
    // run on them.
    TemporaryUserFolders folders ("marivolute-render-create-panel");

    int result = 1;
    {
        MarivoluteAudioProcessor processor;
        CreateSession session (processor.getCreateHost());
        if (! noDraft && ! startFactoryDraft (session))
            return 1;
        // A negative element means nothing is selected. This must come before makePanel, which
        // reads the selection.
        if (element >= 0)
            session.setSelectedTarget (create::makeTopologyElementTarget (element));
        if (core2)
            session.setHqAudition (true);

        // Declared before the panel's block because the panel only borrows it and must be gone
        // first.
        create::CreatePanelLookAndFeel look;
        {
            auto panel = makePanel (kind, session);
            panel->setLookAndFeel (&look);
            panel->setBounds (0, 0, *width, *height);

            // Only the picker gets a background fill from this callback; for the other pages it
            // draws nothing.
            const auto image = paintPanelWithArt (*panel, *width, *height, [&] (juce::Graphics& g) {
                if (picker)
                    g.fillAll (look.findColour (juce::ResizableWindow::backgroundColourId));
            });
            // Detached while both still exist, so the panel is not destroyed with the
            // look-and-feel attached.
            panel->setLookAndFeel (nullptr);
            result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
        }
    }
    return result;
}
} // namespace marivolute::render
