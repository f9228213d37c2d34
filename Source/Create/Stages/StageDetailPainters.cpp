/*
 * Draws the selected stage of a core by carving one rectangle into strips from its edges, so the
 * order of the takes is the layout. paintFactoryStageDetail gets its tile, picture and text boxes
 * from layoutFactoryStageDetail, fills them, and hands what is left of the text column to
 * paintFactoryTuningCards. That painter and paintUserStageTuning both end in
 * paintTuningControlCards, which turns a parameter into a 0..1 position with tuningCardPosition
 * and passes it to the knob and bar painters. No state is kept between calls; each paint works
 * from its arguments alone.
 */
#include "StageDetailPainters.h"

#include "CoreStageGraphs.h"
#include "ModuleGlyphs.h"
#include "ModuleTuningGraph.h"
#include "StagePictureKit.h"
#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/CoreArtwork.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingKit.h"
#include "Create/Workspace/PanelSurface.h"
#include "UI/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
using marivolute::ui::makeUiFont;
using marivolute::ui::makeUiFontForRole;

constexpr uint32_t labelWhite = 0xfff0f0f2;
constexpr uint32_t mutedGrey = 0xff888890;

/** The icon of the padlock: the banner says the module itself is fixed. */
constexpr int padlockIcon = 19;

// Draws one fitted piece of text, squeezed horizontally to no less than 0.8 of its width before it
// is cut short. Callers pass whatever is left of a row, so a column that has run out of room
// arrives with zero width and is dropped here instead of at each call.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> r, juce::Colour colour, const juce::Font& font,
           juce::Justification j, int lines = 1)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (s, r, j, lines, 0.8f);
}

/** Takes up to size px from the top of r (never negative). */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int size)
{
    // The lower limit matters as much as the upper one: removing a negative height would move the
    // top edge of r upwards and make it grow.
    return r.removeFromTop (juce::jlimit (0, std::max (0, r.getHeight()), size));
}

void skipTop (juce::Rectangle<int>& r, int size)
{
    takeTop (r, size);
}

// Finds the position of a stage in the recipe, first by address and then by id. The address pass
// settles the case of two components sharing an id when the stage is a reference into this core;
// the id pass serves a stage that is a copy. Gives -1 when neither matches, and
// paintUserStageTuning then draws nothing.
int stageIndexOf (const UserCoreEntry& core, const LaneComponent& stage)
{
    const auto& components = core.recipe.components;
    for (size_t i = 0; i < components.size(); ++i)
        if (&components[i] == &stage)
            return (int) i;
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].id == stage.id)
            return (int) i;
    return -1;
}

using stagekit::finiteOr;

void paintSliderBar (juce::Graphics& g, juce::Rectangle<float> bar, float t, juce::Colour accent, float fillAlpha)
{
    if (bar.isEmpty())
        return;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (bar, 2.5f);
    // At least 2 px stay filled, so a value at its minimum still shows some colour at the left
    // edge.
    const float fill = std::max (t * bar.getWidth(), 2.0f);
    g.setColour (accent.withAlpha (fillAlpha));
    g.fillRoundedRectangle (bar.withWidth (std::min (fill, bar.getWidth())), 2.5f);
    const float end = bar.getX() + fill;
    g.setColour (accent.brighter (0.18f).withAlpha (0.96f));
    // The handle stands 1.6 px above and below the bar, so a caller that wants it whole has to
    // leave that much room around the rectangle.
    const float hh = bar.getHeight() + 3.2f;
    g.fillRoundedRectangle (end - 1.6f, bar.getCentreY() - hh / 2.0f, 3.2f, hh, 1.6f);
}
/** A translucent icon is composed through a layer the size of the clip:
    clipped to its box, that layer stays small. */
void drawIconClipped (juce::Graphics& g, int icon, juce::Rectangle<float> box, juce::Colour tint, float opacity)
{
    // The saved state ends the clip with this function; without it whatever the caller draws next
    // would be cut to the icon's box. The box is rounded outwards so that one at fractional
    // coordinates keeps its edge pixels.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (box.getSmallestIntegerContainer());
    CreateIcons::drawIcon (g, icon, box, tint, opacity);
}

/** Under a card's text: a slider bar for times and plain values, else the
    kind's mini bar. */
