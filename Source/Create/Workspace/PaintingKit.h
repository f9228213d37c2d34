#pragma once

#include "DSP/ChorusCoreRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <array>
#include <cstdint>

/** The shared kit of the workspace's page painters: the section card with
    its slots, card frames and wells, chips, tab and action buttons, page
    arrows, the hover overlay with its sheen, the selection mark, a cached
    plain card background and the accent colour lookups. Free functions
    without state but for the card background cache. Message thread. */
namespace marivolute::create
{
/** A rectangle whose negative sizes count as 0. */
inline juce::Rectangle<int> box (int x, int y, int w, int h)
{
    return { x, y, std::max (w, 0), std::max (h, 0) };
}

/** The pixel-aligned inner rectangle of an integer rectangle, for one-pixel
    strokes that land on whole pixels: (x + 0.5, y + 0.5, w - 1, h - 1),
    sizes at least 0. */
inline juce::Rectangle<float> halfPixel (juce::Rectangle<int> r)
{
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (r.getWidth() - 1, 0),
             (float) std::max (r.getHeight() - 1, 0) };
}

struct SectionCardLayout
{
    juce::Rectangle<int> text;
    juce::Rectangle<int> leading;
    juce::Rectangle<int> actions;
    /** 126 px slot for a wide text button. */
    juce::Rectangle<int> wideAction;
    /** 38 px slot. */
    juce::Rectangle<int> smallAction;
    /** 70 px slot for a short status text. */
    juce::Rectangle<int> badge;
    /** 44 px slot at the right end (the back button). */
    juce::Rectangle<int> endAction;
    bool actionsBelow = false;
    bool hasWideAction = false;
    bool hasBadge = false;
};

/** What the hover overlay of a card shows: the pointer over it, and the
    progress 0..1 of its sheen sweep (negative when none runs). */
struct CardStateFlags
{
    bool hovered = false;
    float sheenProgress = -1.0f;
};

/** The selection blue of cards. */
inline constexpr uint32_t selectionBlue = 0xff65b5ff;

SectionCardLayout computeSectionCardLayout (juce::Rectangle<int> bounds, int leadingWidth, bool wantWideAction,
                                            bool wantBadge);

/** The rectangle with its corners cut at 45 degrees by min(0.42 x the
    shorter side, chamfer); a negative chamfer cuts nothing. */
juce::Path makeChamferedRectPath (juce::Rectangle<float> r, float chamfer);

void fillWorkspaceBackground (juce::Graphics& g, juce::Rectangle<int> r);
void paintCardFrame (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, bool highlighted);
void paintArtWell (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, bool emphasised);
void paintToggleChipRect (juce::Graphics& g, const juce::Rectangle<int>& r, bool on);
void paintSelectionCardRect (juce::Graphics& g, const juce::Rectangle<int>& r, bool selected, juce::Colour accent,
                             float emphasis);

/** The plain background of often repainted cards, drawn once into an image
    per size, colour and highlight and reused. */
void paintCachedCardBackground (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, bool highlighted);

/** Ten card background images, replaced round-robin in the order written (a
    hit does not refresh an entry). The painter above uses one process-wide
    instance. */
class CardBackgroundCache
{
public:
    static constexpr int capacity = 10;

    /** The image for that key, drawn on a miss. Null for an empty size. */
    juce::Image get (int width, int height, juce::Colour colour, bool highlighted);

    int entriesWritten() const noexcept { return written; }
    /** The slot that holds a key, -1 when none does. */
    int find (int width, int height, juce::Colour colour, bool highlighted) const;

    static CardBackgroundCache& shared();

private:
    struct Entry
    {
        int width = 0, height = 0;
        uint32_t argb = 0;
        bool highlighted = false;
        juce::Image image;
    };
    std::array<Entry, capacity> entries;
    int written = 0;
};

/** A card with a chamfered body, accent bar, optional badge, eyebrow, title
    and (on wide cards) subtitle. The caller puts its own art and buttons
    into the slots of computeSectionCardLayout with the same arguments. */
void paintSectionCard (juce::Graphics& g, juce::Rectangle<int> bounds, int leadingWidth, const juce::String& eyebrow,
                       const juce::String& title, const juce::String& subtitle, const juce::String& badgeText,
                       juce::Colour accent, bool highlighted, int wideActionWidth);

void paintActionButtonBase (juce::Graphics& g, juce::Rectangle<int> r, bool primary, bool enabled);

/** One tab or action button: compact caption, centred caption with icon, or
    an icon column (the Drawable, the caption's Create icon, else the action
    glyph) and a left caption. */
void paintWorkspaceTabs (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, bool primary,
                         const juce::Drawable* icon, bool enabled, bool focused);

void paintFilterSegment (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, bool active);
void paintPageArrowButton (juce::Graphics& g, juce::Rectangle<int> r, bool pointsLeft, bool enabled, bool focused);

/** A numbered chip: a badge with index + 1 and, when wide enough, a label. */
void paintSelectableChip (juce::Graphics& g, juce::Rectangle<int> r, int index, const juce::String& label,
                          juce::Colour accent, bool selected, bool hovered);

void paintCardSheen (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour tint, float progress, float strength);
void paintCardStateOverlay (juce::Graphics& g, juce::Rectangle<int> r, const CardStateFlags& state, juce::Colour accent);

/** The blue selection frame and check badge; the colour is not used. */
void paintSelectedCardMark (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour ignored = {});

/** The family colour of a core from its profile name. */
juce::Colour colourFamilyAccent (const ChorusCoreInfo& core);
/** The colour of a sound stage kind 0..4; the fallback for any other. */
juce::Colour stageKindAccent (int kind, juce::Colour fallback);
} // namespace marivolute::create
