/*
 * Checks how the JSON text of an editor layout becomes a flat table of integers. A fresh
 * EditorLayout starts from the built-in values, the loader overwrites what the text supplies, and
 * the results are read back by key, by raw index or through the accessors that pick an engine's
 * colour. Base keys spread to their variants and older keys fill several newer fields, so many
 * checks look at fields the text did not name. Raw indices follow the order of the field table,
 * and the literal numbers here have to move with it.
 */
#include "Editor/EditorLayout.h"
#include "Processor/Presets/DefaultsPersistence.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace el = marivolute::editorlayout;

namespace
{
// Takes only the inner object and wraps it under "layout". Fields that the text neither names nor
// seeds keep their built-in values.
EditorLayout layoutFrom (const juce::String& layoutJson)
{
    EditorLayout layout;
    applyEditorLayoutOverridesFromText (layout, "{\"layout\": " + layoutJson + "}");
    return layout;
}

int field (const char* key)
{
    const int f = el::findField (key);
    EXPECT_GE (f, 0) << key;
    return f;
}

// juce::var holds a DynamicObject by reference count, so the object made with new is freed with
// the last var that refers to it.
juce::var objectWith (const juce::String& key, const juce::var& value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (key, value);
    return juce::var (object);
}
} // namespace

TEST (EditorLayoutDefaults, BuiltInValuesComeFromTheTable)
{
    const auto layout = makeDefaultEditorLayout();
    const auto& fields = el::getFields();
    // Stops the test on a size mismatch, since the loop below indexes the table up to numFields.
    ASSERT_EQ ((int) fields.size(), el::numFields);

    for (int i = 0; i < el::numFields; ++i)
        EXPECT_EQ (layout[i], fields[(size_t) i].builtIn) << fields[(size_t) i].key;

    EXPECT_EQ (layout, EditorLayout());
    EXPECT_EQ (layout.get ("valueTextColour"), -1); // 0xFFFFFFFF as a signed int
}

