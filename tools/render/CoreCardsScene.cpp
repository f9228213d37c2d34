// marivolute-render core-cards: the Cores page's cards (families, factory
// cores of every family, user core recipes and the empty "Your Cores"
// card), the core art with its fallbacks, the visualizer glyphs, engine
// profiles with one and two cores, with and without art, and panel surface
// swatches, on one sheet.

#include "RenderCommands.h"
#include "RenderSupport.h"
#include "WorkspaceFixture.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Workspace/CoreArtwork.h"
#include "Create/Workspace/CoreCards.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/EngineProfilePainting.h"
#include "Create/Workspace/PanelSurface.h"
#include "Processor/PluginProcessor.h"
#include "UI/UiFonts.h"

namespace marivolute::render
{
namespace
{
using namespace marivolute::create;
using R = juce::Rectangle<int>;

// Like the section painters after it, this takes the top of its section and returns the top of the
// next one, so a section that changes its height must change its return value too.
int paintFamilies (juce::Graphics& g, int y, int recipes)
{
    sheetCaption (g, "Family overview (roomy, hovered at sheen 0.5, compact 80 x 80)", { 20, y, 1200, 22 }, true);
    y += 28;
    // Only the card at index 2 is hovered and given a sheen of 0.5; the others pass a negative
    // sheen.
    for (int i = 0; i < 6; ++i)
        paintCoreFamilyCard (g, { 20 + i * 196, y, 188, 150 }, i, recipes, i == 2, i == 2 ? 0.5f : -1.0f);
    y += 160;
    for (int i = 0; i < 6; ++i)
        paintCoreFamilyCard (g, { 20 + i * 96, y, 80, 80 }, i, recipes, false, -1.0f);
    // The recipe count is forced to 0 here, so the empty state of card 5 shows even when the
    // library holds recipes. The compact row ends at 20 + 5 x 96 + 80 = 580, clear of this card.
    paintCoreFamilyCard (g, { 620, y, 188, 150 }, 5, 0, false, -1.0f);
    sheetCaption (g, "Your Cores with no recipe", { 820, y, 200, 22 });
    return y + 166;
}

int paintFamilyGrids (juce::Graphics& g, int y)
{
    sheetCaption (g, "Factory core grids, one row per family (first card selected, second hovered, the last at 80 x 80)",
             { 20, y, 1300, 22 }, true);
    y += 28;
    for (int f = 0; f < getFactoryCoreFamilyCount(); ++f)
    {
        sheetCaption (g, coreFamilyTable[(size_t) f].name, { 20, y, 150, 130 });
        const auto ids = familyCoreIds (f);
        // A row has room for four cards: the fourth ends at 180 + 3 x 150 + 140 = 770, while a
        // fifth would run into the small card at 790.
        for (size_t i = 0; i < ids.size(); ++i)
            paintFactoryCoreCard (g, { 180 + (int) i * 150, y, 140, 130 }, getChorusCoreInfo (ids[i]), i == 0, i == 1, -1.0f);
        // back() requires a family with at least one core. The offsets centre the small cards in
        // the 130 px row: (130 - 80) / 2 = 25 here and (130 - 94) / 2 = 18 for the next.
        paintFactoryCoreCard (g, { 790, y + 25, 80, 80 }, getChorusCoreInfo (ids.back()), false, false, -1.0f);
        paintFactoryCoreCard (g, { 890, y + 18, 96, 94 }, getChorusCoreInfo (ids.back()), false, false, -1.0f);
        y += 140;
    }
    return y + 6;
}

int paintUserCores (juce::Graphics& g, int y, const std::vector<UserCoreEntry>& cores)
{
    sheetCaption (g, "Your Cores: recipe cards (85 x 120, 95 x 93, 96 x 94, 150 x 140 selected, hovered) and the empty card",
             { 20, y, 1300, 22 }, true);
    y += 28;
    if (! cores.empty())
    {
        // The first and the last recipe stand for the whole library; with a single recipe both
        // references name the same entry.
        const auto& a = cores.front();
        const auto& b = cores.back();
        paintUserCoreCard (g, { 20, y, 85, 120 }, a, false, false, -1.0f);
        paintUserCoreCard (g, { 120, y, 95, 93 }, a, false, false, -1.0f);
        paintUserCoreCard (g, { 230, y, 96, 94 }, b, false, false, -1.0f);
        paintUserCoreCard (g, { 340, y, 150, 140 }, a, true, false, -1.0f);
        paintUserCoreCard (g, { 505, y, 150, 140 }, b, false, true, 0.4f);
    }
    else
        sheetCaption (g, "(no recipes: run with --fixture)", { 20, y, 400, 22 });
    // The empty card is drawn whether or not there are recipes, so both states can be compared. It
    // starts 5 px right of the last recipe card, which ends at 655.
    paintEmptyYourCores (g, { 660, y - 12, 400, 150 });
    return y + 156;
}

int paintArtAndGlyphs (juce::Graphics& g, int y)
{
    sheetCaption (g, "Core art in its chip frame (ids 0 to 16), the fallback chip, an unknown family, the visualizer glyphs 0 to 5",
             { 20, y, 1300, 22 }, true);
    y += 28;
    for (int id = 0; id < 17; ++id)
        paintCoreArt (g, { 20.0f + (float) id * 70.0f, (float) y, 64.0f, 64.0f }, getChorusCoreInfo (id));
    y += 74;
    auto none = chorusCoreRegistry[0];
    // A copy of the first registry entry with only its first field changed to 17, one past the ids
    // 0 to 16 painted above. The braces fill the fields by position, so this list must keep the
    // order of the struct.
    const ChorusCoreInfo fallback { 17, none.id, none.displayName, none.macrosLabel, none.profileName, none.description,
                                    none.traits, none.fadeClass, none.wetLatencySamples, none.tuningFamily, none.create };
    paintCoreArt (g, { 20.0f, (float) y, 96.0f, 96.0f }, fallback);
    paintFamilyArt (g, { 130.0f, (float) y, 96.0f, 96.0f }, "NO SUCH FAMILY");
    for (int kind = 0; kind <= 5; ++kind)
    {
        // The box is 56 px high and starts 20 px down, which centres it beside the 96 px art: (96
        // - 56) / 2 = 20.
        const juce::Rectangle<float> box (250.0f + (float) kind * 90.0f, (float) y + 20.0f, 80.0f, 56.0f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRoundedRectangle (box, 4.0f);
        paintVisualizerGlyph (g, box.reduced (8.0f), kind, juce::Colour (0xff6bdc78), 2);
    }
    return y + 110;
}

int paintProfiles (juce::Graphics& g, int y, const std::vector<CreateEngineListItem>& engines)
{
    sheetCaption (g, "Engine profiles: 700 x 400 (two cores with user art, a factory engine), 400 x 260 and 360 x 200 (one core)",
             { 20, y, 1300, 22 }, true);
    y += 28;
    // These point into engines, which stays unchanged while they are in use. Each keeps the first
    // match in list order, and null means that the list has no such engine.
    const CreateEngineListItem* user = nullptr;
    const CreateEngineListItem* oneCore = nullptr;
    const CreateEngineListItem* factory = nullptr;
    for (const auto& e : engines)
    {
        if (! e.isFactory && ! e.oneCore && user == nullptr)
            user = &e;
        if (e.oneCore && oneCore == nullptr)
            oneCore = &e;
        if (e.isFactory && factory == nullptr)
            factory = &e;
    }
    // Where a kind is missing the first engine stands in, here and twice below, so engines must
    // not be empty.
    if (user == nullptr)
        user = &engines.front();
    CreateEngineListItem single = oneCore != nullptr ? *oneCore : engines.front();
    single.oneCore = true;

    paintEngineProfileCard (g, { 20, y, 700, 400 }, *user);
    paintEngineProfileCard (g, { 740, y, 640, 400 }, factory != nullptr ? *factory : engines.front());
    y += 410;
    paintEngineProfileCard (g, { 20, y, 400, 260 }, single);
    paintEngineProfileCard (g, { 440, y, 360, 200 }, single);
    return y + 270;
}

void paintSurfaces (juce::Graphics& g, int y)
{
    sheetCaption (g, "Panel surface swatches: 300 x 180 at scale 1, 0.5 and 2, and 120 x 80", { 20, y, 1300, 22 }, true);
    y += 28;
    int x = 20;
    for (float scale : { 1.0f, 0.5f, 2.0f })
    {
        // The three swatches have the same size and differ only in scale, so a visible difference
        // comes from scale alone. After the loop x is 20 + 3 x 320 = 980, where the small swatch
        // goes.
        auto spec = coreDetailSurfaceSpec ({ (float) x, (float) y, 300.0f, 180.0f });
        spec.scale = scale;
        paintPanelSurface (g, spec);
        x += 320;
    }
    paintPanelSurface (g, coreDetailSurfaceSpec ({ (float) x, (float) y, 120.0f, 80.0f }));
}
} // namespace

int runCoreCards (const juce::StringArray& arguments)
{
    LibrarySheet sheet;
    // open has to succeed first, because it provides the options and engines read below. A code
    // other than 0 ends the command with that code.
    if (const int code = sheet.open (arguments, "marivolute-render-core-cards"); code != 0)
        return code;
    const auto& options = sheet.options;
    // A reference into sheet, which therefore has to stay alive until the painting is done.
    auto& engines = sheet.engines;
    const auto cores = UserCoreLibrary::loadAll();

    // The height is fixed and does not follow the sections; each factory family adds 140 px
    // through paintFamilyGrids.
    juce::Image image (juce::Image::ARGB, 1400, 2300, true, juce::SoftwareImageType());
    paintWithArtPreviews (image, [&] (juce::Graphics& g) {
        g.fillAll (CreateStyle::panelBase());
        // y is local to the callback, so a repeated call would lay the sheet out from the top
        // again. The section painters have to run in this order, since each starts where the one
        // before ended.
        int y = 16;
        y = paintFamilies (g, y, (int) cores.size());
        y = paintFamilyGrids (g, y);
        y = paintUserCores (g, y, cores);
        y = paintArtAndGlyphs (g, y);
        y = paintProfiles (g, y, engines);
        paintSurfaces (g, y);
    });
    return writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
