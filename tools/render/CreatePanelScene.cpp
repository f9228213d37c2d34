// "create-panel": one of the Create inspector's placement, control layout
// and sound mapping panels on a real session, with a factory-engine draft
// (or none) and an element selected.

#include "CreateSceneSupport.h"
#include "RenderCommands.h"

#include "Create/Dock/CreatePlacementPanel.h"
#include "Create/Dock/CreateSoundMappingPanel.h"
#include "Create/Dock/CreateTopologyPanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Processor/PluginProcessor.h"

#include <memory>

namespace marivolute::render
{
// The first argument picks the panel and the rest are options. Returns 2 for bad arguments, 1 if
// the draft can't start or the image isn't written, and 0 on success.
int runCreatePanel (const juce::StringArray& arguments)
{
    auto args = arguments;
    if (args.isEmpty())
        return fail ("name the panel: placement, topology or mapping"), 2;
    const auto which = args[0];
    // These four go to the inspector renderer with the original arguments, panel name included,
    // since args hasn't been shortened yet.
    if (juce::StringArray { "appearance", "behavior", "valuetext", "picker" }.contains (which))
        return runInspectorPanel (arguments);
    args.remove (0);
    if (which != "placement" && which != "topology" && which != "mapping")
        return fail ("the panel is placement, topology, mapping, appearance, behavior, valuetext or picker"), 2;

    bool flags[4] = {};
    const char* flagNames[4] = { "--one-core", "--grid", "--core2", "--no-draft" };
    for (int i = 0; i < 4; ++i)
    {
        // Switches are recorded and stripped before parsing, which lists only the named options.
        // The order of flagNames must match the unpacking below.
        flags[i] = args.contains (flagNames[i]);
        args.removeString (flagNames[i]);
    }
    const bool oneCore = flags[0], grid = flags[1], core2 = flags[2], noDraft = flags[3];

    Options options;
    if (! options.parse (args, { "width", "height", "select", "png" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;
    // A missing option falls back to the default size, while a given one that yields no number
    // ends the run with 2.
    const auto width = options.has ("width") ? options.getInt ("width", 1, 4000) : std::optional<int> (360);
    const auto height = options.has ("height") ? options.getInt ("height", 1, 4000) : std::optional<int> (420);
    if (! width || ! height)
        return 2;

    // An empty result is an error, whereas a negative element is valid and leaves nothing
    // selected.
    const auto selected = parseSelectedElement (options);
    if (! selected)
        return 2;
    const int element = *selected;

    usePackFolder ({});
    TemporaryUserFolders folders ("marivolute-render-create-panel");

    int result = 1;
    {
        MarivoluteAudioProcessor processor;
        // The session uses the processor's host, so the processor is declared first and outlives
        // it.
        CreateSession session (processor.getCreateHost());
        if (! noDraft)
        {
            if (! startFactoryDraft (session))
                return 1;
            // Applies to the draft just started, so --one-core does nothing together with
            // --no-draft.
            if (oneCore)
                session.setTwoCoreEngine (false);
        }
        // Outside the draft branch, so --core2 also takes effect without a draft.
        if (core2)
            session.setHqAudition (true);
        if (element >= 0)
            session.setSelectedTarget (create::makeTopologyElementTarget (element));

        // Declared before the panel, so it is destroyed after it.
        create::CreatePanelLookAndFeel look;
        std::unique_ptr<juce::Component> panel;
        if (which == "placement")
        {
            auto p = std::make_unique<create::CreatePlacementPanel> (&session);
            // Set through the concrete type before the pointer becomes a plain Component. The
            // mapping panel has no such call here, so --grid doesn't affect it.
            p->setGridVisible (grid);
            panel = std::move (p);
        }
        else if (which == "topology")
        {
            auto p = std::make_unique<create::CreateTopologyPanel> (&session);
            p->setGridVisible (grid);
            panel = std::move (p);
        }
        else
        {
            panel = std::make_unique<create::CreateSoundMappingPanel> (&session);
        }
        panel->setLookAndFeel (&look);
        panel->setBounds (0, 0, *width, *height);
        // What the dock pushes after every change notice.
        if (auto* p = dynamic_cast<create::CreatePlacementPanel*> (panel.get()))
            p->setSelectedTarget (session.getSelection());
        else if (auto* t = dynamic_cast<create::CreateTopologyPanel*> (panel.get()))
            t->refreshFromSession();
        else if (auto* m = dynamic_cast<create::CreateSoundMappingPanel*> (panel.get()))
            m->setSelectedTarget (session.getSelection());

        const auto image = paintPanelWithArt (*panel, *width, *height);
        // JUCE expects no component to still use a look and feel when it is destroyed, so it is
        // cleared once painting is done.
        panel->setLookAndFeel (nullptr);
        // A relative file name is resolved against the working directory.
        result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
    }
    return result;
}
} // namespace marivolute::render
