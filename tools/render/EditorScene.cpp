// "editor": the whole editor over a real processor, for one engine colour
// and UI scale, painted once its loading screen has ended; with
// --drawer-open, the tool drawer slid open over the header; with --create,
// Create opened as the flask button opens it and walked to a page, group,
// profile, setup step or selected control by the calls a user's clicks
// make. "create-overlay" is the same editor on a new draft, painted as far
// as the faceplate reaches.

#include "RenderCommands.h"
#include "RenderSupport.h"
#include "CreateSceneSupport.h"
#include "LibraryNavigation.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Dock/CreateSelectionOverlay.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "Create/Workspace/WorkspaceFileChooser.h"
#include "Create/Workspace/WorkspaceMessageBoxes.h"
#include "Assets/AssetRepository.h"
#include "Assets/FactoryArt.h"
#include "Assets/UserAssetStore.h"
#include "Editor/CreateHosting/DetachedCreateWindow.h"
#include "Editor/FaceplateSkin.h"
#include "Engines/CustomEngineManager.h"
#include "Editor/PluginEditor.h"
#include "Editor/CreateHosting/CreateHosting.h"
#include "Processor/PluginProcessor.h"
#include "UI/LabelWithContainer.h"
#include "UI/TopBarDrawer.h"
#include "UI/SkinPacks.h"
#include "UI/TopHeaderBar.h"

#include <cstdlib>
#include <optional>
#include <iostream>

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

/** Runs the messages posted so far (asynchronous clicks, calls after a
    layout) until none is left. */
void runPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Presses the Tools button of the header that tops what is shown (the
    editor's, or the Engine Builder window's own) and runs the header's
    clock until its tool strip has slid all the way out. */
bool slideOutCreateTools (juce::Component& shown)
{
    marivolute::ui::TopHeaderBar* header = nullptr;
    for (auto* child : shown.getChildren())
        if (header == nullptr)
            header = dynamic_cast<marivolute::ui::TopHeaderBar*> (child);
    if (header == nullptr)
        return false;

    juce::Button* tools = nullptr;
    for (auto* child : header->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getTitle() == "Show Create tools")
            tools = button;
    if (tools == nullptr || ! tools->isVisible())
        return false;

    tools->triggerClick();
    runPendingMessages();
    if (tools->getTitle() != "Hide Create tools")
        return false;
    // The strip moves a step per look; a few more than it needs.
    for (int i = 0; i < 40; ++i)
        header->timerCallback();
    return true;
}

/** The display's pointer rests where the server put it, which may be over
    the window: a hover there, and a tooltip once its delay has passed,
    would make the render depend on time. It goes to the screen corner
    farthest from the window. */
void movePointerAwayFrom (juce::Component& window)
{
    const auto area = window.getScreenBounds();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto screen = display->totalArea;
        juce::Desktop::setMousePosition ({ area.getCentreX() < screen.getCentreX() ? screen.getRight() - 1 : screen.getX(),
                                           area.getCentreY() < screen.getCentreY() ? screen.getBottom() - 1 : screen.getY() });
    }
}

/** Opens Create as the flask button does, docked beside the faceplate or
    moved into its own window. Returns the component to paint (the editor,
    or the detached window's content), or null with a message. */
juce::Component* openCreateAs (MarivolutePluginEditor& editor, const juce::String& mode)
{
    editor.toggleCreate();
    if (! editor.getCreateHosting().isCreateOpen() || editor.getCreateHosting().getCreateDock() == nullptr)
        return fail ("Create did not open"), nullptr;

    if (mode == "detached")
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return fail ("--create detached needs a display (xvfb-run)"), nullptr;
        prepareBareXDisplay();
        editor.getCreateHosting().detachCreateWindow();
        auto* window = editor.getCreateHosting().getDetachedCreateWindow();
        if (window == nullptr || window->getContentComponent() == nullptr)
            return fail ("the Create window did not open"), nullptr;
        movePointerAwayFrom (*window);
        return window->getContentComponent();
    }
    return &editor;
}

