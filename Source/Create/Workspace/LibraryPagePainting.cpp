// The library pages' painters that need no panel: the page frame and its
// header rows, the action tabs and the asset cards.

#include "LibraryPagePainting.h"

#include "Assets/AssetLibraryModel.h"
#include "Assets/AssetRoles.h"
#include "Assets/EngineArtwork.h"
#include "CardUtilities.h"
#include "EngineProfilePainting.h"
#include "Create/Look/CreateStyle.h"
#include "LibraryCards.h"
#include "PaintingKit.h"
#include "UI/UiFonts.h"

#include <cmath>
#include <functional>

namespace marivolute::create
{
namespace
{
using marivolute::ui::makeUiFont;
} // namespace

// Hidden components and those with empty bounds are passed over, so a laid-out group whose middle
// button is hidden still gets one frame from its first to its last shown button.
juce::Rectangle<int> tabGroupBounds (std::initializer_list<const juce::Component*> components)
{
    juce::Rectangle<int> u;
    for (const auto* c : components)
        if (c->isVisible() && ! c->getBounds().isEmpty())
            u = u.isEmpty() ? c->getBounds() : u.getUnion (c->getBounds());
    // The 4 px at each side is the reach getPageHeaderLimits allows for when it stops the title 10
    // px before a button. An empty union is returned as it is, because growing it would turn
    // "nothing shown" into an 8 x 6 px rectangle.
    return u.isEmpty() ? u : u.expanded (4, 3);
}

bool isShown (const juce::Component& c)
{
    return c.isVisible() && ! c.getBounds().isEmpty();
}

// Takes the button's bounds as they are, which are relative to its parent, so g must have that
// parent's origin. Enabled state and keyboard focus are read from the button at paint time, so a
// change of either needs a repaint of the parent.
void paintTab (juce::Graphics& g, const juce::Button& b, const juce::String& caption, bool primary,
               const juce::Drawable* icon)
{
    if (isShown (b))
        paintWorkspaceTabs (g, b.getBounds(), caption, primary, icon, b.isEnabled(), b.hasKeyboardFocus (false));
}

namespace
{
/** The frame, title and detail line shared by the user and factory cards. */
struct AssetCardStyle
{
    // accent colours the card, the art well and the hover overlay; outline only colours the thin
    // rounded frame, so the two can differ on an unselected card.
    juce::Colour accent, outline;
    float outlineAlpha, emphasis;
    juce::String title, detail;
    juce::Colour detailColour;
    /** The picture for an art box this many pixels across; factory art comes
        as a preview that may still be on its way (then null: the empty well). */
    std::function<juce::Image (int side)> image;
    // Sizes the picture request and also fits the drawn picture, so both must use the same value.
    float aspect;
};

// Paints from back to front: card, frame, art well, picture, text, then the selected mark or the
// hover overlay. The order matters because each step draws over the one before. Colours, texts and
// the picture source come from the style, so user and factory cards share one geometry.
void paintAssetCard (juce::Graphics& g, juce::Rectangle<int> r, const AssetCardStyle& s, bool selected,
                     bool underPointer, float sheenProgress)
{
    if (r.isEmpty())
        return;
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // A card under the pointer is painted in the selected form too; the style's emphasis, which
    // the callers leave at 0 for an unselected card, still tells the two apart.
    paintSelectionCardRect (g, r, selected || underPointer, s.accent, s.emphasis);
    g.setColour (s.outline.withAlpha (s.outlineAlpha));
    g.drawRoundedRectangle ({ x + 1.5f, y + 1.5f, (float) std::max (w - 3, 0), (float) std::max (h - 3, 0) }, 4.0f,
                            selected ? 0.85f : 0.55f);

    const auto l = computeGridCardLayout (r, 8, 7);
    // A roomy card keeps 34 px under the art for two text lines, or 22 px for the title alone. A
    // large card 120 px wide and 140 px high gets art of 102 x 92 px that ends 99 px under the
    // card's top.
    const auto art = l.roomy ? juce::Rectangle<int> { x + 9, y + 7, std::max (w - 18, 0),
                                                      std::max (h - 14 - (l.large ? 34 : 22), 0) }
                             : getGridCardArtBounds (l, 2, 1, 4);
    paintArtWell (g, art, s.accent, selected || underPointer);
    const juce::Rectangle<int> inset { art.getX() + 4, art.getY() + 3, std::max (art.getWidth() - 8, 0), std::max (art.getHeight() - 6, 0) };
    const auto fitted = fitAspectRect (inset, s.aspect);
    // The picture is requested in physical pixels so that it stays sharp on a high-density
    // display: a fitted size of 90 x 60 at scale 2 asks for a side of 180. The scale is held at 1
    // or more, so a reduced view still requests the full logical size.
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int side = juce::roundToInt ((float) std::max (fitted.getWidth(), fitted.getHeight()) * scale);
    // A card too small for any art gives side 0; the image callback is then not called at all and
    // a null image is passed on.
    paintFittedArtwork (g, inset, side > 0 ? s.image (side) : juce::Image(), s.aspect, 4.0f);

    if (l.roomy)
    {
        // Title top, 5 px under the art and limited to the card, so that h - t below cannot become
        // negative. For the 140 px card above, t is 104: the title takes 104 to 122 and the detail
        // line the last 18 px.
        const int t = juce::jlimit (0, h, art.getBottom() - y + 5);
        g.setColour (selected ? CreateStyle::textBright().withAlpha (0.98f) : CreateStyle::textPrimary().withAlpha (0.92f));
        g.setFont (makeUiFont (13.0f, false));
        g.drawFittedText (s.title, { x + 7, y + t, std::max (w - 14, 0), std::min (h - t, 18) }, juce::Justification::centred, 1);
        if (l.large && s.detail.isNotEmpty())
        {
            g.setColour (s.detailColour);
            g.setFont (makeUiFont (10.5f, false));
            g.drawFittedText (s.detail, { x + 7, y + t + 18, std::max (w - 32, 0), std::max (h - t - 18, 0) },
                              juce::Justification::centred, 1);
        }
    }

    // Selection wins over hover, so a selected card shows neither the hover state nor the sheen.
    // The overlay is also painted for a card the pointer has left while its sheen progress is
    // still 0 or more.
    if (selected)
        paintSelectedCardMark (g, r);
    else if (underPointer || sheenProgress >= 0.0f)
    {
        CardStateFlags flags;
        flags.hovered = underPointer;
        flags.sheenProgress = sheenProgress;
        paintCardStateOverlay (g, r, flags, s.accent);
    }
}
} // namespace

//==============================================================================
namespace
{
/** One line of the 12 px blurb font. */
constexpr int pageBlurbLineHeight = 15;
/** The same font's lines set closer under a raised title. */
constexpr int tightBlurbLineHeight = 13;
/** An open family's name (17 px) and blurb (15 px) lines. */
constexpr int pageSubHeaderHeight = 32;

/** A tall page whose header row right under the blurb (filter chips, page
    arrows) leaves the standard rows one blurb line, too few for a blurb
    beside a wide action bar: the title rises by 4 px into a 20 px row and
    the blurb gets two closer lines, so it wraps instead of being cut. */
bool raisesTitleForBlurb (juce::Rectangle<int> b, PageHeaderLimits limits)
{
    // Worked example for bounds 320 px high at y 0 with filter chips: limits.bottom is 52. The
    // standard title ends at 34 and leaves 18 px, less than two 15 px lines; the raised one ends
    // at 26 and leaves exactly two 13 px lines, so the title is raised. With the default limits
    // the first comparison fails and the title stays put.
    const int y = b.getY();
    // The width limit is the one getPageBlurbRow uses, and under 310 px of height the blurb is
    // held to one line, so raising the title would gain nothing there.
    if (b.getWidth() <= 299 || b.getHeight() < 310)
        return false;
    return limits.bottom - (y + 34) < 2 * pageBlurbLineHeight && limits.bottom - (y + 26) >= 2 * tightBlurbLineHeight;
}

// getPageBlurbRow and paintLibraryPageFrame both divide by this height; using different values
// would make the reserved row and the number of drawn lines disagree.
int blurbLineHeight (juce::Rectangle<int> b, PageHeaderLimits limits)
{
    return raisesTitleForBlurb (b, limits) ? tightBlurbLineHeight : pageBlurbLineHeight;
}
} // namespace

juce::Rectangle<int> getPageTitleRow (juce::Rectangle<int> b, PageHeaderLimits limits)
{
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    // Keeps 152 or 182 px free at the right even without limits, and caps the row at 520 px. A 600
    // px page gives 600 - 32 - 182 = 386 px; with x at 0 and limits.right at 380 that shrinks to
    // 364.
    int width = std::max (std::min (w - 32 - (w < 430 ? 152 : 182), 520), 0);
    // Clear of the action bar and Back, which are drawn over the header's right.
    if (limits.right < x + 16 + width)
        width = std::max (limits.right - (x + 16), 0);
    // These numbers, 6 + 20 = 26 and 10 + 24 = 34 below, are the title bottoms that
    // raisesTitleForBlurb tests against, so they must change together.
    if (raisesTitleForBlurb (b, limits))
        return { x + 16, y + 6, width, 20 };
    return { x + 16, y + 10, width, std::max (std::min (h - 20, 24), 0) };
}

// Builds on getPageTitleRow with the same limits, so the blurb follows a raised title and shares
// its width. An empty result tells the callers that no blurb is drawn.
juce::Rectangle<int> getPageBlurbRow (juce::Rectangle<int> b, PageHeaderLimits limits)
{
    const int y = b.getY(), w = b.getWidth(), h = b.getHeight();
    if (w <= 299 || h <= 229)
        return {};
    const auto title = getPageTitleRow (b, limits);
    const int rest = std::max (y + h - title.getBottom(), 0);
    // Room for one line on a page under 310 px high, for two standard lines from there on.
    int height = std::min (rest, h < 310 ? 16 : 30);
    // Whole lines only, above whatever the page draws below the title.
    height = std::min (height, limits.bottom - title.getBottom());
    // A limit above the title's bottom makes the height negative and the count less than 1, which
    // ends in the empty row below. In the raised example 26 / 13 gives two lines; 18 px at the
    // standard height would give one.
    const int lines = std::min (height / blurbLineHeight (b, limits), h < 310 ? 1 : 2);
    if (lines < 1 || title.getWidth() <= 0)
        return {};
    return { title.getX(), title.getBottom(), title.getWidth(), height };
}

void paintLibraryPageFrame (juce::Graphics& g, juce::Rectangle<int> b, const juce::String& title,
                            const juce::String& blurb, bool emphasised, juce::Rectangle<int> gridBounds,
                            PageHeaderLimits limits)
{
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    if (w <= 0 || h <= 0)
        return;

    g.setColour (juce::Colour (0xff1b1c20));
    g.fillRoundedRectangle (halfPixel (b), 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.045f));
    g.drawLine (x + 12.5f, y + 1.5f, x + w - 12.5f, y + 1.5f, 0.5f);

