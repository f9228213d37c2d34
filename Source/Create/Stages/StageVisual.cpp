/*
 * Chooses and paints the picture for one module of the sound chain. paintStageVisual tries the
 * most specific picture first: the bloom response, then a graph or glyph for the module id, then a
 * generic card picked by visualizer key. The accent comes from the stage name, and params are
 * converted to TuningParam for the tuning graph.
 */
#include "StageVisual.h"

#include "BloomResponse.h"
#include "ModuleGlyphs.h"
#include "ModuleTuningGraph.h"
#include "StageLiveViews.h"
#include "StagePictureKit.h"

#include <algorithm>

namespace marivolute::create
{
juce::Colour stageAccentColour (const juce::String& stageName)
{
    if (stageName == "Movement") return juce::Colour (0xff7fb8ffu);
    if (stageName == "Voice") return juce::Colour (0xff80ef80u);
    if (stageName == "Character") return juce::Colour (0xffff8d8bu);
    if (stageName == "Tone") return juce::Colour (0xffd7bd74u);
    return juce::Colour (0xffd4d4d4u);
}

std::vector<TuningParam> toTuningParams (const std::vector<SoundChainParam>& params)
{
    // Order is kept because stagekit::tuningValue takes the first of several entries with the same
    // key.
    std::vector<TuningParam> tuning;
    tuning.reserve (params.size());
    for (const auto& p : params)
    {
        TuningParam t;
        t.key = p.key;
        t.label = p.name;
        t.unit = p.unit;
        t.value = p.value;
        t.min = p.minimum;
        t.max = p.maximum;
        t.macro = p.macro;
        tuning.push_back (std::move (t));
    }
    return tuning;
}

bool paintStageModulePicture (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& module, juce::Colour accent)
{
    if (module.moduleId.isEmpty())
        return false;

    // Starting at none gives the glyph painter a defined value if the parser writes nothing.
    StageVisualizer visualizer = StageVisualizer::none;
    parseStageVisualizer (module.visualizerKey, visualizer);
    paintStageFrame (g, area, accent);
    paintStageCaption (g, area, module.moduleName);

    const auto tuning = toTuningParams (module.params);
    const juce::Rectangle<int> plot (area.getX() + 12, area.getY() + 24, std::max (0, area.getWidth() - 24),
                                     std::max (0, std::max (0, area.getHeight() - 20) - 14));
    // The glyph is tried only when the tuning graph returns false. By then the frame and caption
    // are painted, whichever result goes back to the caller.
    return paintModuleTuningGraph (g, plot.toFloat(), module.moduleId, tuning, accent)
           || paintVoiceModuleVisual (g, plot.toFloat(), module.moduleId, visualizer, accent, soundChainGlyphSeed);
}

void paintStageVisual (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& module,
                       const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live, float phase)
{
    // Refuses areas under 13 pixels a side, and also huge or far-off ones, so the integer offsets
    // added by the painters cannot overflow.
    if (! stagekit::fitsPicture (area, 13, 13))
        return;

    const auto accent = stageAccentColour (module.stageName);
    if (module.moduleId == "character.bloom")
    {
        paintBloomResponse (g, area, accent, params, live);
        return;
    }
    // This picture reads module.params, while the bloom and transfer painters take the separate
    // params argument.
    if (paintStageModulePicture (g, area, module, accent))
        return;

    // An empty or unknown key ends in the LFO motion card.
    const auto& key = module.visualizerKey;
    if (key == "delay_voice")
        paintDelayVoiceView (g, area, accent, live, phase);
    else if (key == "transfer_curve")
        paintTransferView (g, area, accent, params, live);
    else if (key == "spectrum")
        paintOutputSpectrum (g, area, accent, live, phase);
    else if (key == "blend_meter")
        paintBlendMeterView (g, area, accent, live, phase);
    else
        paintLfoMotionView (g, area, accent, live, phase);
}

int stageVisualMinimumHeight (const juce::String& moduleId) noexcept
{
    // The insets plus 60 are the height at which bloomPlotArea leaves a plot exactly 60 high. Zero
    // means the module sets no minimum.
    return moduleId == "character.bloom" ? BloomPlotInsets::top + 60 + BloomPlotInsets::bottom : 0;
}

juce::Rectangle<int> bloomPlotArea (juce::Rectangle<int> area) noexcept
{
    // Keep these insets in step with stageVisualMinimumHeight, which adds the same top and bottom
    // values. Areas smaller than the insets give an empty plot.
    return { area.getX() + BloomPlotInsets::left,
             area.getY() + BloomPlotInsets::top,
             std::max (0, area.getWidth() - BloomPlotInsets::left - BloomPlotInsets::right),
             std::max (0, area.getHeight() - BloomPlotInsets::top - BloomPlotInsets::bottom) };
}
} // namespace marivolute::create
