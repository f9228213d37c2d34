#include "PluginEditor.h"
#include "PluginEditorFaceplatePort.h"
#include "PluginEditorOverlays.h"
#include "EditorDiagnostics.h"
#include "FaceplateSkin.h"

#include "../Assets/ArtStore.h"
#include "../Engines/CustomEngineManager.h"
#include "../Platform/DisplayRelease.h"
#include "../Processor/PluginProcessor.h"
#include "../Processor/Presets/PresetManager.h"
#include "../Processor/Diagnostics/StartupRecovery.h"
#include "../UI/BrandedDialogLookAndFeel.h"
#include "../UI/InfoDialogs.h"
#include "../UI/RateSyncOverlay.h"
#include "../UI/StandaloneLookAndFeel.h"
#include "../UI/TopHeaderBar.h"
#include "../Util/Rounding.h"

using marivolute::roundHalfEven;

namespace
{
constexpr float faceplateFactor = 0.9114286f; // 638 / 700
constexpr int unscaledFaceplateWidth = 638;
constexpr int unscaledFaceplateHeight = 331;
constexpr int headerStripHeight = 56;
constexpr int tooltipDelayMs = 700;
constexpr const char* createButtonTooltip =
    "Create opens an engine editor. Choose its sound and appearance, then save it to your library.";

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

float getQaScale()
{
    const float v = juce::SystemStats::getEnvironmentVariable ("MARIVOLUTE_QA_SCALE", "0").getFloatValue();
    if (! (v > 0.0f) || ! std::isfinite (v))
        return v > 0.0f ? 1.5f : 0.0f; // +inf reads as the largest scale
    return v < 0.5f ? 0.5f : juce::jmin (v, 1.5f);
}

//==============================================================================
/** Carries "engineColor" changes from whichever thread made them to the
    message thread. The writing side only stores atomics, so host automation
    on the audio thread neither allocates nor locks. (JUCE 7's message queue
    on Linux allocates and locks when a message is posted to an empty queue,
    so a posted message or an AsyncUpdater would not do from the audio
    thread.) A change made on the message thread is delivered with the next
    message; one made on another thread waits for the header's next look.
    Nothing here runs a timer of its own: an idle editor wakes nothing. */
struct MarivolutePluginEditor::EngineChangeNotifier : private juce::AsyncUpdater
{
    explicit EngineChangeNotifier (MarivolutePluginEditor& e) : editor (e) {}
    ~EngineChangeNotifier() override { cancelPendingUpdate(); }

    void notify (int engine, bool presetLoading) noexcept
    {
        engineIndex.store (engine);
        if (! presetLoading)
            outsidePresetLoad.store (true);
        pending.store (true);
        if (juce::MessageManager::existsAndIsCurrentThread())
            triggerAsyncUpdate();
    }

    /** Delivers a pending change now (message thread). */
    void deliver()
    {
        if (! pending.exchange (false))
            return;
        // Changes made between two looks count as one: a change from outside
        // a preset load wins, as it must clear the current preset.
        const bool outside = outsidePresetLoad.exchange (false);
        editor.handleEngineChange (engineIndex.load(), ! outside);
    }

    void handleAsyncUpdate() override { deliver(); }

