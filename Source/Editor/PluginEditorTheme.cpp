// Loading the engine colours' skin art off the message thread, at the sizes
// the faceplate draws it: a request whenever a look is shown without its art
// (the first at construction, once the controls' sizes are known), and after
// the first paint one thread that readies every other look for a quick
// switch, the active colour first, then the custom engines of the library.
// A look that is not shown is kept packed in the art store; showing it
// unpacks it on workers. Every finished look reaches the message thread as
// a message; the faceplate keeps the pictures it shows until then.

#include "PluginEditor.h"
#include "PluginEditorOverlays.h"
#include "CustomSkinArt.h"
#include "EditorGeometry.h"
#include "FaceplateArrangement.h"
#include "FaceplateSkin.h"

#include "../Processor/PluginProcessor.h"
#include "../Assets/ArtStore.h"
#include "../Assets/AssetRepository.h"
#include "../Assets/FactoryArt.h"
#include "../Engines/CustomEngineDefinition.h"
#include "../Engines/CustomEngineManager.h"
#include "../Util/ThemePreloadOwner.h"
#include "../Util/WorkerTurns.h"

#include <cmath>

using marivolute::ui::SheetKind;
using marivolute::ui::SkinArtSizes;

struct MarivolutePluginEditor::ArtSizing
{
    EditorLayout layout;
    float layoutScale = 1.0f;
    marivolute::editorgeometry::FaceplateBoundsInput room;
    marivolute::faceplate::CaptionWidths captionWidths;
    float density = 1.0f;
};

namespace
{
/** A look's art sizes under one colour's layout; touches nothing but its
    arguments, so a worker may call it. */
SkinArtSizes sizeLook (const MarivolutePluginEditor::ArtSizing& sizing, const marivolute::CustomEngineVisual& visual, int engineIndex)
{
    namespace faceplate = marivolute::faceplate;
    auto room = sizing.room;
    room.visual = &visual;

    faceplate::ArrangementInput in;
    in.layout = &sizing.layout;
    in.visual = &visual;
    in.engineIndex = juce::jlimit (0, 4, engineIndex);
    in.layoutScale = sizing.layoutScale;
    in.faceplate = marivolute::editorgeometry::faceplateBounds (room);
    in.captionWidths = sizing.captionWidths;
    const auto a = faceplate::arrangeFaceplate (in);

    const float density = sizing.density;
    auto pixels = [density] (int points) { return (int) std::ceil ((float) points * density); };
    auto sideOf = [] (juce::Rectangle<int> r) { return juce::jmax (r.getWidth(), r.getHeight()); };

    SkinArtSizes sizes;
    for (const int c : { faceplate::rate, faceplate::depth, faceplate::offset, faceplate::width })
        sizes.knob = juce::jmax (sizes.knob, pixels (sideOf (a.controls[(size_t) c])));
    sizes.mix = pixels (sideOf (a.controls[faceplate::mix]));
    sizes.hqSwitch = pixels (sideOf (a.hqSwitch));
    sizes.background = { pixels (in.faceplate.getWidth()), pixels (in.faceplate.getHeight()) };
    return sizes;
}

/** A custom look's sizes: the largest its controls take under any colour's
    layout (a worker may call it). */
SkinArtSizes sizeCustomLook (const MarivolutePluginEditor::ArtSizing& sizing, const marivolute::CustomEngineVisual& visual)
{
    // A custom look is placed by the layout of whichever colour plays when
    // it is chosen: its art is kept at the largest of the five, so that one
    // readied form serves them all.
    auto sizes = sizeLook (sizing, visual, 0);
    for (int e = 1; e < 5; ++e)
    {
        const auto other = sizeLook (sizing, visual, e);
        sizes.knob = juce::jmax (sizes.knob, other.knob);
        sizes.mix = juce::jmax (sizes.mix, other.mix);
        sizes.hqSwitch = juce::jmax (sizes.hqSwitch, other.hqSwitch);
    }
    return sizes;
}
} // namespace

namespace
{
/** A custom engine of the library to ready, at the sizes it is drawn. */
struct CustomLookToPark
{
    marivolute::CustomEngineVisual visual;
    SkinArtSizes sizes;
};

/** What the preload thread owns while it runs. */
struct ThemePreloadStart
{
    juce::WeakReference<juce::Component> editor;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    int activeEngine = 0;
    std::array<SkinArtSizes, 5> sizes;
    std::vector<CustomLookToPark> customLooks;
    /** The custom looks are sized here, not on the message thread: a
        library of a thousand is tens of milliseconds of it. */
    std::shared_ptr<const MarivolutePluginEditor::ArtSizing> sizing;
};

/** The switch sheets a colour may show: its own and the default one. */
juce::StringArray switchPathsOf (int engine)
{
    return marivolute::skin::factoryEngineSwitchPaths (engine);
}
} // namespace