    // The default well starts 76 px under the top, where the 24 px header row of a page at least
    // 310 px high ends, and stops 10 px above the bottom.
    const auto well = gridBounds.isEmpty() ? juce::Rectangle<int> { x + 12, y + 76, std::max (w - 24, 0), std::max (h - 86, 0) }
                                           : gridBounds;
    if (well.getHeight() > 42)
    {
        g.setColour (juce::Colour (0xff111216));
        g.fillRoundedRectangle (halfPixel (well), 5.0f);
        g.setColour (CreateStyle::borderMuted().withAlpha (0.24f));
        g.drawRoundedRectangle (halfPixel (well), 5.0f, 0.5f);
    }

    // A narrower page keeps its body and well but has no title, blurb or separator.
    if (w < 250)
        return;

    const auto titleRow = getPageTitleRow (b, limits);
    g.setColour (CreateStyle::textPrimary().withAlpha (0.94f));
    // A long name (an asset's, an engine's) steps down to 13 px before the
    // row cuts it: the user reads the whole name of what the pointer is on.
    auto titleFont = marivolute::ui::makeUiCondensedBoldFont (17.0f);
    // Each pass tests the font chosen before it and then takes the next smaller one, so the first
    // size that fits is kept. The 13 px font is the last resort and is not measured;
    // drawFittedText deals with a name still too wide for it.
    for (float size = 16.0f; size >= 13.0f && titleFont.getStringWidthFloat (title) > (float) titleRow.getWidth(); size -= 1.0f)
        titleFont = marivolute::ui::makeUiCondensedBoldFont (size);
    g.setFont (titleFont);
    g.drawFittedText (title, titleRow, juce::Justification::centredLeft, 1);

