/*
 * Works out how much of a group's art a draft can show, and paints the answer as a card.
 * computeAssetGroupReadiness picks the roles by group index and passes them to countReadyRole,
 * which adds to one shared record; the state is derived from the totals once the counting is over.
 * The card painter computes this afresh at each paint, then branches on height: from 64 px it
 * paints badges, a preview and two tags, below that one compact row with an icon. The layout of
 * the tall card is a function of its rectangle alone, so it can be checked without painting.
 */
#include "AssetReadiness.h"
#include "PaintingKit.h"

#include "CardUtilities.h"
#include "SetupFlow.h"
#include "Assets/AssetRoles.h"
#include "Assets/EngineArtwork.h"
#include "Assets/UserAssetStore.h"
#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"
#include "Engines/AssetSets.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
using marivolute::ui::makeUiFont;

namespace
{

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Justification j, float height,
               juce::Colour colour)
{
    // Callers subtract fixed margins from widths that may already be small, so a rectangle can
    // arrive empty or negative here; such a caption is skipped.
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || text.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (makeUiFont (height, true));
    // One line at most: text too long for the rectangle is squeezed, then cut short, but never
    // wraps.
    g.drawFittedText (text, r, j, 1);
}

/** A badge: fill, half-pixel outline, centred caption narrowed 1 px a side. */
void paintBadge (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill, juce::Colour line, float corner,
                 const juce::String& text, float fontHeight, juce::Colour textColour)
{
    g.setColour (fill);
    g.fillRoundedRectangle (r.toFloat(), corner);
    g.setColour (line);
    g.drawRoundedRectangle (halfPixel (r), corner, 0.45f);
    drawText (g, text, r.reduced (1, 0), juce::Justification::centred, fontHeight, textColour);
}

/** The source badge names where the group's pictures come from, or how
    many of its files are gone (in the badge itself: a count written beside
    it ran over its letters). */
juce::String sourceBadgeText (const AssetGroupReadiness& r)
{
    // A missing file outranks both sources, and one user picture outranks factory art: a group
    // with 1 custom and 3 factory roles reads CUSTOM. The word MISSING is left for a group in
    // which neither was counted, unlike the status badge, where it means that files are gone.
    if (r.missingFiles > 0)
        return juce::String (r.missingFiles) + (r.missingFiles == 1 ? " FILE" : " FILES");
    return r.custom > 0 ? "CUSTOM" : r.factory > 0 ? "SUPPLIED" : "MISSING";
}

void drawRoleIcon (juce::Graphics& g, const juce::String& role, juce::Rectangle<float> area)
{
    CreateIcons::drawIcon (g, CreateIcons::iconForAssetRole (role), area, CreateStyle::textBright(), 0.9f);
}
} // namespace

// Looks for a link on the role itself, then on its base role, then for factory art. Each call
// raises total by one whatever the outcome, so a role must be passed once per computation.
bool countReadyRole (ReadinessCount& count, const juce::String& role)
{
    auto& r = count.record;
    r.total += 1;
    const auto& refs = count.draft.assets;
    const auto* ref = marivolute::findAssetRefByRole (refs, role);
    if (ref == nullptr)
    {
        const auto base = marivolute::getBaseAssetRole (role);
        if (base != role)
            ref = marivolute::findAssetRefByRole (refs, base);
    }

    if (ref == nullptr)
    {
        // An unlinked role is still ready when there is factory art for it. The thumbnail role
        // counts as ready even when the factory count is zero. previewIndex is left as it was on
        // this path.
        if (marivolute::factoryAssetCountForRole (role) > 0 || role == "engine_thumbnail")
        {
            r.factory += 1;
            r.ready += 1;
            return true;
        }
        return false;
    }

    r.previewIndex = ref->index;
    // Any source but "user" counts as factory art and is ready without a look at the disk.
    if (ref->source != "user")
    {
        r.factory += 1;
        r.ready += 1;
        return true;
    }

    // The file is looked at every time: a deleted file shows at once.
    const bool present = marivolute::getUserAssetFile (*ref).existsAsFile();
    // custom and missingFiles count assets, while ready and total count roles. One user picture
    // linked on four knob roles with its file deleted gives custom 1 and missingFiles 1, but total
    // rises by 4 and ready by 0.
    const auto key = marivolute::getAssetKey (*ref);
    if (std::find (count.countedKeys.begin(), count.countedKeys.end(), key) == count.countedKeys.end())
    {
        count.countedKeys.push_back (key);
        r.custom += 1;
        if (! present)
            r.missingFiles += 1;
    }
    if (present)
        r.ready += 1;
    return present;
}

