// marivolute-render workspace: a real engine workspace panel over a real
// Create session, painted by its own paint, on the Engines or Assets page.

#include "RenderCommands.h"
#include "RenderSupport.h"
#include "LibraryNavigation.h"
#include "WorkspaceFixture.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/TuningDragMapping.h"
#include "Create/Workspace/WorkspaceGrid.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Stages/CoreDetailView.h"
#include "Create/Workspace/PaintingClock.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "Processor/PluginProcessor.h"

namespace marivolute::render
{
namespace
{
using namespace marivolute::create;

// Returns 0 for "all", 1 for "yours" and 2 for "factory" in upper or lower case, so "Yours" gives
// 1. An unknown word gives -1, which runWorkspace rejects as a usage error.
int parseFilter (const juce::String& text)
{
    const juce::StringArray names { "all", "yours", "factory" };
    return names.indexOf (text.toLowerCase());
}

/** In the open core detail: --stage clicks a stage card, --scroll wheels
    the detail down, --drag presses the key's handle in the stage picture
    (else its tuning card) and holds it. */
juce::String operateCoreDetail (CreateEnginePanel& panel, const Options& options)
{
    // With none of the three options given, every block below is passed over and the empty string,
    // meaning success, comes back.
    const bool any = options.has ("stage") || options.has ("scroll") || options.has ("drag");
    if (any && ! panel.getCoreDetail().isCoreDetailOpen ())
        return "--stage, --scroll and --drag need an open core (--core or --user-core)";
    // Scrolling comes first because it moves the content: the stage card bounds and the scrolled
    // detail bounds read further down must be the ones on screen after the wheel.
    if (options.has ("scroll"))
    {
        const auto px = options.getInt ("scroll", 0, 4000);
        if (! px)
            return "--scroll is 0..4000";
        const auto at = getInsetContentBounds (panel).getCentre();
        // Each wheel step is counted as 24 px and the count rounds up: --scroll 100 sends five
        // steps (at 0, 24, 48, 72 and 96), and 0 sends none.
        for (int moved = 0; moved < *px; moved += 24)
            panel.mouseWheelMove (mouseEventAt (panel, at), { 0.0f, -0.08f, false, false, false });
    }
    if (options.has ("stage"))
    {
        const auto id = "core-stage:" + options.get ("stage");
        // Empty bounds stand for a target that is not there, so a wrong stage is reported instead
        // of clicking at the origin.
        const auto r = panel.getHitTargetBounds (id);
        if (r.isEmpty())
            return "no stage card \"" + id + "\" in this detail";
        panel.mouseDown (mouseEventAt (panel, r.getCentre()));
        panel.mouseUp (mouseEventAt (panel, r.getCentre()));
    }
    if (options.has ("drag"))
    {
        const auto key = options.get ("drag");
        const auto* core = panel.getUserCores().getSelected();
        if (core == nullptr)
            return "--drag needs a user core (--user-core)";
        // Read after the wheel and the stage click, since the picture and card bounds below are
        // worked out from it.
        const auto detail = panel.getCoreDetail().getScrolledCoreDetailBounds ();
        // A missing or non-numeric --stage reads as 0, and a number past the end becomes the last
        // stage: 9 in a four-stage recipe gives 3. The inner jmax keeps the upper limit from
        // falling to -1 when the recipe is empty; the size test that follows then stops that case
        // before the index is used.
        const auto stage = juce::jlimit (0, juce::jmax ((int) core->recipe.components.size() - 1, 0),
                                         options.get ("stage").getIntValue());
        if (stage >= (int) core->recipe.components.size())
            return "the recipe has no stages";
        const auto& component = core->recipe.components[(size_t) stage];
        const auto* param = findStageParam (component, key);
        const auto* module = findSoundModule (component.component);
        if (param == nullptr || module == nullptr)
            return "the stage has no tuning value \"" + key + "\"";

        // The handle in the picture first, then the key's card.
        const auto area = getTuningControlAreaBounds (panel.getCoreDetail().getStageVisualBounds (detail, *core, stage));
        // A handle is pressed only if the picture has one for this value and the control area is
        // not empty. The press lands on the handle's rounded position, as the mouse events use
        // whole pixels.
        if (const auto handle = getVisualDragHandle (area, *param, module->visualFamily); handle && ! area.isEmpty())
            panel.mouseDown (mouseEventAt (panel, handle->roundToInt()));
        // The press may have hit nothing, or started a drag of another value whose handle lies on
        // the same spot. Either way it is released first, and the key's own card is pressed
        // instead.
        if (! panel.getCoreDetail().isTuningDragActive () || panel.getCoreDetail().getTuningDragKey () != key)
        {
            panel.mouseUp (mouseEventAt (panel, { 0, 0 }));
            const auto keys = getEditableTuningKeys (*core, stage);
            const auto cards = getTuningControlBounds (detail, *core, stage);
            // Keys and cards are matched by index, so the loop ends at the shorter list and cannot
            // read past either one.
            for (size_t i = 0; i < std::min (keys.size(), cards.size()); ++i)
                if (keys[i] == key)
                    panel.mouseDown (mouseEventAt (panel, cards[i].getCentre()));
        }
        // After a successful press no mouseUp is sent, so the panel is painted with the drag still
        // held.
        if (! panel.getCoreDetail().isTuningDragActive ())
            return "no handle or card of \"" + key + "\" is on screen";
    }
    return {};
}

} // namespace

// Checks the options first, then builds the processor, session and panel, brings the panel to the
// wanted state through clicks, wheel moves and page calls, and paints it once. Exit code 2 marks a
// bad option or a view that could not be opened, 1 a PNG that could not be written, and 0 success.
int runWorkspace (const juce::StringArray& arguments)
{
    // A copy, because takeFixtureFlag removes its flag from the list it is given, and the parser
    // below is not told of a "fixture" option.
    auto args = arguments;
    const bool withFixture = takeFixtureFlag (args);
    Options options;
    if (! options.parse (args, { "png", "pack", "page", "group", "filter", "size", "hover", "at-ms", "slide-ms", "profile",
                                    "family", "core", "user-core", "stage", "picking-slot", "drag", "scroll", "draft", "cores", "step", "substep" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;
    const auto pageName = options.has ("page") ? options.get ("page") : juce::String ("engines");
    if (pageName != "engines" && pageName != "assets" && pageName != "cores")
        return fail ("--page is engines, assets or cores"), 2;

    int width = 640, height = 520;
    if (options.has ("size"))
    {
        const auto size = options.get ("size");
        // "800x600" splits at the first x, in either case. Without an x the height text is empty
        // and reads as 0, which the range test turns down.
        width = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
        height = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();
        if (width < 40 || height < 40 || width > 4000 || height > 4000)
            return fail ("--size is WxH, each 40..4000"), 2;
    }
    // -1 means that no group was asked for, so it is an error only when --group was really given.
    const int group = options.has ("group") ? parseGroup (options.get ("group")) : -1;
    if (options.has ("group") && group < 0)
        return fail ("--group is a group title or 0..5"), 2;
    const int filter = options.has ("filter") ? parseFilter (options.get ("filter")) : 0;
    if (filter < 0)
        return fail ("--filter is all, yours or factory"), 2;
    // Optionals keep "not given" apart from 0 ms. The tests look at whether a value is present, so
    // --at-ms 0 is accepted.
    std::optional<int> atMs, slideMs;
    if (options.has ("at-ms") && ! (atMs = options.getInt ("at-ms", 0, 10000)))
        return 2;
    if (options.has ("slide-ms") && ! (slideMs = options.getInt ("slide-ms", 0, 10000)))
        return 2;

    usePackFolder (options.get ("pack"));
    // The folders must be in place before the processor is made and the fixture writes its
    // library. As locals are destroyed in reverse order, the processor is also gone before the
    // folders are.
    TemporaryUserFolders folders ("marivolute-render-workspace");
    MarivoluteAudioProcessor processor;
    WorkspaceFixture fixture;
    if (withFixture)
        if (const auto error = fixture.fill (processor); error.isNotEmpty())
            return fail ("the fixture could not be made: " + error);

    CreateSession session (processor.getCreateHost());
    CreatePanelLookAndFeel lookAndFeel;
    CreateEnginePanel panel (session, makeCoreDetailView);
    panel.setLookAndFeel (&lookAndFeel);
    // A clock that moves only when the code below adds to it. Both time sources capture it by
    // reference, so animation times follow from the options and not from how long the render
    // takes.
    double clock = 1000.0;
    // Outside the panel, so no card is under the pointer until --hover moves it.
    juce::Point<int> pointer { -1, -1 };
    panel.getContext().nowMs = [&clock] { return clock; };
    const ScopedPaintingClock paintingClock ([&clock] { return clock; });
    panel.getContext().mousePosition = [&pointer] { return pointer; };
    session.onChanged = [&panel] { panel.refreshFromSession(); };
    panel.setSize (width, height);
    panel.refreshFromSession();

    // --draft wins over --page: the page branches are not reached when it is given.
    if (options.has ("draft"))
    {
        if (const auto error = openDraftView (session, panel, options, withFixture ? &fixture : nullptr); error.isNotEmpty())
            return fail (error), 2;
    }
    else if (pageName == "cores")
    {
        panel.showCoresPage();
        if (options.has ("picking-slot"))
        {
            // The slot is tested for presence, not for its value, so slot 0 is valid. The draft is
            // begun before the picker opens on one of its slots.
            const auto slot = options.getInt ("picking-slot", 0, 1);
            if (! slot)
                return 2;
            session.newEngineDraft();
            panel.getSetupPage().getSlotCoreChooser().openCorePicker (*slot, 0);
        }
        // Opens the core that operateCoreDetail then needs, so these two calls cannot change
        // places.
        if (const auto error = openCoresView (panel, options); error.isNotEmpty())
            return fail (error), 2;
        if (const auto error = operateCoreDetail (panel, options); error.isNotEmpty())
            return fail (error), 2;
    }
    else if (pageName == "assets")
    {
        panel.showAssetsPage();
        if (group >= 0)
            panel.getAssetsPage().openAssetCategory (group);
    }
    else
    {
        panel.showEnginesPage();
        if (options.has ("profile"))
        {
            // A click on that engine's card, as the user opens a profile.
            if (const auto error = clickHitTarget (panel, "engine-card:" + options.get ("profile")); error.isNotEmpty())
                return fail (error);
        }
    }
    if (options.has ("filter"))
    {
        // What a click on the owner chip does.
        if (pageName == "engines")
            panel.getEnginesPage().applyEngineFilter (filter);
        else if (pageName == "assets")
            panel.getAssetsPage().setAssetOwnerFilter (filter);
        else
            return fail ("--filter is for the engines and assets pages"), 2;
    }

    if (slideMs)
    {
        // One wheel step forward over the grid, then the clock at the slide's time.
        panel.mouseWheelMove (mouseEventAt (panel, panel.getFrame().getGridCardArea().getCentre()), { 0.0f, -0.08f, false, false, false });
        if (! panel.getFrame().isPageSlideActive())
            std::cerr << "marivolute-render: the shown grid has one page; nothing slides\n";
        // Moved only after the wheel step has started the slide: with --slide-ms 250 the slide
        // begins at 1000 and is painted at 1250. On a one-page grid the picture is still made,
        // with just the message above.
        clock += *slideMs;
    }

    if (options.has ("hover"))
    {
        const auto id = options.get ("hover");
        const auto target = panel.getHitTargetBounds (id);
        if (target.isEmpty())
            return fail ("no card \"" + id + "\" on this page");
        // Set along with the hover target so that a later read of the mouse position agrees with
        // it. The clock then moves on by --at-ms, on top of any slide time: --slide-ms 100 and
        // --at-ms 50 show the slide at 150 ms.
        pointer = target.getCentre();
        panel.setHoverTarget (pointer);
        clock += atMs.value_or (0);
    }

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // The setup's editors and its Back, Next and Save buttons are drawn by
    // themselves over the page; the library pages paint every face.
    const bool withChildren = options.has ("draft");
    paintWithArtPreviews (image, [&panel, withChildren] (juce::Graphics& g)
                          {
                              if (withChildren)
                                  panel.paintEntireComponent (g, false);
                              else
                                  panel.paint (g);
                          });
    panel.setLookAndFeel (nullptr);
    // A relative name is taken from the current working directory; an absolute path is used as it
    // is.
    return writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