    bool blurbDrawn = false;
    if (const auto blurbRow = getPageBlurbRow (b, limits); blurb.isNotEmpty() && ! blurbRow.isEmpty())
    {
        g.setColour (CreateStyle::textSecondary().withAlpha (0.88f));
        g.setFont (makeUiFont (12.0f, false));
        g.drawFittedText (blurb, blurbRow, juce::Justification::topLeft,
                          std::max (blurbRow.getHeight() / blurbLineHeight (b, limits), 1));
        blurbDrawn = true;
    }

    // limits.separator is a y in the panel, while s is an offset from the page's top, hence the
    // subtraction; the default 0 falls through to the standard places. Those lie 10 px below the
    // header heights 42, 50, 60 and 70 of getPageHeaderTextBounds.
    const int s = limits.separator > y ? limits.separator - y
                : blurbDrawn                ? (h < 310 ? 70 : 80)
                                            : h < 150 ? 52 : h < 230 ? 60 : h < 310 ? 70 : 80;
    g.setColour (CreateStyle::borderMuted().withAlpha (emphasised ? 0.3f : 0.2f));
    g.drawLine ((float) x + 12, (float) y + s, (float) x + w - 12, (float) y + s, 1.0f);
}

// Finds the row from the bottom of the header, whose height steps with the page's. For a height of
// 400, H and t are 70 and m is 27, so the row starts at 8 + 70 - 27 + 1 = 52 and ends at 76.
// layoutLibraryActions repeats this sum for the filter chips, so a change here must be made there
// too or the chips leave the row.
juce::Rectangle<int> getPageHeaderTextBounds (juce::Rectangle<int> b)
{
    const int h = b.getHeight();
    const int H = h < 150 ? 42 : h < 230 ? 50 : h < 310 ? 60 : 70;
    // On a page too low for its header the height shrinks with the page, down to 0.
    const int t = juce::jlimit (0, H, h - 16);
    const int m = std::min (t, 27);
    return { b.getX() + 22, b.getY() + 8 + t - m + (m - 24) / 2, std::max (b.getWidth() - 44, 0), 24 };
}

