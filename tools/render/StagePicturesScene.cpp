// marivolute-render stage-pictures: every catalogue module's picture at a
// glyph, a badge and a full size through the sound chain's picture chain,
// then the five live views and the bloom response, idle or (--live) fed by a
// snapshot the real Create session copied after the real processor played
// a test signal.

#include "CatalogueChainModule.h"
#include "CreateSceneSupport.h"
#include "RenderCommands.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/LaneRecipe.h"
#include "Create/Stages/BloomResponse.h"
#include "Create/Stages/ModulePartImages.h"
#include "Create/Stages/StageLiveViews.h"
#include "Create/Stages/StageVisual.h"
#include "Processor/PluginProcessor.h"
#include "UI/UiFonts.h"


namespace marivolute::render
{
namespace
{
using namespace marivolute::create;
using R = juce::Rectangle<int>;

// Three module columns of 560 starting at x 20 end at 1700, so 1720 leaves a right margin equal to
// the left one.
constexpr int sheetWidth = 1720;
// A fixed phase goes to each live view and bloom graph, so the animated pictures are drawn at the
// same point on every run.
constexpr float idlePhase = 0.9f;

void caption (juce::Graphics& g, const juce::String& text, R area, bool heading = false)
{
    g.setColour (heading ? CreateStyle::textBright() : CreateStyle::textSecondary());
    g.setFont (marivolute::ui::makeUiFont (heading ? 15.0f : 11.5f, heading));
    g.drawFittedText (text, area, juce::Justification::centredLeft, 1);
}

/** Half a second of a two-tone signal through the processor, analysed, then
    copied through the session as the sound chain copies it. */
CreateLiveAnalysis analyseTestSignal (MarivoluteAudioProcessor& processor, CreateSession& session)
{
    playTwoToneAnalysed (processor, session, 0.8f);
    CreateLiveAnalysis live;
    // The copy lands in a local value before analysis is turned off and the processor releases its
    // resources, so the result depends on neither afterwards.
    session.getAnalyzerSnapshot (live);
    session.setLiveAnalysisEnabled (false);
    processor.releaseResources();
    return live;
}

/** Module cells: a glyph-sized, a badge-sized and a full-sized stage card. */
int paintModules (juce::Graphics& g, int y)
{
    caption (g, "Module pictures through the sound chain: glyph (70 x 56), badge (200 x 82), full (260 x 170)", { 20, y, 1200, 24 }, true);
    y += 32;
    const auto& catalogue = getSoundModuleCatalogue();
    // A cell is 194 tall: 20 for the caption, 170 for the full card and 4 of gap. runStagePictures
    // repeats the 194 in its sheet height, so change both together.
    constexpr int columns = 3, cellWidth = 560, cellHeight = 194;
    for (size_t i = 0; i < catalogue.size(); ++i)
    {
        // Cells fill left to right, then down: index 7 gives column 1 and row 2, so x is 580 and
        // top is y + 388.
        const int x = 20 + (int) (i % columns) * cellWidth;
        const int top = y + (int) (i / columns) * cellHeight;
        const auto module = catalogueChainModule (catalogue[i]);
        const auto accent = stageAccentColour (module.stageName);
        caption (g, module.moduleId, { x, top, 540, 18 });
        const R sizes[] = { { x, top + 20, 70, 56 }, { x + 78, top + 20, 200, 82 }, { x + 286, top + 20, 260, 170 } };
        // A card whose painter returns false gets a red frame instead of stopping the run, so one
        // sheet shows every failure; the exit code is not affected.
        for (const auto& card : sizes)
            if (! paintStageModulePicture (g, card, module, accent))
            {
                g.setColour (juce::Colours::red);
                g.drawRect (card, 2);
            }
    }
    // The row count rounds up so a part-filled last row still takes its height: 40 modules give
    // (40 + 2) / 3 = 14 rows.
    return y + (int) ((catalogue.size() + columns - 1) / columns) * cellHeight + 10;
}

int paintLiveViews (juce::Graphics& g, int y, const CreateLiveAnalysis& live, bool isLive)
{
    caption (g, isLive ? "Live views from the processor's analysis (snapshot through the Create session)"
                       : "Live views without live data (animated from the phase)",
             { 20, y, 1200, 24 }, true);
    y += 32;

    // All five views share this one parameter, set to 0.6 of a maximum of 1.
    const std::vector<SoundChainParam> drive { [] { SoundChainParam p; p.key = "drive"; p.value = 0.6f; p.maximum = 1.0f; return p; }() };
    struct View { const char* key; const char* stage; const char* label; };
    const View views[] = { { "motion_curve", "Movement", "motion_curve" }, { "delay_voice", "Voice", "delay_voice" },
                           { "transfer_curve", "Character", "transfer_curve" }, { "blend_meter", "Output", "blend_meter" },
                           { "spectrum", "Tone", "spectrum (tone modules, 38 x 44 only)" } };
    int x = 20;
    for (const auto& v : views)
    {
        // Only the stage and the visualizer key are filled in, since the parameters travel as a
        // separate argument.
        SoundChainModule m;
        m.stageName = v.stage;
        m.visualizerKey = v.key;
        caption (g, v.label, { x, y, 300, 18 });
        const bool small = juce::String (v.key) == "spectrum";
        paintStageVisual (g, small ? R (x, y + 22, 38, 44) : R (x, y + 22, 320, 180), m, drive, live, idlePhase);
        // The step is the 320 card plus a gap of 16, so the fifth view starts at 1364 and would
        // still fit the sheet at full width.
        x += 336;
    }
    y += 216;

    SoundChainModule bloom;
    bloom.moduleId = "character.bloom";
    bloom.stageName = "Character";
    // The parameters come from the catalogue entry, so the graph follows its values; the id must
    // stay in the catalogue because the lookup is dereferenced directly.
    bloom.params = catalogueChainModule (*findSoundModule ("character.bloom")).params;
    caption (g, "character.bloom: the response graph (620 x 360 and 400 x 260)", { 20, y, 900, 18 });
    paintStageVisual (g, { 20, y + 22, 620, 360 }, bloom, bloom.params, live, idlePhase);
    paintStageVisual (g, { 660, y + 22, 400, 260 }, bloom, bloom.params, live, idlePhase);
    return y + 400;
}

int paintFallbacks (juce::Graphics& g, int y)
{
    caption (g, "Without the part images (vector fallbacks)", { 20, y, 1200, 24 }, true);
    y += 32;
    // This switch is not tied to the graphics context, so it has to be turned back before
    // returning or later pictures would also lack their part images.
    setModulePartImagesHidden (true);
    int x = 20;
    for (const auto* id : { "voice.bbd", "voice.tape", "motion.tape_transport", "output.common" })
    {
        const auto module = catalogueChainModule (*findSoundModule (id));
        paintStageModulePicture (g, { x, y, 300, 170 }, module, stageAccentColour (module.stageName));
        paintStageModulePicture (g, { x, y + 180, 90, 56 }, module, stageAccentColour (module.stageName));
        x += 320;
    }
    setModulePartImagesHidden (false);
    return y + 250;
}
} // namespace

int runStagePictures (const juce::StringArray& arguments)
{
    auto args = arguments;
    const bool live = args.contains ("--live");
    // The flag is taken out first because the option parser below is told about png alone.
    args.removeString ("--live");

    Options options;
    if (! options.parse (args, { "png" }))
        return 2;
    // The comma expression calls fail for its message, then returns 2, the same code as a parse
    // failure.
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    // The folders are declared ahead of the processor and outlive it, as the processor and session
    // end with the inner block.
    TemporaryUserFolders folders ("marivolute-render-stage-pictures");
    CreateLiveAnalysis analysis;
    if (live)
    {
        MarivoluteAudioProcessor processor;
        CreateSession session (processor.getCreateHost());
        analysis = analyseTestSignal (processor, session);
        if (! analysis.valid)
            return fail ("the processor's analysis gave no picture");
    }

    // These terms mirror the steps of the paint functions and allow 14 module rows, which is 42
    // modules. A 43rd would need a fifteenth row, and the number here must grow with it.
    const int height = 32 + 14 * 194 + 10 + 32 + 216 + 400 + 290 + 40;
    juce::Image image (juce::Image::ARGB, sheetWidth, height, true, juce::SoftwareImageType());
    {
        // The inner block ends the graphics context before the image is handed to writePng.
        juce::Graphics g (image);
        g.fillAll (CreateStyle::panelBase());
        int y = 20;
        y = paintModules (g, y);
        y = paintLiveViews (g, y, analysis, live);
        paintFallbacks (g, y);
    }
    return writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
