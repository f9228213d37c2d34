#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

// The dark, lilac-accented look of the message boxes and the information
// cards, apart from the faceplate skin: text buttons, alert windows, labels
// and the card background.

namespace marivolute::ui
{
struct ProductTypefaceResources;

/** The branded palette, 0xAARRGGBB. */
namespace brand
{
constexpr juce::uint32 background = 0xff050506; // windows, cards, bottom of gradients
constexpr juce::uint32 panel = 0xff151019;      // secondary buttons, top of the card gradient
constexpr juce::uint32 text = 0xfff6f4ef;
constexpr juce::uint32 accent = 0xffb88cff;
constexpr juce::uint32 muted = 0xffb8b4bd;
constexpr juce::uint32 warning = 0xffff4a4a;
} // namespace brand

/** Text buttons and alert windows in the branded look, fonted with the
    product faces. A button reads three properties: "brandPrimary" (bool,
    default false: the dark secondary body), "brandBold" (bool, default
    true: semibold) and "brandFontHeight" (double, default
    max(0.46 x button height, 11)). Message thread only. */
class BrandedDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrandedDialogLookAndFeel();
    ~BrandedDialogLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    /** One width per button: its text's one-line width plus 48, within 90 .. 168
        (90 for an empty slot). */
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    int getAlertWindowButtonHeight() override { return 34; }
    juce::Font getAlertWindowTitleFont() override { return getBrandFont (18.0f, true); }
    juce::Font getAlertWindowMessageFont() override { return getBrandFont (13.0f, true); }
    juce::Font getAlertWindowFont() override { return getBrandFont (11.8f, true); }

    /** The product face, semibold or regular, at the height clamped to 11.5 .. 36. */
    juce::Font getBrandFont (float height, bool bold) const;
    /** The product's monospaced face, regular, clamped the same way. */
    juce::Font getBrandMonoFont (float height) const;

    /** Text (no notification), brand font, justification and text colour. */
    void styleLabel (juce::Label&, const juce::String& text, float height, bool bold, juce::Colour colour,
                     juce::Justification justification) const;

    static constexpr float minimumFontHeight = 11.5f;

private:
    std::shared_ptr<ProductTypefaceResources> typefaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandedDialogLookAndFeel)
};

/** The branded alert window: a dark body with the accent bar, a footer
    behind the buttons, the icon as a small badge inside the text band (never
    cut by the window's edge) and the title and message beside it.
    glyphFont draws the badge's "!" or "i". */
void paintBrandAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&,
                         const juce::Font& glyphFont);

/** Puts a button into the branded look: the look-and-feel, the primary flag,
    semibold text at 12.6 (primary) or 12.0, the pointing-hand cursor and
    matching button and text colours. */
void styleBrandButton (juce::Button&, BrandedDialogLookAndFeel&, bool primary);

/** As styleBrandButton for the alert's button named so (it keeps the
    alert's look-and-feel); nothing when the alert has no such button. */
void styleAlertButton (juce::AlertWindow&, const juce::String& buttonName, bool primary);

/** The alert's text button named so, or null (JUCE 7 has no lookup by name). */
juce::TextButton* findAlertButton (juce::AlertWindow&, const juce::String& buttonName);

/** The card background: the picture (cropped to cover the rounded card) or,
    without one, a dark diagonal gradient; then the veil, the right band and
    two outlines. */
void paintBrandPanel (juce::Graphics&, juce::Rectangle<int> bounds, const juce::Image& background);

/** A branded one-button ("OK", Return and Escape) message box, 420 x 186,
    centred over the window the parent sits in (on the screen without one). Returns at once; the
    box deletes itself and its look-and-feel when dismissed, then runs afterDismissal (when set). */
void showBrandedMessageBox (juce::Component* parent, juce::MessageBoxIconType icon, const juce::String& title,
                            const juce::String& message, std::function<void()> afterDismissal = {});
} // namespace marivolute::ui
