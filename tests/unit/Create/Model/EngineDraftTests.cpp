/*
 * Checks how a draft is made from a factory engine or a library record, written back into a
 * record, cloned and turned into JSON text. Sound settings live in two places, the lanes and the
 * tuning blocks, and much of the testing is about which one wins when they differ. The JSON text
 * serves as the measure of equality: the clone test shows that a range of edits change it, and the
 * library test then uses it to compare a draft with its reloaded copy. Tests that need the
 * faceplate or a library run on the processor fixture; the others build drafts and records
 * directly.
 */
#include "Create/Model/EngineDraft.h"
#include "Create/Model/EngineDraftJson.h"
#include "Engines/AssetSets.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/ProcessorFixture.h"

#include <functional>

using namespace marivolute;

namespace
{
// Keeps order and duplicates, so comparing two results checks the sequence of roles and not just
// which ones occur.
std::vector<juce::String> roles (const std::vector<EngineAssetRef>& refs)
{
    std::vector<juce::String> result;
    for (const auto& r : refs)
        result.push_back (r.role);
    return result;
}

// Goes through JSON so that all the fields assetRefsToVar writes are compared at once and a
// failure prints both lists.
void expectSameRefs (const std::vector<EngineAssetRef>& a, const std::vector<EngineAssetRef>& b)
{
    EXPECT_EQ (juce::JSON::toString (assetRefsToVar (a)), juce::JSON::toString (assetRefsToVar (b)));
}
} // namespace

//==============================================================================
class EngineDraftMakers : public ProcessorTest
{
};

// Families 0 to 4 load the factory record of that index, 5 and above give a blank draft, and a
// negative one has no record to load. In all these cases the defaults come from the current
// front-panel values.
TEST_F (EngineDraftMakers, FactoryAndBlankDrafts)
{
    // Front-panel values that no factory record stores.
    setParam ("rate", 3.3f);
    setParam ("depth", 0.81f);
    setParam ("offset", 33.0f);
    setParam ("mix", 0.27f);
    // Stored defaults are tuned values, as presets apply them.
    const auto current = captureProcessorDefaults (processor->getCreateHost());
    EXPECT_EQ (current.rate, processor->mapToTunedValue ("rate", param ("rate")));
    EXPECT_EQ (current.depth, processor->mapToTunedValue ("depth", param ("depth")));
    EXPECT_EQ (current.offset, processor->mapToTunedValue ("offset", param ("offset")));
    // Guards the checks below: if the captured mix equalled the built-in default, a draft that
    // ignored the faceplate would pass unnoticed.
    EXPECT_NE (current.mix, EngineDefaultValues().mix);

    auto* library = processor->getCustomEngineManager();
    ASSERT_NE (library, nullptr);

    // loadedFrom is the factory record the draft should have been read from, or -1 for none. It is
    // kept apart from factoryIndex because family -3 reports index 0 and a factory origin without
    // any record behind it.
    struct Row { int family; const char* name; int factoryIndex; EngineDraftOrigin origin; int loadedFrom; };
    const Row rows[] = {
        { 0, "Green Custom", 0, EngineDraftOrigin::factoryEngine, 0 },
        { 1, "Blue Custom", 1, EngineDraftOrigin::factoryEngine, 1 },
        { 2, "Red Custom", 2, EngineDraftOrigin::factoryEngine, 2 },
        { 3, "Purple Custom", 3, EngineDraftOrigin::factoryEngine, 3 },
        { 4, "Black Custom", 4, EngineDraftOrigin::factoryEngine, 4 },
        { 5, "New Engine", -1, EngineDraftOrigin::newEngine, -1 },
        { 9, "New Engine", -1, EngineDraftOrigin::newEngine, -1 },
        { -3, "New Engine", 0, EngineDraftOrigin::factoryEngine, -1 }, // no record for it
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.family);
        const auto draft = makeDraftFromFactoryEngine (processor->getCreateHost(), r.family);
        EXPECT_EQ (draft->name, r.name);
        // Holds for the blank drafts as well, so factoryDerived cannot be used to tell a new
        // engine from a factory one; origin does that.
        EXPECT_TRUE (draft->factoryDerived);
        EXPECT_TRUE (draft->unsaved);
        EXPECT_EQ (draft->factoryIndex, r.factoryIndex);
        EXPECT_EQ (draft->origin, r.origin);

        if (r.loadedFrom >= 0)
        {
            const auto& record = *library->getFactoryEngine (r.loadedFrom);
            EXPECT_EQ (draft->sourceEngineId, record.id);
            EXPECT_EQ (draft->nqCore, record.nqCore);
            EXPECT_EQ (draft->hqCore, record.hqCore);
            EXPECT_EQ (draft->visual.rate_knob_sprite, record.visual.rate_knob_sprite);
        }
        else
        {
            EXPECT_TRUE (draft->sourceEngineId.isNull());
        }

        // Blank drafts have a fixed look of their own. Family -3 is not checked here, although it
        // is also named New Engine.
        if (r.family >= 5)
        {
            const auto& v = draft->visual;
            EXPECT_EQ (v.rate_knob_sprite, 20);
            EXPECT_EQ (v.depth_knob_sprite, 21);
            EXPECT_EQ (v.offset_knob_sprite, 22);
            EXPECT_EQ (v.width_knob_sprite, 23);
            EXPECT_EQ (v.mix_knob_sprite, 5);
            EXPECT_EQ (v.background_set, 5);
            EXPECT_EQ (v.slider_thumb_sprite, 0);
            EXPECT_EQ (v.accent_colour.getARGB(), 0xfff0f0f0u);
            EXPECT_EQ (v.value_text_colour.getARGB(), 0xff303030u);
        }

        // The art is rebuilt from the visual's factory art, whatever the record carried.
        expectSameRefs (draft->assets, completeAssetRefs (draft->visual, factoryAssetRefsForVisual (draft->visual)));
        // The draft holds the asset list twice, once directly and once inside the visual, and the
        // two must agree after a draft is made.
        expectSameRefs (draft->visual.assets, draft->assets);

        // Defaults come from the faceplate, not from the record.
        EXPECT_EQ (draft->defaults.rate, current.rate);
        EXPECT_EQ (draft->defaults.depth, current.depth);
        EXPECT_EQ (draft->defaults.offset, current.offset);
        EXPECT_EQ (draft->defaults.mix, current.mix);
        EXPECT_EQ (draft->defaults.hq, current.hq);

        // The core number is also held twice. lanes[0] belongs to nqCore with its lane flag false,
        // lanes[1] to hqCore with the flag true.
        EXPECT_EQ (draft->lanes[0].core, draft->nqCore);
        EXPECT_FALSE (draft->lanes[0].lane);
        EXPECT_EQ (draft->lanes[1].core, draft->hqCore);
        EXPECT_TRUE (draft->lanes[1].lane);
    }
}

