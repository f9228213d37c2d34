/*
 * Draws an engine's profile from one list item: the whole card is painted first, then the header
 * text, thumbnail, core chips, caption and six group cards on top of it. Every rectangle comes
 * from the layout of the bounds passed in, so a caller that tests clicks has to use the same
 * bounds. Group cards look up their own references in the engine's asset list and fall back to a
 * drawn glyph when there is no artwork to show. Nothing is kept between calls.
 */
#include "EngineProfilePainting.h"

#include "CardUtilities.h"
#include "CoreCards.h"
#include "PaintingKit.h"

#include "Create/Look/CreateStyle.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
namespace
{
// Draws one fitted line and skips an empty rectangle, so callers can let rows shrink to zero
// height without testing each of them.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> r, juce::Colour colour, float height, bool bold,
           juce::Justification justification)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    g.setColour (colour);
    g.setFont (marivolute::ui::makeUiFont (height, bold));
    g.drawFittedText (s, r, justification, 1);
}

// Refuses empty and oversized rectangles before any size arithmetic. The empty rectangle that
// getProfileGroupCardBounds returns for a card without room ends here, which is why the loop over
// the cards needs no test of its own.
bool paintable (juce::Rectangle<int> r)
{
    return r.getWidth() > 0 && r.getHeight() > 0 && r.getWidth() <= 65536 && r.getHeight() <= 65536;
}

} // namespace

int getProfileGroupAt (int position) noexcept
{
    // Display order differs from the table's order: position 2 shows table entry 3, position 3
    // shows entry 4 and position 4 shows entry 2. Clicks and painting must both go through this
    // mapping, or a card would open another group than the one it shows.
    static constexpr int order[] = { 0, 1, 3, 4, 2, 5 };
    return position >= 0 && position < 6 ? order[position] : -1;
}

juce::String describeEngineProfile (const CreateEngineListItem& engine)
{
    if (engine.description.isNotEmpty())
        return engine.description;
    juce::String s = engine.isFactory ? "Factory engine profile with built-in visual assets."
                                      : "Local custom engine profile from your Create library.";
    // Only the generated sentence gets the asset count; a description of the engine's own is
    // returned untouched above.
    if (! engine.assets.empty())
        s << " Links " << (int) engine.assets.size() << " visual assets.";
    return s;
}

void paintEngineProfileCard (juce::Graphics& g, juce::Rectangle<int> bounds, const CreateEngineListItem& engine)
{
    if (! paintable (bounds))
        return;

    const auto L = getProfileLayout (bounds);
    CreateStyle::paintSelectionCard (g, bounds, engine.isCurrent, juce::Colours::transparentBlack, 0.0f);

    // Computed only to learn how wide the action slot is, so that paintSectionCard can keep its
    // text clear of it. The arguments must match those in getProfileThumbnailBounds, or the
    // thumbnail and the text would follow different columns.
    const auto S = computeSectionCardLayout (L.title, 66, true, false);
    const int actionWidth = S.hasWideAction ? S.wideAction.getWidth() : 0;
    const auto accent = engine.isCurrent ? CreateStyle::success() : CreateStyle::accent();
    paintSectionCard (g, L.title, 66, engine.isFactory ? "FACTORY ENGINE PROFILE" : "CUSTOM ENGINE PROFILE", engine.name,
                      describeEngineProfile (engine), {}, accent, engine.isCurrent, actionWidth);

    paintFramedArtwork (g, getProfileThumbnailBounds (L), "engine_thumbnail", engine.artFamily, engine.assets);

    // A one-core engine gives its single chip the whole band, and core2 is not read.
    if (engine.oneCore)
        paintProfileCoreChip (g, L.band, "MAIN", engine.core1);
    else
    {
        paintProfileCoreChip (g, getProfileActionBounds (L, false), "C1", engine.core1);
        paintProfileCoreChip (g, getProfileActionBounds (L, true), "C2", engine.core2);
    }

    const auto R = L.caption;
    const int rw = std::min (R.getWidth(), 118);
    text (g, "LINKED ASSET GROUPS", R.withWidth (rw), CreateStyle::textSecondary().withAlpha (0.78f), 9.0f, true,
          juce::Justification::centredLeft);
    // The hint needs 77 px beside the caption's 118, so it appears from a row width of 195 px and
    // is dropped whole below that.
    if (R.getWidth() - rw >= 77)
        text (g, "click a group to manage roles", R.withTrimmedLeft (rw), CreateStyle::textSecondary().withAlpha (0.62f),
              8.5f, false, juce::Justification::centredRight);

    // The cast to size_t relies on p staying within 0 to 5, where getProfileGroupAt never returns
    // -1. Position 2 is the switch card, which a one-core engine marks as not used.
    for (int p = 0; p < 6; ++p)
        paintProfileGroupCard (g, getProfileGroupCardBounds (L, p), marivolute::assetRoleGroups[(size_t) getProfileGroupAt (p)],
                               engine.assets, p == 2 && engine.oneCore);
}

