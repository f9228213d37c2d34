/*
 * Turns embedded PNG resources into pictures without their white surround and paints them, and
 * draws a vector glyph and the whole card of a user's own core. The pictures go through one cache,
 * whose decoder loads the resource and clears white connected to its edges;
 * decodeEmbeddedArtOnWorker hands that cache the full list of names ahead of need. The art drawing
 * functions return false when they have painted nothing, for example for an unknown name or an
 * undecodable picture. paintUserCoreCard uses no picture: it layers card, bar, badge, thumbnail,
 * texts and, last, the state mark.
 */
#include "CoreArtwork.h"

#include "AssetCategoryIcon.h"
#include "EmbeddedArtCache.h"
#include "PaintingKit.h"

#include "Create/Look/CreateStyle.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiFonts.h"
#include "Util/ImageHeader.h"

#include <BinaryData.h>

#include <map>
#include <string>
#include <vector>

namespace marivolute::create
{
namespace
{
// Nearly white in each channel: (246, 250, 255) counts, (245, 255, 255) does not. Fully
// transparent pixels do not count, so the fill stops at areas that were transparent already.
bool isBackdrop (const juce::Image::BitmapData& pixels, int x, int y)
{
    const auto c = pixels.getPixelColour (x, y); // un-premultiplied
    return c.getAlpha() > 0 && c.getRed() >= 246 && c.getGreen() >= 246 && c.getBlue() >= 246;
}

void drawTextLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, juce::Colour colour,
                   float height, bool bold, juce::Justification justification)
{
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    g.setColour (colour);
    g.setFont (marivolute::ui::makeUiFont (height, bold));
    g.drawFittedText (text, r.toNearestInt(), justification, 1);
}
} // namespace

// Floods inwards from the border through near-white pixels and makes them transparent. White
// enclosed by the drawing is kept, which a plain colour key would erase. The result replaces image
// with a new ARGB picture; other holders of the old pixels see no change.
void removeEdgeConnectedWhite (juce::Image& image)
{
    if (! image.isValid())
        return;

    // convertedToFormat returns the same shared pixels when the image is ARGB already, hence the
    // comparison and copy below.
    auto argb = image.convertedToFormat (juce::Image::ARGB);
    if (argb.getPixelData() == image.getPixelData())
        argb = argb.createCopy(); // never write into pixels the caller shares

    const int w = argb.getWidth(), h = argb.getHeight();
    std::vector<uint8_t> visited ((size_t) w * (size_t) h, 0);
    std::vector<juce::Point<int>> stack;
    {
        juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readWrite);
        const auto seed = [&] (int x, int y)
        {
            auto& mark = visited[(size_t) y * (size_t) w + (size_t) x];
            if (mark == 0 && isBackdrop (pixels, x, y))
            {
                // Marked when pushed, not when popped, so each pixel enters the stack at most once
                // and the stack stays within w * h entries.
                mark = 1;
                stack.push_back ({ x, y });
            }
        };
        for (int x = 0; x < w; ++x)
        {
            seed (x, 0);
            seed (x, h - 1);
        }
        for (int y = 0; y < h; ++y)
        {
            seed (0, y);
            seed (w - 1, y);
        }
        while (! stack.empty())
        {
            const auto p = stack.back();
            stack.pop_back();
            pixels.setPixelColour (p.x, p.y, juce::Colour (0x00000000u));
            // Only the four direct neighbours are followed; white that touches the backdrop merely
            // at a corner stays.
            if (p.x + 1 < w) seed (p.x + 1, p.y);
            if (p.x > 0) seed (p.x - 1, p.y);
            if (p.y + 1 < h) seed (p.x, p.y + 1);
            if (p.y > 0) seed (p.x, p.y - 1);
        }
    }
    image = argb;
}