void paintCardBar (juce::Graphics& g, juce::Rectangle<int> rest, float t, juce::Colour accent, int kind)
{
    if (kind == tuningGraphTime || kind == tuningGraphPlain)
    {
        // The bar is at most 5 px high and sits in the vertical middle of the remaining space, so
        // a taller card gains air around it and not a thicker bar.
        const float bh = (float) std::min (rest.getHeight(), 5);
        paintSliderBar (g, rest.toFloat().withSizeKeepingCentre ((float) rest.getWidth(), bh), t, accent,
                        kind == tuningGraphTime ? 0.58f : 0.78f);
    }
    else
    {
        paintTuningMiniBar (g, rest.toFloat(), t, accent, kind);
    }
}
} // namespace

//==============================================================================
juce::String joinMacroLinks (const SoundModule& module)
{
    juce::StringArray links;
    for (const auto& link : module.macroLinks)
        links.add (link);
    // No links give an empty string, which paintFactoryStageDetail takes as the sign to leave out
    // the macro strip.
    return links.joinIntoString (" / ");
}

// Flattens the groups into one list because the tuning graph takes a single run of parameters. The
// result holds copies, so it stays valid on its own but does not follow later changes to the
// module.
std::vector<TuningParam> collectModuleTuningParams (const SoundModule& module)
{
    std::vector<TuningParam> params;
    for (const auto& group : module.tuningGroups)
        params.insert (params.end(), group.params.begin(), group.params.end());
    return params;
}

float tuningCardPosition (const TuningParam& param)
{
    const float v = param.value, lo = param.min, hi = param.max;
    // Written as a negated comparison in keeping with the finite checks: equal or reversed limits
    // are turned away here, before the linear branch could divide by a zero range.
    if (! std::isfinite (v) || ! std::isfinite (lo) || ! std::isfinite (hi) || ! (lo < hi))
        return 0.0f;
    float t;
    if (tuningKeyGraphKind (param) == tuningGraphFrequency)
    {
        // The logarithm needs limits above zero, so the lower one is raised to 1. With a range of
        // 20 to 20000 a value of 200 gives (2.301 - 1.301) / 3, about 0.33; with 0 to 1000 the
        // scale starts at 1 and a value of 10 also lands at 0.33.
        const float a = std::max (lo, 1.0f), b = std::max (hi, lo + 1.0f);
        t = (std::log10 (std::clamp (v, a, b)) - std::log10 (a)) / (std::log10 (b) - std::log10 (a));
    }
    else
    {
        t = (v - lo) / (hi - lo);
    }
    // A frequency range of 0 to 1 makes both logarithmic limits 1 and the quotient 0 / 0; the
    // check turns that into 0. The clamp holds values outside their range at the ends of the bar.
    return std::isfinite (t) ? std::clamp (t, 0.0f, 1.0f) : 0.0f;
}

//==============================================================================
void paintUserStageBanner (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent)
{
    if (module == nullptr || r.isEmpty() || ! stagekit::fitsPicture (r, 1, 1))
        return;
    const auto tone = stageKindAccent ((int) module->stage, accent);
    const auto body = halfPixel (r);
    // The corner cut follows the height between 3 and 5 px: a 24 px banner gets 23 * 0.18 = 4.14,
    // one of 30 px already reaches the upper limit.
    const float cut = std::clamp (((float) r.getHeight() - 1.0f) * 0.18f, 3.0f, 5.0f);
    const auto path = makeChamferedRectPath (body, cut);

    {
        // The surface and its shading are confined to the chamfered shape only inside this block.
        // The outline below is centred on the same path, so if the clip were still in force the
        // outer half of its stroke would be cut off.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (path);
        paintPanelSurface (g, { body, 1.0f, 0x517a9e11u, 0.82f });
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.03f), body.getX(), body.getY(),
                             juce::Colours::black.withAlpha (0.22f), body.getX(), body.getBottom(), false });
        g.fillPath (path);
    }
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.strokePath (makeChamferedRectPath (body.reduced (0.8f), std::max (cut - 0.8f, 1.0f)), juce::PathStrokeType (0.5f));
    g.setColour (CreateStyle::borderStrong().withAlpha (0.58f));
    g.strokePath (path, juce::PathStrokeType (0.5f));

    // The stage's colour strip takes x 7 to 9, just left of the text row that starts at 10. Its
    // width shrinks with a very narrow banner (15 px leaves 1 px) and its height reaches zero at
    // 10 px.
    g.setColour (tone.withAlpha (0.3f));
    g.fillRoundedRectangle ((float) r.getX() + 7.0f, (float) r.getY() + 5.0f,
                            (float) std::min (std::max (r.getWidth() - 14, 0), 2), (float) std::max (r.getHeight() - 10, 0),
                            1.0f);

    juce::Rectangle<int> row (r.getX() + 10, r.getY() + 2, std::max (r.getWidth() - 20, 0),
                              std::max (r.getHeight() - 4, 0));
    text (g, stageDisplayName (module->stage), row.removeFromLeft (std::min (row.getWidth(), 74)),
          tone.withAlpha (0.94f), makeUiFont (9.8f, true), juce::Justification::centredLeft);
    row.removeFromLeft (std::min (row.getWidth(), 7));
    // The icon's slot is taken from the right before the name is drawn, so a long module name is
    // squeezed or shortened and does not run under the padlock. In a narrow banner the stage name
    // is served first, then the gap, then the icon, and the module name gets the remainder.
    const auto iconSlot = row.removeFromRight (std::min (row.getWidth(), 22));
    text (g, module->name, row, CreateStyle::textPrimary().withAlpha (0.98f), makeUiFont (10.8f, true),
          juce::Justification::centredLeft);
    if (iconSlot.getWidth() > 0)
        drawIconClipped (g, padlockIcon, juce::Rectangle<float> (12.0f, 12.0f).withCentre (iconSlot.toFloat().getCentre()),
                         CreateStyle::textSecondary().withAlpha (0.64f), 1.0f);
}