TEST (EngineDraft, ConstructorDefaults)
{
    const EngineDraft a, b;
    // Each constructed draft gets its own id, whereas a clone keeps the id of its source, as the
    // clone test expects.
    EXPECT_NE (a.draftId, b.draftId);
    EXPECT_TRUE (a.sourceEngineId.isNull());
    EXPECT_EQ (a.name, "New Engine");
    EXPECT_EQ (a.origin, EngineDraftOrigin::newEngine);
    EXPECT_EQ (a.lanes[0].components.size(), 5u);
    EXPECT_EQ (a.lanes[1].components[1].component, "voice.lagrange5");
    // Only the roles and their order are compared here, not the other fields of the refs.
    EXPECT_EQ (roles (a.assets), roles (factoryAssetRefsForVisual (a.visual)));
    EXPECT_TRUE (a.visual.assets.empty()); // the constructor does not sync
}

//==============================================================================
namespace
{
// Builds a record whose tuning blocks and stored lanes disagree on purpose. bbdStages is 512 in
// the block and 2000 in the lane, and the flange rate is 2.5 against 4, so a test can tell which
// source a value came from.
CustomEngineDefinition makeRecord (bool withLanes)
{
    CustomEngineDefinition record;
    record.name = "Stored";
    record.description = "d";
    // The first two tags differ only in case and the third has stray spaces; makeProfileTagList
    // leaves two of the three.
    record.tags = { "Warm", "warm", " Wide  Stereo " };
    record.nqCore = 4;
    record.hqCore = 14;
    record.nqTuning->set (EngineInternals::bbdStages, 512.0f);
    record.nqTuning->set (EngineInternals::saturationDriveScale, 6.0f);
    record.hqTuning->set (EngineInternals::facelessFlangeRateHz, 2.5f);
    // Filled by position: the first value is hasDefaults, the second the rate, the fourth the
    // offset and the last hq. Reordering the fields would silently change what the tests read
    // back.
    record.defaultPreset = { true, 2.0f, 0.3f, 45.0f, 1.5f, 0.2f, 0.9f, true };

    if (withLanes)
    {
        // Starts from the lane defaults and changes one value, so the drive scale of 6 set in the
        // block above is not in the lanes.
        auto nq = makeDefaultLane (4, false);
        nq.setTuningValue ("nq.voice.bbd", "bbdStages", 2000.0f);
        auto hq = makeDefaultLane (14, true);
        hq.setTuningValue ("hq.movement.flange_lfo", "facelessFlangeRateHz", 4.0f);
        record.lanes = writeLanesJson (nq, hq);
    }
    return record;
}
} // namespace

