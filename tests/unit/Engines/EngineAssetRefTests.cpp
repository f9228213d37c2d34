/*
 * Pins how a faceplate role name maps to its off and on pair, and how a role plus an index maps to
 * a factory asset. Each test calls free functions with literal roles and compares literal results,
 * so the tests share no state and can run in any order. The role string drives the rest: its light
 * suffix is folded away to a base role, the base decides how many variants exist, and the index
 * then picks one of them by name.
 */
#include "Engines/EngineAssetRef.h"

#include <gtest/gtest.h>

using namespace marivolute;

TEST (EngineAssetRef, DefaultRecordIsAFactorySingleImage)
{
    const EngineAssetRef r;
    EXPECT_EQ (r.source, "factory");
    EXPECT_EQ (r.layout, "single");
    EXPECT_EQ (r.index, 0);
    EXPECT_TRUE (r.role.isEmpty() && r.name.isEmpty() && r.id.isEmpty() && r.kind.isEmpty() && r.path.isEmpty());
    for (int v : { r.width, r.height, r.frames, r.frame_width, r.frame_height, r.columns, r.rows, r.padding, r.margin })
        EXPECT_EQ (v, 0);
}

TEST (EngineAssetRef, PairAndLightStateMapping)
{
    // One row feeds six functions. The suffix is optional on input: rate_knob and rate_knob_on
    // both give the base rate_knob. Roles without a light state, such as mix_knob, come back
    // unchanged from the off and on lookups, and so does the empty role.
    struct Case { const char* role; const char* base; const char* off; const char* on; bool knob; bool dual; };
    const Case cases[] = {
        { "rate_knob", "rate_knob", "rate_knob_off", "rate_knob_on", true, true },
        { "rate_knob_on", "rate_knob", "rate_knob_off", "rate_knob_on", true, true },
        { "offset_knob_on", "offset_knob", "offset_knob_off", "offset_knob_on", true, true },
        { "background", "background", "background_off", "background_on", false, true },
        { "background_off", "background", "background_off", "background_on", false, true },
        { "hq_switch_on", "hq_switch", "hq_switch_off", "hq_switch_on", false, true },
        { "mix_knob", "mix_knob", "mix_knob", "mix_knob", false, false },
        { "Rate_Knob_On", "Rate_Knob_On", "Rate_Knob_On", "Rate_Knob_On", false, false }, // case-sensitive
        { "engine_thumbnail", "engine_thumbnail", "engine_thumbnail", "engine_thumbnail", false, false },
        { "", "", "", "", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.role);
        EXPECT_EQ (toBaseAssetRole (c.role), c.base);
        EXPECT_EQ (getBaseAssetRole (c.role), c.base);
        EXPECT_EQ (lightOffRoleOf (c.role), c.off);
        EXPECT_EQ (lightOnRoleOf (c.role), c.on);
        EXPECT_EQ (isKnobAssetRole (c.role), c.knob);
        EXPECT_EQ (isDualStateAssetRole (c.role), c.dual);
    }
}

TEST (EngineAssetRef, FactoryVariantNamesAndIndexSpaces)
{
    // The 24 indices are six colours times the four paired knobs (rate, depth, offset, width); the
    // mix knob has just the six colours.
    EXPECT_EQ (factoryAssetCountForRole ("depth_knob_on"), 24);
    EXPECT_EQ (factoryAssetCountForRole ("mix_knob"), 6);
    EXPECT_EQ (factoryAssetCountForRole ("slider_thumb"), 5);
    EXPECT_EQ (factoryAssetCountForRole ("background_on"), 6);
    EXPECT_EQ (factoryAssetCountForRole ("hq_switch_off"), 1);
    EXPECT_EQ (factoryAssetCountForRole ("engine_thumbnail"), 0);

    struct Case { const char* role; int index; const char* name; };
    const Case cases[] = {
        { "depth_knob", 5, "Red Depth" },  // the full knob index space, whatever the role's knob
        { "depth_knob", 0, "Green Rate" },
        { "rate_knob", -4, "Green Rate" },
        { "rate_knob", 99, "White Width" },
        { "slider_thumb", 9, "Black" },
        { "background", 1, "Blue" },       // panels: Green, Blue, Red, ...
        { "mix_knob", 1, "Red" },          // knobs and mix: Green, Red, Blue, ...
        { "mix_knob", 77, "White" },
        { "hq_switch_on", 3, "Factory Switch" },
        { "engine_thumbnail", 0, "" },
        { "library_asset", 2, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (factoryAssetNameForRole (c.role, c.index), c.name) << c.role << " " << c.index;

    // An index is colour * 4 + knob, with offset as knob 2, so its variants run 2, 6, 10 and on to
    // 22. By the same rule index 5 is colour 1, knob 1: Red Depth.
    EXPECT_EQ (factoryVariantIndicesForRole ("offset_knob_on"), (std::vector<int> { 2, 6, 10, 14, 18, 22 }));
    EXPECT_EQ (factoryVariantIndicesForRole ("rate_knob"), (std::vector<int> { 0, 4, 8, 12, 16, 20 }));
    EXPECT_EQ (factoryVariantIndicesForRole ("hq_switch"), (std::vector<int> { 0 }));
    EXPECT_EQ (factoryVariantIndicesForRole ("slider_thumb"), (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE (factoryVariantIndicesForRole ("engine_thumbnail").empty());
}

TEST (EngineAssetRef, MakeFactoryAssetRef)
{
    // This role has no entry in the factory name table, so its name is built from index + 1: 3
    // gives Factory Asset 4, while the id keeps the plain 3.
    const auto lib = makeFactoryAssetRef ("library_asset", 3);
    EXPECT_EQ (lib.name, "Factory Asset 4");
    EXPECT_EQ (lib.id, "factory|library_asset|3");
    EXPECT_EQ (lib.source, "factory");
    EXPECT_EQ (lib.index, 3);

    const auto knob = makeFactoryAssetRef ("width_knob_on", 30); // index kept unclamped, name clamped
    EXPECT_EQ (knob.role, "width_knob_on");
    EXPECT_EQ (knob.index, 30);
    EXPECT_EQ (knob.name, "White Width");
    EXPECT_EQ (knob.id, "factory|width_knob_on|30");
    EXPECT_EQ (knob.layout, "single");
}
