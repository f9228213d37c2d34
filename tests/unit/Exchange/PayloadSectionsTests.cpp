/*
 * Pins down how an engine's parts turn into the JSON values that get signed: tuning, asset
 * references, the asset manifest and the visual. Some checks compare exact canonical text, where
 * keys are sorted and numbers have one spelling; others compare the members with those an engine
 * document writes for the same data. The expected member counts are exact, so adding a field to
 * one of these objects means changing the numbers here as well.
 */
#include "Exchange/PayloadSections.h"
#include "Engines/AssetSets.h"
#include "Engines/EngineDocument.h"

#include <gtest/gtest.h>
#include <set>

using namespace marivolute;

namespace
{
/** Every field a different value: field i holds i + 0.25. */
void fillDistinct (EngineInternals& tuning)
{
    // Because no two fields share a value, a key written from the wrong field fails the comparison
    // with tuning.get in the test below.
    for (int i = 0; i < EngineInternals::numFields; ++i)
        tuning.set (i, (float) i + 0.25f);
}

EngineAssetRef userRef (const juce::String& role)
{
    EngineAssetRef r;
    r.role = role;
    r.source = "user";
    r.name = "My art";
    r.id = "0f3a";
    r.kind = "image";
    r.path = "0f3a.png";
    r.layout = "spritesheet";
    r.width = 640;
    r.height = 64;
    r.frames = 10;
    r.frame_width = 64;
    r.frame_height = 64;
    r.columns = 10;
    r.rows = 1;
    r.padding = 2;
    r.margin = 3;
    return r;
}

/** Any object that is not a juce::DynamicObject. */
struct OpaqueObject : juce::ReferenceCountedObject {};
} // namespace

//==============================================================================
TEST (PayloadSections, TuningObjectHoldsTheCommonAndTheCoreFamilySection)
{
    EngineInternals tuning;
    fillDistinct (tuning);

    struct Case { int coreId; size_t members; const char* present; const char* absent; };
    // Each row gives a core id, its exact member count, one key that must be present and one that
    // must not. Ids 17 and 255 lie past the last core and expect 23 members, while core 0 expects
    // 30, seven more; 10, 14 and 16 all expect 54.
    const Case cases[] = {
        { 0, 30, "greenBloomGain", "blueFocusExponent" },
        { 1, 30, "greenBloomExponent", "bbdStages" },
        { 2, 35, "bluePresenceQMax", "greenBloomGain" },
        { 3, 35, "blueFocusOutputGain", "tapeWetGain" },
        { 4, 38, "bbdFilterMaxRatio", "tapeDelaySmoothingMs" },
        { 5, 46, "tapeHermiteTension", "bbdStages" },
        { 6, 28, "purpleWarpKScale", "purpleOrbitMix1" },
        { 7, 31, "purpleOrbitMix1", "purpleWarpA" },
        { 8, 26, "blackNqDelayGlideMs", "blackHqTap2MixBase" },
        { 9, 29, "blackHqSecondTapDelayOffsetScale", "blackNqDepthBase" },
        { 10, 54, "facelessPhaseVocoderDetuneHighCents", "tapeWetGain" },
        { 14, 54, "facelessFlangeRateHz", "greenBloomGain" },
        { 16, 54, "facelessGranularGrainSizeMs", "blackNqDepthBase" },
        { 17, 23, "saturationDriveScale", "greenBloomGain" },
        { 255, 23, "rateSmoothingMs", "facelessFlangeRateHz" },
    };

    std::set<std::string> union_;
    for (const auto& c : cases)
    {
        const auto o = tuningToJsonValue (tuning, (uint8_t) c.coreId);
        EXPECT_EQ (o.size(), c.members) << "core " << c.coreId;
        EXPECT_EQ (o.count (c.present), 1u) << "core " << c.coreId;
        EXPECT_EQ (o.count (c.absent), 0u) << "core " << c.coreId;

        for (const auto& [key, value] : o)
        {
            // A key that names no field yields a negative index, and the assertion stops before
            // get() is asked for it.
            const int field = EngineInternals::findKey (key);
            ASSERT_GE (field, 0) << key;
            ASSERT_NE (value.asNumber(), nullptr) << key << " is a floating-point number";
            EXPECT_EQ (*value.asNumber(), (double) tuning.get (field)) << key;
            // Of the keys with this prefix only the PerSec one may be signed.
            if (juce::String (key).startsWith ("tapePhaseDamping"))
            {
                EXPECT_EQ (key, "tapePhaseDampingPerSec");
            }
            union_.insert (key);
        }
    }

    // Together the sections name exactly the keys an engine document stores.
    juce::DynamicObject document;
    // writeEngineTuning serves as the reference. Sets drop the repeats that several cores
    // contribute, so equality means the rows above leave out no document key and add none.
    writeEngineTuning (document, tuning);
    std::set<std::string> documentKeys;
    for (const auto& p : document.getProperties())
        documentKeys.insert (p.name.toString().toStdString());
    EXPECT_EQ (documentKeys.size(), 133u);
    EXPECT_EQ (union_, documentKeys);
}

