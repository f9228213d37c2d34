#pragma once

#include "ColourPickerPanel.h"
#include "InspectorLayouts.h"

#include "Create/Model/CreateSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CreateSession;

namespace marivolute::ui
{
struct ProductTypefaceResources;
}

namespace marivolute::create
{
/** The dock's "Text" inspector: font, size and colour of the selected
    control's value readout, each for that readout alone, with a way back to
    the engine-wide style, over a live sample on a checkered well. "Pick"
    opens a ColourPickerPanel in a call-out box whose colours go to the
    session while the box and this panel both live. Everything is read and
    written through the session. Message thread only. */
class CreateValueTextPanel : public juce::Component
{
public:
    /** Opens a picker pointing at a screen area and returns the component
        that holds it (the call-out box), which this panel closes when it
        goes first; it may return null when nothing is left open. The
        default launches an asynchronous juce::CallOutBox on the desktop. */
    using PickerLauncher = std::function<juce::Component* (std::unique_ptr<ColourPickerPanel>, juce::Rectangle<int>)>;

    /** The sample text and font of the readout preview. */
    static juce::String sampleTextFor (const juce::String& parameter);
    static float previewFontHeight (float sizeScale);
    /** The box item of a stored font id (trimmed, any case): 2 "dorvan",
        3 "system", 1 anything else. */
    static int fontItemForId (const juce::String& fontId);
    /** The font id a box item stores. */
    static juce::String fontIdForItem (int itemId);

    explicit CreateValueTextPanel (CreateSession& session);
    ~CreateValueTextPanel() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** The dock hands over the selection after every session change. */
    void setTarget (const CreateSelectedTarget& target);
    /** Rewrites every control from the session; writes nothing back. */
    void refreshFromSession();
    /** Sample text, colour and font of the preview label from the session. */
    void updatePreview();

    /** Replaces how "Pick" opens its picker (tests answer with a colour). */
    void setPickerLauncher (PickerLauncher launcher);

    /** The text a parameter's readout shows now (the owner knows the
        controls); the preview shows it, else a sample when it gives none. */
    std::function<juce::String (const juce::String& parameter)> valueTextFor;

    const CreateSelectedTarget& getTarget() const noexcept { return target; }
    juce::Label& getPreviewLabel() noexcept { return previewLabel; }
    juce::ComboBox& getFontBox() noexcept { return fontBox; }
    juce::Slider& getSizeSlider() noexcept { return sizeSlider; }
    juce::TextButton& getBaseButton() noexcept { return baseButton; }
    juce::TextButton& getPickButton() noexcept { return pickButton; }
    juce::TextButton& getResetStyleButton() noexcept { return resetStyleButton; }
    /** The holder of the open picker, or null. */
    juce::Component* getOpenPicker() const noexcept { return pickerHolder.getComponent(); }
    juce::String getFootnote() const;

private:
    void openPicker();
    void pickerColourChanged (juce::Colour colour);
    void paintSwatch (juce::Graphics&, juce::Rectangle<int>, juce::Colour, bool active) const;

    CreateSession& session;
    CreateSelectedTarget target;

    juce::Label titleLabel, previewLabel, fontLabel, sizeLabel, colourLabel;
    juce::ComboBox fontBox;
    juce::Slider sizeSlider;
    juce::TextButton baseButton { "Base" }, pickButton { "Pick" }, resetStyleButton { "Reset Style" };
    std::shared_ptr<marivolute::ui::ProductTypefaceResources> typefaces;
    bool updating = false;

    PickerLauncher launchPicker;
    juce::Component::SafePointer<juce::Component> pickerHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateValueTextPanel)
};
} // namespace marivolute::create
