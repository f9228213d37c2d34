// "create-sound": the sound chain page of Create on a real processor with a
// factory-engine draft, after some audio has run through it, in one of its
// five views.

#include "CreateSceneSupport.h"
#include "RenderCommands.h"

#include "Create/Dock/CreateSoundChainPanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Processor/PluginProcessor.h"

#include <iostream>

namespace marivolute::render
{
// Checks every argument before anything costly is built, then sets up processor, session and panel
// in nested scopes, so that they are taken down in the reverse order. Bad arguments give 2, a
// failed draft or PNG gives 1.
int runCreateSound (const juce::StringArray& arguments)
{
    auto args = arguments;
    // These two flags have no value, while Options::parse takes strict pairs, so they are noted
    // and removed first: "--core2 --png s.png" reaches the parser as "--png s.png".
    const bool core2 = args.contains ("--core2");
    const bool oneCore = args.contains ("--one-core");
    args.removeString ("--core2");
    args.removeString ("--one-core");

    Options options;
    if (! options.parse (args, { "view", "width", "height", "select", "live", "png" }))
        return 2;
    // The comma operator runs fail for its message and discards its 1, so the result is 2.
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    // The index found here is cast to SoundChainView further down, so the order of the names must
    // follow that enum.
    const juce::StringArray views { "lane", "chain", "module", "visual", "tune" };
    const auto viewName = options.has ("view") ? options.get ("view") : juce::String ("lane");
    const int view = views.indexOf (viewName);
    if (view < 0)
        return fail ("--view is one of lane, chain, module, visual, tune"), 2;

    const auto width = options.has ("width") ? options.getInt ("width", 200, 2400) : std::optional<int> (380);
    const auto height = options.has ("height") ? options.getInt ("height", 200, 1600) : std::optional<int> (640);
    if (! width || ! height)
        return 2;

    const auto live = options.has ("live") ? options.get ("live") : juce::String ("on");
    if (live != "on" && live != "off")
        return fail ("--live is on or off"), 2;

    usePackFolder ({});
    TemporaryUserFolders folders ("marivolute-render-create-sound");

    // Stays 1 unless the PNG is written. The block below ends the processor before folders removes
    // the directories it works in.
    int result = 1;
    {
        MarivoluteAudioProcessor processor;
        CreateSession session (processor.getCreateHost());
        if (! startFactoryDraft (session))
            return 1;
        if (oneCore)
            session.setTwoCoreEngine (false);
        if (core2)
            session.setHqAudition (true);
        // Half a second of audio analysed, for the live views.
        playTwoToneAnalysed (processor, session, 1.0f);
        session.setLiveAnalysisEnabled (false);

        create::CreatePanelLookAndFeel look;
        {
            create::CreateSoundChainPanel panel (session);
            // The callback holds a reference to panel, so it is cleared again before panel goes
            // out of scope.
            session.onChanged = [&panel] { panel.refreshFromSession(); };
            panel.setLookAndFeel (&look);
            panel.setBounds (0, 0, *width, *height);
            panel.setLiveAnalysisEnabled (live == "on");
            panel.refreshFromSession();

            if (options.has ("select"))
            {
                const auto id = options.get ("select");
                panel.selectComponent (id);
                // An unknown id only warns: the picture is still painted and the exit code is
                // unaffected.
                if (panel.getParams().empty() && panel.getModuleChoiceIds().empty())
                    std::cerr << "marivolute-render: no module \"" << id << "\" in the shown lane\n";
            }
            panel.getViewButton ((create::SoundChainView) view).onClick();

            juce::Image image (juce::Image::ARGB, *width, *height, true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                panel.paintEntireComponent (g, true);
            }
            // The panel must let go of look before its end, as JUCE expects no component to use a
            // LookAndFeel being destroyed.
            panel.setLookAndFeel (nullptr);
            session.onChanged = nullptr;
            result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
        }
        processor.releaseResources();
    }
    return result;
}
} // namespace marivolute::render