// Sits 4 px under the text row: from 80 to 104 on a page 400 px high.
juce::Rectangle<int> getPageFilterRowBounds (juce::Rectangle<int> b)
{
    const auto row = getPageHeaderTextBounds (b);
    return row.withY (row.getBottom() + 4);
}

juce::Rectangle<int> getPageSubHeaderBounds (juce::Rectangle<int> b)
{
    // Under the title and under the action bar's tabs beside it (they end
    // 43 px under the top), so that the family's name has the full width.
    const int top = std::max (getPageTitleRow (b).getBottom(), b.getY() + 44);
    // The title row is asked for without limits and so ends at most 34 px down, which leaves the
    // 44 px floor to decide. The two lines then end at 76, level with the text row of a page at
    // least 310 px high.
    return { b.getX() + 16, top, std::max (b.getWidth() - 32, 0), pageSubHeaderHeight };
}

// Measures with the default limits, so a raised title plays no part. On a page 400 px wide and
// high the results are 64 for none, 76 for single, 104 for singleAndFilters and 76 for twoLines.
// The value is an offset from the top, not a y in the panel.
int getPageHeaderRowsBottom (juce::Rectangle<int> b, PageHeaderRow row)
{
    if (b.getWidth() < 220 || b.getHeight() < 230)
        return 0;
    int bottom = 0;
    if (row == PageHeaderRow::none)
    {
        const auto blurb = getPageBlurbRow (b);
        // A page from 220 to 299 px wide has no blurb row, so its header ends with the title.
        bottom = blurb.isEmpty() ? getPageTitleRow (b).getBottom() : blurb.getBottom();
    }
    else if (row == PageHeaderRow::single)
        bottom = getPageHeaderTextBounds (b).getBottom();
    else if (row == PageHeaderRow::singleAndFilters)
        bottom = getPageFilterRowBounds (b).getBottom();
    else
        bottom = getPageSubHeaderBounds (b).getBottom();
    return std::max (bottom - b.getY(), 0);
}

void paintUserAssetCard (juce::Graphics& g, juce::Rectangle<int> r, const CreateAssetListItem& item, bool selected,
                         bool underPointer, float sheenProgress)
{
    const auto& ref = item.asset;
    const bool missing = item.missing;
    const auto roleName = marivolute::getAssetRoleDisplayName (ref.role);

    AssetCardStyle s;
    // A missing file outranks selection in the colours, so the card stays in the danger colour
    // when selected; the stronger outline and emphasis still show the selection.
    s.accent = missing ? CreateStyle::danger() : selected ? juce::Colour (selectionBlue) : CreateStyle::accent();
    s.outline = missing ? CreateStyle::danger() : selected ? juce::Colour (selectionBlue) : CreateStyle::borderStrong();
    s.outlineAlpha = selected ? 0.62f : 0.34f;
    s.emphasis = selected ? 0.18f : 0.0f;
    s.title = ref.name.isNotEmpty() ? ref.name : juce::String ("Asset");
    s.detail = missing ? juce::String ("Missing source file") : roleName;
    s.detailColour = missing ? CreateStyle::danger() : CreateStyle::textSecondary();
    // Holds a reference to the item's asset, which is valid because paintAssetCard calls it before
    // returning; a style kept beyond this call would need a copy. A missing file yields a null
    // image without asking the resolver.
    s.image = [missing, &ref] (int side) {
        return missing ? juce::Image() : marivolute::resolveShownRoleImage (ref.role, 0, { ref }, side);
    };
    s.aspect = marivolute::getRoleAspectRatio (ref.role);
    paintAssetCard (g, r, s, selected, underPointer, sheenProgress);
}