TEST (PayloadSections, TuningFloatsWidenExactlyInTheSignedText)
{
    EngineInternals tuning;
    tuning.set (EngineInternals::hpfQ, 0.65f);
    tuning.set (EngineInternals::lpfQ, 0.9f);
    tuning.set (EngineInternals::compressorRatio, 4.0f);

    // The comma in each search text pins the end of the number: 0.65f widened to double prints as
    // 0.6499999761581421, and one digit more or fewer would not match. An integral value prints
    // without a decimal point, so 4.0f becomes 4.
    const auto text = toCanonicalJson (tuningToJsonValue (tuning, 17));
    EXPECT_NE (text.find ("\"hpfQ\":0.6499999761581421,"), std::string::npos) << text;
    EXPECT_NE (text.find ("\"lpfQ\":0.8999999761581421,"), std::string::npos) << text;
    EXPECT_NE (text.find ("\"compressorRatio\":4,"), std::string::npos) << text;
}

//==============================================================================
TEST (PayloadSections, AssetObjectsTakeTheFactoryOrTheUserForm)
{
    auto factory = makeFactoryAssetRef ("rate_knob", 3);
    factory.name = "Brass";
    factory.width = 99; // not part of the factory form
    EXPECT_EQ (toCanonicalJson (assetRefToJsonValue (factory)),
               R"({"index":3,"name":"Brass","role":"rate_knob","source":"factory"})");

    auto user = userRef ("background");
    user.index = 5;
    const auto o = assetRefToJsonValue (user);
    EXPECT_EQ (toCanonicalJson (o),
               R"({"columns":10,"frame_height":64,"frame_width":64,"frames":10,"height":64,"id":"0f3a",)"
               R"("kind":"image","layout":"spritesheet","margin":3,"name":"My art","padding":2,"path":"0f3a.png",)"
               R"("role":"background","rows":1,"source":"user","width":640})");

    // The factory test is exact: any other spelling is the user form.
    user.source = "Factory";
    // Sixteen members are the user form shown above; the factory form has four.
    EXPECT_EQ (assetRefToJsonValue (user).size(), 16u);
    user.source = "User";
    // index stays out of the user form although it was set to 5 above.
    EXPECT_EQ (assetRefToJsonValue (user).count ("index"), 0u);
}