    MarivolutePluginEditor& editor;
    std::atomic<int> engineIndex { 0 };
    std::atomic<bool> pending { false }, outsidePresetLoad { false };
};

//==============================================================================
MarivolutePluginEditor::MarivolutePluginEditor (MarivoluteAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      productTypefaces (marivolute::ui::ProductTypefaceResources::getShared()),
      themeCancelFlag (std::make_shared<std::atomic<bool>> (false))
{
    marivolute::platform::noteEditorMade();
    constructionStartMs = nowMs();
    setLookAndFeel (&customLookAndFeel);

    // JUCE's standalone wrapper draws its window and audio settings with the
    // default look: an instance running standalone provides that look.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        juce::LookAndFeel::setDefaultLookAndFeel (&marivolute::ui::getStandaloneLookAndFeel());

    hqLitOverlay = std::make_unique<HQLitOverlay> (*this);
    addAndMakeVisible (*hqLitOverlay, -1);
    hqLitOverlay->toBack();
    hqLitOverlay->addAndMakeVisible (faceplatePlates);

    themeEngineIndex = processor.getActiveEngineIndex();
    startActiveThemeLoad();

    {
        const double t = nowMs();
        customLookAndFeel.setTypefaces (productTypefaces->getTypeface (0), productTypefaces->getTypeface (2));
        traceSince ("editor_font_setup_ms", t);
    }

    {
        const double t = nowMs();
        layout = makeDefaultEditorLayout();
        loadEditorLayoutOverrides (layout);
        traceSince ("editor_layout_defaults_ms", t);
    }

    if (auto* presets = processor.getPresetManager())
    {
        header = std::make_unique<marivolute::ui::TopHeaderBar> (processor, *presets);
        header->resetUiScale (1.0f);
        addAndMakeVisible (*header, -1);
        header->setCreateButtonCallback ([this] { toggleCreate(); });
        header->setLookCallback ([this] { deliverPendingEngineChange(); });
    }

    {
        const double t = nowMs();
        setupEngineSelector();
        installFirstSkin();
        activeThemeInstalled = true;
        traceSince ("editor_theme_setup_ms", t);
    }

    {
        const double t = nowMs();
        setupFaceplateControls();
        traceSince ("editor_controls_setup_ms", t);
    }
    setupHqSwitchAndReadouts();

    tooltips = std::make_unique<marivolute::ui::OnDemandTooltips> (*this, tooltipDelayMs);
    tooltips->setLookAndFeel (&customLookAndFeel);
    setupToolDrawer();

    selfReference = this;
    engineChangeNotifier = std::make_unique<EngineChangeNotifier> (*this);
    processor.getParameters().addParameterListener ("engineColor", this);

    {
        float s = getQaScale();
        if (! (s > 0.0f))
            s = 1.0f;
        uiScale = s;
        layoutScale = s * faceplateFactor;
        baseWidth = roundHalfEven ((double) unscaledFaceplateWidth * s);
        baseHeight = roundHalfEven ((double) unscaledFaceplateHeight * s) + headerStripHeight;
        setSize (baseWidth, baseHeight);
    }

    applyEngineSkinToControls();
    repaint();
    setResizable (false, false);

    loadingOverlay = std::make_unique<LoadingScreenOverlay>();
    loadingOverlay->onFinished = [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this)]
    {
        if (weak != nullptr)
            weak->onLoadingFinished();
    };
    loadingOverlay->stillWaiting = [this] { return ! backgroundOff.isValid() && isSkinArtPending(); };
    loadingOverlay->setBounds (getLocalBounds());
    addAndMakeVisible (*loadingOverlay, -1);
    loadingOverlay->toFront (false);
    create = std::make_unique<Create> (*this);

    selectEngineAtOpening();
    releaseHeldArtRequests();

    traceSince ("editor_ctor_total_ms", constructionStartMs);

    juce::Timer::callAfterDelay (0, [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this)]
    {
        if (weak != nullptr)
            weak->forceGdiRenderer();
    });
}

