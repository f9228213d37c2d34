// "editor": the whole editor over a real processor, for one engine colour
// and UI scale, painted once its loading screen has ended; with
// --drawer-open, the tool drawer slid open over the header.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Create/Model/CreateSession.h"
#include "Assets/AssetRepository.h"
#include "Assets/FactoryArt.h"
#include "Assets/UserAssetStore.h"
#include "Editor/DetachedCreateWindow.h"
#include "Editor/FaceplateSkin.h"
#include "Engines/CustomEngineManager.h"
#include "Editor/PluginEditor.h"
#include "Processor/PluginProcessor.h"
#include "UI/LabelWithContainer.h"
#include "UI/TopBarDrawer.h"
#include "UI/SkinPacks.h"
#include "UI/TopHeaderBar.h"

#include <cstdlib>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace marivolute::render
{
namespace
{
bool anyReadoutFlipping (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<marivolute::ui::LabelWithContainer*> (child))
            if (label->isFlipRunning())
                return true;
    return false;
}

/** Lets the skin art, which decodes on worker threads, arrive. */
bool letArtArrive (MarivolutePluginEditor& editor)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    while (editor.isSkinArtPending())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    // The header's wordmark decodes on a worker too.
    for (auto* child : editor.getChildren())
        if (auto* header = dynamic_cast<marivolute::ui::TopHeaderBar*> (child))
            header->waitForWordmark (60000);
    return true;
}

/** Opens the editor's drawer as a press on its handle would, then lets the
    animation run to its end with the mouse away. */
bool openDrawer (juce::Component& editor)
{
    ui::TopBarDrawer* drawer = nullptr;
    for (auto* child : editor.getChildren())
        if ((drawer = dynamic_cast<ui::TopBarDrawer*> (child)) != nullptr)
            break;
    if (drawer == nullptr)
        return false;

    auto mouse = drawer->handleRect().getCentre().toInt();
    drawer->mouseScreenPosition = [&mouse] { return mouse; };
    drawer->mouseButtonDownOnDrawer = [] { return false; };
    const auto at = [drawer] (juce::Point<int> p) { return mouseEventAt (*drawer, p); };
    drawer->mouseDown (at (mouse));
    drawer->mouseUp (at (mouse));
    for (int i = 0; i < 200 && drawer->isAnimating(); ++i)
        drawer->timerCallback();

    mouse = { -100, -100 };
    drawer->mouseMove (at (mouse));
    for (int i = 0; i < 200 && drawer->isAnimating(); ++i)
        drawer->timerCallback();
    drawer->mouseScreenPosition = nullptr;
    return drawer->getProgress() >= 1.0f;
}
/** The readouts roll their digits in from the empty text they had before
    their first value, on their own 60 Hz timer: until that timer has run
    they show only the point and the unit. Runs the message loop until every
    flip has ended (a flip lasts at most a second); false when one still
    runs after a few seconds. */
bool letReadoutsSettle (juce::Component& editor)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (anyReadoutFlipping (editor))
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

/** Opens Create as asked: docked beside the faceplate, docked over it (the
    editor kept at the faceplate's width) or in its own window; with a
    draft, a new engine draft is open. Returns the component to paint (the
    editor, or the detached window's content), or null with a message. */
juce::Component* openCreateAs (MarivolutePluginEditor& editor, const juce::String& mode, bool withDraft)
{
    editor.openCreate();
    if (! editor.isCreateOpen())
        return fail ("Create did not open"), nullptr;
    if (withDraft && editor.getCreateSession() != nullptr)
    {
        editor.getCreateSession()->newEngineDraft();
        editor.getCreateSession()->setDraftName ("Glass Choir");
    }

    if (mode == "overlay")
    {
        editor.setSize (editor.getWidth() - editor.getDockWidth(), editor.getHeight());
        if (! editor.isCreateOverlayMode())
            return fail ("the dock is not over the faceplate at this width"), nullptr;
        return &editor;
    }
    if (mode == "detached")
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return fail ("--create detached needs a display (xvfb-run)"), nullptr;
        prepareBareXDisplay();
        editor.detachCreateWindow();
        auto* window = editor.getDetachedCreateWindow();
        if (window == nullptr || window->getContentComponent() == nullptr)
            return fail ("the Create window did not open"), nullptr;
        return window->getContentComponent();
    }
    return &editor;
}

/** Makes the processor play a custom engine whose faceplate pictures are
    all the user's own at full size: the pack's knob, mix, thumb and switch
    art of the colour after engine, over engine's backgrounds, stored as
    user assets. */