void paintUserStageHeader (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent)
{
    // At 42 px the inner box is 28 px high: 15 for the names, 2 of gap and 11 for the detail text,
    // with nothing left for the pill.
    if (module == nullptr || r.getHeight() < 42 || ! stagekit::fitsPicture (r, 1, 42))
        return;
    const auto tone = stageKindAccent ((int) module->stage, accent);
    CreateStyle::paintTabButton (g, r, false);

    juce::Rectangle<int> inner (r.getX() + 9, r.getY() + 7, std::max (r.getWidth() - 18, 0),
                                std::max (r.getHeight() - 14, 0));
    auto first = takeTop (inner, 15);
    text (g, stageDisplayName (module->stage), first.removeFromLeft (std::min (first.getWidth(), 64)),
          tone.withAlpha (0.84f), makeUiFont (8.0f, true), juce::Justification::centredLeft);
    text (g, module->name, first, CreateStyle::textPrimary(), makeUiFont (10.0f, true),
          juce::Justification::centredLeft);
    skipTop (inner, 2);
    text (g, module->detail, takeTop (inner, 20), CreateStyle::textSecondary().withAlpha (0.86f),
          makeUiFont (8.2f, false), juce::Justification::topLeft, 2);
    // The pill is the first thing to give way. It needs more than 37 px inside the margins, so it
    // appears from a header height of 52 px and has its full 17 px at 68.
    const auto pill = takeTop (inner, 17);
    if (! pill.isEmpty())
    {
        g.setColour (tone.withAlpha (0.16f));
        g.fillRoundedRectangle (pill.toFloat(), 3.0f);
        text (g, "Safe tuning and compatible replacement controls live here.", pill.reduced (6, 0),
              CreateStyle::textPrimary().withAlpha (0.86f), makeUiFont (7.8f, true), juce::Justification::centredLeft);
    }
}

void paintUserStageTuning (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core,
                           const LaneComponent& stage, const SoundModule& module, juce::Colour accent)
{
    // The keys and the card rectangles are both looked up by index, so a stage that is not part of
    // this core cannot be laid out and is left undrawn.
    const int index = stageIndexOf (core, stage);
    if (index < 0)
        return;
    const auto keys = getEditableTuningKeys (core, index);
    const auto cards = getTuningControlBounds (bounds, core, index);
    if (keys.empty() || cards.empty())
        return;

    const auto tone = stageKindAccent ((int) module.stage, accent);
    // The caption has no slot of its own in the layout. It is hung from the first card, starting
    // 14 px above it and 11 px high, which leaves 3 px between them; the space above the cards has
    // to be free for it.
    const auto& firstCard = cards.front();
    juce::Rectangle<int> caption (firstCard.getX(), firstCard.getY() - 14, firstCard.getWidth(), 11);
    text (g, "Editable safe tuning", caption.removeFromLeft (std::min (caption.getWidth(), 126)),
          tone.withAlpha (0.9f), makeUiFont (9.2f, true), juce::Justification::centredLeft);
    text (g, "drag a control card; assign macros on panel", caption, CreateStyle::textSecondary().withAlpha (0.8f),
          makeUiFont (8.5f, true), juce::Justification::centredRight);

    // Key i belongs to card i, so the two lists must stay in the same order. The shorter one sets
    // the end, should the counts differ.
    for (size_t i = 0; i < std::min (cards.size(), keys.size()); ++i)
    {
        const TuningParam* found = nullptr;
        // The search runs on after a match, so when a key occurs twice in the stage the later
        // entry is the one shown.
        for (const auto& param : stage.tuning)
            if (param.key == keys[i])
                found = &param;
        if (found != nullptr)
            paintTuningControlCards (g, cards[i], *found, tone);
    }
}

