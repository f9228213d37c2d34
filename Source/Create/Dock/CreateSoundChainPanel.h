#pragma once

#include "SoundChainLayout.h"
#include "SoundChainLiveFeed.h"

#include "Create/Model/SoundChainModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class CreateSession;

namespace marivolute::create
{
/** The DSP page of the Create dock: the sound chain of the auditioned core
    lane of the active draft. Its five views (Lane, Chain, Module, Visual,
    Tune) choose the lane's core, pick a module, swap it for a compatible
    one, tune up to four of its values and watch a live picture of its
    stage. Every edit goes through the session; the panel rebuilds its view
    of the lane from the session on every refresh and every paint.
    Message thread only. */
class CreateSoundChainPanel : public juce::Component,
                              public juce::Timer
{
public:
    /** A clickable area over one module card of the Chain view. */
    class ModuleHotspot : public juce::Component
    {
    public:
        ModuleHotspot();
        ~ModuleHotspot() override;
        void mouseDown (const juce::MouseEvent&) override;

        std::function<void()> onClick;
    };

    static constexpr int numParamControls = 6;
    static constexpr int numHotspots = 8;
    static constexpr int maxShownParams = 4;

    explicit CreateSoundChainPanel (CreateSession& session);
    ~CreateSoundChainPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Re-reads the session: core buttons, core choice, the selected module
        (the Character module when the old one is gone), inspector, hotspots. */
    void refreshFromSession();
    /** Switches to the Chain view (the guided tour's action). */
    void showChainView();
    /** The editor's live-visualizer option, passed on by the dock. */
    void setLiveAnalysisEnabled (bool on);
    /** The band of the chain cards, for the guided tour's highlight. */
    juce::Rectangle<int> getTourTargetBounds() const;
    /** The live picture's rectangle: in the Visual and Tune views while live
        analysis is on, else empty. */
    juce::Rectangle<int> getVisualBounds() const;
    juce::Rectangle<int> getContentBounds() const;

    /** Picks a module of the shown lane (a hotspot click): Module view. */
    void selectComponent (const juce::String& componentId);

    //==============================================================================
    // Read access for the dock and for tests.
    SoundChainView getView() const noexcept { return view; }
    const juce::String& getSelectedComponentId() const noexcept { return selectedComponentId; }
    const std::vector<SoundChainParam>& getParams() const noexcept { return params; }
    const std::vector<juce::String>& getHotspotComponentIds() const noexcept { return hotspotComponentIds; }
    const std::vector<juce::String>& getModuleChoiceIds() const noexcept { return moduleChoiceIds; }
    const SoundChainLiveFeed& getLiveFeed() const noexcept { return live; }
    int getDragParamIndex() const noexcept { return dragParamIndex; }

    juce::TextButton& getCoreButton (int lane) noexcept { return lane == 0 ? core1Button : core2Button; }
    juce::TextButton& getViewButton (SoundChainView v) noexcept { return viewButtons[(size_t) v]; }
    juce::ComboBox& getCoreCombo() noexcept { return coreCombo; }
    juce::ComboBox& getModuleCombo() noexcept { return moduleCombo; }
    juce::Label& getModuleLabel() noexcept { return moduleLabel; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getRevertButton() noexcept { return revertButton; }
    ModuleHotspot& getHotspot (int i) noexcept { return hotspots[(size_t) i]; }
    juce::Label& getParamLabel (int i) noexcept { return paramLabels[(size_t) i]; }
    juce::Slider& getParamSlider (int i) noexcept { return paramSliders[(size_t) i]; }

private:
    /** The lane the session auditions: 0 Core 1, 1 Core 2. */
    int shownLane() const;
    void setView (SoundChainView newView);
    void rebuildInspector();
    void fillCoreCombo();
    void fillModuleCombo (const SoundChainModule* module);
    void layoutHotspots();
    void layoutInspectorControls();
    void layoutTuneControls (juce::Rectangle<int> block, int count, bool narrow);
    void paramSliderMoved (int index);
    void repaintLiveArea();

    CreateSession& session;
    bool refreshing = false;
    bool rebuildingInspector = false;
    bool valuesAreFactory = true;
    bool moduleIsCoreDefault = true;
    /** The catalogue id of the module shown in the inspector views. */
    juce::String selectedModuleId;
    SoundChainView view = SoundChainView::lane;
    int dragParamIndex = -1;
    juce::String selectedComponentId;
    SoundChainLiveFeed live;
    std::vector<juce::String> hotspotComponentIds;
    std::vector<juce::String> moduleChoiceIds;
    std::vector<SoundChainParam> params;

    juce::Label titleLabel;
    juce::TextButton core1Button { "Core 1" };
    juce::TextButton core2Button { "Core 2" };
    std::array<juce::TextButton, numSoundChainViews> viewButtons;
    juce::Label coreLabel;
    juce::ComboBox coreCombo;
    juce::Label moduleLabel;
    juce::ComboBox moduleCombo;
    juce::TextButton resetButton { "Reset" };
    juce::TextButton revertButton { "Revert" };
    std::array<ModuleHotspot, numHotspots> hotspots;
    std::array<juce::Label, numParamControls> paramLabels;
    std::array<juce::Slider, numParamControls> paramSliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateSoundChainPanel)
};
} // namespace marivolute::create
