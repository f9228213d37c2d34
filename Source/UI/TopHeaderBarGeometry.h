#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

// Where the header's controls go: the faceplate section's shrink order and
// the Create section's tool strip. Layout and painting share these figures.

namespace marivolute::ui
{
/** Rounds a scaled coordinate to a whole pixel. */
inline int rnd (float x) noexcept { return juce::roundToInt (x); }

/** 0 in the detached window; with Create open the given width (the whole
    width when not positive) limited to 1..max(width, 1); else the width. */
int headerFaceplateWidth (int width, bool createOpen, bool detached, int createFaceplateWidth) noexcept;

/** max(H / 56, 0.25). */
float headerSectionScale (int headerHeight) noexcept;

struct HeaderFaceplateLayout
{
    bool presetButtonsShown = false, trimShown = false, selectorShown = false;
    /** The wordmark is drawn only where its rectangle is wide enough to read. */
    bool wordmarkShown = false;
    /** Too narrow for the "+" and "−" buttons: the preset box's menu offers
        saving and deleting instead. */
    bool savePresetInMenu = false;
    /** False only over a covered faceplate (below). */
    bool presetBoxShown = true;
    juce::Rectangle<int> deleteButton, saveButton, presetBox, trim, selector, wordmark;
};

/** The faceplate section's rectangles for faceplate width F. Wide enough,
    every control gets its full width; short of room the preset box shrinks
    first, then the trim, then the selector, each to a floor, then the
    wordmark and the trim give way. The preset box always starts clear of
    the open tool drawer, and the selector and the preset buttons stay at
    every width a default faceplate has; below that (a narrow custom canvas
    at a small scale) the buttons' actions move into the preset menu and
    the box and the selector share the row. Over a faceplate that Create's
    dock covers (overlay mode) the faceplate is out of reach anyway: there the
    box and the selector are left out where they cannot keep their floors,
    never cut to a fragment. With the tool drawer open its panel covers the
    left end: the preset buttons then start beside it, so Save and Delete
    stay in reach (in the preset menu where the row has no room for them). */
HeaderFaceplateLayout layoutHeaderFaceplate (int F, int headerHeight, bool selectorAttached,
                                             bool faceplateCovered = false, bool drawerOpen = false) noexcept;

/** Narrowest wordmark rectangle, in header units, that the wordmark is drawn in. */
inline constexpr int minWordmarkWidth = 72;

/** Text scale of the faceplate section: (H / 56 + F / 638) / 2, but never
    above the scale at which the trim readout still fits inside the header
    (the controls keep their height however wide the header grows). */
float headerFaceplateTextScale (int F, int headerHeight) noexcept;

/** Where the trim's decibel readout is written below its meter, for the trim
    slider's rectangle at text scale c. */
juce::Rectangle<int> trimReadoutBounds (juce::Rectangle<float> slider, float c) noexcept;

struct HeaderCreateFlags
{
    bool tabsShown = false, homeRoom = false, lookRoom = false, saveShown = false, soundRoom = false,
         toolsShown = false, libraryShown = false;
};

struct HeaderStrip
{
    float s = 1.0f, ease = 0.0f, slotW = 28.0f, collapsedW = 0.0f, stripW = 0.0f, stripX = 0.0f, stripY = 0.0f,
          centreY = 0.0f;
    int slots = 0, slotPx = 0, tabH = 0;

    /** How much of the strip lies inside the header: slid in, the rest of
        it waits past the right edge. */
    float shownW = 0.0f;

    /** The centre of slot j, counted from stripX. */
    float slotCentre (int j) const noexcept { return s * (46.0f + slotW / 2.0f + (float) j * (slotW + 4.0f)); }

    /** The frame drawn round the tabs, right of the Tools button. It ends
        inside the header however far the strip has slid, so its right end
        is never cut by the editor's edge. */
    juce::Rectangle<float> groupFrame() const noexcept
    {
        return { stripX + 48.0f * s, 13.0f * s, juce::jmax (juce::jmax (shownW - 44.0f * s, 0.0f) - 8.0f * s, 0.0f), 28.0f * s };
    }
};

struct HeaderCreateInput
{
    int width = 0, faceplateWidth = 0, headerHeight = 56;
    bool createOpen = false, draftOpen = false, draftUnsaved = false, toolsOpen = false;
    /** False while the dock below is too small for the library's pages: its
        tabs would all lead to the same card. */
    bool libraryOffered = true;
    float toolsAnim = 0.0f;
};

HeaderCreateFlags headerCreateFlags (const HeaderCreateInput&) noexcept;
HeaderStrip headerStrip (const HeaderCreateInput&, const HeaderCreateFlags&) noexcept;

struct HeaderCreateLayout
{
    HeaderCreateFlags flags;
    HeaderStrip strip;
    /** Tool tabs in the order home, controls, DSP, guide, options. */
    enum Tab { home, controls, dsp, guide, options, toolTabCount };
    std::array<juce::Rectangle<int>, toolTabCount> toolTabs;
    std::array<bool, toolTabCount> toolShown {};
    bool toolsInteractive = false;
    juce::Rectangle<int> saveTab, closeTab, toolsToggle;
    std::array<juce::Rectangle<int>, 3> libraryTabs; // engines, assets, cores
    bool libraryTabsFit = false;
};

HeaderCreateLayout layoutHeaderCreate (const HeaderCreateInput&) noexcept;
} // namespace marivolute::ui
