#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Create designer's visual vocabulary: the fixed palette, the painters
    of its recurring surfaces and the stylers of its three label roles. Every
    Create surface draws through these instead of keeping colours of its own,
    so the palette lives in exactly one place.

    Painters that take an integer rectangle draw on its pixel-aligned inner
    rectangle (x + 0.5, y + 0.5, w - 1, h - 1), so half-pixel outlines fall
    on pixel centres; they never draw outside the rectangle they are given.
    Stateless; message thread (paint routines). */
namespace CreateStyle
{
//==============================================================================
// Palette. Colours are 0xAARRGGBB.
inline juce::Colour accent() noexcept { return juce::Colour (0xffc7cbd2u); }
/** The accent at alpha 0.18: the wash of a selected row. */
inline juce::Colour accentWash() noexcept { return juce::Colour (0x2ec7cbd2u); }
/** The accent at alpha 0.72: focused outlines. */
inline juce::Colour accentStrong() noexcept { return juce::Colour (0xb8c7cbd2u); }
/** Black at alpha 0.24; callers re-alpha it. */
inline juce::Colour shadowSoft() noexcept { return juce::Colour (0x3d000000u); }
inline juce::Colour textPrimary() noexcept { return juce::Colour (0xfff1f3f7u); }
inline juce::Colour textBright() noexcept { return juce::Colour (0xfff0f0f2u); }
inline juce::Colour textSecondary() noexcept { return juce::Colour (0xffb8bbc2u); }
inline juce::Colour textMuted() noexcept { return juce::Colour (0xff6a6a70u); }
inline juce::Colour panelBase() noexcept { return juce::Colour (0xff151619u); }
inline juce::Colour surfaceDeep() noexcept { return juce::Colour (0xff1a1a1cu); }
inline juce::Colour surfaceTop() noexcept { return juce::Colour (0xff252728u); }
inline juce::Colour surfaceBottom() noexcept { return juce::Colour (0xff101111u); }
inline juce::Colour nearBlack() noexcept { return juce::Colour (0xff050606u); }
inline juce::Colour cardFill() noexcept { return juce::Colour (0xff27292eu); }
inline juce::Colour cardFillDark() noexcept { return juce::Colour (0xff24262bu); }
inline juce::Colour chromeHoverOutline() noexcept { return juce::Colour (0xff33333au); }
/** 0xff454851 at alpha 0.58: quiet borders. */
inline juce::Colour borderMuted() noexcept { return juce::Colour (0x94454851u); }
inline juce::Colour borderStrong() noexcept { return juce::Colour (0xff3a3a40u); }
inline juce::Colour danger() noexcept { return juce::Colour (0xffb35a58u); }
inline juce::Colour success() noexcept { return juce::Colour (0xff6e9a6eu); }
inline juce::Colour warning() noexcept { return juce::Colour (0xffb39256u); }

//==============================================================================
// Painters.

/** Fills the rectangle with the header colour and lights its top row. */
void fillHeaderBand (juce::Graphics& g, juce::Rectangle<int> area);

/** A light line on the rectangle's top row over a dark one just below; the
    height is not used. */
void drawEtchedSeparator (juce::Graphics& g, juce::Rectangle<int> area);

/** The panel gradient, with a faint accent frame when framed. */
void paintPanelBackground (juce::Graphics& g, juce::Rectangle<int> area, bool framed);

/** A recessed rounded card with a faint top sheen. */
void paintInsetCard (juce::Graphics& g, juce::Rectangle<int> area);

/** A two-state chip: dark when off, lit with the accent when on. */
void paintToggleChip (juce::Graphics& g, juce::Rectangle<int> area, bool on);
/** The same chip as paintToggleChip, for callers that hold a reference. */
void paintToggleChipF (juce::Graphics& g, const juce::Rectangle<int>& area, bool on);

/** A round swatch centred in the rectangle (diameter min(w, h)): halo, well,
    radial body and sheen, brighter when active. */
void paintColourOrb (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool active);

/** A selectable card or list row, tinted by the highlight by emphasis
    (clamped to 0..1; a non-finite emphasis counts as 0), with a marker bar
    on its left edge when selected. */
void paintSelectionCard (juce::Graphics& g, juce::Rectangle<int> area, bool selected, juce::Colour highlight,
                         float emphasis);

/** A segment or tab face, with an accent underline when active. */
void paintTabButton (juce::Graphics& g, juce::Rectangle<int> area, bool active);

/** A small pill face, lighter with an accent outline when on. */
void paintPillButton (juce::Graphics& g, juce::Rectangle<int> area, bool on);

//==============================================================================
// Label stylers: font, text colour and (for captions) justification.

/** Regular UI font of that height (at least 11.5), secondary text colour,
    top-left. */
void styleCaptionLabel (juce::Label& label, float height);
/** Bold UI font of that height (at least 11.5), primary text colour. */
void styleTitleLabel (juce::Label& label, float height);
/** Condensed bold font of that height (at least 13), primary text colour. */
void styleValueLabel (juce::Label& label, float height);

//==============================================================================
// Motion.

/** The process-wide reduced-motion flag. The plug-in never sets it, so it
    reads false; setReducedMotion exists for tests of the reduced branch. */
bool isReducedMotion() noexcept;
void setReducedMotion (bool reduced) noexcept;

/** The duration clamped at 0 or more (a non-finite one gives 0), or 0 while
    motion is reduced. */
float motionDurationMs (float ms) noexcept;

/** 1 - (1 - t)^3 with t clamped to 0..1 (NaN counts as 0), or 1 while
    motion is reduced. */
float easeOutCubic (float t) noexcept;
} // namespace CreateStyle