/** One readied colour on its way to the message thread: its art when it is
    the colour shown first, else only the news that it waits packed. */
struct MarivolutePluginEditor::ThemePackMessage : juce::MessageManager::MessageBase
{
    void messageCallback() override
    {
        if (auto* target = dynamic_cast<MarivolutePluginEditor*> (editor.get()))
            target->onThemePackLoaded (*this);
    }

    juce::WeakReference<juce::Component> editor;
    int engineIndex = 0;
    int activeEngine = 0;
    bool lastOfThePreload = false;
    std::optional<EngineArt> art;
};

std::vector<int> themePreloadOrder (int activeEngine)
{
    const int first = juce::jlimit (0, 4, activeEngine);
    std::vector<int> order { first };
    for (int c = 0; c < 5; ++c)
        if (c != first)
            order.push_back (c);
    return order;
}

/** One factory colour's art, made on request, on its way to the message thread. */
struct MarivolutePluginEditor::EngineArtMessage : juce::MessageManager::MessageBase
{
    void messageCallback() override
    {
        if (auto* target = dynamic_cast<MarivolutePluginEditor*> (editor.get()))
            target->onEngineArtLoaded (engineIndex, art);
    }

    juce::WeakReference<juce::Component> editor;
    int engineIndex = 0;
    EngineArt art;
};

namespace
{
/** Makes everything a colour shows at sizes, side by side on the
    repository's workers, and waits for it: unpacked when it waits packed,
    decoded from the pack otherwise. */
MarivolutePluginEditor::EngineArt loadEngineArt (int engine, const SkinArtSizes& sizes, const std::atomic<bool>& cancel)
{
    MarivolutePluginEditor::EngineArt art;
    auto jobs = marivolute::ui::factoryThemePackJobs (engine, sizes, art.pack, &cancel);
    const auto switches = switchPathsOf (engine);
    for (auto* background : { &art.backgrounds.first, &art.backgrounds.second })
        jobs.push_back ([&, background]
        {
            const bool lightOn = background == &art.backgrounds.second;
            *background = marivolute::ui::loadSkinPiece (marivolute::factoryart::backpanelArtPath (engine, lightOn),
                                                         SheetKind::background, sizes);
        });
    jobs.push_back ([&] { art.switchSheet = marivolute::ui::loadHqSwitchSheet (switches[0], sizes); });
    jobs.push_back ([&] { art.defaultSwitchSheet = marivolute::ui::loadHqSwitchSheet (marivolute::factoryart::defaultSwitchArtPath, sizes); });
    AssetRepository::getInstance().runSideBySide (std::move (jobs));
    art.pack.complete = ! cancel.load();
    return art;
}

/** Packs everything a colour shows at sizes without keeping its pixels. */
void parkEngineArt (int engine, const SkinArtSizes& sizes, const std::atomic<bool>& cancel)
{
    std::vector<std::function<void()>> jobs;
    const auto paths = marivolute::ui::factoryThemePackPaths (engine);
    for (int slot = 0; slot < marivolute::ui::numSkinSlots; ++slot)
        if (paths[(size_t) slot].isNotEmpty())
            jobs.push_back ([&, slot] { marivolute::ui::parkSkinPiece (paths[(size_t) slot], marivolute::ui::sheetKindOfSlot (slot), sizes, &cancel); });
    for (const bool lightOn : { false, true })
        jobs.push_back ([&, lightOn]
                        { marivolute::ui::parkSkinPiece (marivolute::factoryart::backpanelArtPath (engine, lightOn), SheetKind::background, sizes, &cancel); });
    for (const auto& path : switchPathsOf (engine))
        jobs.push_back ([&, path] { marivolute::ui::parkSkinPiece (path, SheetKind::hqSwitch, sizes, &cancel); });
    AssetRepository::getInstance().runSideBySide (std::move (jobs));
}

void postThemeMessage (const ThemePreloadStart& block, int engine, std::optional<MarivolutePluginEditor::EngineArt> art, bool last)
{
    auto message = std::make_unique<MarivolutePluginEditor::ThemePackMessage>();
    message->editor = block.editor;
    message->engineIndex = engine;
    message->activeEngine = block.activeEngine;
    message->art = std::move (art);
    message->lastOfThePreload = last;
    marivolute::ThemePreloadOwner::getInstance().postUnlessCancelled (block.cancelFlag, [&message] { message.release()->post(); });
}

void themePreloadThreadMain (std::unique_ptr<ThemePreloadStart> block)
{
    const auto& cancel = *block->cancelFlag;
    const auto order = themePreloadOrder (block->activeEngine);
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int c = order[i];
        // The other colours and the library's looks are parked for later:
        // they give the processors up while the message thread opens a
        // surface (the editor waits only for the colour shown).
        if (c != block->activeEngine)
            marivolute::WorkerTurns::forBackgroundWork().waitWhileHeld (&cancel);
        if (cancel.load())
            return;
        std::optional<MarivolutePluginEditor::EngineArt> art;
        if (c == block->activeEngine)
            art = loadEngineArt (c, block->sizes[(size_t) c], cancel);
        // The colour shown is packed too, so that leaving it frees its pixels.
        parkEngineArt (c, block->sizes[(size_t) c], cancel);
        if (cancel.load())
            return;
        postThemeMessage (*block, c, std::move (art), block->customLooks.empty() && i + 1 == order.size());
    }

