// marivolute-render stage-detail: the painters of a core detail's lower
// region on one sheet: the macro LFO editor in Draw mode with a node being
// dragged, each stage of a user recipe (banner, tuning picture with a drag
// marker, tuning cards), the factory stage detail, Motion Guard's two forms
// and the tuning card forms.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/LfoNodeEditing.h"
#include "Create/Stages/CoreStageGraphs.h"
#include "Create/Stages/MacroLfoEditor.h"
#include "Create/Stages/MotionGuard.h"
#include "Create/Stages/StageDetailPainters.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingClock.h"
#include "Create/Workspace/PaintingKit.h"
#include "UI/UiFonts.h"

namespace marivolute::render
{
namespace
{
using namespace marivolute::create;
using R = juce::Rectangle<int>;

// Fits the widest row, the three stage columns of paintUserStages: they start at 20, 590 and 1160,
// and the last is 560 wide, so it ends at exactly 1720.
constexpr int detailSheetWidth = 1720;

void detailCaption (juce::Graphics& g, const juce::String& text, R area, bool heading = false)
{
    g.setColour (heading ? CreateStyle::textBright() : CreateStyle::textSecondary());
    g.setFont (marivolute::ui::makeUiFont (heading ? 15.0f : 11.5f, heading));
    g.drawFittedText (text, area, juce::Justification::centredLeft, 1);
}

// The accent depends on both arguments: the recipe's base core gives the family colour, and the
// module's stage kind then turns it into the stage's own.
juce::Colour accentOf (const UserCoreEntry& core, const SoundModule& module)
{
    const auto family = colourFamilyAccent (getChorusCoreInfo (core.baseCore));
    return stageKindAccent ((int) module.stage, family);
}

/** A Draw shape of six nodes on the recipe's macro LFO stage. */
void drawShape (UserCoreEntry& core)
{
    // Writes into component 0, so the recipe must not be empty and must have its macro LFO there.
    // runStageDetail sees to both before it calls this.
    auto& stage = core.recipe.components[0];
    LfoNodes nodes {};
    // Positions rise from 0 to 1, and the first and last heights are both 0.2, so the curve ends
    // at the height it starts from.
    const float xs[] = { 0.0f, 0.16f, 0.34f, 0.55f, 0.78f, 1.0f };
    const float ys[] = { 0.2f, 0.85f, 0.4f, 0.95f, 0.3f, 0.2f };
    for (int i = 0; i < 6; ++i)
        nodes[(size_t) i] = { xs[i], ys[i] };
    writeLfoNodes (stage, nodes, 6);
}

// Like the other section painters, takes the top of its section and returns the top of the next.
// Here that is 30 for the caption plus 420, the 450 in the sheet's height: from 20 it returns 470.
int paintLfoEditors (juce::Graphics& g, int y, const UserCoreEntry& core)
{
    detailCaption (g, "Macro LFO editor, Draw mode, node 3 dragged: 700 x 400 and 320 x 250 editors", { 20, y, 1200, 24 }, true);
    y += 30;
    const auto& stage = core.recipe.components[0];
    const auto& module = *findSoundModule (stage.component);
    const auto accent = accentOf (core, module);
    // The card is larger than the 700 x 400 editor it lies behind, by 6 pixels at each side and 4
    // above and below, so it must be painted first.
    paintCachedCardBackground (g, { 14, y - 4, 712, 408 }, accent.withAlpha (0.2f), false);
    paintMotionPreview (g, { 20, y, 700, 400 }, core, stage, module, accent, 3, true);
    paintMotionPreview (g, { 760, y, 320, 250 }, core, stage, module, accent, 1, false);
    // Motion Guard alone: full form narrow and compact strip.
    detailCaption (g, "Motion Guard: full (219 wide: one column), compact (30 high)", { 1120, y, 560, 18 });
    paintMotionGuard (g, { 1120, y + 24, 219, 150 }, core, stage, accent);
    paintMotionGuard (g, { 1120, y + 190, 560, 30 }, core, stage, accent);
    return y + 420;
}

// Lays the stages out three to a row, starting at component 1 because component 0 is the macro LFO
// already shown above.
int paintUserStages (juce::Graphics& g, int y, const UserCoreEntry& core)
{
    detailCaption (g, "Stages of a user recipe: banner, stage picture (marker on the first value, as while dragged) and "
                "tuning cards, in a 560 x 470 detail",
             { 20, y, 1600, 24 }, true);
    y += 30;
    int x = 20;
    // Counts the stages painted, not the rows; its remainder by 3 tells whether the current row is
    // full.
    int row = 0;
    for (size_t s = 1; s < core.recipe.components.size(); ++s)
    {
        const auto& stage = core.recipe.components[s];
        const auto* module = findSoundModule (stage.component);
        // Skipped before x and row move on, so an unknown module leaves no gap in the grid.
        if (module == nullptr)
            continue;
        const auto accent = accentOf (core, *module);
        const R bounds (x, y, 560, 470);
        const auto L = computeCoreDetailLayout (bounds);
        detailCaption (g, stage.component, { x, y, 560, 18 });
        paintUserStageBanner (g, L.stageBanner, module, accent);
        const auto params = collectStageTuningParams (*module, stage);
        // The first tuning value stands in for the one being dragged; a stage without tuning
        // values passes an empty key.
        const auto key = params.empty() ? juce::String() : params.front().key;
        // A false result means there was no picture for this stage, and the header fills the same
        // area instead.
        if (! paintCoreStageVisual (g, L.visual.toFloat(), core, stage, *module, accent, true, key, nullptr))
            paintUserStageHeader (g, L.visual, module, accent);
        paintUserStageTuning (g, bounds, core, stage, *module, accent);
        x += 570;
        // The third stage makes row 3, so the next starts at x 20, 480 lower: 470 for the detail
        // and 10 between rows.
        if (++row % 3 == 0)
        {
            x = 20;
            y += 480;
        }
    }
    // A full row has already moved y on, so only a partly filled one adds its height. Four stages
    // give 480 from the loop and 480 here; three give 480 from the loop alone.
    return y + (row % 3 == 0 ? 0 : 480);
}

// Shows fixed modules with fixed colours, so this section looks the same whichever core was
// chosen.
int paintFactoryDetails (juce::Graphics& g, int y)
{
    detailCaption (g, "Factory stage detail (read-only): 700 x 380 (picture beside the text) and 420 x 380 (above)",
             { 20, y, 1200, 24 }, true);
    y += 30;
    int x = 20;
    for (const char* id : { "voice.bbd", "character.phase" })
    {
        // The ids must name known modules, as the result is used without a check on the next line.
        const auto* module = findSoundModule (id);
        const auto accent = stageKindAccent ((int) module->stage, juce::Colour (0xff8fb8ff));
        paintFactoryStageDetail (g, { x, y, 700, 380 }, module, accent);
        x += 720;
    }
    paintFactoryStageDetail (g, { 20, y + 400, 420, 380 }, findSoundModule ("tone.vintage"), juce::Colour (0xffe0c070));
    paintFactoryStageDetail (g, { 460, y + 400, 420, 380 }, findSoundModule ("output.common"), juce::Colour (0xffe0c070));
    // Two rows of 380, each with 20 below; with the caption's 30 this is the 830 in the sheet's
    // height.
    return y + 800;
}

int paintCardForms (juce::Graphics& g, int y)
{
    detailCaption (g, "Tuning cards: wide (240 x 42), narrow (140 x 36), one line (140 x 28), small (120 x 20)",
             { 20, y, 1200, 24 }, true);
    y += 30;
    // In each row the first number lies between the other two, as with the LPF's 6000 between 1000
    // and 24000.
    const TuningParam params[] = { { "rateSmoothingMs", "Rate Slew", "ms", 40.0f, 0.0f, 250.0f, {} },
                                   { "depth", "Depth", "", 0.7f, 0.0f, 1.0f, {} },
                                   { "lpfCutoffHz", "LPF", "Hz", 6000.0f, 1000.0f, 24000.0f, {} },
                                   { "greenBloomWetBlend", "Wet Blend", "", 0.48f, 0.0f, 1.0f, {} },
                                   { "compressorThresholdDb", "Threshold", "dB", -12.0f, -60.0f, 0.0f, {} } };
    const R sizes[] = { { 0, 0, 240, 42 }, { 0, 0, 140, 36 }, { 0, 0, 140, 28 }, { 0, 0, 120, 20 } };
    int x = 20;
    for (const auto& p : params)
    {
        int cy = y;
        for (const auto& size : sizes)
        {
            paintTuningControlCards (g, size.withPosition (x, cy), p, juce::Colour (0xff7fd0ff));
            cy += size.getHeight() + 8;
        }
        x += 260;
    }
    // The four cards and their gaps take 42 + 36 + 28 + 20 + 4 x 8 = 158 pixels, rounded up to
    // 160.
    return y + 160;
}
} // namespace

int runStageDetail (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "png", "core" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;
    int coreId = 0;
    if (options.has ("core"))
    {
        // The range also keeps the number within the uint8_t it is cast to below.
        const auto parsed = options.getInt ("core", 0, 16);
        if (! parsed)
            return 2;
        coreId = *parsed;
    }

    TemporaryUserFolders folders ("marivolute-render-stage-detail");
    // The playhead and the limiter meter stand still at one moment.
    ScopedPaintingClock clock ([] { return 4200.0; });
    auto core = UserCoreLibrary::makeRecipeFromFactoryCore ((uint8_t) coreId);
    // The empty test comes first, so component 0 is not read from an empty recipe.
    if (core.recipe.components.empty() || core.recipe.components[0].component != macroLfoModuleId)
    {
        // Cores whose movement is not the macro LFO get one in front for the editor's picture.
        auto lfo = UserCoreLibrary::makeRecipeFromFactoryCore (0).recipe.components[0];
        // The former first component moves to index 1, where paintUserStages still picks it up.
        core.recipe.components.insert (core.recipe.components.begin(), lfo);
    }
    // Only after the insertion, since it changes whatever component 0 is by then.
    drawShape (core);

    // The top margin, then one term or pair per section: LFO editors 450, user stages 30 for the
    // caption and two rows of 480 (up to six stages), factory details 830, tuning cards 200. That
    // makes 2490; a section that grows needs its term changed too.
    const int height = 20 + 450 + 30 + 2 * 480 + 830 + 200;
    juce::Image image (juce::Image::ARGB, detailSheetWidth, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (CreateStyle::panelBase());
        int y = 20;
        y = paintLfoEditors (g, y, core);
        y = paintUserStages (g, y, core);
        y = paintFactoryDetails (g, y);
        paintCardForms (g, y);
    }
    return writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