TEST (PayloadSections, ManifestCoversTheCompletedRoleSet)
{
    CustomEngineVisual visual;
    visual.assets.clear();

    // With no assets of its own the visual gets its references from completeAssetRefs; the
    // manifest must hold those and one member more, schema.
    const auto refs = completeAssetRefs (visual, visual.assets);
    const auto factoryOnly = assetManifestToJsonValue (visual);
    EXPECT_EQ (*factoryOnly.at ("schema").asString(), "factory-v1");
    EXPECT_EQ (factoryOnly.size(), refs.size() + 1);
    for (const auto& ref : refs)
    {
        ASSERT_EQ (factoryOnly.count (ref.role.toStdString()), 1u) << ref.role;
        EXPECT_EQ (toCanonicalJson (*factoryOnly.at (ref.role.toStdString()).asObject()),
                   toCanonicalJson (assetRefToJsonValue (ref)));
    }

    // One user ref anywhere makes it a user manifest; that role carries it.
    visual.assets = { userRef ("background") };
    // The user reference replaces the one of the same role, so the member count stays as it was
    // while schema changes to user-v1.
    const auto withUser = assetManifestToJsonValue (visual);
    EXPECT_EQ (*withUser.at ("schema").asString(), "user-v1");
    EXPECT_EQ (*withUser.at ("background").asObject()->at ("source").asString(), "user");
    EXPECT_EQ (withUser.size(), factoryOnly.size());
}

//==============================================================================
TEST (PayloadSections, VarTreesConvertByKind)
{
    auto object = std::make_unique<juce::DynamicObject>();
    // z is set before a, yet the expected text has a first, which shows that members are sorted.
    object->setProperty ("z", 2);
    object->setProperty ("a", juce::var (juce::Array<juce::var> { juce::var(), juce::var (true), juce::var (1.5) }));
    // release() passes the object to the var, which counts references to it and deletes it with
    // the last one.
    const juce::var tree (object.release());

    struct Case { const char* what; juce::var in; const char* text; };
    // Values JSON cannot hold, such as a method, binary data or a foreign object, are expected as
    // null rather than as a failed write.
    const Case cases[] = {
        { "undefined", juce::var::undefined(), "null" },
        { "void", juce::var(), "null" },
        { "int", juce::var (1), "1" },
        { "int64", juce::var ((juce::int64) 1 << 40), "1099511627776" },
        { "double 1.0", juce::var (1.0), "1" },
        { "bool", juce::var (false), "false" },
        { "string", juce::var (juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn"))), "\"Gr\xc3\xbcn\"" },
        { "array of void", juce::var (juce::Array<juce::var> { juce::var() }), "[null]" },
        { "object", tree, R"({"a":[null,true,1.5],"z":2})" },
        { "method", juce::var (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); })), "null" },
        { "binary", juce::var (juce::MemoryBlock (4, true)), "null" },
        { "other object", juce::var (new OpaqueObject()), "null" },
    };

    for (const auto& c : cases)
    {
        std::string text;
        ASSERT_TRUE (writeJsonValue (text, varToJsonValue (c.in))) << c.what;
        EXPECT_EQ (text, c.text) << c.what;
    }

    // Both print as 1, as the table shows, so only the kind tells a double from an integer.
    EXPECT_EQ (varToJsonValue (juce::var (1.0)).kind(), JsonValue::Kind::number) << "an integral double stays a double";
    EXPECT_EQ (varToJsonValue (juce::var (1)).kind(), JsonValue::Kind::integer);
}

