#pragma once

#include "SkinPacks.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>

namespace marivolute::ui
{
/** The look of the faceplate and of everything that inherits it: the
    bitmap knobs and colour slider of the engine shown, the HQ cross-fade of
    the knob art, and the menus, combo boxes, tooltips, call-outs and toggle
    buttons in the engine's accent. One per editor; its instance methods run
    on the message thread. */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    using ThemeAssetPack = ui::ThemeAssetPack;

    CustomLookAndFeel();

    //==============================================================================
    // Skins
    /** Shows a pack a loader built, when its engine is the active one. */
    void installThemeAssetPack (int engineIndex, ThemeAssetPack pack);

    /** Makes a factory engine the active one: its accent at once, its
        pictures when installThemeAssetPack brings them (the pack requester is
        asked for them); until then the pictures on show stay, so the
        faceplate never draws stand-ins for art on its way. Without a
        requester (a tool drawing one look) the pack is built here, whole. */
    void setActiveEngine (int engineIndex);

    /** Who builds a missing pack off this thread (the editor); it must end
        in installThemeAssetPack on the message thread. */
    void setPackRequester (std::function<void (int engineIndex)> requester) { packRequester = std::move (requester); }

    void applyCustomEngineSkin (const CustomEngineVisual& visual);
    /** The same with the look's art decoded already (on a worker). */
    void applyCustomEngineSkin (const CustomEngineVisual& visual, const ThemeAssetPack& pack);
    void applyThemeAssetPack (const ThemeAssetPack& pack);

    void setHqSwitchState (float onAmount, bool animating, bool on);
    void setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold);
    void setPopupMenuFontHeight (float height) { popupMenuFontHeight = height; }

    int getActiveEngine() const noexcept { return activeEngine; }
    const juce::Image& getSkinImage (int slot) const { return skinImages[(size_t) slot]; }
    /** The factory engine whose pack is on show, or -1 (a custom look, or
        nothing yet). */
    int getShownEnginePack() const noexcept { return shownEngine; }
    /** The sizes the pictures on show were made at. */
    const SkinArtSizes& getShownSizes() const noexcept { return shownSizes; }

    juce::Colour getAccentColour() const;
    juce::Colour getPanelColour() const;
    juce::Colour getSoftAccentColour() const;

    /** Accent of the factory engines, by engine index. */
    static juce::Colour engineAccentColour (int engineIndex);

    //==============================================================================
    // Drawing
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    /** The popup menu's font a little smaller, not under 11 px. */
    juce::Font tooltipFont();
    /** The menu font in the bold face (a typeface font is never made bold by flag). */
    juce::Font getPopupMenuBoldFont();
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    /** The toggle's round thumb, left when off and right when on. */
    static void drawToggleThumb (juce::Graphics&, juce::Rectangle<float> inner, bool on);

    /** Implemented by labels that may ask to keep their own font (the value
        readouts) instead of taking the product face. */
    struct FontKeepingLabel
    {
        virtual ~FontKeepingLabel() = default;
        virtual bool keepsOwnFont() const = 0;
    };

private:
    juce::Colour colourOr (int colourId, juce::Colour fallback) const;
    bool drawKnobFromSheets (juce::Graphics&, juce::Rectangle<float> area, double t, juce::Slider&);
    bool drawMixKnob (juce::Graphics&, juce::Rectangle<float> area, double t);
    void drawLayeredKnob (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, double t, juce::Slider&);

    std::array<juce::Image, numSkinSlots> skinImages;
    juce::Typeface::Ptr regularTypeface, boldTypeface;
    float popupMenuFontHeight = 0.0f;
    float hqSwitchOnAmount = 0.0f;
    bool hqSwitchAnimating = false;
    bool hqSwitchOn = false;
    int activeEngine = -1;
    int shownEngine = -1;
    SkinArtSizes shownSizes;
    juce::Colour accentColour { 0xff80ef80 };
    std::function<void (int)> packRequester;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
} // namespace marivolute::ui