// Goes on after a role that is not ready, because total and the missing files must cover the whole
// list. The result counts this list only, which lets a caller show "3/4" for one half of a group.
int countReadyRoles (ReadinessCount& count, std::initializer_list<const char*> roles)
{
    int n = 0;
    for (const auto* role : roles)
        if (countReadyRole (count, role))
            ++n;
    return n;
}

AssetGroupReadiness computeAssetGroupReadiness (const EngineDraft& draft, int index)
{
    AssetGroupReadiness r;
    if (index < 0 || index >= marivolute::assetRoleGroupCount)
        return r;
    r.role = marivolute::assetRoleGroups[(size_t) index].roles[0];
    // A starting value taken from the draft's visual settings; a link found for the thumbnail
    // replaces it while counting.
    if (r.role == "engine_thumbnail")
        r.previewIndex = draft.visual.background_set;

    const bool oneCore = isOneCoreDraft (draft);
    // Holds a reference to r, so the calls below fill the returned record in place, and one list
    // of counted keys serves all the roles of the group.
    ReadinessCount count { r, draft, {} };
    const auto of = [] (int n, int total) { return juce::String (n) + "/" + juce::String (total); };
    switch (index)
    {
        case 0:
        {
            // A one-core draft counts only the off panel: its missing second panel cannot lower
            // the state. Otherwise total is 2, one for each core.
            const int n = countReadyRoles (count, { "background_off" });
            if (oneCore)
            {
                r.primaryTag = "PANEL " + of (n, 1);
                r.secondaryTag = "SINGLE";
            }
            else
            {
                const int m = countReadyRoles (count, { "background_on" });
                r.primaryTag = "C1 " + of (n, 1);
                r.secondaryTag = "C2 " + of (m, 1);
            }
            break;
        }
        case 1:
        {
            // The two halves are counted apart for the tags but add to the same record: with 4 of
            // 4 off knobs and 3 of 4 on knobs the tags read "OFF 4/4" and "ON 3/4", with ready 7
            // of total 8.
            const int n = countReadyRoles (count, { "rate_knob_off", "depth_knob_off", "offset_knob_off", "width_knob_off" });
            const int m = countReadyRoles (count, { "rate_knob_on", "depth_knob_on", "offset_knob_on", "width_knob_on" });
            r.primaryTag = "OFF " + of (n, 4);
            r.secondaryTag = "ON " + of (m, 4);
            break;
        }
        case 2:
            countReadyRoles (count, { "mix_knob" });
            r.primaryTag = "SHARED";
            r.secondaryTag = "1/1";
            break;
        case 3:
            // With one core the switches are not counted at all, so ready and total stay 0 and the
            // state below comes out as 0, not as a need.
            if (oneCore)
            {
                r.primaryTag = "HIDDEN";
                r.secondaryTag = "NOT USED";
            }
            else
            {
                const int n = countReadyRoles (count, { "hq_switch_off" });
                const int m = countReadyRoles (count, { "hq_switch_on" });
                r.primaryTag = "OFF " + of (n, 1);
                r.secondaryTag = "ON " + of (m, 1);
            }
            break;
        case 4:
            countReadyRoles (count, { "slider_thumb" });
            r.primaryTag = "THUMB";
            r.secondaryTag = "1/1";
            break;
        default:
            countReadyRoles (count, { "engine_thumbnail" });
            r.primaryTag = "PROFILE";
            r.secondaryTag = "1/1";
            break;
    }

    // A missing file is tested first, because it also leaves ready below total and would otherwise
    // pass for a plain need. With 7 of 8 ready, the state is 2 if the eighth role's user file is
    // gone and 1 if that role has no art.
    r.state = r.missingFiles > 0 ? 2 : r.ready < r.total ? 1 : 0;
    return r;
}

juce::Colour readinessStateColour (int state)
{
    switch (state)
    {
        case 0: return juce::Colour (0xff6bdc78);
        case 1: return juce::Colour (0xffdfc15f);
        default: return juce::Colour (0xffff6666);
    }
}

// Only the outline takes the state colour; the fill and the text look the same in every state.
void paintReadinessTag (juce::Graphics& g, juce::Colour colour, juce::Rectangle<int> r, const juce::String& text)
{
    const auto b = halfPixel (r);
    g.setColour (juce::Colours::black.withAlpha (0.32f));
    g.fillRoundedRectangle (b, 3.0f);
    g.setColour (colour.withAlpha (0.4f));
    g.drawRoundedRectangle (b, 3.0f, 0.5f);
    drawText (g, text, box (r.getX() + 2, r.getY(), r.getWidth() - 4, r.getHeight()), juce::Justification::centred, 5.7f,
              CreateStyle::textSecondary().withAlpha (0.86f));
}