//==============================================================================
void paintTuningControlCards (juce::Graphics& g, juce::Rectangle<int> card, const TuningParam& param,
                              juce::Colour accent)
{
    if (! stagekit::fitsPicture (card, 1, 1))
        return;
    paintSelectionCardRect (g, card, false, accent, 0.18f);

    const int kind = tuningKeyGraphKind (param);
    // A value that is not finite gives position 0 here and is replaced by 0 for the text below, so
    // bar and number agree even for a broken parameter.
    const float t = tuningCardPosition (param);
    // Written as the graphs beside the card write it ("20kHz", "1024"), not
    // with two fixed decimals.
    const auto value = stagekit::formatValueText (finiteOr (param.value, 0.0f), param.unit);
    const auto label = param.label;
    const auto labelColour = juce::Colour (labelWhite);
    // Times and plain values get a knob in the wide form and the slider bar under the text;
    // paintCardBar makes the same split, and the two conditions have to stay in step.
    const bool knobKind = kind == tuningGraphTime || kind == tuningGraphPlain;
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();

    // The wide form needs at least 150 by 32 px. A 160 by 36 card with a knob has an inner box of
    // 140 by 26: the knob column takes 28 and the gap 10, which leaves 102 px for text and bar.
    if (h > 31 && w > 149)
    {
        juce::Rectangle<int> inner (x + 10, y + 5, std::max (w - 20, 0), std::max (h - 10, 0));
        auto column = inner;
        if (knobKind)
        {
            const auto knob = column.removeFromLeft (std::min (inner.getWidth(), std::min (inner.getHeight(), 30) + 2));
            paintTuningMiniKnob (g, knob.toFloat(), t, accent);
            column.removeFromLeft (std::min (column.getWidth(), 10));
        }
        auto row = takeTop (column, 11);
        const int tw = row.getWidth();
        // The value is promised 74 px, but the label keeps at least 40 as long as the row has
        // them. In a row of 102 px the label gets 40 and the value 62; in one of 140 they get 66
        // and 74.
        text (g, label, row.removeFromLeft (std::min (tw, std::max (tw - 74, 40))), labelColour.withAlpha (0.94f),
              makeUiFont (9.0f, true), juce::Justification::centredLeft);
        text (g, value, row, accent.withAlpha (0.95f), makeUiFont (9.0f, true), juce::Justification::centredRight);
        skipTop (column, 4);
        paintCardBar (g, column, t, accent, kind);
        return;
    }

    // Tall enough but too narrow for a knob: smaller type, a value column of at most 44 px, and
    // the bar across the full inner width. Factory cards in two columns often end up here or in
    // the one-line form.
    if (h > 31)
    {
        juce::Rectangle<int> inner (x + 6, y + 4, std::max (w - 12, 0), std::max (h - 8, 0));
        auto row = takeTop (inner, 10);
        const auto valueColumn = row.removeFromRight (std::min (row.getWidth(), 44));
        row.removeFromRight (std::min (row.getWidth(), 4));
        text (g, label, row, labelColour.withAlpha (0.94f), makeUiFont (6.8f, true), juce::Justification::centredLeft);
        text (g, value, valueColumn, accent.withAlpha (0.95f), makeUiFont (6.8f, true),
              juce::Justification::centredRight);
        skipTop (inner, 3);
        paintCardBar (g, inner, t, accent, kind);
        return;
    }

    // One line over a thin bar.
    const bool tiny = h < 24;
    const int innerW = std::max (w - 10, 0);
    // For a card 20 px high this gives min (20 + 2 - 6, 8) = 8, so the text runs from 2 to 10 px
    // below the top. The difference of 2 makes up for the smaller top margin of the tiny form.
    const int lineH = std::min (std::max (h + (tiny ? 2 : 0) - 6, 0), tiny ? 8 : 10);
    juce::Rectangle<int> line (x + 5, y + (tiny ? 2 : 3), innerW, lineH);
    const auto valueColumn = line.removeFromRight (std::min (innerW / 2, tiny ? 40 : 46));
    const float font = tiny ? 6.1f : 7.2f;
    text (g, label, line, labelColour.withAlpha (0.92f), makeUiFont (font, true), juce::Justification::centredLeft);
    text (g, value, valueColumn, accent.withAlpha (0.94f), makeUiFont (font, true), juce::Justification::centredRight);

    const int restTop = y + (tiny ? 2 : 3) + lineH;
    // What lies between the text line and the 3 px bottom margin. The 20 px card has 7 px here and
    // a 3 px bar at its lower end; at 13 px and below nothing remains and the card is text only.
    const int restH = std::max (0, card.getBottom() - 3 - restTop);
    const float bh = (float) std::min (restH, tiny ? 3 : 4);
    if (bh <= 0.0f || innerW <= 0)
        return;
    const juce::Rectangle<float> bar ((float) x + 5.0f, (float) (restTop + restH) - bh, (float) innerW, bh);
    g.setColour (juce::Colours::black.withAlpha (0.52f));
    g.fillRoundedRectangle (bar, 1.5f);
    g.setColour (accent.withAlpha (0.78f));
    // The filled part is at least 2 px wide but never wider than the bar, which matters when the
    // bar itself is under 2 px.
    g.fillRoundedRectangle (bar.withWidth (std::min (bar.getWidth(), std::max (t * bar.getWidth(), 2.0f))), 1.5f);
}