//==============================================================================
TEST (PayloadSections, VisualObjectIsTheDocumentsWithoutFlagsAndUnsetColours)
{
    CustomEngineVisual visual;
    visual.canvas_width = 1600;
    visual.value_text_size_scale = 0.65f;
    visual.rate_control_offset_x = -12;
    visual.mix_control_locked = true;
    visual.canvas_shape_label = juce::CharPointer_UTF8 ("Wei\xc3\x9f");
    visual.accent_colour = juce::Colour (0x00000000);
    visual.value_text_colour = juce::Colour (0xff80ef80);
    visual.depth_value_colour = juce::Colour (0x0a0b0c0d);
    visual.has_custom_depth_value_colour = true;
    visual.mix_value_colour = juce::Colour (0xff112233); // flag off: not signed

    const auto signedVisual = engineVisualToJsonValue (visual);
    // Of the document's 105 properties six are has_custom_ flags and five are value colours whose
    // flag is off, which leaves 94.
    EXPECT_EQ (signedVisual.size(), 94u);

    juce::DynamicObject document;
    writeEngineVisual (document, visual);
    ASSERT_EQ (document.getProperties().size(), 105);

    for (const auto& p : document.getProperties())
    {
        const auto key = p.name.toString().toStdString();
        const bool isFlag = p.name.toString().startsWith ("has_custom_");
        // depth_value_colour is missing from this list because its flag was set above.
        const bool unsetColour = (key == "rate_value_colour" || key == "offset_value_colour" || key == "width_value_colour"
                                  || key == "color_value_colour" || key == "mix_value_colour");
        if (isFlag || unsetColour)
        {
            EXPECT_EQ (signedVisual.count (key), 0u) << key;
            continue;
        }

        ASSERT_EQ (signedVisual.count (key), 1u) << key;
        const auto& value = signedVisual.at (key);
        // The document's own type picks the accessor, so a member must match in kind as well as in
        // value.
        if (p.value.isBool())
            EXPECT_TRUE (value.asBool() != nullptr && *value.asBool() == (bool) p.value) << key;
        else if (p.value.isInt() || p.value.isInt64())
            EXPECT_TRUE (value.asInteger() != nullptr && *value.asInteger() == (juce::int64) p.value) << key;
        else if (p.value.isDouble())
            // The document rounds floats to their shortest text; the signed
            // object carries the exact float.
            EXPECT_TRUE (value.asNumber() != nullptr && (float) *value.asNumber() == (float) (double) p.value) << key;
        else
            EXPECT_TRUE (value.asString() != nullptr && *value.asString() == p.value.toString().toStdString()) << key;
    }

    EXPECT_EQ (*signedVisual.at ("value_text_size_scale").asNumber(), (double) 0.65f);
    // Colours are written as hex without leading zeros: 0x00000000 gives 0 and 0x0a0b0c0d gives
    // a0b0c0d.
    EXPECT_EQ (*signedVisual.at ("accent_colour").asString(), "0");
    EXPECT_EQ (*signedVisual.at ("value_text_colour").asString(), "ff80ef80");
    EXPECT_EQ (*signedVisual.at ("depth_value_colour").asString(), "a0b0c0d");
    // The loop demands each document key that is not a flag or an unset colour, so this name can
    // be in neither object.
    EXPECT_EQ (signedVisual.count ("color_visual_response_ms"), 0u);
}

TEST (PayloadSections, VisualObjectGrowsByOneMemberPerCustomValueColour)
{
    CustomEngineVisual visual;
    EXPECT_EQ (engineVisualToJsonValue (visual).size(), 93u);

    // 93 members with no flag set and one more for each of the six value colours make 99.
    for (auto* flag : { &visual.has_custom_rate_value_colour, &visual.has_custom_depth_value_colour,
                        &visual.has_custom_offset_value_colour, &visual.has_custom_width_value_colour,
                        &visual.has_custom_color_value_colour, &visual.has_custom_mix_value_colour })
        *flag = true;
    const auto all = engineVisualToJsonValue (visual);
    EXPECT_EQ (all.size(), 99u);
    for (const char* key : { "rate_value_colour", "depth_value_colour", "offset_value_colour",
                             "width_value_colour", "color_value_colour", "mix_value_colour" })
        EXPECT_EQ (all.count (key), 1u) << key;
}

TEST (PayloadSections, RegistryIdsOfCores)
{
    // The array index is the core id, so the order of the names is part of the expectation.
    const char* const ids[] = { "lagrange3", "lagrange5", "cubic", "thiran", "bbd", "tape", "phase_warp", "orbit",
                                "linear", "ensemble", "granular", "formant", "multi_rate", "barber_pole", "flange",
                                "stochastic", "phase_vocoder" };
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (registryIdForCore ((uint8_t) i), ids[i]);
    // Ids past 16 fall back to the name of core 0.
    EXPECT_EQ (registryIdForCore (17), "lagrange3");
    EXPECT_EQ (registryIdForCore (255), "lagrange3");
}