/** Where the dock is too small for its pages it shows only the card that
    opens the Engine Builder: a walk into the library goes on in
    that window, as the user's click on the card takes it. The window's
    content to paint, the editor where the dock shows its pages, or null with
    a message. */
juce::Component* followEngineBuilderCard (MarivolutePluginEditor& editor)
{
    auto& open = editor.getCreateHosting().getCreateDock()->getOpenEngineBuilderButton();
    if (! open.isVisible())
        return &editor;
    if (std::getenv ("DISPLAY") == nullptr)
        return fail ("at this scale the dock shows only its Engine Builder card: the walk needs a display (xvfb-run)"), nullptr;
    prepareBareXDisplay();
    std::cerr << "marivolute-render: at this scale the dock shows only its Engine Builder card; "
                 "the window its button opens is painted\n";
    open.triggerClick();
    runPendingMessages();
    auto* window = editor.getCreateHosting().getDetachedCreateWindow();
    if (window == nullptr || window->getContentComponent() == nullptr)
        return fail ("the Engine Builder window did not open"), nullptr;
    movePointerAwayFrom (*window);
    return window->getContentComponent();
}

/** The control a faceplate target id names, as Create's hosting reaches
    it: the component a click on it lands on. Null for the background and
    unknown ids. */
juce::Component* faceplateControl (MarivolutePluginEditor& editor, const juce::String& id)
{
    for (const auto& [partId, part] : editor.getCreateHosting().getFaceplate().selectionTargets().parts)
        if (partId == id)
            return part;
    return nullptr;
}

/** A click on a faceplate control (or the background) while Create is
    open: the selection overlay hears it as it hears every click in the
    editor. */
juce::String clickFaceplateTarget (MarivolutePluginEditor& editor, const juce::String& id)
{
    auto* overlay = editor.getCreateHosting().getSelectionOverlay();
    if (overlay == nullptr || ! overlay->isVisible())
        return "the selection overlay is not shown (a draft must be open in the docked editor)";
    const int target = create::findSelectionTarget (overlay->getTargets(), id);
    if (target < 0)
        return "--select, --hidden and --locked name one of rate, depth, offset, width, color, mix, hq, background";
    if (! overlay->isPicking())
    {
        // Detached, the faceplate picks nothing: the control is chosen in the
        // window, as its All Controls list does.
        if (auto* session = editor.getCreateHosting().getCreateSession())
            session->setSelectedTarget (overlay->getTargets()[(size_t) target].toSelectedTarget());
        runPendingMessages();
        return {};
    }

    auto* control = faceplateControl (editor, id);
    juce::Component& clicked = control != nullptr ? *control : static_cast<juce::Component&> (editor);
    const auto at = control != nullptr ? control->getLocalBounds().getCentre()
                                       : editor.getFaceplateBounds().getTopLeft() + juce::Point<int> (6, 6);
    overlay->mouseDown (mouseEventAt (clicked, at));
    overlay->mouseUp (mouseEventAt (clicked, at));
    runPendingMessages();
    return {};
}

/** Walks open Create to what the options name, by the calls the user's
    clicks make: a new draft (to a setup step), a library page, its asset
    group or core family, an engine's profile, a selected faceplate control
    (hidden or locked through the inspector's toggles) and an inspector tab.
    The error, or empty. */
