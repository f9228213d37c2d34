#pragma once

#include "EditorLayout.h"
#include "EngineSelectorMenu.h"
#include "FaceplateConstrainer.h"
#include "FaceplatePlates.h"
#include "../Engines/CustomEngineVisual.h"
#include "../UI/AnimatedToggleButton.h"
#include "../UI/CustomLookAndFeel.h"
#include "../UI/LabelWithContainer.h"
#include "../UI/OnDemandTooltips.h"
#include "../UI/SmoothedSlider.h"
#include "../UI/TopBarDrawer.h"
#include "../UI/UiFonts.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace marivolute::editorgeometry
{
struct FaceplateBoundsInput;
}

class MarivoluteAudioProcessor;

namespace marivolute::ui
{
class TopHeaderBar;
class RateSyncOverlay;
} // namespace marivolute::ui

namespace marivolute::faceplate
{
struct FaceplateArrangement;
}

namespace marivolute
{
struct CustomSkinArt;
namespace createhost
{
class CreateHosting;
}
} // namespace marivolute

/** The scale MARIVOLUTE_QA_SCALE forces (0.5 .. 1.5), or 0 when it forces none. */
float getQaScale();

/** Colour order of the theme preload: the active colour (clamped to 0..4), then the others ascending. */
std::vector<int> themePreloadOrder (int activeEngine);

/** The plug-in's window content: the skinned faceplate under the header bar, the loading screen, the
    loaders that decode the engine colours' art off the message thread, and Create's hosting. One per
    opened window, built and destroyed on the message thread. */