namespace
{
juce::Image decodeArt (const char* resourceName)
{
    juce::Image image;
    int size = 0;
    // A resource that is missing or empty leaves the image invalid, and drawArtImageFitted then
    // returns false.
    if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        image = marivolute::loadImageWithinLimits (data, (size_t) size);
    if (image.isValid())
        removeEdgeConnectedWhite (image);
    return image;
}

// Built on first use; initialisation of a function-local static runs once even when the worker and
// the painting thread arrive together.
EmbeddedArtCache& artCache()
{
    // Never destroyed: a worker still decoding when the module unloads
    // (joined by the thread owner then) must not find it gone.
    static auto* cache = new EmbeddedArtCache (decodeArt);
    return *cache;
}
} // namespace

const juce::Image& getEmbeddedArtImage (const char* resourceName)
{
    return artCache().get (resourceName).image;
}

void decodeEmbeddedArtOnWorker()
{
    std::vector<const char*> names;
    // These names must match the table in familyArtResourceName, which gives nullptr for anything
    // else.
    for (const char* family : { "CLEAN WIDTH", "VINTAGE MEMORY", "MOTION FIELD", "DENSITY", "SPECTRAL / CHAOS" })
        names.push_back (familyArtResourceName (family));
    names.push_back (yourCoresArtResourceName);
    // Stops at the first nullptr, so it covers ids 0 to 16 and follows the table when names are
    // appended.
    for (int core = 0; coreArtResourceName (core) != nullptr; ++core)
        names.push_back (coreArtResourceName (core));
    artCache().decodeOnWorker (std::move (names));
}

const char* familyArtResourceName (const juce::String& familyName)
{
    static const std::pair<const char*, const char*> names[] = {
        { "CLEAN WIDTH", "family_clean_width_png" },   { "VINTAGE MEMORY", "family_vintage_memory_png" },
        { "MOTION FIELD", "family_motion_field_png" }, { "DENSITY", "family_density_png" },
        { "SPECTRAL / CHAOS", "family_spectral_chaos_png" },
    };
    for (const auto& [family, resource] : names)
        if (familyName.equalsIgnoreCase (family))
            return resource;
    return nullptr;
}

const char* coreArtResourceName (int coreId)
{
    // The position is the core id, so 8 gives linear_png; a name inserted in the middle would
    // shift all ids after it.
    static const char* const names[] = { "lagrange3_png", "lagrange5_png", "cubic_png", "thiran_png", "bbd_png",
                                         "tape_png", "phase_warp_png", "orbit_png", "linear_png", "ensemble_png",
                                         "granular_png", "formant_png", "multi_rate_png", "barber_pole_png",
                                         "flange_png", "stochastic_png", "phase_vocoder_png" };
    return coreId >= 0 && coreId < (int) std::size (names) ? names[coreId] : nullptr;
}

bool drawArtImageFitted (juce::Graphics& g, juce::Rectangle<float> area, const char* resourceName)
{
    const auto& art = artCache().get (resourceName);
    const auto& image = art.image;
    if (! image.isValid())
        return false;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const float x = area.getX() + 0.5f, y = area.getY() + 0.5f;
    const float w = std::max (area.getWidth() - 1.0f, 0.0f), h = std::max (area.getHeight() - 1.0f, 0.0f);
    const auto c = art.content;
    // NaN passes through std::max above, so the finite test is what catches it; the upper limit
    // bounds the size that is cast to int below.
    if (c.getWidth() <= 0 || c.getHeight() <= 0 || ! std::isfinite (w) || ! std::isfinite (h) || w > 65536.0f
        || h > 65536.0f)
        return false;

    // The content rectangle, not the full image, is scaled by the tighter axis. Content of 200 x
    // 100 in an area of 101 x 101 at the origin has 100 x 100 to fill: s is 0.5 and the picture is
    // 100 x 50 at (0, 25) after truncation.
    const float s = std::min (h / (float) c.getHeight(), w / (float) c.getWidth());
    const float cw = (float) c.getWidth(), ch = (float) c.getHeight();
    g.drawImage (image, (int) (x + w / 2 - s * cw / 2), (int) (y + h / 2 - s * ch / 2), (int) (s * cw), (int) (s * ch),
                 c.getX(), c.getY(), c.getWidth(), c.getHeight());
    return true;
}