// Draws a round knob with a pointer and a value arc around it. The body takes the shorter side of
// r, held between 15 and 30 px, and is centred on r. The arc runs 2.2 px outside the body, so the
// picture can reach beyond a small rectangle.
void paintTuningMiniKnob (juce::Graphics& g, juce::Rectangle<float> r, float position, juce::Colour accent)
{
    if (! stagekit::fitsPicture (r, 1.0f, 1.0f))
        return;
    const float t = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f;
    const float c = std::clamp (std::min (r.getWidth(), r.getHeight()), 15.0f, 30.0f);
    const auto body = juce::Rectangle<float> (c, c).withCentre (r.getCentre());
    const auto centre = body.getCentre();

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (body.translated (0.0f, 1.0f));
    g.setGradientFill ({ juce::Colour (0xff2c2f34), centre.x, body.getY(), juce::Colour (0xff141619), centre.x,
                         body.getBottom(), false });
    g.fillEllipse (body);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawEllipse (body.reduced (0.6f), 0.8f);

    const float radius = c / 2.0f + 2.2f;
    // Angles are in radians, clockwise from twelve o'clock, so the sweep runs about 140 degrees to
    // either side and leaves a gap at the bottom. The 4.9 below is end minus start and must change
    // with them: t 0.5 gives 0, straight up, and t 0.75 gives 1.225, to the right.
    const float start = -2.45f, end = 2.45f;
    const float a = start + 4.9f * t;
    juce::Path track, value;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.2f));
    g.strokePath (track, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // At 0 the value arc would have no length, so the pointer alone shows the position.
    if (t > 0.0f)
    {
        value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, a, true);
        g.setColour (accent.withAlpha (0.92f));
        g.strokePath (value, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (CreateStyle::textPrimary().withAlpha (0.94f));
    // Sine for x and negative cosine for y, because the angle counts from the top and y grows
    // downwards. The pointer is 0.32 of the diameter long, 9.6 px on a 30 px knob, and so ends
    // inside the body's rim.
    g.drawLine (centre.x, centre.y, centre.x + std::sin (a) * 0.32f * c, centre.y - std::cos (a) * 0.32f * c, 1.6f);
}

// Draws the bar for the kinds that have no slider: blend with a mark at its middle, frequency with
// quarter marks, and one common form for the rest. Unlike the slider bar the fill has no minimum
// width, so at position 0 the handle alone marks the value. The handles stand out beyond the bar.
void paintTuningMiniBar (juce::Graphics& g, juce::Rectangle<float> r, float position, juce::Colour accent,
                         int graphKind)
{
    if (! stagekit::fitsPicture (r, 1.0f, 1.0f))
        return;
    const float t = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f;
    const float fill = std::max (r.getWidth() * t, 0.0f);

    if (graphKind == tuningGraphBlend)
    {
        const float bh = std::min (r.getHeight(), 9.0f);
        const auto bar = r.withSizeKeepingCentre (r.getWidth(), bh);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (bar, bh / 2.0f);
        g.setColour (CreateStyle::textSecondary().withAlpha (0.22f));
        // The mark shows where an even blend lies, since the fill starts at the left edge and not
        // at the centre.
        g.drawLine (bar.getCentreX(), bar.getY() + 1.0f, bar.getCentreX(), bar.getBottom() - 1.0f, 0.7f);
        g.setColour (accent.withAlpha (0.26f));
        g.fillRoundedRectangle (bar.withWidth (fill), bh / 2.0f);
        g.setColour (accent.brighter (0.12f).withAlpha (0.96f));
        g.fillRoundedRectangle (bar.getX() + fill - 2.6f, bar.getY() - 1.0f, 5.2f, bh + 2.0f, 2.2f);
        return;
    }

    if (graphKind == tuningGraphFrequency)
    {
        const float bh = std::min (r.getHeight(), 7.0f);
        const auto bar = r.withSizeKeepingCentre (r.getWidth(), bh);
        g.setColour (juce::Colours::black.withAlpha (0.52f));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (CreateStyle::textSecondary().withAlpha (0.16f));
        // The position of a frequency is logarithmic, so these quarters are equal ratios and not
        // equal steps in hertz. For 20 to 20000 they stand at about 112, 632 and 3557.
        for (const float f : { 0.25f, 0.5f, 0.75f })
        {
            const float x = bar.getX() + bar.getWidth() * f;
            g.drawLine (x, bar.getY() - 1.0f, x, bar.getBottom() + 1.0f, 0.6f);
        }
        g.setColour (accent.withAlpha (0.4f));
        g.fillRoundedRectangle (bar.withWidth (fill), 2.0f);
        const auto handle = accent.brighter (0.18f).withAlpha (0.96f);
        const float end = bar.getX() + fill;
        g.setColour (handle);
        g.fillRoundedRectangle (end - 1.4f, bar.getY() - 2.5f, 2.8f, bh + 5.0f, 1.4f);
        g.fillEllipse (end - 2.6f, bar.getCentreY() - 2.6f, 5.2f, 5.2f);
        return;
    }

    const float bh = std::min (r.getHeight(), 8.0f);
    const auto bar = r.withSizeKeepingCentre (r.getWidth(), bh);
    g.setColour (juce::Colours::black.withAlpha (0.52f));
    g.fillRoundedRectangle (bar, 2.0f);
    g.setColour (accent.withAlpha (0.4f));
    g.fillRoundedRectangle (bar.withWidth (fill), 2.0f);
    const float end = bar.getX() + fill;
    g.setColour (CreateStyle::textPrimary().withAlpha (0.95f));
    g.drawLine (end, bar.getY() - 2.5f, end, bar.getBottom() + 2.5f, 1.5f);
    // A small cap on the marker line: it spans 4.7 to 2.5 px above the bar, so its lower edge
    // meets the top of the line.
    g.fillRoundedRectangle (end - 2.4f, bar.getY() - 3.6f - 1.1f, 4.8f, 2.2f, 1.0f);
}

//==============================================================================
FactoryStageDetailLayout layoutFactoryStageDetail (juce::Rectangle<int> area, const SoundModule& module)
{
    FactoryStageDetailLayout L;
    const int ix = area.getX() + 10;
    const int W = std::max (area.getWidth() - 20, 0);
    L.tile = { ix, area.getY() + 8, W, std::min (std::max (area.getHeight() - 16, 0), 42) };

    // What lies below the head tile, keeping the card's 8 px bottom margin.
    juce::Rectangle<int> rest (ix, L.tile.getBottom(), W, std::max (0, area.getBottom() - 8 - L.tile.getBottom()));
    // These three steps, 29 px in all, reserve the hint line and its gaps. paintFactoryStageDetail
    // repeats the first two when it places the hint, so a change here has to be made there as
    // well.
    skipTop (rest, 4);
    skipTop (rest, 18); // the explanation line
    skipTop (rest, 7);
    const int D = rest.getHeight();

    // Narrow or low areas put the picture above the text. For D 213 the picture gets 213 - 96 =
    // 117 px when there are tuning groups, which leaves 89 px of text after the gap; without
    // groups it gets 157 and the text 49. Below 72 px of D the picture takes everything and the
    // text box is empty.
    if (W < 520 || D < 180)
    {
        int J = module.tuningGroups.empty() ? D - 56 : D - 96;
        J = std::clamp (J, 72, 280);
        L.graph = takeTop (rest, std::min (D, std::max (J, 56)));
        skipTop (rest, 7);
        L.text = rest;
        L.graphBeside = false;
    }
    else
    {
        // This is 62 percent of the width without the 14 px gap, in whole numbers: 868 is 62 * 14.
        // A W of 580 gives 35092 / 100 = 350 for the picture and 580 - 350 - 14 = 216 for the
        // text.
        L.graph = rest.removeFromLeft (std::min (W, (62 * W - 868) / 100));
        rest.removeFromLeft (std::min (rest.getWidth(), 14));
        L.text = rest;
        L.graphBeside = true;
    }
    return L;
}

juce::String factoryStageHint (bool duplicateTabShown)
{
    return duplicateTabShown ? "Factory recipe. Choose Duplicate to edit." : "Factory recipe.";
}

void paintFactoryStageDetail (juce::Graphics& g, juce::Rectangle<int> area, const SoundModule* module,
                              juce::Colour accent, bool duplicateTabShown)
{
    if (module == nullptr || area.getWidth() <= 23 || area.getHeight() <= 27 || ! stagekit::fitsPicture (area, 24, 28))
        return;
    const auto tone = stageKindAccent ((int) module->stage, accent);

    const auto card = halfPixel (area);
    g.setColour (juce::Colour (0xff26262a).withAlpha (0.92f));
    g.fillRoundedRectangle (card, 4.0f);
    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.7f));
    g.drawRoundedRectangle (card, 4.0f, 0.5f);

    const auto L = layoutFactoryStageDetail (area, *module);
    const int W = L.tile.getWidth();

    // Head tile: stage icon, names, "Read-only".
    paintSelectionCardRect (g, L.tile, false, tone, 0.18f);
    juce::Rectangle<int> row (L.tile.getX() + 6, L.tile.getY() + 3, std::max (W - 12, 0),
                              std::max (L.tile.getHeight() - 6, 0));
    const auto iconColumn = row.removeFromLeft (std::min (std::max (W - 12, 0), 20));
    drawIconClipped (g, CreateIcons::iconForStage ((int) module->stage),
                     juce::Rectangle<float> (16.0f, 16.0f).withCentre (iconColumn.toFloat().getCentre()), tone, 0.96f);
    row.removeFromLeft (std::min (row.getWidth(), 5));
    // The icon, the mark at the right and the gaps are taken first; the stage and module names
    // then share what is left, one above the other, the upper one 14 px high.
    const auto readOnly = row.removeFromRight (std::min (row.getWidth(), 65));
    text (g, "Read-only", readOnly.withTrimmedTop (2).withHeight (std::max (0, readOnly.getHeight() - 4)),
          juce::Colour (mutedGrey), makeUiFont (10.0f, true), juce::Justification::centredRight);
    row.removeFromRight (std::min (row.getWidth(), 6));
    text (g, stageDisplayName (module->stage), takeTop (row, 14), tone.withAlpha (0.92f), makeUiFontForRole (7),
          juce::Justification::centredLeft);
    text (g, module->name, row, juce::Colour (labelWhite), makeUiFontForRole (6), juce::Justification::centredLeft);

    // The explanation line under the tile.
    juce::Rectangle<int> below (L.tile.getX(), L.tile.getBottom(), W,
                                std::max (0, area.getBottom() - 8 - L.tile.getBottom()));
    // The same 4 and 18 px that layoutFactoryStageDetail skips, so the hint falls exactly between
    // the tile and the picture.
    skipTop (below, 4);
    text (g, factoryStageHint (duplicateTabShown), takeTop (below, 18),
          juce::Colour (mutedGrey).withAlpha (0.94f), makeUiFontForRole (1), juce::Justification::centredLeft);

    // The picture.
    if (! L.graph.isEmpty())
    {
        paintCachedCardBackground (g, L.graph, tone, false);
        const auto inner = getTuningControlAreaBounds (L.graph).toFloat();
        if (! inner.isEmpty())
        {
            const auto params = collectModuleTuningParams (*module);
            // Each painter is tried only if the one before it returned false: the graph of the
            // real parameters first, then the voice picture, and the plain glyph as the last
            // resort. Reordering them would hide the more specific picture.
            if (! paintModuleTuningGraph (g, inner, module->id, params, tone)
                && ! paintVoiceModuleVisual (g, inner, module->id, module->visualizer, tone, 3))
                paintVisualizerGlyph (g, inner, (int) module->visualizer, tone, 3);
        }
    }

    // The text column: detail text, macro strip, the first group's cards.
    auto column = L.text;
    const int D = column.getHeight();
    // From 54 px on the column carries detail text, macros and cards; a lower one shows the detail
    // text alone. The stacked layout with tuning groups and D 213 arrives here with 89 px and
    // keeps 53 for the cards after 15, 17 and 4 are taken.
    if (D > 53)
    {
        text (g, module->detail, takeTop (column, L.graphBeside ? 36 : 15), juce::Colour (mutedGrey).withAlpha (0.88f),
              makeUiFontForRole (1), juce::Justification::topLeft, 2);
        const auto links = joinMacroLinks (*module);
        if (links.isNotEmpty() && column.getHeight() >= 17)
        {
            auto strip = takeTop (column, 17);
            // The strip stops growing at 620 px and stays centred, so a 700 px column leaves 40 px
            // free on either side.
            strip = strip.withSizeKeepingCentre (std::min (strip.getWidth(), 620), strip.getHeight());
            const auto face = strip.withHeight (16).toFloat();
            g.setColour (juce::Colour (0xff33333a).withAlpha (0.48f));
            g.fillRoundedRectangle (face, 3.0f);
            g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.45f));
            g.drawRoundedRectangle (face, 3.0f, 0.5f);
            text (g, "Macros", { strip.getX() + 7, strip.getY(), std::min (std::max (strip.getWidth() - 14, 0), 48), 16 },
                  tone.withAlpha (0.9f), makeUiFontForRole (7), juce::Justification::centredLeft);
            // The links start at 56, just past the label that ends at 55, and keep the same 56 px
            // free at the right.
            text (g, links, { strip.getX() + 56, strip.getY(), std::max (strip.getWidth() - 112, 0), 16 },
                  juce::Colour (labelWhite).withAlpha (0.86f), makeUiFontForRole (7), juce::Justification::centredLeft);
        }
        skipTop (column, 4);
        paintFactoryTuningCards (g, column, *module, tone);
    }
    else
    {
        text (g, module->detail, takeTop (column, 24), juce::Colour (mutedGrey).withAlpha (0.84f),
              makeUiFontForRole (0), juce::Justification::topLeft, 2);
    }
}

