#pragma once

#include "Engines/CustomEngineManager.h"
#include "Processor/Presets/PresetManager.h"
#include "KeyboardChoiceBox.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>

class MarivoluteAudioProcessor;
struct AnalyzerSnapshot;

namespace marivolute::ui
{
struct HeaderCreateInput;

/** The strip across the top of the editor. Its faceplate section holds the
    preset box and buttons, the wordmark, the output trim with its level
    meter and a hosted engine selector; with Create open its Create section
    holds the library tabs or a breadcrumb, a sliding tool strip, Save and
    Close. A second instance tops the detached Create window, where only the
    Create section exists. The header paints every control itself: the
    children give mouse handling, tooltips, accessibility and rectangles. */
class TopHeaderBar : public juce::Component,
                     public PresetManager::Listener,
                     public juce::Timer,
                     private CustomEngineManager::Listener
{
public:
    TopHeaderBar (MarivoluteAudioProcessor& processor, PresetManager& presetManager);
    ~TopHeaderBar() override;

    // Owner's setters
    void setCreateButtonCallback (std::function<void()> callback);
    void setCreateActionCallbacks (std::function<void()> home, std::function<void()> newDraft,
                                   std::function<void()> draftOverview, std::function<void()> controls,
                                   std::function<void()> dsp, std::function<void()> guide,
                                   std::function<void()> options, std::function<void()> save,
                                   std::function<void()> close);
    void setLibrarySectionCallbacks (std::function<void()> engines, std::function<void()> assets,
                                     std::function<void()> cores);
    /** Called on each of the header's looks (at rest ten times a second), so
        that the owner's own checks for changes made off the message thread
        ride on this one clock instead of a timer of their own. */
    void setLookCallback (std::function<void()> callback) { onLook = std::move (callback); }
    /** faceplateCovered: Create's dock lies over the faceplate (overlay mode). */
    void setCreateModeActive (bool open, int faceplateWidth, bool faceplateCovered = false);
    /** Whether the library's tabs are offered (not while the dock below is
        too small to show the library's pages). */
    void setLibraryTabsOffered (bool offered);
    void setHostedInDetachedWindow (bool detached);
    /** The tool drawer over the header's left end opened or closed: the
        preset buttons move beside its open panel. */
    void setDrawerOpen (bool open);
    void setLibrarySection (const juce::String& section);
    void setBreadcrumb (const juce::String& title, const juce::String& subtitle, bool draftIsOpen, bool unsaved);
    void attachEngineSelector (juce::ComboBox* selector);
    void resetUiScale (float requestedScale);
    /** The engine colour is recorded only: the header keeps its fixed palette. */
    void applyEngineColours (juce::Colour engineColour);

    void rebuildPresetList();
    void syncPresetSelection();
    /** Rebuilds the attached engine selector's menu, keeping its selection
        where it still names an engine; nothing without a selector. */
    void refreshEngineMenu (CustomEngineManager* library);

    /** "+": asks for a name and saves the current settings under it, with a
        refusal for factory names and a confirmation before replacing a user
        preset. Returns at once; the dialog is modal. */
    void showSavePresetDialog();
    /** "−": asks before deleting the current user preset; nothing when the
        current preset is not a user preset. Returns at once. */
    void showDeletePresetDialog();

    /** Where the header is too narrow for "+" and "−", the preset box's menu
        ends with these two items, which open the same dialogs. */
    static constexpr int savePresetItemId = 0x7ff00001, deletePresetItemId = 0x7ff00002;

    // Queries
    int getHeaderHeight() const noexcept { return headerHeight; }
    juce::Rectangle<int> getOptionsButtonScreenBounds() const;
    juce::Rectangle<float> getFaceplateSectionBounds() const;

    /** "engines", "assets" or "cores" from any text: trimmed, lower-cased,
        "dsp" taken as "cores", anything unknown as "engines". */
    static juce::String normaliseLibrarySection (const juce::String& section);

    /** Lights the clip indicator for a finite level at or above -0.25 dB;
        true when it was dark and is lit now. */
    bool latchClipIndicator (float levelDb);

    // juce::Component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // PresetManager::Listener
    void currentPresetChanged (const juce::String& name) override;
    void presetListChanged() override;
    void engineLibraryChanged() override;

    // juce::Timer
    void timerCallback() override;

    /** The hover targets: what the mouse is over or holding down. */
    enum HoverTarget
    {
        hoverNone = 0,
        hoverPresetBox = 1,
        hoverPresetBoxDown = 2,
        hoverSave = 3,
        hoverSaveDown = 4,
        hoverDelete = 5,
        hoverDeleteDown = 6,
        hoverSelector = 14,
        hoverSelectorDown = 15
    };

    /** Recomputes the hover target from the children's mouse state. */
    void updateHoverTarget();

    /** The wordmark decodes on a worker once per process (the header never
        waits for it and paints it once its timer finds it); this waits up to
        timeoutMs for it (tools and tests that paint at once). */
    bool waitForWordmark (int timeoutMs);

    /** The preset box: brings its menu up to date just before it opens. */
    class PresetBox : public KeyboardChoiceBox
    {
    public:
        std::function<void()> beforePopup;
        void showPopup() override
        {
            if (beforePopup)
                beforePopup();
            KeyboardChoiceBox::showPopup();
        }
    };

    /** The invisible trim slider: a double-click on its decibel readout
        opens a field to type a value in; elsewhere it returns to 0 dB. */
    class TrimSlider : public juce::Slider
    {
    public:
        /** Asked first; true when it took the double-click. */
        std::function<bool (const juce::MouseEvent&)> onDoubleClick;
        void mouseDoubleClick (const juce::MouseEvent& e) override
        {
            if (! (onDoubleClick && onDoubleClick (e)))
                juce::Slider::mouseDoubleClick (e);
        }

        /** The pointing hand, made the first time it is asked for (when the
            pointer comes over the knob). JUCE makes a cursor as it is
            constructed, with four round trips to the display server, which
            the editor's first message need not wait for. */
        juce::MouseCursor getMouseCursor() override
        {
            if (! hand)
                hand = juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
            return *hand;
        }

    private:
        std::optional<juce::MouseCursor> hand;
    };

    /** Opens the field for typing the trim in dB over its readout. */
    void showTrimEntry();
    /** The open trim field's editor, or null. */
    juce::TextEditor* getTrimEntryEditor() const;

    /** Reserves the rectangle the wordmark is painted in; draws nothing. */
    class LogoLinkButton : public juce::Button
    {
    public:
        LogoLinkButton();
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

private:
    friend struct TopHeaderBarProbe;

    int faceplateWidth() const noexcept;
    /** What the Create section's layout and painting depend on. */
    HeaderCreateInput createLayoutInput() const noexcept;
    float sectionScale() const noexcept;
    juce::Rectangle<int> trimArea() const;
    void toggleTools();
    void updateToolsToggleText();
    void onPresetBoxChanged();
    /** Shows or hides the preset box's mark for a preset whose values were
        changed since it was chosen. */
    void showPresetModified (bool modified);
    /** The preset in use chosen again from the menu: it is loaded again. */
    void onPresetChosenAgain (int index);
    void setPresetActionsInMenu (bool inMenu);
    /** Greys out the user presets that cannot be loaded and says why. */
    void markPresetsThatCannotLoad();
    struct KeptSaveDialog;
    /** Shows the save dialog (again) and waits for its answer. */
    void askPresetName (std::shared_ptr<KeptSaveDialog> dialog);
    /** Says why a name was not saved, then hands the dialog back. */
    void refusePresetName (const juce::String& title, const juce::String& message, std::shared_ptr<KeptSaveDialog> dialog);
    void savePresetNamed (const juce::String& name, std::shared_ptr<KeptSaveDialog> dialog);
    void saveAndReport (const juce::String& name, std::shared_ptr<KeptSaveDialog> dialog);
    /** Deletes the user preset of that name as the list stands now; nothing
        when no user preset has it any more. */
    void deleteUserPresetNamed (const juce::String& name);
    /** The warning box for a failed load or save, with the manager's text. */
    void showPresetFailure (const juce::String& title);
    void runAtHz (int hz);
    /** Looks hz times a second: off the window's own repaint tick where the
        header sits in a window, else with its own timer. */
    void paceAt (int hz);
    void onWindowTick();
    void parentHierarchyChanged() override;

    void paintFaceplateSection (juce::Graphics&, juce::Rectangle<float> area);
    void paintCreateSection (juce::Graphics&, juce::Rectangle<float> area);
    void drawLibraryTab (juce::Graphics&, juce::Button&, const juce::String& label, const juce::String& key, float s,
                         float lineT);
    void drawCreateTab (juce::Graphics&, juce::Button&, const juce::String& label, bool active, float s, float lineT);
    float readOutputLevel();

    MarivoluteAudioProcessor& processor;
    PresetManager& presetManager;
    float uiScale = 1.0f;
    int headerHeight = 56;
    bool suppressPresetChange = false;
    /** The preset box shows the changed mark. */
    bool presetModifiedShown = false;
    bool presetActionsInMenu = false;
    juce::Colour engineAccent { 0xff80ef80 };
    /** Takes the decoded wordmark once it is there (and repaints it). */
    void takeWordmarkWhenDecoded();
    void takeWordmark (std::shared_ptr<const juce::Image>);

    juce::Image wordmarkImage;
    bool wordmarkTaken = false;
    std::unique_ptr<juce::Drawable> chevronDownIcon, chevronUpIcon;
    LogoLinkButton wordmarkButton;
    juce::ComboBox* engineSelector = nullptr;
    PresetBox presetBox;
    juce::TextButton savePresetButton { "+" }, deletePresetButton { juce::String::fromUTF8 ("\xe2\x88\x92") };
    juce::TextButton homeTab { "Home" }, newDraftTab { "New" }, draftTab { "Draft" }, controlsTab { "Controls" },
        dspTab { "DSP" }, guideTab { "Guide" }, optionsTab { "Options" }, saveDraftTab { "Save" },
        closeTab { "Close" }, enginesTab { "Engines" }, assetsTab { "Assets" }, coresTab { "CORES" },
        toolsToggle { "Show Create tools" };
    TrimSlider trimSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> trimAttachment;
    juce::Component::SafePointer<juce::Component> trimEntry;
    bool clipLatched = false;
    /** The meter's fill as last painted; the timer repaints it only when the level moved it. */
    float paintedMeterFraction = -1.0f;
    int trimHoldTicks = 0;
    float trimPopupAlpha = 0.0f;
    bool faceplateCovered = false, libraryTabsOffered = true, drawerOpen = false;
    bool createOpen = false, hostedInDetachedWindow = false, draftOpen = false, draftUnsaved = false, toolsOpen = false;
    float toolsAnim = 0.0f, toolsTarget = 0.0f;
    int createFaceplateWidth = 0;
    juce::String breadcrumbTitle { "Library" }, breadcrumbSubtitle { "Home" }, librarySection { "engines" };
    int shownHoverTarget = 0, currentHoverTarget = 0;
    float hoverAnim = 0.0f, hoverAnimTarget = 0.0f;
    bool lastPresetPopupShown = false, lastSelectorPopupShown = false;
    int timerHz = 30;
    /** The window's repaint tick, which its toolkit runs for the window's
        whole life: a look taken there wakes nothing that was not awake. */
    juce::VBlankAttachment windowTick;
    bool lookingOnWindowTick = false;
    double lastLookMs = 0.0;
    /** Timer ticks in a row with nothing to show. */
    int quietTicks = 0;
    std::function<void()> onLook;
    /** The header's own copy of the analyzer's picture, made once. */
    std::unique_ptr<AnalyzerSnapshot> levelSnapshot;
    std::function<void()> onCreate, onHome, onNewDraft, onDraftOverview, onControls, onDsp, onGuide, onOptions,
        onSaveDraft, onClose, onShowEngines, onShowAssets, onShowCores;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopHeaderBar)
};
} // namespace marivolute::ui
