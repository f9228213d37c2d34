/*
 * Draws plainer forms of the stage banner, header, tuning cards and factory detail, and also the
 * stage's main picture with its drag handle and a motion preview. The pictures come from
 * paintModuleTuningGraph; where that draws nothing, the main picture converts the stage with
 * chainModuleOf and goes to paintStageVisual instead. The user's cards run from
 * paintUserStageTuningStandIn through paintTuningCard to barPosition. Apart from one constant idle
 * analysis, nothing outlives a call.
 */
#include "StageDetailStandIns.h"

#include "ModuleTuningGraph.h"
#include "StagePictureKit.h"
#include "StageVisual.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingKit.h"
#include "Create/Workspace/TuningDragMapping.h"
#include "UI/UiFonts.h"

#include <cmath>

namespace marivolute::create
{
namespace
{
// Builds the font from size and weight itself, so callers pass plain numbers. An empty rectangle
// draws nothing, which lets rows be cut down to zero without a check at each call.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> r, juce::Colour c, float size, bool bold,
           juce::Justification j = juce::Justification::centredLeft, int lines = 1)
{
    if (r.isEmpty())
        return;
    g.setColour (c);
    g.setFont (marivolute::ui::makeUiFont (size, bold));
    g.drawFittedText (s, r, j, lines);
}

/** The stage as the sound chain's pictures read it. */
SoundChainModule chainModuleOf (const LaneComponent& stage, const SoundModule& module)
{
    // Names, role and detail come from the module, but the id and the parameters come from the
    // stage, so the picture shows the values the user has set and not the catalogue's. The order
    // of the parameters is kept.
    SoundChainModule m;
    m.componentId = stage.id;
    m.moduleId = module.id;
    m.moduleName = module.name;
    m.stageName = stageDisplayName (module.stage);
    m.role = module.role;
    m.detail = module.detail;
    m.visualizerKey = stageVisualizerKey (module.visualizer);
    for (const auto& p : stage.tuning)
    {
        SoundChainParam c;
        c.key = p.key;
        c.name = p.label;
        c.unit = p.unit;
        c.minimum = p.min;
        c.maximum = p.max;
        c.value = p.value;
        m.params.push_back (c);
    }
    m.parameterCount = (int) m.params.size();
    return m;
}

/** Position 0..1 of a value on its card's bar (logarithmic for frequencies). */
float barPosition (const TuningParam& p)
{
    // A missing range, a limit that is not a number or a value that is not finite gives an empty
    // bar before any division takes place.
    if (! (p.min < p.max) || ! std::isfinite (p.value))
        return 0.0f;
    if (classifyTuningParam (p) == 1)
    {
        // Limits are raised above zero for the logarithm. In a range of 20 to 20000 a value of
        // 2000 gives (3.301 - 1.301) / 3, about 0.67, where a linear bar would show 0.1.
        const float lo = juce::jmax (p.min, 1.0f), hi = juce::jmax (p.max, p.min + 1.0f);
        const float v = juce::jlimit (lo, hi, p.value);
        return juce::jlimit (0.0f, 1.0f, (std::log10 (v) - std::log10 (lo)) / (std::log10 (hi) - std::log10 (lo)));
    }
    return juce::jlimit (0.0f, 1.0f, (p.value - p.min) / (p.max - p.min));
}

// One form for every size: label and value on a line of at most 11 px, a thin bar at the bottom. A
// card of 160 by 36 has 148 by 30 inside, giving the value 64 px, the label 84 and the bar the
// strip from 28 to 32.
void paintTuningCard (juce::Graphics& g, juce::Rectangle<int> card, const TuningParam& p, juce::Colour accent)
{
    paintSelectionCardRect (g, card, false, accent, 0.18f);
    const auto inner = card.reduced (6, 3);
    const int rowH = juce::jmin (inner.getHeight(), 11);
    // The value may take half of the width at most, so in a narrow card the label still has as
    // much room as the number.
    const int valueW = juce::jmin (inner.getWidth() / 2, 64);
    text (g, p.label, inner.withHeight (rowH).withTrimmedRight (valueW), juce::Colour (0xfff0f0f2).withAlpha (0.94f), 8.5f, true);
    text (g, stagekit::formatValueText (p.value, p.unit), inner.withHeight (rowH).withTrimmedLeft (inner.getWidth() - valueW),
          accent.withAlpha (0.95f), 8.5f, true, juce::Justification::centredRight);
    const auto bar = juce::Rectangle<float> ((float) inner.getX(), (float) inner.getBottom() - 5.0f, (float) inner.getWidth(), 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.52f));
    g.fillRoundedRectangle (bar, 1.5f);
    g.setColour (accent.withAlpha (0.78f));
    // At least 2 px are filled, so a value at its minimum remains visible.
    g.fillRoundedRectangle (bar.withWidth (juce::jmax (bar.getWidth() * barPosition (p), 2.0f)), 1.5f);
}
} // namespace