// Values flow one way or the other: a record without lanes fills its lanes from the tuning blocks,
// and a record with lanes overwrites the blocks from the lanes.
TEST (EngineDraft, LoadingARecord)
{
    const auto record = makeRecord (false);
    const auto draft = makeDraftFromLibraryRecord (record);
    EXPECT_EQ (draft->sourceEngineId, record.id);
    EXPECT_FALSE (draft->factoryDerived);
    // A draft read from the library matches its record, so it starts as saved, unlike one made
    // from a factory engine.
    EXPECT_FALSE (draft->unsaved);
    EXPECT_EQ (draft->origin, EngineDraftOrigin::libraryEngine);
    EXPECT_EQ (draft->name, "Stored");
    EXPECT_EQ (draft->tags, makeProfileTagList (record.tags));
    EXPECT_EQ (draft->tags.size(), 2u);
    EXPECT_EQ (draft->defaults.rate, 2.0f);
    EXPECT_TRUE (draft->defaults.hq);

    // Without stored lanes the lanes take the record's tuning.
    EXPECT_EQ (draft->lanes[0].getTuningValue ("nq.voice.bbd", "bbdStages", 0.0f), 512.0f);
    EXPECT_EQ (draft->lanes[0].getTuningValue ("nq.character.drive", "saturationDriveScale", 0.0f), 6.0f);
    EXPECT_EQ (draft->lanes[1].getTuningValue ("hq.movement.flange_lfo", "facelessFlangeRateHz", 0.0f), 2.5f);
    EXPECT_EQ (draft->nqTuning->get (EngineInternals::bbdStages), 512.0f);

    // With stored lanes the lanes' values go into the blocks.
    const auto withLanes = makeDraftFromLibraryRecord (makeRecord (true));
    // The lanes replace 512 with 2000 and 2.5 with 4. They also replace values nobody edited: the
    // block's drive scale of 6 gives way to the lanes' default of 3.
    EXPECT_EQ (withLanes->nqTuning->get (EngineInternals::bbdStages), 2000.0f);
    EXPECT_EQ (withLanes->hqTuning->get (EngineInternals::facelessFlangeRateHz), 4.0f);
    EXPECT_EQ (withLanes->nqTuning->get (EngineInternals::saturationDriveScale), 3.0f); // the lanes' default
}

// Loading takes the core and the lane flag from the record and not from the stored lanes. Core 9
// becomes 4, core 0 becomes 14, and both flags flip. The ids are left alone, so an "hq." id can
// sit in lane 0 and its prefix does not tell which lane a component is in.
TEST (EngineDraft, StoredLanesFollowTheRecordsCores)
{
    auto record = makeRecord (false);
    auto wrongNq = makeDefaultLane (9, true);  // another core, the other lane
    auto wrongHq = makeDefaultLane (0, false);
    record.lanes = writeLanesJson (wrongNq, wrongHq);

    const auto draft = makeDraftFromLibraryRecord (record);
    EXPECT_EQ (draft->lanes[0].core, 4);
    EXPECT_FALSE (draft->lanes[0].lane);
    EXPECT_EQ (draft->lanes[1].core, 14);
    EXPECT_TRUE (draft->lanes[1].lane);
    // Component ids stay as they were read.
    EXPECT_EQ (draft->lanes[0].components[0].id, "hq.movement.macro_lfo");
    EXPECT_EQ (draft->lanes[1].components[0].id, "nq.movement.macro_lfo");
}