juce::String navigateCreate (MarivolutePluginEditor& editor, const Options& options, bool draft, bool grid)
{
    auto& dock = *editor.getCreateHosting().getCreateDock();
    auto& panel = dock.getEnginePanel();
    auto& session = *editor.getCreateHosting().getCreateSession();

    const auto page = options.has ("page") ? options.get ("page") : juce::String ("engines");
    if (! juce::StringArray { "engines", "assets", "cores" }.contains (page))
        return "--page is engines, assets or cores";
    const bool setupWalk = options.has ("step") || options.has ("substep") || options.has ("cores") || options.has ("canvas");
    if (setupWalk && ! draft)
        return "--step, --substep and --cores walk a draft's setup: add --draft";
    const bool coresWalk = options.has ("family") || options.has ("core") || options.has ("user-core");
    if (draft && (options.has ("page") || options.has ("group") || coresWalk || options.has ("profile")))
        return "--draft opens a draft's setup; --page, --group, --family, --core, --user-core and --profile are the library's";

    if (draft && setupWalk)
    {
        juce::StringArray walk { "--draft", "blank" };
        for (const char* name : { "cores", "step", "substep", "canvas" })
            if (options.has (name))
                walk.addArray ({ "--" + juce::String (name), options.get (name) });
        Options walkOptions;
        if (! walkOptions.parse (walk, { "draft", "cores", "step", "substep", "canvas" }))
            return "the setup walk could not be read";
        if (const auto error = openDraftView (session, panel, walkOptions, nullptr); error.isNotEmpty())
            return error;
    }
    else if (draft)
    {
        session.newEngineDraft();
        session.setDraftName ("Glass Choir");
    }
    else
    {
        // The header's library tabs.
        if (page == "assets")
            editor.getCreateHosting().onLibraryAssets();
        else if (page == "cores")
            editor.getCreateHosting().onLibraryCores();
        else
            editor.getCreateHosting().onLibraryEngines();
        runPendingMessages();

        if (options.has ("group"))
        {
            const int group = parseGroup (options.get ("group"));
            if (page != "assets" || group < 0)
                return "--group is a group title or 0..5 on --page assets";
            if (const auto error = clickHitTarget (panel, assetGroupCardId (group)); error.isNotEmpty())
                return error;
        }
        if (coresWalk)
        {
            if (page != "cores")
                return "--family, --core and --user-core belong to --page cores";
            if (const auto error = openCoresView (panel, options); error.isNotEmpty())
                return error;
        }
        if (options.has ("profile"))
        {
            if (page != "engines")
                return "--profile belongs to --page engines";
            if (const auto error = clickHitTarget (panel, "engine-card:" + options.get ("profile")); error.isNotEmpty())
                return error;
        }
        if (options.has ("find"))
        {
            // The library's search, its words typed in.
            panel.showFinder();
            if (auto* finder = panel.getFinder())
            {
                finder->getField().setText (options.get ("find").replaceCharacter ('_', ' '), false);
                finder->search();
            }
        }
    }
    runPendingMessages();

    // A control is hidden or locked through the inspector's toggles while it
    // is selected; the one --select names is clicked last.
    for (const auto& [option, hide] : { std::pair<const char*, bool> { "hidden", true }, { "locked", false } })
    {
        if (! options.has (option))
            continue;
        if (const auto error = clickFaceplateTarget (editor, options.get (option)); error.isNotEmpty())
            return error;
        if (hide)
            session.setSelectedControlHidden (true);
        else
            session.setSelectedControlLocked (true);
        runPendingMessages();
    }
    if (options.has ("select"))
        if (const auto error = clickFaceplateTarget (editor, options.get ("select")); error.isNotEmpty())
            return error;

    if (options.has ("tab"))
    {
        const int tab = inspectorTabIndex (options.get ("tab"));
        if (tab < 0)
            return "--tab is one of asset, layout, text, sound, behavior (or 0..4)";
        auto& button = dock.getInspectorTabButton (tab);
        if (! button.isVisible())
            return "the " + options.get ("tab") + " tab is not offered here (select a control first)";
        button.triggerClick();
    }
    if (grid)
        dock.setGridVisible (true);
    runPendingMessages();
    return {};
}

/** Makes the processor play a custom engine whose faceplate pictures are
    all the user's own at full size: the pack's knob, mix, thumb and switch
    art of the colour after engine, over engine's backgrounds, stored as
    user assets. */
