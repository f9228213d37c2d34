/*
 * Prepares the engine library that render scenes draw from, and optionally fills it with known
 * content. LibrarySheet::open parses the options, sets up the folders, builds the processor, runs
 * the fixture if asked, and only then opens a session and lists the engines, so the list includes
 * what the fixture saved. The fixture generates small pictures, imports them as user assets, and
 * hangs them on two engines, one of which ends up with a missing picture. Fixture steps report
 * failure as text, where an empty string means success; open turns that into an exit code.
 */
#include "WorkspaceFixture.h"

#include "Assets/UserAssetStore.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Model/LfoNodeEditing.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/PluginProcessor.h"
#include "UI/UiFonts.h"

#include <juce_graphics/juce_graphics.h>

namespace marivolute::render
{
namespace
{
/** A small generated picture, distinct per seed so each is its own asset. */
juce::File writeArt (const juce::String& name, int width, int height, juce::Colour colour, int seed)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        const auto area = image.getBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), area.getTopLeft(), colour.darker (0.8f),
                                                 area.getBottomRight(), false));
        // Square sizes become discs and the rest rounded panels, so a 96 x 96 knob is a circle
        // inset by 5.76 on each side.
        if (width == height)
            g.fillEllipse (area.reduced (area.getWidth() * 0.06f));
        else
            g.fillRoundedRectangle (area.reduced (2.0f), 8.0f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        // The printed seed keeps the pixels different even for two pictures of equal size and
        // colour.
        g.drawText (juce::String (seed), area, juce::Justification::centred);
    }
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".png");
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return {};
    // A juce::FileOutputStream opens an existing file at its end, so it is rewound and truncated
    // to replace a picture left by an earlier run instead of appending to it.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

juce::String importArt (const juce::String& name, const juce::String& role, int width, int height, juce::Colour colour,
                        int seed, marivolute::EngineAssetRef& ref)
{
    const auto file = writeArt (name, width, height, colour, seed);
    if (file == juce::File())
        return "could not write " + name;
    // Clears whatever the caller's reference held, so the importer starts from the role alone.
    ref = {};
    ref.role = role;
    const auto result = marivolute::importUserAsset (file, ref);
    return result.failed() ? result.getErrorMessage() : juce::String();
}
} // namespace