juce::Rectangle<int> getProfileThumbnailBounds (const ProfileLayout& L)
{
    // The leading column over the text and action rows, inside the card:
    // the text row alone is lower than the thumbnail.
    const auto S = computeSectionCardLayout (L.title, 66, true, false);
    const auto card = L.title.reduced (8, 4);
    // The preferred side follows the header's height, but the card and the leading column have the
    // last word. A 68 px header asks for 54 px and has 60 px inside the card, so it gets 54 if the
    // column is that wide; a 40 px header asks for the minimum of 42 and is cut to 32.
    const int t = std::min (juce::jlimit (42, 58, L.title.getHeight() - 14), std::max (std::min (card.getHeight(), S.leading.getWidth()), 0));
    return { S.leading.getX() + (S.leading.getWidth() - t) / 2, card.getY() + (card.getHeight() - t) / 2, t, t };
}

void paintProfileCoreChip (juce::Graphics& g, juce::Rectangle<int> r, const char* label, uint8_t coreId)
{
    if (! paintable (r))
        return;

    const auto& row = getChorusCoreInfo (coreId);
    const auto accent = colourFamilyAccent (row);
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // The half pixel offset puts the thin outline on pixel centres, and the size is one pixel less
    // so that it stays inside r.
    const juce::Rectangle<float> b ((float) x + 0.5f, (float) y + 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 1, 0));

    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRoundedRectangle (b.translated (0.0f, 0.9f), 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff242828u), 0.0f, b.getY(), juce::Colour (0xff0b0d0du), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (accent.withAlpha (0.52f));
    g.drawRoundedRectangle (b, 4.0f, 0.7f);

    paintCoreArt (g, { (float) x + 5.0f, (float) y + 5.0f, (float) std::min (std::max (w - 10, 0), 32), (float) std::max (h - 10, 0) }, row);

    // The art ends at most 37 px from the left edge, so the text starts 6 px after it and stops 8
    // px before the right edge.
    const int tx = x + 43, tw = std::max (w - 51, 0);
    int a = std::max (h - 10, 0), ty = y + 5;
    const auto line = [&] (const juce::String& s, int limit, juce::Colour colour, float height, bool bold)
    {
        // A limit of 0 means all the height that is left, so that line has to come last. A 50 px
        // chip has 40 px for text and splits it into 10, 13 and 17; in a lower chip the last lines
        // shrink first and text() skips those that reach zero.
        const int lh = limit > 0 ? std::min (a, limit) : a;
        text (g, s, { tx, ty, tw, lh }, colour, height, bold, juce::Justification::centredLeft);
        ty += lh;
        a -= lh;
    };
    line (juce::String (label) + " CORE", 10, accent.withAlpha (0.88f), 8.8f, true);
    line (row.displayName, 13, CreateStyle::textPrimary().withAlpha (0.94f), 10.3f, true);
    line (row.macrosLabel, 0, CreateStyle::textSecondary().withAlpha (0.8f), 8.6f, false);
}

void paintProfileGroupCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group,
                            const std::vector<marivolute::EngineAssetRef>& assets, bool notUsed)
{
    if (! paintable (r))
        return;

    const auto* first = group.findFirstRef (assets);
    // An unused group counts as empty even when the engine still carries references for it, which
    // gives it the faint outline, the glyph and the dimmer text.
    const int n = notUsed ? 0 : group.countRefs (assets);
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    CreateStyle::paintSelectionCard (g, r, n > 0, juce::Colours::transparentBlack, 0.0f);
    const juce::Rectangle<float> outline ((float) x + 0.5f, (float) y + 0.5f, (float) w - 1.0f, (float) h - 1.0f);
    if (n > 0)
    {
        g.setColour (CreateStyle::accent().withAlpha (0.5f));
        g.drawRoundedRectangle (outline, 4.0f, 0.72f);
    }
    else
    {
        g.setColour (CreateStyle::borderStrong().withAlpha (0.32f));
        g.drawRoundedRectangle (outline, 4.0f, 0.55f);
    }

    // Either a narrow or a low card switches the icon, padding, fonts and number of lines
    // together.
    const bool compact = w < 140 || h < 64;
    // A compact card still shows its art as large as its height allows, so
    // a low, wide card does not read as an empty pill.
    const int s = compact ? std::max (std::min ({ h - 10, 40, w / 3 }), std::min (h - 8, 16)) : juce::jlimit (36, 72, h - 24);
    // The icon side above is 40 px for a compact card of 200 by 60, and 72 px for a full card 100
    // px high. On a compact card under 8 px high it turns negative, hence the s > 0 test before
    // the glyph.
    const int pad = compact ? 4 : 10;
    const juce::Rectangle<int> icon (x + pad + (std::min (std::max (w - 2 * pad, 0), s) - s) / 2,
                                     y + pad + (std::max (h - 2 * pad, 0) - s) / 2, s, s);
    // Only the group's first reference is handed over, so the picture shows that asset however
    // many are linked.
    if (first != nullptr && ! notUsed)
        paintFramedArtwork (g, icon, first->role, first->index, { *first });
    else if (s > 0)
        paintAssetGroupGlyph (g, icon.toFloat(), group, n > 0 ? CreateStyle::textBright() : CreateStyle::textSecondary());

    const int gap = compact ? 4 : 12;
    const int tx = x + pad + s + gap + 1;
    // Together with tx this ends the text 11 px before the card's right edge, or 4 px on a compact
    // card, whatever the icon's size.
    const int tw = std::max (std::max (std::max (w - pad - s - gap, 0) - (compact ? 3 : 10), 0) - 2, 0);
    int ty = y + 5, a = std::max (h - 10, 0);
    if (! compact)
    {
        // Full cards keep their lines together as a centred block of at most 50 px: at a height of
        // 100 px, 90 are available and the text starts 20 px further down.
        const int used = std::min (a, 50);
        ty += (a - used) / 2;
        a = used;
    }

    const float fontHeight = compact ? 6.5f : 10.2f;
    int lh = std::min (a, compact ? 10 : 14);
    text (g, notUsed ? juce::String ("Switch") : juce::String (group.title), { tx, ty, tw, lh },
          CreateStyle::textPrimary().withAlpha (n > 0 ? 0.92f : 0.7f), fontHeight, true, juce::Justification::centredLeft);
    ty += lh;
    a -= lh;

    const juce::String status = notUsed ? juce::String ("not used") : n > 0 ? juce::String (n) + " linked" : juce::String ("none");
    // The format of the first asset takes the second line only on a full card with links;
    // otherwise that line carries the status itself.
    const juce::String detail = ! compact && n > 0 && first != nullptr && ! notUsed ? describeAssetFormat (*first, false) : status;
    const float detailHeight = compact ? 6.5f : 8.8f;
    lh = std::min (a, compact ? 9 : 13);
    text (g, detail, { tx, ty, tw, lh }, CreateStyle::textSecondary().withAlpha (n > 0 ? 0.84f : 0.64f), detailHeight, true,
          juce::Justification::centredLeft);
    ty += lh;
    a -= lh;

    // Comparing the two strings keeps the status from being printed twice. On a full card 23 px
    // remain here after the rows of 14 and 13.
    if (a >= 8 && detail != status)
        text (g, status, { tx, ty, tw, a }, CreateStyle::textSecondary().withAlpha (0.62f), detailHeight, true,
              juce::Justification::centredLeft);
}

