#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace marivolute::ui
{
/** The header's one lilac accent; the header keeps it whatever the engine. */
constexpr juce::uint32 headerAccentArgb = 0xffb989ff;

/** The look of the header bar's combo boxes, text buttons, popup menus and
    preset dialogs: text and menus in a fixed dark palette with the lilac
    accent. Combo-box bodies and the header's own buttons draw nothing, since
    the header paints its pills and glyphs itself; buttons that sit in an
    alert window draw a visible body and text so that dialogs stay usable.
    Text placement inside each combo box is tuned through its properties
    ("headerTextLeftInset", "headerTextRightPad", "headerTextYOffset",
    "headerNothingSelectedTextXOffset", "headerNothingSelectedTextYOffset",
    "headerSelectedTextXOffset", "headerSelectedTextYOffset",
    "preserveSelectedTextColourOnHover"). */
class HeaderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    HeaderLookAndFeel();

    /** Sets the accent and every colour of the fixed scheme. */
    void applyColourScheme();

    juce::Colour accent { 0x00000000 };
    float scale = 1.0f;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The preset dialogs share the branded alert's drawing, whose warning
        badge sits whole inside the window. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    /** True for a button that sits in an alert window: those draw a body and text. */
    static bool isDialogButton (const juce::Component& button);
};

/** The process-wide instance, built on first use with its scheme applied.
    It lives until process exit: every component that takes it must clear
    it before then. */
HeaderLookAndFeel& getHeaderLookAndFeel();
} // namespace marivolute::ui