    for (size_t i = 0; i < block->customLooks.size(); ++i)
    {
        marivolute::WorkerTurns::forBackgroundWork().waitWhileHeld (&cancel);
        if (cancel.load())
            return;
        auto& look = block->customLooks[i];
        look.sizes = sizeCustomLook (*block->sizing, look.visual);
        marivolute::parkCustomSkinArt (look.visual, look.sizes, &cancel);
        if (i + 1 == block->customLooks.size() && ! cancel.load())
            postThemeMessage (*block, -1, std::nullopt, true);
    }
}
} // namespace

//==============================================================================
MarivolutePluginEditor::ArtSizing MarivolutePluginEditor::takeArtSizing() const
{
    namespace faceplate = marivolute::faceplate;
    const auto captionFont = productTypefaces->getFont (2, faceplate::captionFontHeight (layoutScale), 10.5f);
    ArtSizing sizing;
    sizing.layout = layout;
    sizing.layoutScale = layoutScale;
    sizing.room = faceplateRoom();
    sizing.captionWidths = faceplate::measureCaptionWidths (captionFont);
    // Pixels on the display: a knob of 140 points on a density-2 screen shows 280.
    sizing.density = juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (this));
    return sizing;
}

SkinArtSizes MarivolutePluginEditor::artSizesFor (const marivolute::CustomEngineVisual& visual, int engineIndex) const
{
    return sizeLook (takeArtSizing(), visual, engineIndex);
}

SkinArtSizes MarivolutePluginEditor::factoryArtSizes (int engineIndex) const
{
    const int e = juce::jlimit (0, 4, engineIndex);
    return artSizesFor (marivolute::getFactoryEngineVisual (e), e);
}

bool MarivolutePluginEditor::controlsHaveTheirSize() const
{
    return ! holdArtRequests && getWidth() > 0 && rateKnob.getWidth() > 0;
}

void MarivolutePluginEditor::startActiveThemeLoad()
{
    // The editor asks for the art of the colours it shows itself
    // (applyFactoryEngine); the look-and-feel never builds one here.
    customLookAndFeel.setPackRequester ([] (int) {});
}

std::optional<MarivolutePluginEditor::EngineArt> MarivolutePluginEditor::findEngineArt (int engineIndex) const
{
    if (! controlsHaveTheirSize())
        return std::nullopt;
    const int e = juce::jlimit (0, 4, engineIndex);
    const auto sizes = factoryArtSizes (e);
    auto pack = marivolute::ui::findFactoryThemePack (e, sizes);
    auto backgrounds = findFactoryBackpanels (e, sizes);
    if (! pack.has_value() || ! backgrounds.has_value())
        return std::nullopt;
    bool missing = false;
    const auto paths = switchPathsOf (e);
    EngineArt art { std::move (*pack), *backgrounds, marivolute::ui::findHqSwitchSheet (paths[0], sizes, &missing),
                    marivolute::ui::findHqSwitchSheet (marivolute::factoryart::defaultSwitchArtPath, sizes, &missing) };
    if (missing)
        return std::nullopt;
    return art;
}