void paintAssetGroupGlyph (juce::Graphics& g, juce::Rectangle<float> r, const marivolute::AssetRoleGroup& group,
                           juce::Colour colour)
{
    const juce::Rectangle<float> b (r.getX() + 1.0f, r.getY() + 1.0f, std::max (r.getWidth() - 2.0f, 0.0f),
                                    std::max (r.getHeight() - 2.0f, 0.0f));
    if (! (std::isfinite (b.getX()) && std::isfinite (b.getY()) && b.getWidth() <= 65536.0f && b.getHeight() <= 65536.0f))
        return;

    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.fillRoundedRectangle (b, 3.0f);
    g.setColour (colour.withAlpha (0.45f));
    g.drawRoundedRectangle (b, 3.0f, 0.6f);

    g.setColour (colour.withAlpha (0.72f));
    // The glyph is chosen by the exact title, so a group renamed in its table silently falls
    // through to the picture frame at the end.
    const juce::String title (group.title);
    const float cx = b.getCentreX(), cy = b.getCentreY();
    if (title == "Panels")
    {
        const juce::Rectangle<float> f (b.getX() + 4.0f, b.getY() + 5.0f, std::max (b.getWidth() - 8.0f, 0.0f),
                                        std::max (b.getHeight() - 10.0f, 0.0f));
        g.drawRoundedRectangle (f, 1.8f, 0.8f);
        g.drawLine (f.getX() + 4.0f, f.getCentreY(), f.getRight() - 4.0f, f.getCentreY(), 0.65f);
    }
    else if (title == "Knobs")
    {
        // Dots take 18 percent of the width but never less than 3.4 px, which keeps the four rings
        // visible in small icons.
        const float d = std::max (0.18f * b.getWidth(), 3.4f);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                const float px = b.getX() + (0.35f + 0.3f * (float) j) * b.getWidth();
                const float py = b.getY() + (0.34f + 0.3f * (float) i) * b.getHeight();
                g.drawEllipse (px - d / 2.0f, py - d / 2.0f, d, d, 0.75f);
            }
    }
    else if (title == "Switches")
    {
        const auto p = juce::Rectangle<float> (0.62f * b.getWidth(), 0.42f * b.getHeight()).withCentre (b.getCentre());
        g.drawRoundedRectangle (p, p.getHeight() / 2.0f, 0.8f);
        // The switch's dot keeps 2 px clear inside the pill, so a pill of 4 px or less has no room
        // for it.
        if (p.getHeight() > 4.0f)
            g.fillEllipse (p.getRight() - p.getHeight() + 2.0f, p.getY() + 2.0f, p.getHeight() - 4.0f, p.getHeight() - 4.0f);
    }
    else if (title == "Slider Thumb")
    {
        g.drawLine (b.getX() + 4.0f, cy, b.getRight() - 4.0f, cy, 0.8f);
        g.fillRoundedRectangle (juce::Rectangle<float> (6.0f, 0.56f * b.getHeight()).withCentre (b.getCentre()), 2.0f);
    }
    else if (title == "Mix Knob")
    {
        const float d = 0.48f * b.getWidth();
        g.drawEllipse (cx - d / 2.0f, cy - d / 2.0f, d, d, 0.9f);
        g.drawLine (cx, cy - d / 2.0f + 2.0f, cx + d / 4.0f, cy, 0.8f);
    }
    else
    {
        // Fallback for all other titles: a framed picture with a single peak, its tip at the
        // frame's centre.
        const juce::Rectangle<float> f (b.getX() + 5.0f, b.getY() + 5.0f, std::max (b.getWidth() - 10.0f, 0.0f),
                                        std::max (b.getHeight() - 10.0f, 0.0f));
        g.drawRoundedRectangle (f, 2.0f, 0.75f);
        juce::Path peak;
        peak.startNewSubPath (f.getX() + 3.0f, f.getBottom() - 4.0f);
        peak.lineTo (f.getCentre());
        peak.lineTo (f.getRight() - 3.0f, f.getBottom() - 5.0f);
        g.strokePath (peak, juce::PathStrokeType (0.65f));
    }
}
} // namespace marivolute::create