bool activateFullSizeUserEngine (MarivoluteAudioProcessor& processor, int engine, bool damagedBackpanel)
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
        // A damaged backpanel is stored cut short, as a half-written file is.
        const auto size = damagedBackpanel && role.startsWith ("background") ? bytes.data.getSize() / 3 : bytes.data.getSize();
        if (! getUserAssetsFolder().getChildFile (hash + ".png").replaceWithData (bytes.data.getData(), size))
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

namespace
{
/** A busy photo: blocks of light, dark and saturated colours with thin
    stripes across them, so any text colour meets a backdrop like itself. */
juce::File writeBusyPhoto (const juce::File& folder, int width = 2400, int height = 1800)
{
    juce::Image photo (juce::Image::RGB, width, height, true);
    const juce::Colour tones[] = { juce::Colours::white, juce::Colours::black, juce::Colour (0xffe8d44d),
                                   juce::Colour (0xff9dbd78), juce::Colour (0xff7f7f7f), juce::Colour (0xffc0392b),
                                   juce::Colour (0xff2e86c1), juce::Colour (0xfff5f5dc) };
    juce::Graphics g (photo);
    for (int y = 0; y < photo.getHeight(); y += 45)
        for (int x = 0; x < photo.getWidth(); x += 45)
        {
            g.setColour (tones[(size_t) ((x / 45 * 3 + y / 45 * 5) % 8)]);
            g.fillRect (x, y, 45, 45);
        }
    for (int x = 0; x < photo.getWidth(); x += 14)
    {
        g.setColour (tones[(size_t) ((x / 14) % 8)].withAlpha (0.7f));
        g.fillRect (x, 0, 3, photo.getHeight());
    }
    const auto file = folder.getChildFile ("busy-photo-" + juce::String (width) + "x" + juce::String (height) + ".jpg");
    juce::FileOutputStream out (file);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    if (! out.openedOk() || ! jpeg.writeImageToStream (photo, out))
        return {};
    return file;
}

juce::String saveEngineFromPhoto (MarivolutePluginEditor& editor, const create::CanvasProfile& canvas)
{
    // As the walk makes it: a new two-core draft on the canvas whose
    // panels are the photo, fitted to it, saved and played.
    if (! editor.getCreateHosting().isCreateOpen())
        editor.toggleCreate();
    auto* session = editor.getCreateHosting().getCreateSession();
    if (session == nullptr)
        return "Create did not open";
    const auto photo = writeBusyPhoto (juce::File::getSpecialLocation (juce::File::tempDirectory));
    if (photo == juce::File())
        return "the photo could not be written";
    session->newEngineDraft();
    session->setDraftName ("Photo Engine");
    session->setTwoCoreEngine (true);
    session->setCanvasSize (canvas.id, canvas.label, canvas.width, canvas.height, canvas.custom);
    for (bool core2 : { false, true })
    {
        CreateSession::ArtImport import;
        if (auto error = session->beginBackpanelImport (core2, import); error.isNotEmpty())
            return error;
        import.fitToCanvas = true;
        CreateSession::storeArtImport (import, photo);
        if (auto error = session->finishArtImport (import); error.isNotEmpty())
            return error;
    }
    if (! editor.getCreateHosting().saveCreateDraft())
        return "the draft could not be saved";
    runPendingMessages();
    editor.toggleCreate();
    runPendingMessages();
    return editor.getCreateHosting().isCreateOpen() ? "Create did not close" : "";
}

/** The id of "Delete Engine..." in the Engines page's actions menu. */
constexpr int deleteEngineMenuItem = 18;

/** Runs the message loop until done() holds; false after the timeout. */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

/** The engine the fixture plays, loaded from its card on the Engines page,
    then deleted through the page's actions menu with the confirmation's
    Delete pressed, as the user does it. */
juce::String deletePlayingEngine (MarivolutePluginEditor& editor, MarivoluteAudioProcessor& processor, const juce::Uuid& id)
{
    auto& panel = editor.getCreateHosting().getCreateDock()->getEnginePanel();
    auto& context = panel.getContext();
    editor.getCreateHosting().onLibraryEngines();
    runPendingMessages();
    const auto visible = panel.getEnginesPage().getVisibleEngineIndices();
    juce::String card;
    for (size_t i = 0; i < visible.size(); ++i)
        if (panel.getEnginesPage().getItems()[(size_t) visible[i]].id == id)
            card = "engine-card:" + juce::String ((int) i);
    if (card.isEmpty())
        return "the fixture's engine has no card on the Engines page";
    if (const auto error = clickHitTarget (panel, card); error.isNotEmpty())
        return error;
    runPendingMessages();
    if (processor.getCustomEngineId() != id)
        return "the engine's card did not make it play";

    panel.handleActionsMenuResult (deleteEngineMenuItem);
    runPendingMessages();
    auto* box = context.boxes.getCurrentBox();
    if (box == nullptr)
        return "deleting the engine asked nothing";
    auto* confirm = create::findAlertButton (*box, "Delete");
    if (confirm == nullptr)
        return "the delete confirmation has no Delete button";
    confirm->triggerClick();
    runPendingMessages();
    if (processor.getCustomEngineId() == id || processor.getCustomEngineManager()->findEngine (id) != nullptr)
        return "the engine was not deleted";
    return {};
}

/** The open draft set aside by the header's Engines tab, then brought back
    by the page's Back: it must come back with its size and its Next as they were. */
juce::String setDraftAsideAndResume (MarivolutePluginEditor& editor)
{
    auto& panel = editor.getCreateHosting().getCreateDock()->getEnginePanel();
    const auto& nextStep = panel.getSetupPage().getControls().nextStepButton;
    auto& session = *editor.getCreateHosting().getCreateSession();
    if (session.getActiveDraft() == nullptr)
        return "no draft is open to set aside";
    const int width = session.getActiveDraft()->visual.canvas_width;
    const bool nextOpen = nextStep.isEnabled();

    editor.getCreateHosting().onLibraryEngines();
    runPendingMessages();
    if (session.getActiveDraft() != nullptr || session.getSuspendedDraft() == nullptr)
        return "visiting the Engines page did not set the draft aside";
    const auto back = panel.getFrame().getBackButtonBounds();
    if (back.isEmpty())
        return "the Engines page offers no Back to the draft";
    panel.mouseDown (mouseEventAt (panel, back.getCentre()));
    panel.mouseUp (mouseEventAt (panel, back.getCentre()));
    runPendingMessages();
    if (session.getActiveDraft() == nullptr)
        return "Back did not resume the draft";
    if (session.getActiveDraft()->visual.canvas_width != width || nextStep.isEnabled() != nextOpen)
        return "the resumed draft lost its size or its Next";
    return {};
}

/** The file chosen for core 1's panel as the file chooser would answer:
    the box the import shows. */
juce::AlertWindow* importPanelFile (MarivolutePluginEditor& editor, const juce::File& file, juce::String& error)
{
    auto& panel = editor.getCreateHosting().getCreateDock()->getEnginePanel();
    auto& context = panel.getContext();
    auto& importCore1 = panel.getSetupPage().getControls().importCore1Button;
    // The docked editor is on no desktop, so "showing" is asked of each
    // parent below the editor or the Create window.
    bool offered = importCore1.isEnabled();
    for (juce::Component* c = &importCore1; c->getParentComponent() != nullptr; c = c->getParentComponent())
        offered = offered && c->isVisible();
    if (! offered)
        return error = "the panel import is not offered here (--draft --step 0 --substep 2)", nullptr;
    create::ScopedFileChooserLauncher chooser ([file] (const create::FileChooserRequest&, std::unique_ptr<juce::FileChooser>&,
                                                       create::FileChosenCallback done) { done (file); });
    importCore1.triggerClick();
    if (! pumpUntil ([&context] { return context.boxes.getCurrentBox() != nullptr; }, 20000))
        return error = "importing " + file.getFileName() + " showed nothing", nullptr;
    runPendingMessages();
    return context.boxes.getCurrentBox();
}

/** A 4000 x 3000 photo, whose shape is not the panel's, chosen for core 1's
    panel: the box that offers to fit it. */
juce::AlertWindow* importMisfitPanel (MarivolutePluginEditor& editor, juce::String& error)
{
    const auto photo = writeBusyPhoto (juce::File::getSpecialLocation (juce::File::tempDirectory), 4000, 3000);
    if (photo == juce::File())
        return error = "the photo could not be written", nullptr;
    return importPanelFile (editor, photo, error);
}

/** A PNG cut short chosen for core 1's panel: the refusal is answered as a
    user would, and the walk is left where it was. */
juce::String refuseDamagedPanel (MarivolutePluginEditor& editor)
{
    const auto damaged = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("damaged-panel.png");
    const unsigned char cut[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0 };
    if (! damaged.replaceWithData (cut, sizeof (cut)))
        return "the damaged picture could not be written";
    juce::String error;
    auto* box = importPanelFile (editor, damaged, error);
    if (box == nullptr)
        return error;
    std::cerr << "refused: " << box->getName() << "\n";
    juce::TextButton* answer = nullptr;
    for (auto* child : box->getChildren())
        if (answer == nullptr)
            answer = dynamic_cast<juce::TextButton*> (child);
    if (answer == nullptr)
        return "the refusal offers no button";
    answer->triggerClick();
    auto& context = editor.getCreateHosting().getCreateDock()->getEnginePanel().getContext();
    if (! pumpUntil ([&context] { return context.boxes.getCurrentBox() == nullptr; }, 20000))
        return "the refusal did not close";
    runPendingMessages();
    return {};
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

namespace
{
/** What the editor scenes take besides "--name value" options. */
struct EditorFlags
{
    bool drawerOpen = false;
    bool draft = false;
    bool customFixture = false;
    /** The custom fixture's backpanel files no longer decode. */
    bool damagedBackpanel = false;
    /** The library filled with user engines, assets and core recipes. */
    bool libraryFixture = false;
    bool grid = false;
    /** Paint only as far as the faceplate reaches (the dock left out). */
    bool faceplateOnly = false;
    /** An engine saved from a busy photo plays on the faceplate. */
    bool photoFixture = false;
    /** The guided tour started, as its menu item starts it, once Create shows what was asked. */
    bool tour = false;
    /** The fixture's two-core engine played, then deleted from the Engines page. */
    bool deletePlaying = false;
    /** The draft set aside by a visit to the Engines page, then resumed. */
    bool resumeDraft = false;
    /** A photo of another shape imported as the panel: its fit offer is painted. */
    bool fitOffer = false;
    /** A damaged picture imported as the panel, its refusal answered: the walk as it is left. */
    bool refusedImport = false;
    /** The header's Create tools slid out, as its Tools button does. */
    bool toolsOpen = false;
};

/** The options that walk open Create, and every option of the editor scenes. */
const juce::StringArray createWalkOptions { "page", "group", "family", "core", "user-core", "profile", "find", "cores", "step",
                                            "substep", "canvas", "select", "tab", "hidden", "locked" };
const juce::StringArray editorOptions = []
{
    juce::StringArray all { "engine", "scale", "png", "pack", "create" };
    all.addArray (createWalkOptions);
    return all;
}();

bool takeFlag (juce::StringArray& args, const char* flag)
{
    const bool present = args.contains (flag);
    args.removeString (flag);
    return present;
}

int renderEditor (const Options& options, const EditorFlags& flags)
{
    const auto createMode = options.get ("create");
    if (options.has ("create") && ! juce::StringArray { "docked", "overlay", "detached" }.contains (createMode))
        return fail ("--create needs docked, overlay or detached"), 2;
    if (! options.has ("create"))
    {
        for (const auto& name : createWalkOptions)
            if (options.has (name) && ! (name == "canvas" && flags.photoFixture))
                return fail ("--" + name + " needs --create"), 2;
        if (flags.draft || flags.grid || flags.libraryFixture || flags.tour || flags.deletePlaying || flags.resumeDraft || flags.fitOffer
            || flags.refusedImport || flags.toolsOpen)
            return fail ("--draft, --grid, --fixture, --tour, --tools-open and the walks need --create"), 2;
    }
    if ((int) flags.deletePlaying + (int) flags.resumeDraft + (int) flags.fitOffer + (int) flags.refusedImport > 1)
        return fail ("--delete-playing, --resume-draft, --fit-offer and --refused-import are one walk each"), 2;
    if (flags.deletePlaying && (! flags.libraryFixture || flags.draft))
        return fail ("--delete-playing needs --fixture and no --draft"), 2;
    if ((flags.resumeDraft || flags.fitOffer || flags.refusedImport) && ! flags.draft)
        return fail ("--resume-draft, --fit-offer and --refused-import walk a draft: add --draft"), 2;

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
        if (flags.customFixture && ! activateFullSizeUserEngine (processor, *engine, flags.damagedBackpanel))
            return fail ("the custom engine fixture could not be made (is the pack there?)");
        WorkspaceFixture fixture;
        if (flags.libraryFixture)
            if (const auto error = fixture.fill (processor); error.isNotEmpty())
                return fail ("the fixture could not be made: " + error);
        {
            auto editor = openSettledEditor (processor);
            auto* faceplate = dynamic_cast<MarivolutePluginEditor*> (editor.get());
            if (faceplate == nullptr)
                return 1;
            if (flags.drawerOpen && ! openDrawer (*faceplate))
                return fail ("the editor's drawer did not open");
            if (flags.photoFixture)
            {
                // The 4:3 canvas unless --canvas names another size card.
                const auto canvas = options.has ("canvas") ? options.getInt ("canvas", 0, create::canvasProfileCount - 2)
                                                           : std::optional<int> (2);
                if (! canvas)
                    return 2;
                if (const auto error = saveEngineFromPhoto (*faceplate, *create::getCanvasProfile (*canvas)); error.isNotEmpty())
                    return fail ("the photo engine could not be made: " + error);
                if (! letArtArrive (*faceplate) || ! letReadoutsSettle (*editor))
                    return fail ("the editor did not settle on the photo engine");
            }

            juce::Component* shown = editor.get();
            if (options.has ("create"))
            {
                shown = openCreateAs (*faceplate, createMode);
                if (shown == nullptr)
                    return 1;
                // A walk into the library goes on in the Engine Builder's
                // window where the dock shows only its card (a draft is
                // painted as the card shows it).
                const bool walks = options.has ("group") || options.has ("family") || options.has ("core")
                                   || options.has ("user-core") || options.has ("profile") || options.has ("find");
                if (createMode == "docked" && walks)
                    if (shown = followEngineBuilderCard (*faceplate); shown == nullptr)
                        return 1;
                if (const auto error = navigateCreate (*faceplate, options, flags.draft, flags.grid); error.isNotEmpty())
                    return fail (error), 2;
                // The walks' boxes are windows of their own: the display
                // must be ready for them, as a detached Create's is.
                if (flags.deletePlaying || flags.fitOffer || flags.refusedImport)
                {
                    if (std::getenv ("DISPLAY") == nullptr)
                        return fail ("--delete-playing, --fit-offer and --refused-import need a display (xvfb-run)");
                    prepareBareXDisplay();
                }
                // A panel import is a button of the draft's setup, which a
                // dock that shows only its card (as at 0.75) leaves to the
                // window its Continue in Window opens: the user goes there,
                // and so does the walk.
                if (createMode == "docked" && (flags.fitOffer || flags.refusedImport))
                    if (shown = followEngineBuilderCard (*faceplate); shown == nullptr)
                        return 1;
                if (flags.deletePlaying)
                    if (const auto error = deletePlayingEngine (*faceplate, processor, fixture.twoCoreEngine); error.isNotEmpty())
                        return fail (error);
                if (flags.resumeDraft)
                    if (const auto error = setDraftAsideAndResume (*faceplate); error.isNotEmpty())
                        return fail (error);
                if (flags.fitOffer)
                {
                    // The offer is a box of its own on the desktop, which no
                    // picture of the editor holds: it is painted alone.
                    juce::String error;
                    shown = importMisfitPanel (*faceplate, error);
                    if (shown == nullptr)
                        return fail (error);
                }
                if (flags.refusedImport)
                    if (const auto error = refuseDamagedPanel (*faceplate); error.isNotEmpty())
                        return fail (error);
                if (flags.tour)
                    faceplate->getCreateHosting().onCreateGuidedTour();
                if (flags.toolsOpen && ! slideOutCreateTools (*shown))
                    return fail ("the header's Create tools did not slide out");
                if (! letArtArrive (*faceplate) || ! letReadoutsSettle (*editor))
                    return fail ("the editor did not settle with Create open");
                runPendingMessages();
                // Over the faceplate: the host window dragged narrower by the
                // dock's width once Create shows what was asked and its art
                // has arrived (a reskin takes the docked width again, as in
                // the plug-in).
                if (createMode == "overlay")
                {
                    faceplate->setSize (faceplate->getWidth() - faceplate->getCreateHosting().getDockWidth(), faceplate->getHeight());
                    runPendingMessages();
                    if (! letArtArrive (*faceplate) || ! faceplate->getCreateHosting().isCreateOverlayMode())
                        return fail ("the dock is not over the faceplate at this width");
                }
            }

            auto area = shown->getLocalBounds();
            if (flags.faceplateOnly)
                area = area.withWidth (faceplate->getFaceplateBounds().getRight());
            juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
            // Create's cards and tiles show art previews made on workers.
            paintWithArtPreviews (image, [shown] (juce::Graphics& g) { shown->paintEntireComponent (g, true); });
            result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
        }
    }
    return result;
}
} // namespace

int runEditor (const juce::StringArray& arguments)
{
    auto args = arguments;
    EditorFlags flags;
    flags.drawerOpen = takeFlag (args, "--drawer-open");
    flags.draft = takeFlag (args, "--draft");
    flags.damagedBackpanel = takeFlag (args, "--damaged-backpanel");
    flags.customFixture = takeFlag (args, "--custom-fixture") || flags.damagedBackpanel;
    flags.libraryFixture = takeFixtureFlag (args);
    flags.grid = takeFlag (args, "--grid");
    flags.photoFixture = takeFlag (args, "--photo-engine");
    flags.tour = takeFlag (args, "--tour");
    flags.deletePlaying = takeFlag (args, "--delete-playing");
    flags.resumeDraft = takeFlag (args, "--resume-draft");
    flags.fitOffer = takeFlag (args, "--fit-offer");
    flags.refusedImport = takeFlag (args, "--refused-import");
    flags.toolsOpen = takeFlag (args, "--tools-open");

    Options options;
    if (! options.parse (args, editorOptions))
        return 2;
    return renderEditor (options, flags);
}

int runCreateOverlay (const juce::StringArray& arguments)
{
    // The editor with Create docked on a new draft, as far as the faceplate
    // reaches: the selection overlay over the controls as the user sees it.
    auto args = arguments;
    EditorFlags flags;
    flags.draft = flags.faceplateOnly = true;
    flags.grid = takeFlag (args, "--grid");

    Options options;
    if (! options.parse (args, { "engine", "scale", "png", "pack", "select", "hidden", "locked" }))
        return 2;
    args.addArray ({ "--create", "docked" });
    if (! options.parse (args, editorOptions))
        return 2;
    return renderEditor (options, flags);
}
} // namespace marivolute::render