void paintUserStageBannerStandIn (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent)
{
    if (module == nullptr || r.isEmpty())
        return;
    const auto a = stageKindAccent ((int) module->stage, accent);
    g.setColour (juce::Colour (0xff1f1f23).withAlpha (0.9f));
    g.fillRoundedRectangle (r.toFloat().reduced (0.5f), 3.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.58f));
    g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 3.0f, 0.5f);
    g.setColour (a.withAlpha (0.3f));
    g.fillRoundedRectangle ((float) r.getX() + 7.0f, (float) r.getY() + 5.0f, 2.0f, (float) juce::jmax (r.getHeight() - 10, 0), 1.0f);
    // The text begins 14 px in, clear of the colour strip at 7 to 9, and ends 10 px before the
    // right edge. The stage name takes up to 74 px and the module name whatever follows the gap.
    auto t = juce::Rectangle<int> (r.getX() + 14, r.getY() + 2, juce::jmax (r.getWidth() - 24, 0), juce::jmax (r.getHeight() - 4, 0));
    text (g, stageDisplayName (module->stage), t.removeFromLeft (juce::jmin (t.getWidth(), 74)), a.withAlpha (0.94f), 9.8f, true);
    t.removeFromLeft (juce::jmin (t.getWidth(), 7));
    text (g, module->name, t, CreateStyle::textPrimary().withAlpha (0.98f), 10.8f, true);
}

void paintUserStageHeaderStandIn (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent)
{
    if (module == nullptr || r.getHeight() < 42)
        return;
    CreateStyle::paintTabButton (g, r, false);
    auto inner = juce::Rectangle<int> (r.getX() + 9, r.getY() + 7, juce::jmax (r.getWidth() - 18, 0), juce::jmax (r.getHeight() - 14, 0));
    auto first = inner.removeFromTop (juce::jmin (inner.getHeight(), 15));
    text (g, stageDisplayName (module->stage), first.removeFromLeft (juce::jmin (first.getWidth(), 64)), accent.withAlpha (0.84f), 8.0f, true);
    text (g, module->name, first, CreateStyle::textPrimary(), 10.0f, true);
    // The detail text gets what the name line and this gap leave, up to 20 px. That is 11 px at
    // the smallest header and the full height from 51 px.
    inner.removeFromTop (juce::jmin (inner.getHeight(), 2));
    text (g, module->detail, inner.removeFromTop (juce::jmin (inner.getHeight(), 20)), CreateStyle::textSecondary().withAlpha (0.86f),
          8.2f, false, juce::Justification::topLeft, 2);
}

// Paints the stage's main picture, and over it the handle of the parameter being dragged. Returns
// false only for an area under 24 px in either direction, where nothing is drawn; otherwise one of
// the two painters has been called and the result is true.
bool paintCoreStageVisualStandIn (juce::Graphics& g, juce::Rectangle<int> visual, const LaneComponent& stage,
                                  const SoundModule& module, juce::Colour accent, bool dragActive,
                                  const juce::String& dragKey, const CreateLiveAnalysis* analysis)
{
    if (visual.getWidth() < 24 || visual.getHeight() < 24)
        return false;
    paintCachedCardBackground (g, visual, accent, false);
    const auto inner = getTuningControlAreaBounds (visual);
    // Where the control area comes out empty the picture falls back to the card less 4 px. The
    // drag handle does not: it is placed within the control area and is left out without one.
    const auto area = inner.isEmpty() ? visual.reduced (4) : inner;
    bool drew = paintModuleTuningGraph (g, area.toFloat(), module.id, stage.tuning, accent);
    if (! drew)
    {
        // Stands in for the analysis when the caller has none. Being static and constant, it is
        // built once and shared by later paints.
        static const CreateLiveAnalysis idle {};
        const auto chain = chainModuleOf (stage, module);
        // The counter becomes a phase from 0 to 6.27, just short of a full turn in radians, and
        // then starts over: sequence 700 gives 72 * 0.01 = 0.72. Without an analysis the picture
        // stands still at 0.
        const float phase = analysis != nullptr ? (float) (analysis->sequence % 628) * 0.01f : 0.0f;
        paintStageVisual (g, area, chain, chain.params, analysis != nullptr ? *analysis : idle, phase);
        drew = true;
    }

    // The handle being dragged, in every picture family.
    if (dragActive && dragKey.isNotEmpty() && ! inner.isEmpty())
        if (const auto* p = findStageParam (stage, dragKey))
            if (const auto handle = getVisualDragHandle (inner, *p, module.visualFamily))
            {
                // Reached only if the dragged key belongs to this stage and the mapping yields a
                // point for it. Drawn last, so the picture cannot cover the ring or its vertical
                // line.
                g.setColour (accent.brighter (0.2f).withAlpha (0.95f));
                g.drawEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (*handle), 1.6f);
                g.setColour (accent.withAlpha (0.35f));
                g.drawVerticalLine (juce::roundToInt (handle->x), (float) inner.getY(), (float) inner.getBottom());
            }
    return drew;
}