TEST (EngineDraft, WritingIntoARecord)
{
    auto draft = makeDraftFromLibraryRecord (makeRecord (true));
    // An empty name and an empty asset list are both filled in on writing, as New Engine and as
    // the complete factory set, so the record never stores these gaps.
    draft->name = "";
    draft->assets.clear();
    // Changes only the lane, not the draft's tuning block. The value can reach the record's block
    // only if writing applies the lanes.
    draft->lanes[0].setTuningValue ("nq.tone.vintage", "tapeToneMinHz", 15000.0f);

    CustomEngineDefinition record;
    // These fields and the id belong to the record. Writing a draft must leave them alone, so they
    // are given values that a reset would change.
    record.isFactory = true;
    record.factoryIndex = 3;
    record.knobTheme = 2;
    const auto id = record.id;
    draft->writeToLibraryRecord (record);

    EXPECT_EQ (record.id, id);
    EXPECT_TRUE (record.isFactory);
    EXPECT_EQ (record.factoryIndex, 3);
    EXPECT_EQ (record.knobTheme, 2);
    EXPECT_EQ (record.name, "New Engine");
    EXPECT_EQ (record.nqCore, 4);
    EXPECT_EQ (record.hqCore, 14);
    EXPECT_TRUE (record.defaultPreset.hasDefaults);
    EXPECT_EQ (record.defaultPreset.offset, 45.0f);
    EXPECT_EQ (record.lanes["schema"].toString(), "create-lanes-v1");
    expectSameRefs (record.visual.assets, completeAssetRefs (record.visual, factoryAssetRefsForVisual (record.visual)));
    // The lanes' values reach the record's blocks.
    EXPECT_EQ (record.nqTuning->get (EngineInternals::tapeToneMinHz), 15000.0f);
    EXPECT_EQ (record.nqTuning->get (EngineInternals::bbdStages), 2000.0f);
}

//==============================================================================
TEST (EngineDraft, ClonesAreIndependentAndEveryEditShowsInTheText)
{
    const auto source = makeDraftFromLibraryRecord (makeRecord (true));
    // Taken once before any clone exists, so each edit is measured against the untouched source.
    const auto sourceText = draftJsonText (*source);

    struct Edit { const char* what; std::function<void (EngineDraft&)> apply; };
    // The edits reach plain fields, lists, lane components, the visual and a tuning block behind a
    // pointer. The last kind matters most for clone(): copying only the pointer would leave both
    // drafts sharing one block.
    const Edit edits[] = {
        { "name", [] (EngineDraft& d) { d.name = "Other"; } },
        { "description", [] (EngineDraft& d) { d.description = "x"; } },
        { "tag", [] (EngineDraft& d) { d.tags.push_back ("Dark"); } },
        { "Core 1", [] (EngineDraft& d) { d.nqCore = 5; } },
        { "Core 2", [] (EngineDraft& d) { d.hqCore = 0; } },
        { "lane value", [] (EngineDraft& d) { d.lanes[1].setTuningValue ("hq.tone.common", "lpfCutoffHz", 9000.0f); } },
        { "lane module", [] (EngineDraft& d) { d.lanes[0].replaceComponentModule ("nq.voice.bbd", "voice.cubic"); } },
        { "LFO shape", [] (EngineDraft& d) { d.lanes[0].setTuningValue ("nq.movement.macro_lfo", "lfoNode02Y", 0.1f); } },
        { "tuning field", [] (EngineDraft& d) { d.hqTuning->set (EngineInternals::hpfQ, 2.0f); } },
        { "accent colour", [] (EngineDraft& d) { d.visual.accent_colour = juce::Colour (0xff112233); } },
        { "control offset", [] (EngineDraft& d) { d.visual.mix_control_offset_y = 4; } },
        { "control hidden", [] (EngineDraft& d) { d.visual.hq_control_hidden = true; } },
        { "text scale", [] (EngineDraft& d) { d.visual.color_value_text_size_scale = 1.25f; } },
        { "value offset", [] (EngineDraft& d) { d.visual.mix_value_offset_y = -3; } },
        { "asset ref", [] (EngineDraft& d) { d.assets[0].index += 1; } },
        { "default value", [] (EngineDraft& d) { d.defaults.width = 0.5f; } },
        { "default hq", [] (EngineDraft& d) { d.defaults.hq = ! d.defaults.hq; } },
    };

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        auto copy = source->clone();
        EXPECT_EQ (copy->draftId, source->draftId);
        // The copy has to start out equal, otherwise a difference after the edit would prove
        // nothing.
        ASSERT_EQ (draftJsonText (*copy), sourceText);

        e.apply (*copy);
        // The first check shows that the text carries the edited field; the second shows that the
        // copy shares no state with the source.
        EXPECT_NE (draftJsonText (*copy), sourceText);
        EXPECT_EQ (draftJsonText (*source), sourceText);
    }
}

