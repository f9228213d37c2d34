/*
 * Checks that lane recipes keep their contents when written to JSON and read back, and pins down
 * what the reader does with damaged or partial documents. The writers turn a lane into a juce::var
 * tree, which the round-trip tests send through text and hand to the readers. The readers update a
 * lane in place and return a bool, so the tests fill the target with recognisable values first:
 * what is left afterwards shows whether a field was read, kept or reset. The table-driven tests
 * build a fresh target for each row, so rows do not affect one another.
 */
#include "Create/Model/LaneRecipe.h"
#include "LaneTestKit.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <set>

using lanetest::expectSameLane;
using lanetest::keysOf;

namespace
{
// Turns literal test JSON into a var. JUCE's parser reports bad text by returning a void var,
// which the readers would treat as a non-object document, so the jassert stops a debug build on a
// mistyped fixture before it can pass for a reader result.
juce::var parse (const char* text)
{
    const auto v = juce::JSON::parse (juce::String::fromUTF8 (text));
    jassert (v.isObject() || v.isArray());
    return v;
}

/** Through text and back, as a stored document would travel. */
juce::var throughText (const juce::var& value)
{
    // The writer's own tree is dropped here and a new one is built from characters alone, so
    // number precision and the int, bool or double type of a value have to survive as text.
    return juce::JSON::parse (juce::JSON::toString (value));
}

// Keeps component order, so comparing the result with a StringArray checks the sequence as well as
// the names.
juce::StringArray ids (const LaneRecipe& lane)
{
    juce::StringArray result;
    for (const auto& c : lane.components)
        result.add (c.id);
    return result;
}

/** A lane that differs from every default in something. */
LaneRecipe editedLane()
{
    // ReaderFallbacks depends on these choices: core 3, the hq lane and version 5 are the values
    // its rows expect when a field is kept. The indices below need a default lane with at least
    // three components and a tuning entry in the third.
    auto lane = makeDefaultLane (3, true);
    lane.recipeVersion = 5;
    lane.components[1].component = "voice.cubic";
    lane.components[2].tuning[0].value = 2.5f;
    lane.components[2].factoryDefault = false;
    return lane;
}
} // namespace

//==============================================================================
TEST (LaneRecipeJson, DefaultLanesOfEveryCoreSurviveARoundTrip)
{
    // Core indices run from 0 to 16. SCOPED_TRACE adds the index to a failure message, and a
    // failed ASSERT leaves the whole test, so later cores are not tried.
    for (int core = 0; core < 17; ++core)
    {
        SCOPED_TRACE (core);
        const auto nq = makeDefaultLane ((uint8_t) core, false);
        const auto hq = makeDefaultLane ((uint8_t) core, true);

        // Read over lanes that hold something else entirely.
        auto nqBack = editedLane();
        // Both targets start on the opposite lane: nqBack is an hq lane and hqBack an nq one. A
        // reader that forgot to set the lane flag would fail here for each core, even where the
        // core number happens to match.
        auto hqBack = makeDefaultLane (16, false);
        ASSERT_TRUE (readLanesJson (throughText (writeLanesJson (nq, hq)), nqBack, hqBack));
        expectSameLane (nqBack, nq);
        expectSameLane (hqBack, hq);
    }
}