bool activateFullSizeUserEngine (MarivoluteAudioProcessor& processor, int engine)
{
    auto& repository = AssetRepository::getInstance();
    CustomEngineVisual visual;
    auto store = [&] (const juce::String& role, const juce::String& path)
    {
        const auto bytes = repository.loadAsset (path);
        if (bytes.status != 1)
            return false;
        const auto hash = juce::String::toHexString (role.hashCode64()).paddedLeft ('0', 64);
        getUserAssetsFolder().createDirectory();
        if (! getUserAssetsFolder().getChildFile (hash + ".png").replaceWithData (bytes.data.getData(), bytes.data.getSize()))
            return false;
        EngineAssetRef ref;
        ref.role = role;
        ref.source = "user";
        ref.id = "sha256:" + hash;
        ref.path = "assets/" + hash + ".png";
        visual.assets.push_back (ref);
        return true;
    };
    const int colour = (engine + 1) % 5;
    const auto paths = ui::factoryThemePackPaths (colour);
    const char* knobs[] = { "rate", "depth", "offset", "width" };
    bool ok = true;
    for (int k = 0; k < 4; ++k)
        ok = ok && store (juce::String (knobs[k]) + "_knob_off", paths[(size_t) (ui::rateOffSlot + k)])
             && store (juce::String (knobs[k]) + "_knob_on", paths[(size_t) (ui::rateOnSlot + k)]);
    ok = ok && store ("mix_knob", paths[ui::mixSheetSlot]) && store ("slider_thumb", paths[ui::sliderThumbSlot])
         && store ("hq_switch", factoryart::switchArtPath (colour))
         && store ("background_off", factoryart::backpanelArtPath (engine, false))
         && store ("background_on", factoryart::backpanelArtPath (engine, true));
    auto* library = processor.getCustomEngineManager();
    if (! ok || library == nullptr)
        return false;
    visual.accent_colour = engineAccentColour (colour);
    const auto id = library->createEngine ("Full-size user art");
    library->findEngine (id)->visual = visual;
    processor.activateCustomEngine (id);
    return true;
}
} // namespace

std::unique_ptr<juce::AudioProcessorEditor> openSettledEditor (MarivoluteAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* faceplate = dynamic_cast<MarivolutePluginEditor*> (editor.get());
    if (faceplate == nullptr)
        return fail ("the processor made no faceplate editor"), nullptr;
    faceplate->finishLoadingScreen();
    if (! letArtArrive (*faceplate))
        return fail ("the skin art did not arrive"), nullptr;
    if (! letReadoutsSettle (*editor))
        return fail ("the value readouts did not settle"), nullptr;
    return editor;
}

int runEditor (const juce::StringArray& arguments)
{
    auto args = arguments;
    const bool drawerOpen = args.contains ("--drawer-open");
    args.removeString ("--drawer-open");
    const bool withDraft = args.contains ("--draft");
    args.removeString ("--draft");
    const bool customFixture = args.contains ("--custom-fixture");
    args.removeString ("--custom-fixture");

    Options options;
    if (! options.parse (args, { "engine", "scale", "png", "pack", "create" }))
        return 2;
    const auto createMode = options.get ("create");
    if (options.has ("create") && ! juce::StringArray { "docked", "overlay", "detached" }.contains (createMode))
        return fail ("--create needs docked, overlay or detached"), 2;

    const auto engine = options.getInt ("engine", 0, 4);
    if (! engine)
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    if (options.has ("scale"))
    {
        const auto text = options.get ("scale").trim();
        const double scale = text.getDoubleValue();
        if (text.isEmpty() || ! text.containsOnly ("0123456789.") || scale < 0.5 || scale > 1.5)
            return fail ("--scale needs a number from 0.5 to 1.5"), 2;
        ::setenv ("MARIVOLUTE_QA_SCALE", text.toRawUTF8(), 1);
    }
    else if (createMode == "overlay")
    {
        // The dock covers the faceplate when the editor keeps the
        // faceplate's width at a fixed scale.
        ::setenv ("MARIVOLUTE_QA_SCALE", "1", 1);
    }
    else
    {
        ::unsetenv ("MARIVOLUTE_QA_SCALE");
    }

    usePackFolder (options.get ("pack"));
    TemporaryUserFolders folders ("marivolute-render-editor");

    int result = 1;
    {
        MarivoluteAudioProcessor processor;
        processor.setActiveEngine (*engine);
        if (customFixture && ! activateFullSizeUserEngine (processor, *engine))
            return fail ("the custom engine fixture could not be made (is the pack there?)");
        {
            auto editor = openSettledEditor (processor);
            auto* faceplate = dynamic_cast<MarivolutePluginEditor*> (editor.get());
            if (faceplate == nullptr)
                return 1;
            if (drawerOpen && ! openDrawer (*faceplate))
                return fail ("the editor's drawer did not open");

            juce::Component* shown = editor.get();
            if (options.has ("create"))
            {
                shown = openCreateAs (*faceplate, createMode, withDraft);
                if (shown == nullptr)
                    return 1;
                if (! letArtArrive (*faceplate) || ! letReadoutsSettle (*editor))
                    return fail ("the editor did not settle with Create open");
            }

            juce::Image image (juce::Image::ARGB, shown->getWidth(), shown->getHeight(), true, juce::SoftwareImageType());
            // Create's cards and tiles show art previews made on workers.
            paintWithArtPreviews (image, [shown] (juce::Graphics& g) { shown->paintEntireComponent (g, true); });
            result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
        }
    }
    return result;
}
} // namespace marivolute::render