void MarivolutePluginEditor::requestEngineArt (int engineIndex)
{
    const int e = juce::jlimit (0, 4, engineIndex);
    if (holdArtRequests)
    {
        // The constructor sends them once the controls' sizes are known.
        heldArtRequests[(size_t) e] = true;
        return;
    }
    if (engineArtRequested[(size_t) e])
        return;
    engineArtRequested[(size_t) e] = true;

    auto cancel = artCancelFlag;
    juce::WeakReference<juce::Component> weak (this);
    try
    {
        marivolute::ThemePreloadOwner::getInstance().start (cancel, [cancel, weak, e, sizes = factoryArtSizes (e)]
        {
            auto art = loadEngineArt (e, sizes, *cancel);
            auto message = std::make_unique<EngineArtMessage>();
            message->editor = weak;
            message->engineIndex = e;
            message->art = std::move (art);
            marivolute::ThemePreloadOwner::getInstance().postUnlessCancelled (cancel, [&message] { message.release()->post(); });
        });
    }
    catch (const std::system_error& error)
    {
        engineArtRequested[(size_t) e] = false;
        juce::Logger::writeToLog ("ERROR: the skin art of a colour could not start loading: " + juce::String (error.what()));
    }
}

bool MarivolutePluginEditor::isSkinArtPending() const noexcept
{
    for (int e = 0; e < 5; ++e)
        if (engineArtRequested[(size_t) e] || heldArtRequests[(size_t) e])
            return true;
    return holdArtRequests || artRefreshScheduled || customArtPending;
}

bool MarivolutePluginEditor::isPreloadFinished() const noexcept
{
    return themePreloadFinished;
}

void MarivolutePluginEditor::releaseHeldArtRequests()
{
    holdArtRequests = false;
    for (int e = 0; e < 5; ++e)
        if (std::exchange (heldArtRequests[(size_t) e], false))
            requestEngineArt (e);
    if (std::exchange (customArtHeld, false))
        requestCustomSkinArt();
}

SkinArtSizes MarivolutePluginEditor::customArtSizes (const marivolute::CustomEngineVisual& visual) const
{
    return sizeCustomLook (takeArtSizing(), visual);
}

SkinArtSizes MarivolutePluginEditor::currentArtSizes() const
{
    const int shown = customLookAndFeel.getActiveEngine();
    return shown >= 0 ? factoryArtSizes (shown) : customArtSizes (currentVisual);
}

bool MarivolutePluginEditor::shownArtTooSmall() const
{
    // Art on its way is made at the sizes of the moment it was asked for.
    const int shown = customLookAndFeel.getActiveEngine();
    if (shown >= 0 ? engineArtRequested[(size_t) shown] : customArtPending)
        return false;
    return ! customLookAndFeel.getShownSizes().covers (currentArtSizes());
}

bool MarivolutePluginEditor::preloadOutOfDate() const
{
    if (! themePreloadStarted || ! processor.getCustomEngineId().isNull())
        return false;
    for (int c = 0; c < 5; ++c)
        if (factoryArtSizes (c) != preloadSizes[(size_t) c])
            return true;
    return false;
}

void MarivolutePluginEditor::updateSkinFrameSide()
{
    if (holdArtRequests || (! shownArtTooSmall() && ! preloadOutOfDate()))
        return;

    // Once the size has stopped changing for a moment (a window being
    // dragged larger), the look shown is made again at it and the preload
    // readies the others at theirs.
    artRefreshScheduled = true;
    const auto ticket = ++artRefreshTicket;
    juce::Timer::callAfterDelay (250, [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this), ticket]
    {
        if (weak == nullptr || weak->artRefreshTicket != ticket)
            return;
        weak->artRefreshScheduled = false;
        if (weak->shownArtTooSmall())
        {
            // While a custom look is on its way the look-and-feel still
            // reports the colour it stands in for: the custom look is asked for.
            if (const int shown = weak->customLookAndFeel.getActiveEngine(); shown >= 0 && ! weak->customArtPending)
                weak->requestEngineArt (shown);
            else
                weak->requestCustomSkinArt();
        }
        if (weak->preloadOutOfDate())
            weak->startThemePreload (juce::jlimit (0, 4, weak->customLookAndFeel.getActiveEngine()));
    });
}