TEST (EngineDraftJson, DefaultPresetAndCores)
{
    EngineDraft draft;
    const auto parsed = juce::JSON::parse (draftJsonText (draft));

    // Properties keep their insertion order, so comparing these lists checks the order of the keys
    // too. The value passed in must be a JSON object, as its pointer is used without a check.
    auto keys = [] (const juce::var& v)
    {
        juce::StringArray k;
        for (const auto& p : v.getDynamicObject()->getProperties())
            k.add (p.name.toString());
        return k;
    };

    // The text has to stay on one line.
    EXPECT_FALSE (draftJsonText (draft).containsChar ('\n'));
    EXPECT_EQ (keys (parsed), juce::StringArray ({ "schema_version", "type", "engine_def", "default_preset", "assets" }));
    EXPECT_EQ (parsed["schema_version"].toString(), "1.0");
    EXPECT_EQ (parsed["type"].toString(), "engine");
    EXPECT_EQ (keys (parsed["engine_def"]), juce::StringArray ({ "name", "description", "profile", "nq_core", "hq_core", "visual",
                                                                 "nq_tuning", "hq_tuning", "lanes" }));

    const auto preset = parsed["default_preset"];
    EXPECT_EQ (keys (preset), juce::StringArray ({ "color", "depth", "hq", "mix", "name", "offset", "rate", "width" }));
    EXPECT_EQ ((double) preset["color"], 50.0);
    EXPECT_EQ ((double) preset["depth"], 50.0);
    EXPECT_FALSE ((bool) preset["hq"]);
    EXPECT_EQ ((double) preset["mix"], 50.0);
    EXPECT_EQ (preset["name"].toString(), "New Engine Init");
    EXPECT_EQ ((double) preset["offset"], 90.0);
    // The rate is held as a float, so the expected value is widened from 0.65f; a plain 0.65 is a
    // different double and would not compare equal.
    EXPECT_EQ ((double) preset["rate"], (double) 0.65f);
    EXPECT_EQ ((double) preset["width"], 100.0);

    // The text shows an empty name as it is, unlike writing to a record, which puts in New Engine.
    // The preset name adds " Init" to it, so only that suffix is left.
    draft.name = "";
    // Both 17 and 200 come out as lagrange3, so an unusable core number still gives a valid core
    // name.
    draft.nqCore = 17;
    draft.hqCore = 200;
    const auto renamed = juce::JSON::parse (draftJsonText (draft));
    EXPECT_EQ (renamed["engine_def"]["name"].toString(), "");
    EXPECT_EQ (renamed["default_preset"]["name"].toString(), " Init");
    EXPECT_EQ (renamed["engine_def"]["nq_core"].toString(), "lagrange3");
    EXPECT_EQ (renamed["engine_def"]["hq_core"].toString(), "lagrange3");

    // A draft whose asset list lacks roles still shows the complete set.
    draft.assets.clear();
    // The first list was written while the draft still had its refs, the second after they were
    // cleared. Both are parsed and printed again, so only content can differ.
    EXPECT_EQ (juce::JSON::toString (renamed["assets"]), juce::JSON::toString (juce::JSON::parse (draftJsonText (draft))["assets"]));
}