class MarivolutePluginEditor : public juce::AudioProcessorEditor,
                               public juce::AudioProcessorValueTreeState::Listener
{
public:
    class HQLitOverlay;
    class LoadingScreenOverlay;

    explicit MarivolutePluginEditor (MarivoluteAudioProcessor& processor);
    ~MarivolutePluginEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** Host automation, a preset or the processor changed "engineColor".
        Any thread: only atomics are written here; the re-skin runs on the
        message thread. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    //==============================================================================
    // Scale and window
    void updateUiScale();
    void forceGdiRenderer();

    // Theme loading
    void startThemePreload (int activeEngine);
    struct ThemePackMessage;
    void onThemePackLoaded (const ThemePackMessage& message);

    /** Everything a factory colour shows from pictures, at one set of sizes. */
    struct EngineArt
    {
        marivolute::ui::ThemeAssetPack pack;
        std::pair<juce::Image, juce::Image> backgrounds;
        juce::Image switchSheet, defaultSwitchSheet;
    };

    /** Makes a factory colour's art at the sizes it is drawn on worker
        threads (unpacked when it waits packed; once per colour while it
        runs) and, on the message thread, puts it in place when that colour
        is shown. */
    void requestEngineArt (int engineIndex);
    /** The colour's art at the sizes drawn when all of it is expanded
        already (never waits). */
    std::optional<EngineArt> findEngineArt (int engineIndex) const;
    struct EngineArtMessage;
    void onEngineArtLoaded (int engineIndex, const EngineArt& art);
    /** Keeps the art at the sizes the controls are drawn at: the look shown
        is made again when it grows, and the preload readies the others at
        their new sizes. */
    void updateSkinFrameSide();
    /** Art of the colour shown is still on its way (tools wait for it). */
    bool isSkinArtPending() const noexcept;
    /** The preload has readied every factory colour and the library's
        custom engines. */
    bool isPreloadFinished() const noexcept;
    /** A colour the preload has readied (packed or shown). */
    bool isColourPreloaded (int engineIndex) const noexcept { return preloadedColours[(size_t) juce::jlimit (0, 4, engineIndex)]; }
    /** The sizes a look's pictures are drawn at in this editor: its knobs,
        mix knob and HQ switch as the arrangement places them for it, and
        its faceplate, in pixels of the display. */
    marivolute::ui::SkinArtSizes artSizesFor (const marivolute::CustomEngineVisual& visual, int engineIndex) const;
    marivolute::ui::SkinArtSizes factoryArtSizes (int engineIndex) const;
    /** A custom look's sizes: the largest its controls take under any
        colour's layout. */
    marivolute::ui::SkinArtSizes customArtSizes (const marivolute::CustomEngineVisual& visual) const;
    /** What sizing a look needs of this editor (its layout, scale, room,
        caption widths and the display's density), taken on the message
        thread so that a worker can size a whole library's looks. */
    struct ArtSizing;
    ArtSizing takeArtSizing() const;
    /** Decodes the custom visual shown (currentVisual) on a worker; its
        arrival installs it, unless another visual was shown meanwhile. */
    void requestCustomSkinArt();
    void startCustomSkinArtLoad();
    struct CustomArtMessage;
    void onCustomSkinArtLoaded (int ticket, const marivolute::CustomSkinArt& art);

    // Engine changes and skins
    void applyFactoryEngine (int engineIndex);
    void applyCustomEngineVisual (const marivolute::CustomEngineVisual& visual);
    void resetHqLitOverlayCache();
    void repaintHqLitOverlay();
    /** The faceplate's placement from the layout and the visual shown. */
    void applyEngineSkinToControls();
    /** The faceplate area in editor coordinates. */
    juce::Rectangle<int> getFaceplateBounds() const;
    /** Selects the processor's engine in the selector and re-skins for it. */
    void syncEngineSkinFromProcessor();

    /** Ends the loading screen as its timer would (tools that render the finished editor at once). */
    void finishLoadingScreen();
    LoadingScreenOverlay* getLoadingScreen() const noexcept { return loadingOverlay.get(); }

    /** A typed readout value applied to its slider's parameter; false (and
        nothing changed) when the text is not acceptable. */
    bool commitTypedValue (juce::Slider& slider, const juce::String& parameterId, const juce::String& text);
    void showRateSyncOverlay (juce::Slider& rate);
    /** The tooltip of a control's parameter id, or null. */
    static const char* controlTooltip (const juce::String& parameterId);
    /** The tooltips that depend on what plays: Rate names the knob's real
        range; HQ switches a factory engine's quality, and chooses between a
        custom engine's two cores. */
    void refreshControlTooltips (bool factoryEngine);

    /** What the bug report is pre-filled with: the surface showing and the session log's recent events. */
    juce::String buildDiagnosticsText() const;

    /** Opens or closes Create (the header's, the drawer's and the selector's Create); its hosting does the rest. */
    void toggleCreate();
    marivolute::createhost::CreateHosting& getCreateHosting() noexcept;

private:
    friend struct MarivolutePluginEditorProbe;
    struct EngineChangeNotifier;

    // Construction steps
    void startActiveThemeLoad();
    void installFirstSkin();
    void setupFaceplateControls();
    void setupFaceplateControl (marivolute::ui::SmoothedSlider&, marivolute::ui::LabelWithContainer& caption,
                                const juce::String& captionText, const juce::String& id);
    void setupSliderStyles();
    void createSliderAttachments();
    void setupHqSwitchAndReadouts();
    void setupHqSwitch();
    void setupCaption (marivolute::ui::LabelWithContainer&, const juce::String& text);
    void setupReadouts();
    void hideCaptions();
    void connectReadouts();
    void setupToolDrawer();
    void selectEngineAtOpening();

    // Theme loading, and its end with the editor
    void stopThemePreload();
    void runFirstPaintSteps();
    bool controlsHaveTheirSize() const;
    marivolute::ui::SkinArtSizes currentArtSizes() const;
    bool shownArtTooSmall() const;
    bool preloadOutOfDate() const;
    void showEngineArt (int engineIndex, const EngineArt& art);
    void letGoOfArtNotShown();

    // Engine changes and skins
    void handleEngineChange (int engineIndex, bool presetLoading);
    /** Delivers an engine change other threads left, now (message thread). */
    void deliverPendingEngineChange();
    void takeValueTextSettings (const marivolute::CustomEngineVisual&);
    void finishReskin();
    void applyValueReadoutColours (const marivolute::CustomEngineVisual&);
    void applyAccentColour (juce::Colour accent);

    // Selector
    void setupEngineSelector();
    void onEngineSelectorChanged();
    void selectCurrentEngineInSelector();

    // Controls
    std::array<marivolute::ui::SmoothedSlider*, 6> faceplateSliders() noexcept;
    std::array<marivolute::ui::LabelWithContainer*, 6> readoutLabels() noexcept;
    std::array<marivolute::ui::LabelWithContainer*, 6> captionLabels() noexcept;
    void updateValueReadout (marivolute::ui::LabelWithContainer& readout, float value, const juce::String& parameterId);
    void feedHqStateToLookAndFeel();
    /** Where the Rate knob goes for a rate in Hz (limited to low..high), on the knob's own grid. */
    double rateKnobValueFor (double hz, double low, double high) const;
    double snapRateKnobValue (double value) const;
    /** A division chosen at bpm: the Rate moves to its rate and stays synced to the tempo. */
    void onRateSyncSelected (double hz, double low, double high, double bpm);
    void dismissRateSyncOverlay();

    // Geometry and placement
    bool isCreateDocked() const noexcept;
    /** Docked, or the dock's room still held after it left: the faceplate
        keeps its size beside that room. */
    bool holdsCreateDockRoom() const noexcept;
    int headerHeight() const noexcept;
    void applyCanvasSize();
    /** The faceplate's bounds when visual is shown. */
    juce::Rectangle<int> faceplateBoundsFor (const marivolute::CustomEngineVisual& visual) const;
    /** The editor's room for a faceplate, any look's (no visual set). */
    marivolute::editorgeometry::FaceplateBoundsInput faceplateRoom() const;
    void applyResizeLimits();
    void applyReadoutArrangement (const marivolute::faceplate::FaceplateArrangement&, const juce::Font& captionFont);

    // Loading screen and load trace
    void onLoadingFinished();
    void traceSince (const char* event, double startMs, const juce::String& notes = {});

    MarivoluteAudioProcessor& processor;
    EditorLayout layout;
    marivolute::ui::CustomLookAndFeel customLookAndFeel;
    juce::Image backgroundOff, backgroundOn;
    std::unique_ptr<HQLitOverlay> hqLitOverlay;
    /** Inside hqLitOverlay: above the panel in either HQ state, under every control. */
    marivolute::FaceplatePlates faceplatePlates;
    marivolute::ui::SmoothedSlider rateKnob, depthKnob, offsetKnob, widthKnob, colorSlider, mixKnob;
    marivolute::ui::LabelWithContainer rateCaption, depthCaption, offsetCaption, widthCaption, colorCaption, mixCaption;
    marivolute::ui::LabelWithContainer rateReadout, depthReadout, offsetReadout, widthReadout, colorReadout, mixReadout;
    EngineSelectorComboBox engineSelector;
    marivolute::ui::AnimatedToggleButton hqSwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> hqAttachment;
    marivolute::ui::LabelWithContainer hqLabel;
    std::unique_ptr<marivolute::ui::TopHeaderBar> header;
    std::unique_ptr<LoadingScreenOverlay> loadingOverlay;
    marivolute::ui::TopBarDrawer drawer;
    std::unique_ptr<marivolute::ui::OnDemandTooltips> tooltips;
    std::shared_ptr<marivolute::ui::ProductTypefaceResources> productTypefaces;
    marivolute::CustomEngineVisual currentVisual;
    juce::String valueFontId { "technology" };
    float valueTextScale = 1.0f;
    bool valueTextBold = true;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> rateAttachment, depthAttachment,
        offsetAttachment, widthAttachment, colorAttachment, mixAttachment;
    std::unique_ptr<marivolute::ui::RateSyncOverlay> rateSyncOverlay;
    std::shared_ptr<std::atomic<bool>> themeCancelFlag;
    std::shared_ptr<std::atomic<bool>> artCancelFlag = std::make_shared<std::atomic<bool>> (false);
    std::array<bool, 5> engineArtRequested {};
    std::array<bool, 5> preloadedColours {};
    std::array<marivolute::ui::SkinArtSizes, 5> preloadSizes;
    bool themePreloadFinished = false;
    bool holdArtRequests = true;
    bool artRefreshScheduled = false;
    int artRefreshTicket = 0;
    std::array<bool, 5> heldArtRequests {};
    int customArtTicket = 0;
    bool customArtPending = false, customArtHeld = false, customArtInFlight = false;
    void releaseHeldArtRequests();
    int themeEngineIndex = 0;
    bool activeThemeInstalled = false;
    double constructionStartMs = 0.0;
    bool firstPaintDone = false, themePreloadStarted = false;
    bool selectorGuard = false;
    bool loadingFinished = false;
    int baseWidth = 0, baseHeight = 0;
    float uiScale = 1.0f;
    float layoutScale = 0.9114286f;
    bool resizeGuard = false;
    /** Takes over from the default constrainer once loading has finished. */
    FaceplateConstrainer faceplateConstrainer;
    std::atomic<bool> tearingDown { false };

    /** Made before the engine listener is registered, so no other thread
        ever creates the weak-reference holder. */
    juce::WeakReference<juce::Component> selfReference;
    std::unique_ptr<EngineChangeNotifier> engineChangeNotifier;

    /** Create's hosting with the faceplate port it reaches the editor by (PluginEditorFaceplatePort.h). */
    struct Create;
    std::unique_ptr<Create> create;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarivolutePluginEditor)
};