juce::String WorkspaceFixture::fill (MarivoluteAudioProcessor& processor)
{
    auto* library = processor.getCustomEngineManager();
    if (library == nullptr)
        return "the processor has no engine library";

    // One asset of each group.
    struct Art { const char* name; const char* role; int w, h; juce::uint32 colour; };
    // The order matters: the engines below take refs[5], the cover, and refs[1], the rate knob, by
    // position.
    const Art art[] = {
        { "Fixture Panel", "background_off", 280, 145, 0xff3d6b8c }, { "Fixture Rate", "rate_knob", 96, 96, 0xff7fb86b },
        { "Fixture Mix", "mix_knob", 96, 96, 0xffc58a4a },           { "Fixture Switch", "hq_switch_off", 64, 64, 0xff9a6bc5 },
        { "Fixture Thumb", "slider_thumb", 40, 96, 0xffc5c56b },     { "Fixture Cover", "engine_thumbnail", 128, 128, 0xffd0506b },
    };
    std::vector<marivolute::EngineAssetRef> refs;
    int seed = 1;
    for (const auto& a : art)
    {
        marivolute::EngineAssetRef ref;
        if (auto error = importArt (a.name, a.role, a.w, a.h, juce::Colour (a.colour), seed++, ref); error.isNotEmpty())
            return error;
        refs.push_back (ref);
    }

    // This picture is imported like the others so that it gets a valid id and file; the file is
    // removed further down.
    marivolute::EngineAssetRef doomed;
    if (auto error = importArt ("Fixture Lost Mix", "mix_knob", 96, 96, juce::Colour (0xff6b9ac5), seed++, doomed);
        error.isNotEmpty())
        return error;

    twoCoreEngine = library->createEngine ("Fixture Two Core");
    if (auto* engine = library->findEngine (twoCoreEngine))
    {
        // Different cores with the HQ control visible make this the two core case; the other
        // engine sets both to 9 and hides the control.
        engine->nqCore = 3;
        engine->hqCore = 8;
        engine->visual.hq_control_hidden = false;
        engine->visual.background_set = 1;
        engine->visual.assets.push_back (refs[5]); // its own thumbnail
        engine->visual.assets.push_back (refs[1]);
    }
    oneCoreEngine = library->createEngine ("Fixture One Core");
    if (auto* engine = library->findEngine (oneCoreEngine))
    {
        engine->nqCore = engine->hqCore = 9;
        engine->visual.hq_control_hidden = true;
        engine->visual.background_set = 2;
        engine->visual.assets.push_back (doomed);
    }
    if (! library->saveEngine (twoCoreEngine) || ! library->saveEngine (oneCoreEngine))
        return "could not save the fixture engines";

    // Deleting comes after both engines are saved, so the one core engine keeps its reference
    // while the PNG behind it is gone. The id is kept so callers can find the missing asset.
    if (! marivolute::getUserAssetFile (doomed).deleteFile())
        return "could not delete the fixture's lost PNG";
    missingAssetId = doomed.id;

    for (const auto& [core, name] : { std::pair<int, const char*> { 4, "Fixture Warm Recipe" }, { 10, "Fixture Grain Recipe" } })
    {
        auto entry = UserCoreLibrary::makeRecipeFromFactoryCore ((uint8_t) core);
        entry.name = name;
        // The warm recipe's macro LFO draws a shape of its own (six nodes).
        if (! entry.recipe.components.empty() && entry.recipe.components[0].component == "motion.macro_lfo")
        {
            LfoNodes nodes {};
            // x rises from 0 to 1, and the first and last y are both 0.2, so the shape meets
            // itself when it repeats. The count of 6 given to writeLfoNodes must match these
            // arrays.
            const float xs[] = { 0.0f, 0.16f, 0.34f, 0.55f, 0.78f, 1.0f };
            const float ys[] = { 0.2f, 0.85f, 0.4f, 0.7f, 0.3f, 0.2f };
            for (size_t i = 0; i < 6; ++i)
                nodes[i] = { xs[i], ys[i] };
            writeLfoNodes (entry.recipe.components[0], nodes, 6);
        }
        if (const auto result = UserCoreLibrary::saveUserCore (entry); result.failed())
            return result.getErrorMessage();
    }
    return {};
}

// Changes the caller's list: the flag is removed because the option parser in open accepts only
// png and pack.
bool takeFixtureFlag (juce::StringArray& args)
{
    const bool has = args.contains ("--fixture");
    args.removeString ("--fixture");
    return has;
}
} // namespace marivolute::render

namespace marivolute::render
{
int LibrarySheet::open (const juce::StringArray& arguments, const juce::String& folderName)
{
    auto args = arguments;
    const bool withFixture = takeFixtureFlag (args);
    if (! options.parse (args, { "png", "pack" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    // The pack and user folders are set before the processor is constructed, so its start-up and
    // the fixture's imports run with them in place.
    usePackFolder (options.get ("pack"));
    folders = std::make_unique<TemporaryUserFolders> (folderName);
    processor = std::make_unique<MarivoluteAudioProcessor>();
    if (withFixture)
        if (const auto error = WorkspaceFixture().fill (*processor); error.isNotEmpty())
            return fail ("the fixture could not be made: " + error);

    session = std::make_unique<CreateSession> (processor->getCreateHost());
    engines = session->listLibraryEngines();
    // Callers may rely on at least one engine after success; the card grid takes an index modulo
    // the list size.
    if (engines.empty())
        return fail ("the library lists no engine");
    return 0;
}

// Allows two lines, so a long label can wrap in a narrow box. The colour and font stay set on g
// afterwards.
void sheetCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool heading)
{
    g.setColour (heading ? CreateStyle::textBright() : CreateStyle::textSecondary());
    g.setFont (marivolute::ui::makeUiFont (heading ? 15.0f : 11.5f, heading));
    g.drawFittedText (text, area, juce::Justification::centredLeft, 2);
}
} // namespace marivolute::render
