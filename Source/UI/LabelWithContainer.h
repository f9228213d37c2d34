#pragma once

#include "CustomLookAndFeel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <optional>

namespace marivolute::ui
{
/** What changes when a readout's text changes: the characters the flip
    rolls in from (the new text with each digit replaced by the digit that
    stood at the same place counted from the right, or a space), the
    positions of new digits that differ (ascending), and the direction of
    the value (+1 rose, -1 fell, 0 not two numbers). Non-digits never flip. */
struct ReadoutFlipPlan
{
    juce::String fromText;
    juce::Array<int> changedPositions;
    int direction = 0;
};

ReadoutFlipPlan planReadoutFlip (const juce::String& oldText, const juce::String& newText);

/** A readout's number: only "0123456789.-" kept; nothing for an empty
    result or a lone "-", "." or "-.". */
std::optional<double> parseReadoutNumber (const juce::String& text);

/** The flip of a readout's changed characters (stored clamped). */
struct ReadoutFlipSettings
{
    bool enabled = true;
    int durationMs = 140;   // 20 .. 1000
    float travelUp = 3.0f;  // pixels, 0 .. 200 (rising values)
    float travelDown = 3.0f; // pixels, 0 .. 200 (falling values)
    float travelOut = 1.0f; // factor of the travel for the old character, 0 .. 8
    float travelIn = 1.0f;  // factor for the new character, 0 .. 8
    float shear = 0.32f;    // 0 .. 1
    float minScale = 0.35f; // 0 .. 0.95
};

/** Glow and reflections drawn around every readout character (stored clamped). */
struct ReadoutTextEffects
{
    bool enabled = true;
    float glowAlpha = 0.035f, glowSpread = 0.65f;            // 0 .. 1, 0 .. 8 px
    float perCharOffsetX = 0.0f, perCharOffsetY = 0.0f;      // -8 .. 8 px
    float topReflectAlpha = 0.018f;                          // 0 .. 1
    float topReflectOffsetX = 0.0f, topReflectOffsetY = -0.8f; // -12 .. 12 px
    float topReflectShear = 0.06f;                           // -1 .. 1
    float topReflectRotateDeg = 0.0f;                        // -180 .. 180
    float bottomReflectAlpha = 0.026f;
    float bottomReflectOffsetX = 0.0f, bottomReflectOffsetY = 1.1f;
    float bottomReflectShear = -0.08f;
    float bottomReflectRotateDeg = 0.0f;
    float reflectBlur = 0.7f;    // 0 .. 8 px
    float reflectSquash = 0.35f; // 0 .. 0.95
    float reflectMotion = 0.2f;  // 0 .. 2
};

/** The faceplate's text label. Plainly it draws its text in a small dark
    box. In readout mode it draws each character in its own cell, rolls the
    changed digits of a new value in with a short flip, draws glow and
    reflections, and a double-click opens a numeric entry field over it.
    It always keeps the font it is given (the main look-and-feel does not
    replace it). Message thread only. */
class LabelWithContainer : public juce::Label,
                           public CustomLookAndFeel::FontKeepingLabel,
                           private juce::Timer
{
public:
    LabelWithContainer();
    ~LabelWithContainer() override;

    /** Receives the typed text; returns whether it was taken. Without it a
        readout opens no entry field. */
    std::function<bool (const juce::String&)> onValueEntered;

    /** Millisecond clock of the flip (default: the high-resolution counter). */
    std::function<double()> nowMs;

    /** Readout mode; switching it on also turns JUCE's own label editing off. */
    void setEditingLocked (bool locked);
    bool isReadout() const noexcept { return readoutMode; }

    /** Text and focused-outline colour of the entry field. */
    void setValueTextColour (juce::Colour colour) { entryColour = colour; }
    juce::Colour getValueTextColour() const noexcept { return entryColour; }

    /** Shows new text, flipping the digits that changed (readout mode with
        the flip on), else at once. */
    void setTextAnimated (const juce::String& newText);

    void setFlipAnimation (const ReadoutFlipSettings& settings);
    void setTextEffects (const ReadoutTextEffects& effects);
    const ReadoutFlipSettings& getFlipAnimation() const noexcept { return flip; }
    const ReadoutTextEffects& getTextEffects() const noexcept { return fx; }

    bool isFlipRunning() const noexcept { return flipRunning; }
    float getFlipProgress() const noexcept { return flipProgress; }
    const ReadoutFlipPlan& getFlipPlan() const noexcept { return plan; }

    /** The open entry field's editor, or null. */
    juce::TextEditor* getEntryEditor() const;

    bool keepsOwnFont() const override { return true; }

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** One 60 Hz step; public so a test can drive the flip with its own clock. */
    void timerCallback() override;

private:
    struct Glyph
    {
        juce::juce_wchar character;
        juce::Rectangle<float> cell;
        float opacity, scale;
        bool bottomAnchor;
        float shearDirection, offset;
    };

    void paintBox (juce::Graphics&);
    void paintReadout (juce::Graphics&);
    void drawReadoutGlyph (juce::Graphics&, const Glyph&, float envelope) const;
    void drawCopy (juce::Graphics&, const juce::String& character, juce::Rectangle<float> cell,
                   const juce::AffineTransform&, float opacity) const;
    void stopFlip();
    double now() const;

    bool readoutMode = false;
    juce::Colour entryColour { 0xff9dbd78 };
    bool flipRunning = false;
    float flipProgress = 1.0f;
    double flipStartMs = 0.0;
    ReadoutFlipSettings flip;
    ReadoutTextEffects fx;
    juce::String flipOldText, flipNewText;
    ReadoutFlipPlan plan;
    juce::Component::SafePointer<juce::Component> entry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelWithContainer)
};

/** The 26 readout style values of one (engine, readout) row of the editor
    layout, in the layout's order: effects on, glow alpha %, glow spread
    px x 100, per-character offsets x and y px x 100, top reflection alpha %,
    offsets x and y px x 100, shear %, rotation degrees, the same five for
    the bottom reflection, blur px x 100, squash %, motion %, flip on,
    duration ms, travel up and down px x 100, travel out and in %, shear %,
    and minimum-scale % (the flip's minimum scale is 1 - that / 100). */
using ValueLabelStyleRow = std::array<int, 26>;

/** Sets the readout's effects, then its flip, from one style row. */
void applyValueLabelStyle (const ValueLabelStyleRow& row, LabelWithContainer& label);

/** The same from a layout that gives rowValue (engine, readout, j). */
template <typename Layout>
void applyValueLabelStyle (const Layout& layout, int engineIndex, int readoutIndex, LabelWithContainer& label)
{
    ValueLabelStyleRow row {};
    for (int j = 0; j < (int) row.size(); ++j)
        row[(size_t) j] = layout.rowValue (engineIndex, readoutIndex, j);
    applyValueLabelStyle (row, label);
}
} // namespace marivolute::ui