// The margins are 5 px at the sides and 4 px at the top and bottom. Sizes are capped by the room
// inside them, so badges and tags shrink on a small card.
ReadinessCardLayout layoutAssetReadinessCard (juce::Rectangle<int> r)
{
    ReadinessCardLayout l;
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const int iw = std::max (w - 10, 0), ih = std::max (h - 8, 0), bh = std::min (ih, 11);
    l.statusBadge = box (x + 5, y + 4, std::min (iw, 34), bh);
    const int sw = std::min (iw, 43);
    l.sourceBadge = box (x + 5 + iw - sw, y + 4, sw, bh);
    l.frame = { x + 6 + (std::max (w - 12, 0) - 40) / 2, y + 5 + (std::min (std::max (h - 10, 0), 28) - 26) / 2, 40, 26 };
    l.title = box (x + 5, y + 32, iw, std::min (std::max (h - 32, 0), 11));

    const int th = std::min (ih, 14);
    const int tagY = y + 4 + ih - th;
    // The second tag takes what the first and the gap leave, so the pair ends flush with the right
    // margin: iw 110 gives 53, a gap of 3, and 54.
    const int t1 = std::min (iw, (iw - 3) / 2);
    const int gap = std::min (iw - t1, 3);
    l.tags[0] = box (x + 5, tagY, t1, th);
    l.tags[1] = box (x + 5 + t1 + gap, tagY, iw - t1 - gap, th);

    // The wider source badge decides. On a card 135 px wide the frame spans 47 to 87 and the badge
    // starts at 87, so they only touch; at 134 px the badge starts at 86 and the frame has to
    // move.
    if (l.frame.intersects (l.statusBadge) || l.frame.intersects (l.sourceBadge))
    {
        // Under the badges: the frame, then the title, both above the tags.
        const int top = l.statusBadge.getBottom() + 2;
        const int titleH = std::min (std::max (tagY - 2 - top, 0), 11);
        // The title takes its 11 px first and the frame gets the rest. On a narrow card 64 px
        // high, top is 17 and tagY 46, which leaves 46 - 2 - 11 - 1 - 17 = 15 px; the width
        // follows the 40 to 26 shape, 15 * 40 / 26 = 23.
        const int frameH = std::clamp (tagY - 2 - titleH - 1 - top, 0, 26);
        const int frameW = std::min (iw, frameH * 40 / 26);
        l.frame = { x + 5 + (iw - frameW) / 2, top, frameW, frameH };
        l.title = box (x + 5, l.frame.getBottom() + 1, iw, titleH);
    }
    return l;
}