TEST (EditorLayoutDefaults, EngineVariantsPickTheColourValueAndTheBaseOutsideTheRange)
{
    EditorLayout layout;
    // Each value is its own index, so whatever an accessor returns names the field it read.
    for (int i = 0; i < el::numFields; ++i)
        layout[i] = i;

    // The slider block holds five base values at 36 to 40, then five for each engine, so value 3
    // of engine 2 is at 41 + 2 * 5 + 3 = 54. Engines -1 and 5 are out of range and get the base
    // fields 0, 39 and 205.
    const struct { int engine; int knob; int sliderEndY; int hqY; } cases[] = {
        { 0, 1, 41 + 3, 211 }, { 2, 3, 51 + 3, 213 }, { 4, 5, 61 + 3, 215 }, { -1, 0, 39, 205 }, { 5, 0, 39, 205 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (layout.forEngine ("mainKnobSize", c.engine), c.knob) << c.engine;
        EXPECT_EQ (layout.sliderValue (3, c.engine), c.sliderEndY) << c.engine;
        EXPECT_EQ (layout.hqSwitchOffset (true, c.engine), c.hqY) << c.engine;
    }

    EXPECT_EQ (layout.hqSwitchOffset (false, 2), 208);
    // The last row entry is also the table's last field, so a field appended after the rows breaks
    // this.
    EXPECT_EQ (layout.rowValue (4, 3, 25), el::numFields - 1);
    EXPECT_EQ (layout.rowValue (0, 0, 0), el::rowsStart);
}

// A value of the wrong type gives the caller's fallback, while a double that does not fit an int
// gives 0: 2147483647.5 would round to one past the largest int. An int64 is cut to 32 bits
// instead: 3000000000 - 4294967296 = -1294967296.
TEST (EditorLayoutGetInt, ReadsEachValueTypeAsTheLayoutRulesSay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const struct { juce::var value; int expected; const char* what; } cases[] = {
        { 42, 42, "int" },
        { -7, -7, "negative int" },
        { (juce::int64) 4294967297LL, 1, "int64 keeps its low 32 bits" },
        { (juce::int64) 3000000000LL, -1294967296, "int64 wraps into the signed range" },
        { 80.5, 81, "half rounds away from zero" },
        { -2.5, -3, "negative half rounds away from zero" },
        { 2.4999, 2, "below half" },
        { 2147483647.4, 2147483647, "largest int" },
        { 2147483647.5, 0, "just outside the int range" },
        { -2147483648.0, std::numeric_limits<int>::min(), "smallest int" },
        { 1.0e300, 0, "huge double" },
        { nan, 0, "NaN" },
        { inf, 0, "infinity" },
        { -inf, 0, "minus infinity" },
        { "80", 99, "string keeps the fallback" },
        { true, 99, "bool keeps the fallback" },
        { juce::var (juce::Array<juce::var> { 1 }), 99, "array keeps the fallback" },
        { juce::var(), 99, "void keeps the fallback" },
        { objectWith ("x", 1), 99, "object keeps the fallback" },
    };

    // None of the converted results is 99, so a 99 can only be the fallback.
    for (const auto& c : cases)
        EXPECT_EQ (getLayoutInt (objectWith ("k", c.value), "k", 99), c.expected) << c.what;

    EXPECT_EQ (getLayoutInt (objectWith ("k", 5), "missing", 99), 99);
    EXPECT_EQ (getLayoutInt (juce::var (5), "k", 99), 99);
    EXPECT_EQ (getLayoutInt (juce::var ("text"), "k", 99), 99);
}

TEST (EditorLayoutLoader, BrokenDocumentsLeaveTheBuiltInValues)
{
    // Arrays opened 5000 deep and not closed: loading must still return, with the built-in values
    // in place.
    juce::String deep;
    for (int i = 0; i < 5000; ++i)
        deep << "[";

    // These texts fail to parse or have no object under "layout". The one cut short after 150
    // shows that a readable beginning is not applied in part.
    const juce::String documents[] = {
        "",
        "   ",
        "not json",
        "{\"layout\": {\"mainKnobSize\": 150",   // cut short
        "[{\"layout\": {\"mainKnobSize\": 150}}]", // not an object
        "null",
        "{}",
        "{\"other\": {\"mainKnobSize\": 150}}",
        "{\"layout\": 5}",
        "{\"layout\": \"mainKnobSize\"}",
        "{\"layout\": [150, 150]}",
        "{\"layout\": null}",
        "{\"layout\": {\"mainKnobSize\": 1" + juce::String::repeatedString ("0", 40) + "}}", // integer JUCE cannot hold
        "{\"layout\": " + deep + "}",
    };

    for (const auto& text : documents)
    {
        EditorLayout layout;
        applyEditorLayoutOverridesFromText (layout, text);
        EXPECT_EQ (layout, EditorLayout()) << text.substring (0, 60);
    }
}

TEST (EditorLayoutLoader, WrongTypesKeepTheValueTheyReplace)
{
    // The expected numbers are the built-in values, except for mixKnobSize: 61.5 is a number,
    // rounds to 62 and passes on to the Black field too.
    const auto layout = layoutFrom (R"({"knobTopY": "80", "mainKnobSize": true, "valueLabelWidth": [1], "rateCenterX": {"a": 1},
                                        "depthCenterX": null, "mixKnobSize": 61.5})");
    EXPECT_EQ (layout.get ("knobTopY"), 78);
    EXPECT_EQ (layout.get ("mainKnobSize"), 128);
    EXPECT_EQ (layout.get ("valueLabelWidth"), 95);
    EXPECT_EQ (layout.get ("rateCenterX"), 102);
    EXPECT_EQ (layout.get ("depthCenterX"), 251);
    EXPECT_EQ (layout.get ("mixKnobSize"), 62);
    EXPECT_EQ (layout.get ("mixKnobSizeBlack"), 62);

    // The rounded base reaches Green, while Red has a key of its own and rounds that.
    const auto halves = layoutFrom (R"({"knobTopY": 80.5, "knobTopYRed": -2.5})");
    EXPECT_EQ (halves.get ("knobTopY"), 81);
    EXPECT_EQ (halves.get ("knobTopYGreen"), 81);
    EXPECT_EQ (halves.get ("knobTopYRed"), -3);
}