MarivolutePluginEditor::~MarivolutePluginEditor()
{
    tearingDown.exchange (true);
    processor.getParameters().removeParameterListener ("engineColor", this);
    engineChangeNotifier.reset();

    for (auto* slider : faceplateSliders())
        slider->onValueChange = nullptr;
    engineSelector.onChange = nullptr;
    // Help's callback holds nothing of the editor.
    drawer.createButton.onClick = nullptr;
    drawer.feedbackButton.onClick = nullptr;
    drawer.onOpenChange = nullptr;

    rateAttachment.reset();
    depthAttachment.reset();
    offsetAttachment.reset();
    widthAttachment.reset();
    colorAttachment.reset();
    mixAttachment.reset();
    hqAttachment.reset();

    stopThemePreload();

    // Open Create dialogs borrow the dock's look-and-feel: they go first.
    create.reset();
    loadingOverlay.reset();
    rateSyncOverlay.reset();
    tooltips.reset();
    // The selector goes out with the header as it is, with no layout pass
    // or restyle on the way (TopHeaderBar's destructor).
    header.reset();
    setLookAndFeel (nullptr);
    if (dynamic_cast<marivolute::ui::StandaloneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // What this editor showed waits packed once its members have gone,
    // unless another editor shows it too.
    juce::MessageManager::callAsync ([] { marivolute::ArtStore::getInstance().releaseUnheld(); });
}

std::array<marivolute::ui::SmoothedSlider*, 6> MarivolutePluginEditor::faceplateSliders() noexcept
{
    return { &rateKnob, &depthKnob, &offsetKnob, &widthKnob, &colorSlider, &mixKnob };
}

void MarivolutePluginEditor::traceSince (const char* event, double startMs, const juce::String& notes)
{
    processor.logLoadTrace (event, nowMs() - startMs, notes);
}

//==============================================================================
void MarivolutePluginEditor::setupToolDrawer()
{
    drawer.resetAccentColour();
    drawer.setUiScale (faceplateFactor);
    drawer.setDrawerEnabled (true);
    drawer.createButton.setTooltip (createButtonTooltip);
    drawer.helpButton.setTooltip ("Help: guides, documentation and support");
    drawer.feedbackButton.setTooltip ("Report Bug: a pre-filled e-mail with diagnostics to review before sending");

    applyAccentColour (engineAccentColour (juce::jlimit (0, 4, processor.getActiveEngineIndex())));

    drawer.createButton.onClick = [this] { toggleCreate(); };
    drawer.helpButton.onClick = [this] { marivolute::ui::showHelpDialog (this); };
    drawer.feedbackButton.onClick = [this] { marivolute::ui::showBugReportDialog (buildDiagnosticsText(), this); };
    // The open drawer covers the header's left end: the preset buttons move beside it.
    drawer.onOpenChange = [this] (bool opening)
    {
        if (header != nullptr)
            header->setDrawerOpen (opening);
    };

    drawer.setBounds (0, 0, unscaledFaceplateWidth, headerHeight());
    addAndMakeVisible (drawer, -1);
}

juce::String MarivolutePluginEditor::buildDiagnosticsText() const
{
    const auto& hosting = create->hosting;
    const auto surface = ! hosting.isCreateOpen()   ? DiagnosticsSurface::mainPlugin
                         : hosting.isCreateDetached() ? DiagnosticsSurface::createDetached
                                                      : DiagnosticsSurface::createDocked;
    return ::buildDiagnosticsText (surface, processor.getSessionLog());
}

//==============================================================================
void MarivolutePluginEditor::installFirstSkin()
{
    auto* library = processor.getCustomEngineManager();
    const auto id = processor.getCustomEngineId();
    if (! id.isNull() && library != nullptr)
    {
        // Its art decodes on a worker behind the loading screen
        // (selectEngineAtOpening asks for it).
        if (library->findEngine (id) != nullptr)
            return;
    }
    customLookAndFeel.setActiveEngine (themeEngineIndex);
}

void MarivolutePluginEditor::selectEngineAtOpening()
{
    auto* library = processor.getCustomEngineManager();
    const auto id = processor.getCustomEngineId();

    if (! id.isNull())
    {
        if (library == nullptr)
            return;
        if (auto* entry = library->findEngine (id))
        {
            applyCustomEngineVisual (entry->visual);
            if (const int selectorId = customEngineSelectorId (library, id); selectorId > 0)
                engineSelector.setSelectedId (selectorId, juce::dontSendNotification);
            return;
        }
    }

    const int e = juce::jlimit (0, 4, engineSelector.getSelectedId() - 1);
    processor.setActiveEngine (e);
    applyFactoryEngine (e);
}

//==============================================================================
void MarivolutePluginEditor::parameterChanged (const juce::String& parameterId, float)
{
    if (parameterId != "engineColor" || engineChangeNotifier == nullptr)
        return;

    auto* presets = processor.getPresetManager();
    const bool presetLoading = presets != nullptr && presets->isLoadingPreset.load();
    engineChangeNotifier->notify (processor.getActiveEngineIndex(), presetLoading);
}

void MarivolutePluginEditor::deliverPendingEngineChange()
{
    if (engineChangeNotifier != nullptr)
        engineChangeNotifier->deliver();
}

void MarivolutePluginEditor::handleEngineChange (int engineIndex, bool presetLoading)
{
    if (create != nullptr && create->hosting.isCreateOpen())
        return;

    const int selectorId = factoryEngineSelectorId (processor.getCustomEngineManager(), engineIndex);
    if (processor.getCustomEngineId().isNull() && engineSelector.getSelectedId() != selectorId)
    {
        if (presetLoading)
        {
            const bool previous = selectorGuard;
            selectorGuard = true;
            engineSelector.setSelectedId (selectorId, juce::dontSendNotification);
            applyFactoryEngine (engineIndex);
            selectorGuard = previous;
        }
        else
        {
            engineSelector.setSelectedId (selectorId, juce::sendNotificationAsync);
        }
    }

    // An engine the current preset did not set ends it; the preset's own
    // (a program the host chose, announced a moment later) does not.
    if (! presetLoading)
        if (auto* presets = processor.getPresetManager();
            presets != nullptr && ! presets->isLoadingPreset.load() && presets->isCurrentPresetsEngineChanged())
            presets->clearCurrentPreset();
}

//==============================================================================
void MarivolutePluginEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    forceGdiRenderer();
}