// The first 29 keys have a fixed order of their own and the other 76 follow the order of the
// store, 105 in all. Adding a key to the visual means updating these counts, and the leading list
// as well if it belongs there.
TEST (EngineDraftJson, VisualKeysAndColours)
{
    CustomEngineVisual visual;
    visual.accent_colour = juce::Colour (0xffff8d8b);
    // Small values show that colours are always written as eight hex digits, alpha first, with
    // leading zeros kept: 0x00000001 becomes "00000001".
    visual.value_text_colour = juce::Colour (0x0a0b0c0d);
    visual.rate_value_colour = juce::Colour (0x00000001);

    const auto json = writeCustomEngineVisualJson (visual);
    const auto& props = json.getDynamicObject()->getProperties();
    // Stops here on a different count, since the checks below read keys by position up to index
    // 104.
    ASSERT_EQ (props.size(), 105);

    const char* leading[] = {
        "accent_colour", "background_set", "depth_knob_sprite", "mix_knob_sprite", "offset_knob_sprite", "rate_knob_sprite",
        "slider_thumb_sprite", "value_text_colour", "value_text_font_id", "value_text_size_scale", "value_text_bold",
        "rate_value_text_font_id", "depth_value_text_font_id", "offset_value_text_font_id", "width_value_text_font_id",
        "color_value_text_font_id", "mix_value_text_font_id", "rate_value_text_size_scale", "depth_value_text_size_scale",
        "offset_value_text_size_scale", "width_value_text_size_scale", "color_value_text_size_scale",
        "mix_value_text_size_scale", "width_knob_sprite", "canvas_shape_id", "canvas_shape_label", "canvas_width",
        "canvas_height", "canvas_custom",
    };
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ (props.getName (i).toString(), leading[i]) << i;

    // From key 30 on, the store's order; no asset list.
    juce::DynamicObject stored;
    // Writes the same visual the way the store does. Taking out the leading keys leaves the
    // expected tail, which starts at index 29 and ends at 29 + 75 = 104.
    writeEngineVisual (stored, visual);
    juce::StringArray rest;
    for (const auto& p : stored.getProperties())
        if (! juce::StringArray (leading, 29).contains (p.name.toString()))
            rest.add (p.name.toString());
    ASSERT_EQ (rest.size(), 76);
    for (int i = 0; i < rest.size(); ++i)
        EXPECT_EQ (props.getName (29 + i).toString(), rest[i]) << i;
    EXPECT_EQ (props.getName (29).toString(), "rate_value_colour");
    EXPECT_EQ (props.getName (104).toString(), "mix_value_offset_y");
    EXPECT_FALSE (props.contains ("assets"));

    EXPECT_EQ (props["accent_colour"].toString(), "ffff8d8b");
    EXPECT_EQ (props["value_text_colour"].toString(), "0a0b0c0d");
    EXPECT_EQ (props["rate_value_colour"].toString(), "00000001");
    EXPECT_EQ (props["depth_value_colour"].toString(), "00000000");
    // Checks the kind of value and not only its content, as a number written as a string would
    // otherwise go unnoticed.
    EXPECT_TRUE (props["canvas_width"].isInt());
    EXPECT_TRUE (props["value_text_bold"].isBool());
    EXPECT_TRUE (props["rate_control_scale"].isDouble());
}

//==============================================================================
class EngineDraftLibrary : public ProcessorTest
{
};

// Follows a draft through the whole path: made from a family, edited, written into a library
// record, saved, read by a second manager and turned back into a draft.
TEST_F (EngineDraftLibrary, DraftSavedAndReloadedGivesTheSameText)
{
    // The front-panel rate becomes the draft's default rate, so the saved record has to carry it
    // as well.
    setParam ("rate", 1.7f);
    auto* library = processor->getCustomEngineManager();
    ASSERT_NE (library, nullptr);

    // Two families that load a factory record and one that starts blank.
    for (int family : { 0, 3, 5 })
    {
        SCOPED_TRACE (family);
        auto draft = makeDraftFromFactoryEngine (processor->getCreateHost(), family);
        draft->name = "Saved " + juce::String (family);
        draft->tags = { "Lush", "Wide" };
        for (const auto& c : draft->lanes[0].components)
            if (c.stage == SoundStage::character)
                draft->lanes[0].replaceComponentModule (c.id, "character.faceless");
        draft->lanes[1].setTuningValue ("hq.blend_output.common", "compressorReleaseMs", 333.0f);
        draft->lanes[0].setTuningValue ("nq.movement.macro_lfo", "lfoPoint04", 0.2f);
        draft->visual.depth_control_offset_x = 12;
        draft->visual.width_value_colour = juce::Colour (0xff102030);
        draft->visual.has_custom_width_value_colour = true;
        // Needed before the texts are compared. The text shows both lanes and tuning blocks, and
        // loading a record with lanes refills the blocks from them; without this step the draft's
        // blocks would still hold the values from before the lane edits.
        draft->lanes[0].applyToTuningBlock (*draft->nqTuning);
        draft->lanes[1].applyToTuningBlock (*draft->hqTuning);

        const auto id = library->createEngine (draft->name);
        ASSERT_FALSE (id.isNull());
        auto* record = library->findEngine (id);
        ASSERT_NE (record, nullptr);
        // Fills the library's own record in place through the pointer, so it must come before
        // saveEngine, which is given only the id.
        draft->writeToLibraryRecord (*record);
        ASSERT_TRUE (library->saveEngine (id));

        // A newly built manager shares no memory with the first, so finding the engine here shows
        // that it was really stored.
        CustomEngineManager fresh { juce::String() };
        const auto* reloaded = fresh.findEngine (id);
        ASSERT_NE (reloaded, nullptr);
        const auto back = makeDraftFromLibraryRecord (*reloaded);
        // The text has no key for the draft id, origin or unsaved state, so a library draft can
        // equal the factory draft it was saved from.
        EXPECT_EQ (draftJsonText (*back), draftJsonText (*draft));
    }
}