TEST (EditorLayoutLoader, ABaseKeySetsItsFamilyAndAColourKeyOneColour)
{
    const auto base = layoutFrom (R"({"mainKnobSize": 150})");
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ (base[i], 150) << i;

    // Index 0 is the base and engine e is at e + 1, so Red, engine 2, is index 3. Its own key wins
    // over the 150 seeded by the base.
    const auto red = layoutFrom (R"({"mainKnobSize": 150, "mainKnobSizeRed": 120})");
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ (red[i], i == 3 ? 120 : 150) << i;

    // The slider block: a base key seeds its five colour keys; the HQ
    // offsets likewise, each axis from its own base.
    const auto slider = layoutFrom (R"({"sliderTrackEndX": 500, "sliderTrackEndXBlue": 510, "hqSwitchOffsetY": 4, "hqSwitchOffsetYPurple": 9})");
    // Value 2 is the track's end X. Blue is engine 1 and Purple engine 3; the X offset stays 0
    // because only the Y base was given.
    for (int e = 0; e < 5; ++e)
    {
        EXPECT_EQ (slider.sliderValue (2, e), e == 1 ? 510 : 500) << e;
        EXPECT_EQ (slider.hqSwitchOffset (true, e), e == 3 ? 9 : 4) << e;
        EXPECT_EQ (slider.hqSwitchOffset (false, e), 0) << e;
    }
}

TEST (EditorLayoutLoader, LegacySliderKeysSetTheBaseTrackAndTheThumbSize)
{
    const int start = el::sliderBlockStart;

    // A left edge and a width become two end points: 100 + 300 = 400. The track runs along the
    // middle of the old box, so both Y values are 200 plus half its height, 9. Two fifths of the
    // width, 120, beats the 100 that comes from the height.
    const auto fromX = layoutFrom (R"({"sliderX": 100, "sliderY": 200, "sliderW": 300})");
    EXPECT_EQ (fromX[start + 0], 100);
    EXPECT_EQ (fromX[start + 1], 209);
    EXPECT_EQ (fromX[start + 2], 400);
    EXPECT_EQ (fromX[start + 3], 209);
    EXPECT_EQ (fromX[start + 4], 120); // max (120, 100)
    for (int e = 0; e < 5; ++e)        // colour values were read before the legacy keys
        EXPECT_EQ (fromX.sliderValue (0, e), 235) << e;

    // The centre wins over sliderX: 300 less and plus half of a width of 250 gives 175 and 425.
    // Height 36 puts the track 18 below the top edge.
    const auto fromCentre = layoutFrom (R"({"sliderCenterX": 300, "sliderX": 5, "sliderH": 36})");
    EXPECT_EQ (fromCentre[start + 0], 175);
    EXPECT_EQ (fromCentre[start + 1], 268);
    EXPECT_EQ (fromCentre[start + 2], 425);
    EXPECT_EQ (fromCentre[start + 4], 200); // max (100, 200)

    // Legacy sizes win over "sliderSize"; a track given the new way stays.
    const auto sizeOnly = layoutFrom (R"({"sliderTrackStartX": 10, "sliderW": 250, "sliderSize": 300, "sliderX": 1})");
    EXPECT_EQ (sizeOnly[start + 0], 10);
    EXPECT_EQ (sizeOnly[start + 4], 100);

    // "sliderSize" counts when no legacy size is given. Sizes worked out from the legacy keys are
    // held between 10 and 500.
    EXPECT_EQ (layoutFrom (R"({"sliderSize": 300})")[start + 4], 300);
    EXPECT_EQ (layoutFrom (R"({"sliderW": 1e9})")[start + 4], 500);
    EXPECT_EQ (layoutFrom (R"({"sliderW": 1, "sliderH": 1})")[start + 4], 10);

    // Extreme legacy values saturate rather than overflow.
    const auto huge = layoutFrom (R"({"sliderX": 2147483647, "sliderY": 2147483647, "sliderW": 2147483647})");
    EXPECT_EQ (huge[start + 1], std::numeric_limits<int>::max());
    EXPECT_EQ (huge[start + 2], std::numeric_limits<int>::max());
}