TEST (LaneRecipeJson, EditedLaneSurvivesARoundTrip)
{
    auto lane = makeDefaultLane (7, true);
    lane.recipeVersion = 12;
    // The swap changes the module but not the component's id, which is why the tuning call below
    // can still address hq.voice.dual_tap. Swap first, then tune: the value has to land in the
    // tuning of the module that stays.
    ASSERT_TRUE (lane.replaceComponentModule ("hq.voice.dual_tap", "voice.granular_grains"));
    ASSERT_TRUE (lane.replaceComponentModule ("hq.character.phase", "character.faceless"));
    // 33.3, 123.456 and -0.1 have no exact binary form, and expectSameLane compares floats with
    // plain equality, so a writer that rounds to too few digits fails on them.
    ASSERT_TRUE (lane.setTuningValue ("hq.voice.dual_tap", "facelessGranularGrainSizeMs", 33.3f));
    ASSERT_TRUE (lane.setTuningValue ("hq.tone.common", "hpfCutoffHz", 123.456f));
    ASSERT_TRUE (lane.setTuningValue ("hq.blend_output.common", "compressorThresholdDb", -0.1f));

    LaneRecipe back;
    ASSERT_TRUE (LaneRecipe::readJson (throughText (writeLaneRecipeJson (lane)), back));
    expectSameLane (back, lane);

    // The macro LFO shape travels with the lane.
    auto lfo = makeDefaultLane (0, false);
    ASSERT_TRUE (lfo.setTuningValue ("nq.movement.macro_lfo", "lfoPoint09", 0.123f));
    ASSERT_TRUE (lfo.setTuningValue ("nq.movement.macro_lfo", "lfoShapeIndex", 4.0f));
    LaneRecipe lfoBack;
    ASSERT_TRUE (LaneRecipe::readJson (throughText (writeLaneRecipeJson (lfo)), lfoBack));
    expectSameLane (lfoBack, lfo);
}

// keysOf returns names in stored order and StringArray equality respects order, so moving a key in
// the writer breaks this test even when the content is the same.
TEST (LaneRecipeJson, KeyOrders)
{
    const auto lane = makeDefaultLane (4, true);
    const auto lanes = writeLanesJson (makeDefaultLane (0, false), lane);
    EXPECT_EQ (keysOf (lanes), juce::StringArray ({ "schema", "nq", "hq" }));
    EXPECT_EQ (lanes["schema"].toString(), "create-lanes-v1");

    const auto hq = lanes["hq"];
    EXPECT_EQ (keysOf (hq), juce::StringArray ({ "schema", "recipe_version", "core", "lane", "components" }));
    EXPECT_EQ (hq["schema"].toString(), "create-lane-recipe-v1");
    EXPECT_EQ (hq["core"].toString(), "bbd");
    EXPECT_EQ (hq["lane"].toString(), "hq");
    EXPECT_EQ (lanes["nq"]["lane"].toString(), "nq");
    // The version has to be an integer var. A double of the same value would pass a numeric
    // comparison but not this one.
    EXPECT_TRUE (hq["recipe_version"].isInt());
    // Asserted rather than expected, because the checks below index the fifth component.
    ASSERT_EQ (hq["components"].size(), 5);

    const auto output = hq["components"][4];
    EXPECT_EQ (keysOf (output), juce::StringArray ({ "id", "component", "stage", "factory_default", "name", "role", "detail",
                                                     "visualizer", "swappable", "macro_links", "tuning_groups", "tuning" }));
    EXPECT_EQ (output["stage"].toString(), "blend_output");
    EXPECT_EQ (output["visualizer"].toString(), "blend_meter");
    // The type is checked before the value because a missing property also converts to false,
    // which would let the next check pass without the key being there.
    EXPECT_TRUE (output["swappable"].isBool());
    EXPECT_FALSE ((bool) output["swappable"]);
    EXPECT_TRUE (output["factory_default"].isBool());
    EXPECT_EQ (output["macro_links"][0].toString(), "Mix");
    // The tuning object holds plain key and value pairs, while tuning_groups carries the
    // description of the same parameters. compressorThresholdDb is third here and is also index 2
    // of the group's params below.
    EXPECT_EQ (keysOf (output["tuning"]), juce::StringArray ({ "compressorAttackMs", "compressorReleaseMs",
                                                               "compressorThresholdDb", "saturationDriveScale" }));

    const auto group = output["tuning_groups"][0];
    EXPECT_EQ (keysOf (group), juce::StringArray ({ "id", "name", "summary", "params" }));
    const auto param = group["params"][2];
    EXPECT_EQ (keysOf (param), juce::StringArray ({ "id", "name", "unit", "default", "min", "max", "macro" }));
    EXPECT_EQ (param["id"].toString(), "compressorThresholdDb");
    EXPECT_EQ ((double) param["default"], -6.0);
    EXPECT_EQ ((double) param["min"], -60.0);
    EXPECT_EQ ((double) param["max"], 0.0);

    // Written numbers read back as the same floats.
    const auto wow = writeLaneComponentJson (makeDefaultLane (5, false).components[0]);
    // 0.0022f is not the same number as the double 0.0022. The check narrows the parsed double
    // back to float, and that must land on the identical float.
    EXPECT_EQ ((float) (double) throughText (wow)["tuning"]["tapeWowDepthBase"], 0.0022f);

    // A module the catalogue lacks: no description, tuning still last.
    LaneComponent unknown;
    unknown.id = "x";
    unknown.component = "legacy.module";
    // The value 9 stands for a stage outside the known ones. The writer answers with the text
    // movement rather than failing.
    unknown.stage = (SoundStage) 9;
    unknown.tuning.push_back ({ "k", "K", "", 2.0f, 0.0f, 4.0f, "" });
    const auto written = writeLaneComponentJson (unknown);
    // The descriptive keys from name to tuning_groups are left out altogether instead of being
    // written empty, so a consumer has to test for them.
    EXPECT_EQ (keysOf (written), juce::StringArray ({ "id", "component", "stage", "factory_default", "tuning" }));
    EXPECT_EQ (written["stage"].toString(), "movement");

    // A core past the registry is written as the first core's id.
    LaneRecipe beyond = makeDefaultLane (40, false);
    EXPECT_EQ (writeLaneRecipeJson (beyond)["core"].toString(), "lagrange3");
}