bool drawFamilyArtImage (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& familyName)
{
    const char* name = familyArtResourceName (familyName);
    return name != nullptr && drawArtImageFitted (g, area, name);
}

bool drawCoreArtImage (juce::Graphics& g, juce::Rectangle<float> area, uint8_t coreId)
{
    const char* name = coreArtResourceName (coreId);
    return name != nullptr && drawArtImageFitted (g, area, name);
}

bool drawYourCoresArtImage (juce::Graphics& g, juce::Rectangle<float> area)
{
    return drawArtImageFitted (g, area, yourCoresArtResourceName);
}

// kind picks one of six drawings, 0 to 5; any other value leaves just the faint centre line. Only
// kind 1 reads phaseStep.
void paintVisualizerGlyph (juce::Graphics& g, juce::Rectangle<float> area, int kind, juce::Colour colour, int phaseStep)
{
    const float x0 = area.getX() + 0.6f, y0 = area.getY() + 0.6f;
    const float w = std::max (area.getWidth() - 1.2f, 0.0f), h = std::max (area.getHeight() - 1.2f, 0.0f);
    // Written as a negated conjunction so that a NaN size, which fails every comparison, also
    // returns here.
    if (! (std::isfinite (x0) && std::isfinite (y0) && w <= 65536.0f && h <= 65536.0f))
        return;
    const float midY = y0 + h / 2.0f, right = x0 + w;
    const auto secondary = CreateStyle::textSecondary();
    const juce::PathStrokeType smooth (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (secondary.withAlpha (0.16f));
    g.drawLine (x0, midY, right, midY, 0.45f);

    switch (kind)
    {
        case 0:
            g.setColour (colour.withAlpha (0.74f));
            g.drawLine (x0, midY, right, midY, 0.9f);
            break;
        case 1:
        {
            juce::Path p;
            for (int i = 0; i <= 16; ++i)
            {
                const float t = (float) i / 16.0f;
                const float px = x0 + t * w;
                // Sixteen segments cover one and a quarter waves. Each phase step shifts the curve
                // by 0.36 radians, about 17.5 steps to a full cycle, and the swing is 0.32 of the
                // height either way.
                const float py = midY - std::sin (t * juce::MathConstants<float>::twoPi * 1.25f + (float) phaseStep * 0.36f) * h * 0.32f;
                if (i == 0)
                    p.startNewSubPath (px, py);
                else
                    p.lineTo (px, py);
            }
            g.setColour (colour.withAlpha (0.92f));
            g.strokePath (p, smooth);
            break;
        }
        case 2:
        {
            const float y1 = y0 + 0.34f * h, y2 = y0 + 0.66f * h;
            g.setColour (colour.withAlpha (0.62f));
            g.drawLine (x0, y1, right, y1, 0.8f);
            g.drawLine (x0, y2, right, y2, 0.8f);
            for (int i = 0; i < 3; ++i)
            {
                g.setColour (colour.withAlpha (0.92f - 0.17f * (float) i));
                const float cx = x0 + (0.23f + 0.26f * (float) i) * w - 1.7f;
                g.fillEllipse (cx, y1 - 1.7f, 3.4f, 3.4f);
                g.drawEllipse (cx, y2 - 1.7f, 3.4f, 3.4f, 0.65f);
            }
            break;
        }
        case 3:
        {
            const float x1 = x0 + 1.0f, y1 = y0 + 1.0f, w2 = std::max (w - 2.0f, 0.0f), h2 = std::max (h - 2.0f, 0.0f);
            g.setColour (secondary.withAlpha (0.2f));
            g.drawLine (x1, y1 + h2, x1 + w2, y1 + h2, 0.45f);
            g.drawLine (x1, y1, x1, y1 + h2, 0.45f);
            juce::Path p;
            p.startNewSubPath (x1, y1 + h2 - 1.0f);
            p.cubicTo (x1 + 0.26f * w2, y1 + h2 - 1.0f, x1 + 0.44f * w2, y1 + 0.25f * h2, x1 + w2, y1 + 1.0f);
            g.setColour (colour.withAlpha (0.9f));
            g.strokePath (p, smooth);
            break;
        }
        case 4:
        {
            // Six bars with five gaps of 1.5 take the full width: 43.5 gives bars of 6 and a pitch
            // of 7.5. At 7.5 or less no bar has width, and only the centre line remains.
            const float bw = (w - 7.5f) / 6.0f, pitch = bw + 1.5f;
            if (bw <= 0.0f)
                break;
            for (int i = 0; i < 6; ++i)
            {
                const float v = (std::sin ((float) (i + 1) * 0.58f) * 0.58f + 0.22f) * h;
                // The sixth bar comes to under 0.03 of the height, so the 2 px minimum keeps it
                // visible in small glyphs.
                const float height = v < 2.0f ? 2.0f : std::min (v, h);
                g.setColour (colour.withAlpha (0.44f + 0.065f * (float) i));
                g.fillRoundedRectangle (x0 + pitch * (float) i, y0 + h - height, bw, height, 1.0f);
            }
            break;
        }
        case 5:
        {
            const float xm = x0 + 0.42f * w;
            g.setColour (secondary.withAlpha (0.22f));
            g.drawLine (xm, y0, xm, y0 + h, 0.45f);
            for (int i = 0; i < 4; ++i)
            {
                const float height = (0.26f + 0.16f * (float) i) * h;
                g.setColour (colour.withAlpha (0.42f + 0.1f * (float) i));
                // The bars have fixed pixel sizes and end 13.7 px in, so they stay left of the
                // divider from a width of about 33 px.
                g.fillRoundedRectangle (x0 + 1.5f + 3.4f * (float) i, y0 + h - height, 2.0f, height, 0.8f);
            }
            g.setColour (colour.withAlpha (0.78f));
            g.drawLine (xm + 3.0f, midY, right, midY, 0.9f);
            g.fillEllipse (right - 3.2f, midY - 1.6f, 3.2f, 3.2f);
            break;
        }
        default:
            break;
    }
}

void paintUserCoreCard (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core, bool selected,
                        bool hovered, float sheenProgress)
{
    if (bounds.isEmpty() || bounds.getWidth() > 65536 || bounds.getHeight() > 65536)
        return;

    const auto& base = getChorusCoreInfo (core.baseCore);
    const juce::Colour tone = selected ? juce::Colour (selectionBlue) : colourFamilyAccent (base);
    CreateStyle::paintSelectionCard (g, bounds, selected || hovered, tone, selected ? 0.1f : 0.0f);

    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    g.setColour (tone.withAlpha (selected ? 0.84f : 0.54f));
    g.fillRoundedRectangle ((float) x + 5.0f, (float) y + 5.0f, (float) std::min (std::max (w - 10, 0), 3),
                            (float) std::max (h - 10, 0), 1.5f);

    // Same limits as roomy and large in computeGridCardLayout; the two are not linked, so a change
    // to one needs the other.
    const bool roomy = w >= 86 && h >= 82;
    const bool badge = w >= 96 && h >= 94;

    if (badge)
    {
        const int bw = std::min (std::max (w - 12, 0), 32), bh = std::min (std::max (h - 10, 0), 13);
        // The right edge ends 6 px inside the card: at w = 100 the badge spans x + 62 to x + 94.
        const juce::Rectangle<float> b ((float) (x + (w - 12) - bw + 6), (float) (y + 5), (float) bw, (float) bh);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (b, 3.0f);
        g.setColour (tone.withAlpha (selected ? 0.8f : 0.52f));
        g.drawRoundedRectangle (b, 3.0f, 0.7f);
        drawTextLine (g, "MINE", { b.getX() + 2.0f, b.getY(), std::max (b.getWidth() - 4.0f, 0.0f), b.getHeight() },
                      CreateStyle::textPrimary().withAlpha (0.84f), 6.0f, true, juce::Justification::centred);
    }

    // A roomy card has a fixed 54 px thumbnail; otherwise it is 18 px less than the shorter side,
    // within 24 to 54, so 60 x 70 gives 42.
    const int u = roomy ? 54 : juce::jlimit (24, 54, std::min (w, h) - 18);
    const int limit = roomy ? 56 : h - 12;
    const float tx = (float) (x + 8 + (std::max (w - 16, 0) - u) / 2);
    // On a roomy card this is y + 7 + (56 - 54) / 2 = y + 8, so the thumbnail ends at y + 62 and
    // clears the text at y + 64.
    const float ty = (float) (y + 7 + (std::min (std::max (h - 14, 0), limit) - u) / 2);
    const float uf = (float) u;
    g.setColour (juce::Colours::black.withAlpha (0.38f));
    g.fillRoundedRectangle (tx, ty + 1.2f, uf, uf, 6.0f);
    g.setColour (tone.withAlpha (selected ? 0.18f : 0.09f));
    g.fillRoundedRectangle (tx, ty, uf, uf, 5.0f);
    g.setColour (tone.withAlpha (selected ? 0.44f : 0.24f));
    g.drawRoundedRectangle (tx + 0.5f, ty + 0.5f, uf - 1.0f, uf - 1.0f, 5.0f, 0.65f);
    const float inner = std::max (uf - 18.0f, 0.0f);
    paintVisualizerGlyph (g, { tx + 9.0f, ty + 9.0f, inner, inner }, 3, tone, 2);

    if (roomy)
    {
        const float a = (float) std::max (h - 64, 0);
        // The text keeps clear of the bar at the left, and as far from the
        // right edge, so that it stays centred on the card.
        const float textX = (float) x + 12.0f, textW = (float) std::max (w - 24, 0);
        // Without the detail lines below, a long name takes a second line
        // rather than shrinking to an ellipsis.
        const float nameH = std::min (a, badge ? 14.0f : 28.0f);
        if (textW > 0.0f && nameH > 0.0f)
        {
            g.setColour (selected ? CreateStyle::textBright() : CreateStyle::textPrimary());
            g.setFont (marivolute::ui::makeUiFont (10.3f, false));
            // Two lines need 26 px, so a roomy card without the badge gets them from a height of
            // 90.
            const bool twoLines = nameH >= 26.0f;
            g.drawFittedText (core.name, juce::Rectangle<float> { textX, (float) y + 64.0f, textW, nameH }.toNearestInt(),
                              twoLines ? juce::Justification::centredTop : juce::Justification::centred, twoLines ? 2 : 1,
                              twoLines ? 0.9f : 0.0f);
        }
        if (badge)
        {
            // What remains goes to the detail lines: at h = 100, 36 px split into 14 for the name,
            // 11 for the origin and 11 for the stages; at h = 94 the last gets 5.
            float rest = a - nameH, top = (float) y + 64.0f + nameH;
            const float fromH = std::min (rest, 11.0f);
            drawTextLine (g, juce::String ("From ") + base.displayName, { textX, top, textW, fromH },
                          CreateStyle::textSecondary().withAlpha (0.86f), 9.0f, false, juce::Justification::centred);
            rest -= fromH;
            top += fromH;
            drawTextLine (g, juce::String ((int) core.recipe.components.size()) + " sound stages",
                          { textX, top, textW, rest }, CreateStyle::textSecondary().withAlpha (0.76f), 9.0f, false,
                          juce::Justification::centred);
        }
    }

    // Painted last, over the texts. A card the pointer has left still gets the overlay while its
    // sheen is 0 or more; CardHover reports -1 once nothing runs.
    if (selected)
        paintSelectedCardMark (g, bounds);
    else if (hovered || sheenProgress >= 0.0f)
        paintCardStateOverlay (g, bounds, { hovered, sheenProgress }, tone);
}
} // namespace marivolute::create