// Unlike a user card, this one keeps the selection blue as its accent when unselected, so its art
// well and hover overlay are blue too. There is no missing state.
void paintFactoryAssetCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::EngineAssetRef& ref,
                            bool selected, bool underPointer, float sheenProgress)
{
    AssetCardStyle s;
    s.accent = juce::Colour (selectionBlue);
    s.outline = selected ? juce::Colour (selectionBlue) : CreateStyle::borderStrong();
    s.outlineAlpha = selected ? 0.62f : 0.36f;
    s.emphasis = selected ? 0.16f : 0.0f;
    s.title = ref.name.isNotEmpty() ? ref.name : juce::String ("Factory Asset");
    s.detail = "Factory / " + marivolute::getAssetRoleDisplayName (ref.role);
    s.detailColour = CreateStyle::textSecondary().withAlpha (selected ? 0.95f : 0.91f);
    // The side goes through to the preview lookup, and ref is held by reference as in
    // paintUserAssetCard, for the length of this paint only.
    s.image = [&ref] (int side) { return marivolute::findFactoryRolePreview (ref.role, ref.index, side); };
    s.aspect = marivolute::getRoleAspectRatio (ref.role);
    paintAssetCard (g, r, s, selected, underPointer, sheenProgress);
}

void paintEmptyAssetGroup (juce::Graphics& g, juce::Rectangle<int> area, int ownerFilter, const juce::String& groupTitle)
{
    // Inset by 16 and 12 px and capped at 260 x 104 px, so the card stays at the area's top left
    // in a large grid. An area up to 32 px wide or 24 px high leaves nothing to draw.
    const juce::Rectangle<int> c { area.getX() + 16, area.getY() + 12, std::max (std::min (area.getWidth() - 32, 260), 0),
                                   std::max (std::min (area.getHeight() - 24, 104), 0) };
    if (c.isEmpty())
        return;
    CreateStyle::paintSelectionCard (g, c, false, juce::Colours::transparentBlack, 0.0f);

    const juce::Rectangle<int> box { c.getX() + 12, c.getY() + 12, std::max (std::min (c.getWidth() - 24, 48), 0),
                                     std::max (c.getHeight() - 24, 0) };
    g.setColour (juce::Colours::black.withAlpha (0.46f));
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.62f));
    g.drawRoundedRectangle (box.toFloat().reduced (6.0f), 3.0f, 0.85f);
    const auto f = box.toFloat();
    // An open chevron as the picture placeholder. In the full 48 x 80 px box it runs from (12, 67)
    // up to (24, 42) and down to (37, 65).
    juce::Path v;
    v.startNewSubPath (f.getX() + 12.0f, f.getBottom() - 13.0f);
    v.lineTo (f.getCentreX(), f.getCentreY() + 2.0f);
    v.lineTo (f.getRight() - 11.0f, f.getBottom() - 15.0f);
    g.strokePath (v, juce::PathStrokeType (0.85f));

    // The group is recognised by its displayed title, so rewording that title without "thumbnail"
    // switches the card to the general asset texts.
    const bool thumbnails = groupTitle.containsIgnoreCase ("thumbnail");
    const juce::String title = ownerFilter == 2 ? (thumbnails ? "No factory thumbnails yet" : "No factory assets here")
                             : ownerFilter == 1 ? (thumbnails ? "No thumbnails saved yet" : "No assets saved yet")
                                                : "No assets saved yet";
    const juce::String body = thumbnails ? "Thumbnails appear in the engine grid. Use Import to add a 256 x 256 image."
                                         : "Use Import to add a single image, spritesheet, or filmstrip for this role.";
    // Text starts 74 px in, 14 px past the full-width box. In a card 104 px high the title takes
    // 13 to 28 and the body the 63 px down to 13 px above the bottom edge.
    const juce::Rectangle<int> titleRow { c.getX() + 74, c.getY() + 13, std::max (c.getWidth() - 80, 0),
                                          std::max (std::min (c.getHeight() - 26, 15), 0) };
    g.setColour (CreateStyle::textPrimary().withAlpha (0.92f));
    g.setFont (makeUiFont (10.0f, true));
    g.drawFittedText (title, titleRow, juce::Justification::centredLeft, 1);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.82f));
    g.setFont (makeUiFont (8.0f, false));
    g.drawFittedText (body, { titleRow.getX(), titleRow.getBottom(), titleRow.getWidth(), std::max (c.getBottom() - 13 - titleRow.getBottom(), 0) },
                      juce::Justification::topLeft, 2);
}
} // namespace marivolute::create