void MarivolutePluginEditor::showEngineArt (int engineIndex, const EngineArt& art)
{
    customLookAndFeel.installThemeAssetPack (engineIndex, art.pack);
    std::tie (backgroundOff, backgroundOn) = art.backgrounds;
    hqSwitch.setDefaultSheet (art.defaultSwitchSheet);
    hqSwitch.setSwitchImages (art.switchSheet, {}, {});
    resetHqLitOverlayCache();
}

void MarivolutePluginEditor::onEngineArtLoaded (int engineIndex, const EngineArt& art)
{
    const int e = juce::jlimit (0, 4, engineIndex);
    engineArtRequested[(size_t) e] = false;
    // Shown now: all of its art goes in place at once. A custom look on its
    // way is shown already and stays.
    if (customLookAndFeel.getActiveEngine() == e && ! customArtPending && processor.getCustomEngineId().isNull()
        && art.pack.complete)
    {
        showEngineArt (e, art);
        finishReskin();
    }
    letGoOfArtNotShown();
}

void MarivolutePluginEditor::letGoOfArtNotShown()
{
    // The pictures of the look left behind go, unless another editor shows them.
    marivolute::ArtStore::getInstance().releaseUnheld();
}

void MarivolutePluginEditor::runFirstPaintSteps()
{
    if (firstPaintDone)
        return;
    firstPaintDone = true;
    traceSince ("editor_first_paint_ms", constructionStartMs);

    if (themePreloadStarted)
        return;
    themePreloadStarted = true;
    if (! processor.getCustomEngineId().isNull())
        return;

    try
    {
        startThemePreload (juce::jmax (0, juce::jmin (4, engineSelector.getSelectedId() - 1)));
    }
    catch (const std::system_error& error)
    {
        // Without the thread, each colour's art loads when it is chosen.
        juce::Logger::writeToLog ("ERROR: the theme preload thread could not start: " + juce::String (error.what()));
    }
}

void MarivolutePluginEditor::startThemePreload (int activeEngine)
{
    marivolute::ThemePreloadOwner::cancel (themeCancelFlag);
    themeCancelFlag = std::make_shared<std::atomic<bool>> (false);
    themePreloadFinished = false;

    auto block = std::make_unique<ThemePreloadStart>();
    block->editor = this;
    block->cancelFlag = themeCancelFlag;
    block->activeEngine = juce::jlimit (0, 4, activeEngine);
    auto sizing = std::make_shared<const ArtSizing> (takeArtSizing());
    for (int c = 0; c < 5; ++c)
        block->sizes[(size_t) c] = preloadSizes[(size_t) c] = sizeLook (*sizing, marivolute::getFactoryEngineVisual (c), c);
    // The library's own engines, so that switching to one is as quick.
    if (auto* library = processor.getCustomEngineManager())
    {
        // Room for all first: a thousand looks are copied once, not again
        // at every growth of the list.
        block->customLooks.reserve (library->engines.size());
        for (const auto& engine : library->engines)
            if (! engine.isFactory)
                block->customLooks.push_back ({ engine.visual, {} });
    }
    block->sizing = std::move (sizing);

    marivolute::ThemePreloadOwner::getInstance().start (themeCancelFlag,
                                                        [b = std::shared_ptr<ThemePreloadStart> (std::move (block))]() mutable
    {
        themePreloadThreadMain (std::make_unique<ThemePreloadStart> (std::move (*b)));
    });
}

void MarivolutePluginEditor::stopThemePreload()
{
    // Never waits: the thread ends at its next look at the flag, and the
    // process-wide owner joins it before the last processor goes.
    marivolute::ThemePreloadOwner::cancel (themeCancelFlag);
    marivolute::ThemePreloadOwner::cancel (artCancelFlag);
}

void MarivolutePluginEditor::onThemePackLoaded (const ThemePackMessage& message)
{
    if (message.lastOfThePreload)
        themePreloadFinished = true;
    if (message.engineIndex >= 0)
        preloadedColours[(size_t) juce::jlimit (0, 4, message.engineIndex)] = true;
    if (message.engineIndex != message.activeEngine || ! message.art.has_value())
        return;

    const auto& art = *message.art;
    if (customLookAndFeel.getActiveEngine() == message.engineIndex && ! customArtPending
        && processor.getCustomEngineId().isNull() && art.pack.complete)
        showEngineArt (message.engineIndex, art);
    traceSince ("editor_active_theme_ready_ms", constructionStartMs, "engine=" + juce::String (message.engineIndex));
    repaint();
}