void paintFactoryTuningCards (juce::Graphics& g, juce::Rectangle<int> area, const SoundModule& module,
                              juce::Colour accent)
{
    if (module.tuningGroups.empty() || area.getHeight() < 16 || ! stagekit::fitsPicture (area, 1, 16))
        return;
    const auto& group = module.tuningGroups.front();
    auto rest = area;
    text (g, group.name, takeTop (rest, 12), accent.withAlpha (0.86f), makeUiFontForRole (7),
          juce::Justification::centredLeft);
    skipTop (rest, 3);

    const int count = std::min ((int) group.params.size(), 4);
    if (count <= 0)
        return;
    const int columns = area.getWidth() >= 180 && count > 1 ? 2 : 1;
    // Rounded up, so three parameters in two columns make two rows, with the third card alone at
    // the left of the second.
    const int rows = (count + columns - 1) / columns;
    const int gap = rest.getHeight() < 62 ? 3 : 6;
    // An area 53 px high has 38 left below the group's name: with two rows and a gap of 3 each
    // card gets (38 - 3) / 2 = 17 px. Under 16 px no card is drawn, although the name above
    // already is.
    const int cardH = (rest.getHeight() - (rows - 1) * gap) / rows;
    if (cardH < 16)
        return;
    // Cards stop at 36 px, so in a high area the rows stay together at the top and the rest
    // remains empty.
    const int h = std::min (cardH, 36);
    const int w = std::max ((rest.getWidth() - (columns - 1) * gap) / columns, 1);
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<int> card (rest.getX() + (i % columns) * (w + gap), rest.getY() + (i / columns) * (h + gap),
                                         w, h);
        paintTuningControlCards (g, card, group.params[(size_t) i], accent);
    }
}
} // namespace marivolute::create