TEST (LaneRecipeJson, TuningKeyCarriedTwiceKeepsFirstPlaceAndLaterValue)
{
    LaneComponent c;
    c.id = "c";
    c.component = "legacy";
    // The fourth field is the value, so the list reads a=1, b=2, a=3. Writing the second a
    // replaces the 1 with 3 in place, giving a=3, b=2 instead of moving a behind b.
    c.tuning = { { "a", "", "", 1.0f, 0.0f, 9.0f, "" }, { "b", "", "", 2.0f, 0.0f, 9.0f, "" }, { "a", "", "", 3.0f, 0.0f, 9.0f, "" } };
    const auto tuning = writeLaneComponentJson (c)["tuning"];
    EXPECT_EQ (keysOf (tuning), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ ((double) tuning["a"], 3.0);
}

//==============================================================================
namespace
{
// One row of the reader table: the document, the expected return value of readJson, and a check on
// the lane afterwards. The text in what goes into the failure trace, since all rows share the same
// assertions.
struct ReadCase
{
    const char* what;
    juce::var json;
    bool result;
    /** Checked after reading over editedLane(); null means "unchanged". */
    std::function<void (const LaneRecipe&)> check;
};

// Pastes the text unquoted into a document, so it must be valid JSON in itself. There is no
// recipe_version in the wrapper, which is what lets a row show that the old version 5 is kept.
juce::var withComponents (const char* components)
{
    return parse (("{\"core\":\"thiran\",\"lane\":\"hq\",\"components\":" + juce::String (components) + "}").toRawUTF8());
}

// Compares the whole lane, version included. In the row with recipe_version 9 and no components,
// the 9 must therefore give way to the default lane's own version.
void expectDefaultOf (const LaneRecipe& lane, int core, bool hq)
{
    expectSameLane (lane, makeDefaultLane ((uint8_t) core, hq));
}
} // namespace

TEST (LaneRecipeJson, ReaderFallbacks)
{
    juce::Array<juce::var> array;
    // The array wraps an object that would be accepted on its own, which shows that the reader
    // does not look inside a top-level array.
    array.add (parse (R"({"components":[]})"));

    // Rows with an empty component list still reveal the core and lane, because the fallback
    // builds the default lane after those two were read. In the expectations, core 3, a true lane
    // and version 5 mean the value from editedLane() was kept; for example LAGRANGE5 gives 1,
    // while the display name leaves 3.
    const std::vector<ReadCase> cases = {
        // Not an object: false, nothing changes.
        { "an array", array, false, {} },
        { "a string", juce::var ("{}"), false, {} },
        { "a number", juce::var (3), false, {} },
        { "nothing", juce::var(), false, {} },

        // Nothing usable left: the default lane of the (possibly new) core.
        { "empty components", parse (R"({"components":[]})"), true, [] (const LaneRecipe& l) { expectDefaultOf (l, 3, true); } },
        { "no components", parse (R"({"recipe_version":9})"), true, [] (const LaneRecipe& l) { expectDefaultOf (l, 3, true); } },
        { "components not an array", parse (R"({"components":{"a":{"component":"voice.cubic"}}})"), true, [] (const LaneRecipe& l) { expectDefaultOf (l, 3, true); } },
        { "every element skipped", parse (R"({"core":"tape","lane":"nq","components":[1,"voice.cubic",[],{"id":"x"},{"component":""},null]})"), true,
          [] (const LaneRecipe& l) { expectDefaultOf (l, 5, false); } },

        // Core: registry ids, case folded, nothing else.
        { "core in capitals", parse (R"({"core":"LAGRANGE5","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.core, 1); } },
        { "core by display name", parse (R"({"core":"Lagrange 5th","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.core, 3); } },
        { "core with a blank", parse (R"({"core":"bbd ","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.core, 3); } },
        { "core empty", parse (R"({"core":"","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.core, 3); } },
        { "core as a number", parse (R"({"core":4,"components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.core, 3); } },
        { "last core", parse (R"({"core":"phase_vocoder","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.core, 16); } },

        // Lane: exactly "hq" is lane 1, other text lane 0, empty or missing keeps it.
        { "lane HQ in capitals", parse (R"({"lane":"HQ","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_FALSE (l.lane); } },
        { "lane other text", parse (R"({"lane":"x","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_FALSE (l.lane); } },
        { "lane empty", parse (R"({"lane":"","components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_TRUE (l.lane); } },
        { "lane missing", parse (R"({"components":[]})"), true, [] (const LaneRecipe& l) { EXPECT_TRUE (l.lane); } },

        // Version: at least 1, kept when the number is unusable.
        { "version missing keeps it", withComponents (R"([{"component":"voice.cubic"}])"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.recipeVersion, 5); } },
        { "version read", parse (R"({"recipe_version":7,"components":[{"component":"voice.cubic"}]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.recipeVersion, 7); } },
        { "version 0", parse (R"({"recipe_version":0,"components":[{"component":"voice.cubic"}]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.recipeVersion, 1); } },
        { "version negative", parse (R"({"recipe_version":-40,"components":[{"component":"voice.cubic"}]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.recipeVersion, 1); } },
        { "version huge", parse (R"({"recipe_version":1e300,"components":[{"component":"voice.cubic"}]})"), true,
          [] (const LaneRecipe& l) { EXPECT_EQ (l.recipeVersion, std::numeric_limits<int>::max()); } },
        { "version 3.9", parse (R"({"recipe_version":3.9,"components":[{"component":"voice.cubic"}]})"), true, [] (const LaneRecipe& l) { EXPECT_EQ (l.recipeVersion, 3); } },

        // Components.
        { "id missing: the module id", withComponents (R"([{"component":"voice.cubic"}])"), true,
          [] (const LaneRecipe& l)
          {
              // An ASSERT inside the lambda leaves only the lambda, but that is enough to keep the
              // indexing below off an empty vector.
              ASSERT_EQ (l.components.size(), 1u);
              EXPECT_EQ (l.components[0].id, "voice.cubic");
              EXPECT_EQ (l.components[0].stage, SoundStage::voice);
              EXPECT_TRUE (l.components[0].factoryDefault);
              // The document gives no tuning, so these three entries come from the module's
              // catalogue defaults.
              EXPECT_EQ (l.components[0].tuning.size(), 3u);
          } },
        { "stage text wins over the module", withComponents (R"([{"id":"a","component":"voice.cubic","stage":"tone"}])"), true,
          [] (const LaneRecipe& l) { EXPECT_EQ (l.components[0].stage, SoundStage::tone); } },
        { "stage not a key", withComponents (R"([{"id":"a","component":"output.common","stage":"output"}])"), true,
          [] (const LaneRecipe& l) { EXPECT_EQ (l.components[0].stage, SoundStage::movement); } },
        { "stage empty: the module's", withComponents (R"([{"id":"a","component":"output.common","stage":""}])"), true,
          [] (const LaneRecipe& l) { EXPECT_EQ (l.components[0].stage, SoundStage::output); } },
        { "unknown module", withComponents (R"([{"id":"a","component":"legacy.voice","tuning":{"centreDelayBaseMs":9}}])"), true,
          [] (const LaneRecipe& l)
          {
              // The stage comes from the catalogue, not from the word voice in the id, so an
              // unlisted module lands in movement. With no catalogue parameters to match, its
              // tuning key has nowhere to go and is dropped.
              EXPECT_EQ (l.components[0].stage, SoundStage::movement);
              EXPECT_TRUE (l.components[0].tuning.empty());
          } },
        { "tuning is not clamped", withComponents (R"([{"component":"tone.common","tuning":{"hpfCutoffHz":1,"lpfCutoffHz":99999}}])"), true,
          [] (const LaneRecipe& l)
          {
              // Values come back as written; the parameter's min and max are not applied while
              // reading. Code that uses a lane from a document cannot assume its tuning lies
              // within range.
              EXPECT_EQ (l.getTuningValue ("tone.common", "hpfCutoffHz", 0.0f), 1.0f);
              EXPECT_EQ (l.getTuningValue ("tone.common", "lpfCutoffHz", 0.0f), 99999.0f);
          } },
        { "unknown tuning keys are dropped", withComponents (R"([{"component":"tone.common","tuning":{"hpfQ":3,"HpfCutoffHz":9}}])"), true,
          [] (const LaneRecipe& l)
          {
              // The tuning list starts as the catalogue's four entries and the document only
              // overwrites matching keys. Matching is case-sensitive, so HpfCutoffHz with 9 is a
              // different key and hpfCutoffHz stays at 30.
              EXPECT_EQ (l.components[0].tuning.size(), 4u);
              EXPECT_EQ (l.getTuningValue ("tone.common", "hpfCutoffHz", 0.0f), 30.0f);
          } },
        { "tuning not an object", withComponents (R"([{"component":"tone.common","tuning":[1,2,3]}])"), true,
          [] (const LaneRecipe& l) { EXPECT_EQ (l.getTuningValue ("tone.common", "hpfCutoffHz", 0.0f), 30.0f); } },
        { "tuning values of the wrong type", withComponents (R"([{"component":"tone.common","tuning":{"hpfCutoffHz":{},"lpfCutoffHz":[5],"preEmphasisFreqHz":null,"preEmphasisGain":"2.5"}}])"), true,
          [] (const LaneRecipe& l)
          {
              // An object, an array and null each leave the default of their own parameter in
              // place, without spoiling the neighbours in the same tuning object.
              EXPECT_EQ (l.getTuningValue ("tone.common", "hpfCutoffHz", 0.0f), 30.0f);
              EXPECT_EQ (l.getTuningValue ("tone.common", "lpfCutoffHz", 0.0f), 20000.0f);
              EXPECT_EQ (l.getTuningValue ("tone.common", "preEmphasisFreqHz", 0.0f), 3000.0f);
              EXPECT_EQ (l.getTuningValue ("tone.common", "preEmphasisGain", 0.0f), 2.5f); // numeric text converts
          } },
        { "numbers past float range", withComponents (R"([{"component":"tone.common","tuning":{"hpfCutoffHz":1e39,"lpfCutoffHz":-1e300,"preEmphasisGain":1e999}}])"), true,
          [] (const LaneRecipe& l)
          {
              // The largest float is about 3.4e38, so 1e39 would not fit although it is a valid
              // double, and 1e999 is too large even for a double. Such numbers are ignored, not
              // clamped to the largest float.
              EXPECT_EQ (l.getTuningValue ("tone.common", "hpfCutoffHz", 0.0f), 30.0f);
              EXPECT_EQ (l.getTuningValue ("tone.common", "lpfCutoffHz", 0.0f), 20000.0f);
              // Allows a few units of rounding, whereas the two checks above are exact.
              EXPECT_FLOAT_EQ (l.getTuningValue ("tone.common", "preEmphasisGain", 0.0f), 1.2f);
          } },
        { "factory default as a string", withComponents (R"([{"component":"tone.common","factory_default":"false"}])"), true,
          [] (const LaneRecipe& l) { EXPECT_TRUE (l.components[0].factoryDefault); } },
        { "factory default false", withComponents (R"([{"component":"tone.common","factory_default":false}])"), true,
          [] (const LaneRecipe& l) { EXPECT_FALSE (l.components[0].factoryDefault); } },
        { "factory default as a number", withComponents (R"([{"component":"tone.common","factory_default":0}])"), true,
          [] (const LaneRecipe& l) { EXPECT_TRUE (l.components[0].factoryDefault); } },
        { "document order is kept", withComponents (R"([{"component":"output.common"},{"component":"motion.macro_lfo"}])"), true,
          [] (const LaneRecipe& l) { EXPECT_EQ (ids (l), juce::StringArray ({ "output.common", "motion.macro_lfo" })); } },

        // Objects, arrays and null where text belongs read as empty text.
        { "module an object", withComponents (R"([{"component":{"a":1}},{"component":["voice.cubic"]},{"component":null}])"), true,
          [] (const LaneRecipe& l) { expectDefaultOf (l, 3, true); } },
        { "id, stage, core and lane as containers", parse (R"({"core":{"bbd":1},"lane":["nq"],"components":[{"id":{"a":1},"component":"voice.cubic","stage":[2]}]})"), true,
          [] (const LaneRecipe& l)
          {
              // The text bbd inside the object and nq inside the array are not picked up: both
              // fields count as empty, so the old core and lane stay. The id and stage fall back
              // to what the module supplies.
              EXPECT_EQ (l.core, 3);
              EXPECT_TRUE (l.lane);
              ASSERT_EQ (l.components.size(), 1u);
              EXPECT_EQ (l.components[0].id, "voice.cubic");
              EXPECT_EQ (l.components[0].stage, SoundStage::voice);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Built anew per row because readJson changes the lane it is given.
        auto lane = editedLane();
        ASSERT_EQ (LaneRecipe::readJson (c.json, lane), c.result);
        // An empty std::function tests as false. Those rows compare against a second editedLane(),
        // which proves that a rejected document left no partial change behind.
        if (c.check)
            c.check (lane);
        else
            expectSameLane (lane, editedLane());
    }
}

TEST (LaneRecipeJson, NonFiniteNumbersNeverEnterALane)
{
    // Standard JSON text has no spelling for NaN or infinity, so this test builds the var tree by
    // hand instead of parsing a string.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // DynamicObject is reference counted. Wrapping the raw pointer in a var takes ownership, so
    // nothing here is deleted by hand; the same holds for the other objects built in these tests.
    auto* tuning = new juce::DynamicObject();
    tuning->setProperty ("hpfCutoffHz", nan);
    tuning->setProperty ("lpfCutoffHz", inf);
    tuning->setProperty ("preEmphasisFreqHz", -inf);
    // A finite value among the bad ones proves that the tuning object was really read and not
    // skipped as a whole.
    tuning->setProperty ("preEmphasisGain", 2.0);

    auto* element = new juce::DynamicObject();
    element->setProperty ("component", "tone.common");
    element->setProperty ("tuning", juce::var (tuning));

    juce::Array<juce::var> components;
    components.add (juce::var (element));

    auto* lane = new juce::DynamicObject();
    lane->setProperty ("recipe_version", nan);
    lane->setProperty ("components", components);

    LaneRecipe read = editedLane();
    ASSERT_TRUE (LaneRecipe::readJson (juce::var (lane), read));
    // NaN leaves the old version alone, unlike the finite but huge 1e300 in ReaderFallbacks, which
    // becomes the largest int.
    EXPECT_EQ (read.recipeVersion, 5);
    EXPECT_EQ (read.getTuningValue ("tone.common", "hpfCutoffHz", 0.0f), 30.0f);
    EXPECT_EQ (read.getTuningValue ("tone.common", "lpfCutoffHz", 0.0f), 20000.0f);
    EXPECT_EQ (read.getTuningValue ("tone.common", "preEmphasisFreqHz", 0.0f), 3000.0f);
    EXPECT_EQ (read.getTuningValue ("tone.common", "preEmphasisGain", 0.0f), 2.0f);
}

TEST (LaneRecipeJson, IdsAreMadeUnique)
{
    // The first holder of an id keeps it. A later duplicate of a catalogue module tries the lane
    // prefix plus module id; if that is taken too, or the module is unknown, a dot and a number
    // are appended.
    struct Case { const char* what; bool hq; const char* components; std::vector<const char*> ids; };
    // The number is the count of components already read plus one, and it stays the same while the
    // suffix is repeated. With a.4, a.4.4 and a read, the next a has count 3 and so number 4: a.4
    // and a.4.4 are taken, which leaves a.4.4.4.
    const Case cases[] = {
        { "two of one catalogue module under one id", false,
          R"([{"id":"v","component":"voice.cubic"},{"id":"v","component":"voice.cubic"}])", { "v", "nq.voice.cubic" } },
        { "both named after the instance id", false,
          R"([{"id":"nq.voice.lagrange3","component":"voice.lagrange3"},{"id":"nq.voice.lagrange3","component":"voice.lagrange3"}])",
          { "nq.voice.lagrange3", "nq.voice.lagrange3.2" } },
        { "the instance id follows the lane read", true,
          R"([{"id":"v","component":"voice.cubic"},{"id":"v","component":"voice.cubic"}])", { "v", "hq.voice.cubic" } },
        { "unknown modules count up", false,
          R"([{"id":"x","component":"m"},{"id":"x","component":"m"},{"id":"x","component":"m"}])", { "x", "x.2", "x.3" } },
        { "the number is the count so far plus one", false,
          R"([{"id":"a","component":"m"},{"id":"b","component":"m"},{"id":"a","component":"m"},{"id":"a.3","component":"m"},{"id":"a","component":"m"}])",
          { "a", "b", "a.3", "a.3.4", "a.5" } },
        { "a suffix may be appended more than once", false,
          R"([{"id":"a.4","component":"m"},{"id":"a.4.4","component":"m"},{"id":"a","component":"m"},{"id":"a","component":"m"}])",
          { "a.4", "a.4.4", "a", "a.4.4.4" } },
        { "ids compare exactly", false,
          R"([{"id":"X","component":"m"},{"id":"x","component":"m"}])", { "X", "x" } },
        { "empty id takes the module id first", false,
          R"([{"id":"","component":"voice.cubic"},{"component":"voice.cubic"}])", { "voice.cubic", "nq.voice.cubic" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LaneRecipe lane;
        // The documents have no lane key, so the flag set here survives the read and decides
        // between the nq. and hq. prefix.
        lane.lane = c.hq;
        ASSERT_TRUE (LaneRecipe::readJson (parse ((juce::String ("{\"components\":") + c.components + "}").toRawUTF8()), lane));
        EXPECT_EQ (ids (lane), juce::StringArray (c.ids.data(), (int) c.ids.size()));
    }
}

TEST (LaneRecipeJson, HugeComponentListsStayLinear)
{
    // Using the running count as the suffix matters at this size. The component at index i tries
    // number i + 1, which is normally free at once; counting up from 2 for each duplicate would
    // take roughly 200 million tries for 20000 components.
    constexpr int count = 20000;
    juce::Array<juce::var> components;
    for (int i = 0; i < count; ++i)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty ("id", "x");
        // Alternates a catalogue module with an unknown one, so both ways of renaming a duplicate
        // run in the same list.
        e->setProperty ("component", i % 2 == 0 ? "voice.cubic" : "legacy");
        components.add (juce::var (e));
    }
    auto* object = new juce::DynamicObject();
    object->setProperty ("components", components);

    LaneRecipe lane;
    ASSERT_TRUE (LaneRecipe::readJson (juce::var (object), lane));
    // Duplicates are renamed, not dropped, so the full count has to remain.
    ASSERT_EQ (lane.components.size(), (size_t) count);

    // A set drops equal strings, so its size matches the count only if no two ids are the same.
    std::set<juce::String> unique;
    for (const auto& c : lane.components)
        unique.insert (c.id);
    EXPECT_EQ (unique.size(), (size_t) count);
}

TEST (LaneRecipeJson, ReadingBothLanes)
{
    const auto nqJson = writeLaneRecipeJson (makeDefaultLane (9, false));
    const auto hqJson = writeLaneRecipeJson (makeDefaultLane (10, true));

    struct Case { const char* what; juce::var json; bool result; int nqCore; int hqCore; };
    // Builds a document from just the listed properties, so a row can leave a lane out entirely
    // instead of giving it a null value.
    auto object = [] (std::initializer_list<std::pair<const char*, juce::var>> props)
    {
        auto* o = new juce::DynamicObject();
        for (const auto& p : props)
            o->setProperty (p.first, p.second);
        return juce::var (o);
    };

    // The targets start on cores 1 and 2 and the documents carry 9 and 10, so each expected core
    // tells whether that lane was read or left alone. One readable lane is enough for true: with
    // nq unusable and hq valid the result is 1 and 10. The schema text is not checked, as the row
    // with whatever shows.
    const Case cases[] = {
        { "both", writeLanesJson (makeDefaultLane (9, false), makeDefaultLane (10, true)), true, 9, 10 },
        { "only nq", object ({ { "nq", nqJson } }), true, 9, 2 },
        { "only hq", object ({ { "schema", "whatever" }, { "hq", hqJson } }), true, 1, 10 },
        { "nq unusable, hq read", object ({ { "nq", juce::var ("x") }, { "hq", hqJson } }), true, 1, 10 },
        { "only an unusable nq", object ({ { "nq", juce::var (5) } }), false, 1, 2 },
        { "neither", object ({ { "schema", "create-lanes-v1" } }), false, 1, 2 },
        { "not an object", juce::var ("{}"), false, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto nq = makeDefaultLane (1, false);
        auto hq = makeDefaultLane (2, true);
        EXPECT_EQ (readLanesJson (c.json, nq, hq), c.result);
        EXPECT_EQ (nq.core, c.nqCore);
        EXPECT_EQ (hq.core, c.hqCore);
        // Whatever was read or rejected, each target must still be on its own side.
        EXPECT_FALSE (nq.lane);
        EXPECT_TRUE (hq.lane);
    }
}
