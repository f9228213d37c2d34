#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

namespace marivolute::create
{
/** The look of every control inside the Create designer: text and toggle
    buttons, combo boxes and their pop-up menus, text editors, linear and
    rotary sliders, tooltips and alert windows, in the Create palette and
    fonts. Everything not overridden here is LookAndFeel_V4's.

    Per-control options are component properties: the bool
    "createCompactText" on a text button (small text, narrow insets), and the
    texts "createParamScope" and "createParamReadout" on a rotary slider (the
    two lines under the knob; a missing property reads as empty text).

    Holds no state beyond its colour table. The instance must outlive every
    component that uses it; owners clear it from their children before
    destroying it. Message thread. */
class CreatePanelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CreatePanelLookAndFeel();

    /** Width of one line of text in the font, as the glyphs lay it out,
        rounded to whole pixels. */
    static int measureTextWidth (const juce::Font& font, const juce::String& text);

    /** Where a rotary slider's parts go in its drawing rectangle: from the
        bottom the readout line (at most 30 px), the scope line (at most
        20 px), and the knob band above them; the knob's diameter is the
        band less 18 px, the width less 24 px, at most 92 px. Nothing is
        drawn when the diameter is 0 or less. */
    struct RotaryLayout
    {
        int readoutHeight = 0;
        int scopeHeight = 0;
        int diameter = 0;
        juce::Rectangle<float> knob; // the knob's square, centred in its band
        juce::Rectangle<int> scopeLine, readoutLine;

        bool drawsKnob() const noexcept { return diameter > 0; }
    };
    static RotaryLayout layoutRotary (int x, int y, int width, int height);

    //==============================================================================
    // The faces of the stateful controls with their state given, for pictures
    // and tests that cannot give a component keyboard focus or the pointer
    // (both need a window). The overrides below read the component's state
    // and draw through these.

    /** What a text button's face depends on. */
    struct ButtonFace
    {
        bool on = false;          // toggle state
        bool focused = false;     // keyboard focus on the button itself
        bool enabled = true;
        bool highlighted = false; // pointer over it
        bool down = false;
        std::optional<juce::Colour> custom; // its own TextButton::buttonColourId
    };
    static void paintButtonBackground (juce::Graphics&, juce::Rectangle<int> localBounds, const ButtonFace&);

    /** Active: focus or pointer on the editor or a child of it. */
    static void paintTextEditorBackground (juce::Graphics&, int width, int height, bool active);
    static void paintTextEditorOutline (juce::Graphics&, int width, int height, bool active, bool enabled);

    /** hover: pointer over the box; focused: keyboard focus in it. */
    static void paintComboBox (juce::Graphics&, int width, int height, bool down, bool hover, bool focused);

    //==============================================================================
    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // Alert windows
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // Pop-up menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    /** A box's list stays inside the window that shows it (the editor, or
        the detached window), scrolling where it is longer. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Tooltips
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
};
} // namespace marivolute::create
