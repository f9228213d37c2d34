// "create-dock": the Create dock on a real processor and session in one of
// its views, optionally framed as drawn over the faceplate and with the
// guided tour at a step.

#include "RenderCommands.h"
#include "RenderSupport.h"
#include "CreateSceneSupport.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/CreateTutorialStep.h"
#include "Processor/PluginProcessor.h"

#include <iostream>

namespace marivolute::render
{
namespace
{
/** The faceplate's selectable elements, as the editor lists them. */
std::optional<create::CreateSelectedTarget> faceplateTarget (const juce::String& id)
{
    using K = create::CreateElementKind;
    const create::CreateSelectedTarget targets[] {
        { K::rotaryControl, "rate", "Rate Knob", "rate" },       { K::rotaryControl, "depth", "Depth Knob", "depth" },
        { K::rotaryControl, "offset", "Offset Knob", "offset" }, { K::rotaryControl, "width", "Width Knob", "width" },
        { K::linearControl, "color", "Color Slider", "color" },  { K::rotaryControl, "mix", "Mix Knob", "mix" },
        { K::toggleControl, "hq", "Core Switch", "hq" },         { K::background, "background", "Background", "" },
    };
    for (const auto& t : targets)
        if (t.id == id)
            return t;
    return std::nullopt;
}

} // namespace

// Returns 2 for arguments it can't use, 1 when the picture could not be written and 0 otherwise.
// The options are checked before the processor is built, so a bad one costs no setup.
int runCreateDock (const juce::StringArray& arguments)
{
    auto args = arguments;
    // A flag without a value, taken out before the options are parsed as name and value pairs.
    const bool overlay = args.contains ("--overlay");
    args.removeString ("--overlay");

    Options options;
    if (! options.parse (args, { "view", "tab", "select", "tour", "width", "height", "png" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    const juce::StringArray views { "engines", "assets", "cores", "overview", "all-controls", "inspector", "sound",
                                    "sound-selection" };
    const auto view = options.has ("view") ? options.get ("view") : juce::String ("engines");
    if (! views.contains (view))
        return fail ("--view is one of " + views.joinIntoString (", ")), 2;

    // Without the option the default is wrapped in an optional too, so one test below covers both
    // sizes.
    const auto width = options.has ("width") ? options.getInt ("width", 1, 4000) : std::optional<int> (400);
    const auto height = options.has ("height") ? options.getInt ("height", 1, 4000) : std::optional<int> (720);
    if (! width || ! height)
        return 2;

    // Only these two views use the target, so a --select that names no element is an error for
    // them and ignored for the rest.
    const bool selecting = view == "inspector" || view == "sound-selection";
    const auto selectId = options.has ("select") ? options.get ("select") : juce::String ("rate");
    const auto target = faceplateTarget (selectId);
    if (selecting && ! target)
        return fail ("--select is one of rate, depth, offset, width, color, mix, hq, background"), 2;

    // The tab stays -1 without --tab, which skips the tab step further down. The assignment in the
    // condition runs only when the option is given.
    int tab = -1;
    if (options.has ("tab") && (tab = inspectorTabIndex (options.get ("tab"))) < 0)
        return fail ("--tab is one of asset, layout, text, sound, behavior (or 0..4)"), 2;

    int tourStep = -1;
    if (options.has ("tour"))
    {
        const auto step = options.get ("tour");
        // A step id is tried first, then a plain number. A number past the end is held to the last
        // step, so 99 paints the last one, while "-1" is refused for its sign.
        tourStep = create::CreateTutorialStep::findIndex (step);
        if (tourStep < 0 && step.containsOnly ("0123456789") && step.isNotEmpty())
            tourStep = juce::jmin (step.getIntValue(), (int) create::CreateTutorialStep::getSteps().size() - 1);
        if (tourStep < 0)
            return fail ("--tour is a step id (home_new_engine ... engine_profile_edit) or index 0..11"), 2;
    }

    usePackFolder ({});
    // Declared outside the block below so that it outlives the processor, the session and the
    // dock.
    TemporaryUserFolders folders ("marivolute-render-create-dock");

    int result = 1;
    {
        MarivoluteAudioProcessor processor;
        CreateSession session (processor.getCreateHost());
        {
            create::CreateDockPanel dock (session);
            // The callback holds the dock by reference, and the session outlives the dock: it has
            // to be cleared before the dock's scope ends.
            session.onChanged = [&dock] { dock.refreshFromSession(); };
            dock.setUsesHostChrome (true);
            dock.setOverlayMode (overlay);
            dock.setBounds (0, 0, *width, *height);

            // The three library pages are shown without a draft. The other views get theirs here,
            // before the page that shows it is opened.
            const bool library = view == "engines" || view == "assets" || view == "cores";
            if (! library)
                session.startDraft ((int) EngineDraftOrigin::factoryEngine, {});

            // "inspector" opens the same page as "overview", and "sound-selection" the same as
            // "sound"; what sets them apart is the target selected afterwards.
            if (view == "engines")
                dock.showEnginesLibrary();
            else if (view == "assets")
                dock.showAssetsLibrary();
            else if (view == "cores")
                dock.showCoresLibrary();
            else if (view == "overview" || view == "inspector")
                dock.showDraftOverview();
            else if (view == "all-controls")
                dock.showVisualEditor();
            else
                dock.showSoundEngine();

            if (selecting)
                session.setSelectedTarget (*target);
            // Asked after the selection, since a tab's button may be shown only for some targets.
            // onClick is called directly and acts at once, where triggerClick would post a
            // message. A hidden tab gets a note on stderr and the picture is still made.
            if (tab >= 0 && dock.getInspectorTabButton (tab).isVisible())
                dock.getInspectorTabButton (tab).onClick();
            else if (tab >= 0)
                std::cerr << "marivolute-render: the " << options.get ("tab") << " tab is not offered here\n";

            if (tourStep >= 0)
            {
                dock.startGuidedTour();
                // Past its first step the tour is about a draft: without
                // one it goes back to the start. The first step's own button
                // (New Engine) makes the draft, as the user's press does.
                auto& tour = dock.getTutorialOverlay();
                // For example, --view engines --tour 3 arrives here with no draft, so the first
                // step's action runs before the jump to step 3.
                if (tourStep > 0 && session.getActiveDraft() == nullptr)
                    if (const auto* first = tour.getCurrentStep(); first != nullptr && tour.onStepAction != nullptr)
                        tour.onStepAction (*first);
                tour.goToStep (tourStep);
                // Landing on another step is only reported: the picture then shows that step, and
                // the exit code does not change.
                if (tour.getCurrentIndex() != tourStep)
                    std::cerr << "marivolute-render: the tour moved on to step " << tour.getCurrentIndex() << "\n";
            }

            juce::Image image (juce::Image::ARGB, *width, *height, true, juce::SoftwareImageType());
            paintWithArtPreviews (image, [&dock] (juce::Graphics& g) { dock.paintEntireComponent (g, true); });
            session.onChanged = nullptr;
            // A relative name is taken from the working directory; an absolute path is used as it
            // is.
            result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
        }
        // Runs once the dock is gone, while the session and the processor still exist.
        processor.releaseResources();
    }
    return result;
}
} // namespace marivolute::render