// group supplies only the title, while the roles and tags come from groupIndex, so both must refer
// to the same table entry.
void paintAssetGroupReadinessCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group,
                                   const EngineDraft& draft, int groupIndex)
{
    if (r.isEmpty())
        return;
    const auto R = computeAssetGroupReadiness (draft, groupIndex);
    const auto sc = readinessStateColour (R.state);
    const bool ok = R.state == 0;
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    const auto b = halfPixel (r);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    // The shadow goes first and sits 1.1 px lower, so the body painted next covers all but its
    // lower edge.
    g.fillRoundedRectangle ((float) x, (float) y + 1.1f, b.getWidth() + 1.0f, b.getHeight() + 1.0f, 5.0f);
    juce::ColourGradient body (juce::Colour (ok ? 0xff2d3432 : 0xff292b2b), b.getX(), b.getY(), juce::Colour (0xff090a0a),
                               b.getX(), b.getBottom(), false);
    body.addColour (0.46, juce::Colour (ok ? 0xff1b2420 : 0xff171919));
    g.setGradientFill (body);
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (sc.withAlpha (ok ? 0.52f : 0.64f));
    g.drawRoundedRectangle (b, 5.0f, 0.66f);

    const juce::String title (group.title);
    if (h >= 64)
    {
        const auto L = layoutAssetReadinessCard (r);
        paintBadge (g, L.statusBadge, sc.withAlpha (ok ? 0.18f : 0.24f), sc.withAlpha (0.56f),
                    3.0f, R.missingFiles > 0 ? "MISSING" : ok ? "READY" : "NEED", 5.4f,
                    CreateStyle::textPrimary().withAlpha (0.9f));
        paintBadge (g, L.sourceBadge, juce::Colours::black.withAlpha (0.36f), sc.withAlpha (0.42f),
                    3.0f, sourceBadgeText (R), 5.8f,
                    R.missingFiles > 0 ? juce::Colour (0xffffaaaa).withAlpha (0.92f) : CreateStyle::textSecondary().withAlpha (0.86f));

        // The layout can shrink the frame to nothing; then there is no preview, but the title and
        // tags are still drawn.
        if (! L.frame.isEmpty())
        {
            const auto p = paintArtworkFrame (g, L.frame, 4.0f, 0.22f);
            drawImageFitted (g, p,
                             marivolute::resolveShownRoleImage (R.role, R.previewIndex, draft.assets,
                                                                marivolute::shownPreviewSide (g, p)),
                             marivolute::getRoleAspectRatio (R.role));
            // The role badge only where the preview has room for it beside the art.
            if (L.frame.getHeight() >= 26)
            {
                // 26 px is the full frame height, so a shortened frame gets no badge. The 11 px
                // icon sits 3 px inside the 17 px square, and the outline is inset by half a pixel
                // to stay on the fill.
                const auto px = (float) p.getX(), py = (float) p.getY();
                g.setColour (juce::Colours::black.withAlpha (0.58f));
                g.fillRoundedRectangle (px + 3.0f, py + 3.0f, 17.0f, 17.0f, 4.0f);
                g.setColour (sc.withAlpha (0.44f));
                g.drawRoundedRectangle (px + 3.5f, py + 3.5f, 16.0f, 16.0f, 4.0f, 0.5f);
                drawRoleIcon (g, R.role, { px + 6.0f, py + 6.0f, 11.0f, 11.0f });
            }
        }

        drawText (g, title, L.title, juce::Justification::centred, 7.4f, CreateStyle::textPrimary().withAlpha (0.9f));
        paintReadinessTag (g, sc, L.tags[0], R.primaryTag);
        paintReadinessTag (g, sc, L.tags[1], R.secondaryTag);

        return;
    }

    // The compact row: c is the width the icon well takes from the row, less than its side s only
    // when the card is narrower than the well.
    const int iw = std::max (w - 10, 0), ih = std::max (h - 6, 0);
    const bool wide = w >= 100;
    const int s = std::min (ih, wide ? 22 : 14);
    const int c = std::min (iw, s);
    const auto well = paintArtworkFrame (g, { x + 5 + (c - s) / 2, y + 3 + (ih - s) / 2, s, s }, 3.0f, 0.2f);
    drawRoleIcon (g, R.role, well.reduced (wide ? 3 : 2).toFloat());

    const int gap = std::min (iw - c, wide ? 5 : 2);
    const int tx = x + 5 + c + gap, tw = iw - c - gap;
    const int th = std::min (ih, 10);
    int titleW = tw;
    if (wide)
    {
        // At w 100 and h 40 the well takes 22 and the gap 5 of the 90 px inside, leaving tw 63: 30
        // for the badge and 33 for the title, whose last 4 px stay clear.
        const int bw = std::min (tw, 30);
        const auto badge = box (tx + tw - bw, y + 3, bw, th);
        g.setColour (sc.withAlpha (0.18f));
        g.fillRoundedRectangle (badge.toFloat(), 2.5f);
        g.setColour (sc.withAlpha (0.58f));
        g.drawRoundedRectangle (halfPixel (badge), 2.5f, 0.45f);
        // Both a need and a missing file read NEED here; the colour of the badge tells them apart.
        drawText (g, ok ? "READY" : "NEED", badge.reduced (1, 0), juce::Justification::centred, 5.3f,
                  CreateStyle::textPrimary().withAlpha (0.9f));
        titleW = tw - bw;
    }
    drawText (g, title, box (tx, y + 3, titleW - 4, th), juce::Justification::centredLeft, wide ? 7.0f : 6.2f,
              CreateStyle::textPrimary().withAlpha (0.94f));

    auto tags = box (tx, y + 3 + th, tw, ih - th);
    if (! wide)
    {
        // Too narrow for a badge, the card shows its state as a dot. Its column is cut from tags
        // before the text is drawn, so the text cannot run under the dot.
        const auto column = tags.removeFromRight (std::min (tw, 6));
        CreateStyle::paintColourOrb (g, column.toFloat().withSizeKeepingCentre (4.0f, 4.0f), sc, true);
    }
    drawText (g, R.primaryTag + " / " + R.secondaryTag, tags, juce::Justification::centredLeft, wide ? 5.8f : 5.0f,
              CreateStyle::textSecondary().withAlpha (0.84f));
}
} // namespace marivolute::create