void MarivolutePluginEditor::forceGdiRenderer()
{
    // Linux peers offer only JUCE's software renderer, so this finds nothing
    // there; it matters where a peer lists a "GDI" engine.
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    const int i = peer->getAvailableRenderingEngines().indexOf ("GDI");
    if (i >= 0 && i != peer->getCurrentRenderingEngine())
        peer->setCurrentRenderingEngine (i);
}

//==============================================================================
namespace
{
/** Shows the start's notice once it is complete: the sweep of the library
    runs on a worker, and the editor asks again shortly while it does. */
void tellStartupNotice (juce::Component::SafePointer<juce::Component> editor)
{
    if (editor == nullptr)
        return;
    if (marivolute::recovery::isStartupNoticePending())
    {
        juce::Timer::callAfterDelay (250, [editor] { tellStartupNotice (editor); });
        return;
    }
    if (const auto notice = marivolute::recovery::takeStartupNotice(); notice.isNotEmpty())
        marivolute::ui::showBrandedMessageBox (editor.getComponent(), juce::MessageBoxIconType::InfoIcon,
                                               "Recovered After the Last Session", notice);
}
} // namespace

void MarivolutePluginEditor::onLoadingFinished()
{
    if (loadingFinished)
        return;
    loadingFinished = true;
    if (loadingOverlay != nullptr)
        loadingOverlay->setVisible (false);
    applyCanvasSize();
    applyEngineSkinToControls();
    repaint();
    resized();
    // Create docked while the loading screen covered it shows once the
    // size the editor takes now has settled in the host's window.
    if (create != nullptr)
        create->hosting.showDockOnceSized();

    // What the start found of the last session (a crash, unfinished saves
    // swept away) is told once, by the first editor that opens.
    tellStartupNotice (this);
}

void MarivolutePluginEditor::finishLoadingScreen()
{
    if (loadingOverlay != nullptr)
        loadingOverlay->finishNow();
}