// The caller supplies the index, and it must be that of the stage passed along: keys and card
// places are looked up by index while the values are read from the stage.
void paintUserStageTuningStandIn (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core, int stageIndex,
                                  const LaneComponent& stage, const SoundModule& module, juce::Colour accent)
{
    const auto keys = getEditableTuningKeys (core, stageIndex);
    const auto cards = getTuningControlBounds (bounds, core, stageIndex);
    if (keys.empty() || cards.empty())
        return;
    const auto a = stageKindAccent ((int) module.stage, accent);
    const auto first = cards.front();
    const juce::Rectangle<int> caption (first.getX(), first.getY() - 14, first.getWidth(), 11);
    text (g, "Editable safe tuning", caption.withWidth (juce::jmin (caption.getWidth(), 126)), a.withAlpha (0.9f), 9.2f, true);
    // In a caption of 126 px or less the first text takes the whole width and this one gets an
    // empty rectangle, so it is not drawn.
    text (g, "drag a control card; assign macros on panel", caption.withTrimmedLeft (juce::jmin (caption.getWidth(), 126)),
          CreateStyle::textSecondary().withAlpha (0.8f), 8.5f, true, juce::Justification::centredRight);
    for (size_t i = 0; i < std::min (keys.size(), cards.size()); ++i)
    {
        const TuningParam* found = nullptr;
        for (const auto& p : stage.tuning)
            if (p.key == keys[i])
                found = &p; // the last of a key carried twice
        if (found != nullptr)
            paintTuningCard (g, cards[i], *found, a);
    }
}

// Shows the tuning graph of the stage on a card, 8 px inside its edge. The last two arguments are
// ignored, so the picture does not change with them. If the graph painter draws nothing, the bare
// card remains.
void paintMotionPreviewStandIn (juce::Graphics& g, juce::Rectangle<int> area, const LaneComponent& stage,
                                const SoundModule& module, juce::Colour accent, int, bool)
{
    if (area.getWidth() < 24 || area.getHeight() < 24)
        return;
    paintCachedCardBackground (g, area, accent, false);
    paintModuleTuningGraph (g, area.reduced (8).toFloat(), module.id, stage.tuning, accent);
}

void paintFactoryStageDetailStandIn (juce::Graphics& g, juce::Rectangle<int> area, const SoundModule* module,
                                     juce::Colour accent)
{
    if (module == nullptr || area.getWidth() <= 23 || area.getHeight() <= 27)
        return;
    const auto a = stageKindAccent ((int) module->stage, accent);
    g.setColour (juce::Colour (0xff26262a).withAlpha (0.92f));
    g.fillRoundedRectangle (area.toFloat().reduced (0.5f), 4.0f);
    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.7f));
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 4.0f, 0.5f);

    // The pieces are taken from the top in the order they are seen, and whatever is left becomes
    // the picture.
    auto inner = area.reduced (10, 8);
    auto tile = inner.removeFromTop (juce::jmin (inner.getHeight(), 42));
    paintSelectionCardRect (g, tile, false, a, 0.18f);
    auto row = tile.reduced (8, 3);
    text (g, "Read-only", row.removeFromRight (juce::jmin (row.getWidth(), 65)), juce::Colour (0xff888890), 10.0f, true,
          juce::Justification::centredRight);
    text (g, stageDisplayName (module->stage), row.removeFromTop (juce::jmin (row.getHeight(), 14)), a.withAlpha (0.92f), 9.0f, true);
    text (g, module->name, row, juce::Colour (0xfff0f0f2), 11.0f, true);
    inner.removeFromTop (juce::jmin (inner.getHeight(), 4));
    text (g, "Factory recipe. Choose More > Duplicate to edit.", inner.removeFromTop (juce::jmin (inner.getHeight(), 18)),
          juce::Colour (0xff888890).withAlpha (0.94f), 9.0f, false);
    inner.removeFromTop (juce::jmin (inner.getHeight(), 7));
    // Margins, tile, hint and gaps use 87 px, so the picture appears from an area height of 127
    // px; below that the card ends with the hint line.
    if (inner.getHeight() < 40)
        return;
    paintCachedCardBackground (g, inner, a, false);
    std::vector<TuningParam> params;
    // The graph takes one list, so the groups are joined in order. These are the module's own
    // catalogue values, as there is no user stage to read here.
    for (const auto& group : module->tuningGroups)
        params.insert (params.end(), group.params.begin(), group.params.end());
    const auto graph = getTuningControlAreaBounds (inner);
    if (! graph.isEmpty())
        paintModuleTuningGraph (g, graph.toFloat(), module->id, params, a);
}
} // namespace marivolute::create