TEST (EditorLayoutLoader, LegacyFlipKeysSeedAllThreeReadoutsAndEveryRow)
{
    // Tenths become hundredths of a pixel: 4 * 10 = 40. The three flip blocks lie 8 apart, so 229,
    // 237 and 245 are the same setting for the main, Color and Mix readouts, and the index after
    // each is the other direction.
    const auto travel = layoutFrom (R"({"valueFlipTravelPxTimes10": 4})");
    for (int f : { 229, 230, 237, 238, 245, 246 })
        EXPECT_EQ (travel[f], 40) << f;
    for (int e = 0; e < 5; ++e)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (travel.rowValue (e, k, el::numEffectValues + 2), 40);

    // The Color key overrides the general one at 241 alone; the main and Mix readouts and the rows
    // keep 10.
    const auto shear = layoutFrom (R"({"valueFlipShearPct": 10, "colorValueFlipShearPct": 12})");
    EXPECT_EQ (shear[233], 10);
    EXPECT_EQ (shear[241], 12);
    EXPECT_EQ (shear[249], 10);
    for (int e = 0; e < 5; ++e)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (shear.rowValue (e, k, el::numEffectValues + 6), 10);

    // The tenth-of-a-pixel key seeds the hundredth-of-a-pixel one unless it is given.
    const auto tenths = layoutFrom (R"({"mixValueFlipTravelUpPxTimes10": 7, "mainValueFlipTravelDownPxTimes100": 33})");
    EXPECT_EQ (tenths[245], 70);
    EXPECT_EQ (tenths[230], 33);

    // Times ten of a huge travel saturates.
    const auto huge = layoutFrom (R"({"valueFlipTravelPxTimes10": 2000000000})");
    EXPECT_EQ (huge[229], std::numeric_limits<int>::max());
}

TEST (EditorLayoutLoader, EffectKeysSeedTheColourAndMixReadoutsAndEveryRow)
{
    // The effect blocks lie 18 apart, so 252, 270 and 288 are one setting in the main, Color and
    // Mix blocks. The Mix key replaces the seeded 50 there only.
    const auto glow = layoutFrom (R"({"valueGlowAlphaPct": 50, "mixValueGlowAlphaPct": 5})");
    EXPECT_EQ (glow[252], 50);
    EXPECT_EQ (glow[270], 50);
    EXPECT_EQ (glow[288], 5);
    for (int e = 0; e < 5; ++e)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (glow.rowValue (e, k, 1), 50);

    // A row key names its knob and its colour: Width is knob 3 and Black engine 4, Rate knob 0 and
    // Green engine 0. The neighbouring row keeps the general 50.
    const auto row = layoutFrom (R"({"valueGlowAlphaPct": 50, "mainValueWidthGlowAlphaPctBlack": 9, "mainValueRateFlipMinScalePctGreen": 77})");
    EXPECT_EQ (row.rowValue (4, 3, 1), 9);
    EXPECT_EQ (row.rowValue (4, 2, 1), 50);
    EXPECT_EQ (row.rowValue (0, 0, el::numEffectValues + 7), 77);
}

// A field that the embedded text does not reach keeps its built-in value, so this fails wherever
// that differs from the factory value.
TEST (EditorLayoutLoader, TheFactoryDocumentSetsEveryFieldToItsFactoryValue)
{
    const auto text = DefaultsPersistence::getEmbeddedFactoryDefaultsText();
    ASSERT_TRUE (text.isNotEmpty());

    EditorLayout layout;
    applyEditorLayoutOverridesFromText (layout, text);

    const auto& fields = el::getFields();
    for (int i = 0; i < el::numFields; ++i)
        EXPECT_EQ (layout[i], fields[(size_t) i].factory) << fields[(size_t) i].key;
}

TEST (EditorLayoutLoader, ReadsTheUserDefaultsFile)
{
    testsupport::ScopedUserFolders folders;

    // This load has to run before seedUserDefaults writes a file, or the case without one is not
    // tested.
    EditorLayout untouched;
    loadEditorLayoutOverrides (untouched);
    EXPECT_EQ (untouched, EditorLayout()); // no file: built-in values

    ASSERT_TRUE (DefaultsPersistence::seedUserDefaults (R"({"layout": {"mainKnobSizePurple": 133, "knobFrameCount": 90}})"));
    EditorLayout layout;
    loadEditorLayoutOverrides (layout);
    EXPECT_EQ (layout.forEngine ("mainKnobSize", 3), 133);
    EXPECT_EQ (layout.forEngine ("mainKnobSize", 2), 128);
    EXPECT_EQ (layout.get ("knobFrameCount"), 90);
}
