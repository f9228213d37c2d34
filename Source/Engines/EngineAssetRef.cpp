/*
 * Maps the role names of faceplate art to the factory pieces that can fill them, and builds
 * references to those pieces. Roles with an off and an on state are resolved through one table,
 * pairRoles, while the mix knob and slider thumb are matched by name. A reference gets its display
 * name from the role's piece count, a clamped index and one of the name tables. The tables are
 * constant and no state is kept between calls, so the functions can be called in any order.
 */
#include "EngineAssetRef.h"

namespace marivolute
{
// Laid out as family * 4 + kind, which factoryVariantIndicesForRole relies on: family 3, kind 2 is
// entry 14, "Purple Offset".
const char* const factoryKnobAssetNames[24] = {
    "Green Rate", "Green Depth", "Green Offset", "Green Width",
    "Red Rate", "Red Depth", "Red Offset", "Red Width",
    "Blue Rate", "Blue Depth", "Blue Offset", "Blue Width",
    "Purple Rate", "Purple Depth", "Purple Offset", "Purple Width",
    "Black Rate", "Black Depth", "Black Offset", "Black Width",
    "White Rate", "White Depth", "White Offset", "White Width"
};

// The mix knob uses all six names; the slider thumb has a count of 5, so it stops at "Black".
const char* const factoryColourAssetNames[6] = { "Green", "Red", "Blue", "Purple", "Black", "White" };

// Panels were drawn in a different colour order from the knobs.
const char* const factoryBackgroundAssetNames[6] = { "Green", "Blue", "Red", "Purple", "Black", "White" };

namespace
{
struct PairRole
{
    const char* pair;
    const char* off;
    const char* on;
};

// The four knob rows must stay first and in this order, because knobKindOf returns the row number
// as the knob kind. Other pairs go after them.
const PairRole pairRoles[] = {
    { "rate_knob", "rate_knob_off", "rate_knob_on" },
    { "depth_knob", "depth_knob_off", "depth_knob_on" },
    { "offset_knob", "offset_knob_off", "offset_knob_on" },
    { "width_knob", "width_knob_off", "width_knob_on" },
    { "background", "background_off", "background_on" },
    { "hq_switch", "hq_switch_off", "hq_switch_on" },
};

constexpr int numKnobPairs = 4;

/** The pair table row a role belongs to (pair or either state), or null. */
const PairRole* findPair (const juce::String& role)
{
    for (const auto& p : pairRoles)
        if (role == p.pair || role == p.off || role == p.on)
            return &p;
    return nullptr;
}

/** Knob kind 0..3 (rate, depth, offset, width) of a knob role, or -1. */
int knobKindOf (const juce::String& role)
{
    for (int k = 0; k < numKnobPairs; ++k)
    {
        const auto& p = pairRoles[k];
        if (role == p.pair || role == p.off || role == p.on)
            return k;
    }
    return -1;
}

bool isBackgroundRole (const juce::String& role) { return toBaseAssetRole (role) == "background"; }
bool isSwitchRole (const juce::String& role) { return toBaseAssetRole (role) == "hq_switch"; }
} // namespace

juce::String toBaseAssetRole (const juce::String& role)
{
    // Either state gives the pair name, so "rate_knob_on" becomes "rate_knob"; a role outside the
    // table, such as "mix_knob", comes back unchanged.
    if (const auto* p = findPair (role))
        return p->pair;
    return role;
}

juce::String getBaseAssetRole (const juce::String& role)
{
    return toBaseAssetRole (role);
}

juce::String lightOffRoleOf (const juce::String& role)
{
    if (const auto* p = findPair (role))
        return p->off;
    return role;
}

juce::String lightOnRoleOf (const juce::String& role)
{
    if (const auto* p = findPair (role))
        return p->on;
    return role;
}

bool isKnobAssetRole (const juce::String& role)
{
    return knobKindOf (role) >= 0;
}

bool isDualStateAssetRole (const juce::String& role)
{
    return findPair (role) != nullptr;
}

int factoryAssetCountForRole (const juce::String& role)
{
    if (isKnobAssetRole (role))     return 24;
    if (role == "mix_knob")         return 6;
    if (role == "slider_thumb")     return 5;
    if (isBackgroundRole (role))    return 6;
    if (isSwitchRole (role))        return 1;
    return 0;
}

juce::String factoryAssetNameForRole (const juce::String& role, int index)
{
    if (isSwitchRole (role))
        return "Factory Switch";

    const int count = factoryAssetCountForRole (role);
    // Unknown roles leave here, since a count of 0 would give the clamp below an upper limit of
    // -1.
    if (count <= 0)
        return {};

    // An index out of range takes the nearest end: 30 for a knob role becomes 23, "White Width".
    const int i = juce::jlimit (0, count - 1, index);

    if (isKnobAssetRole (role))
        return factoryKnobAssetNames[i];
    if (isBackgroundRole (role))
        return factoryBackgroundAssetNames[i];
    return factoryColourAssetNames[i]; // mix knob and slider thumb
}

std::vector<int> factoryVariantIndicesForRole (const juce::String& role)
{
    std::vector<int> indices;
    const int kind = knobKindOf (role);

    if (kind >= 0)
    {
        // Picks the same knob from each family; for depth, kind 1, the result is 1, 5, 9, 13, 17,
        // 21.
        for (int family = 0; family < 6; ++family)
            indices.push_back (family * 4 + kind);
        return indices;
    }

    for (int i = 0; i < factoryAssetCountForRole (role); ++i)
        indices.push_back (i);
    return indices;
}

EngineAssetRef makeFactoryAssetRef (const juce::String& role, int index)
{
    EngineAssetRef ref;
    ref.role = role;
    ref.source = "factory";
    ref.index = index;
    ref.name = factoryAssetNameForRole (role, index);
    // Reached for roles without factory art. Index 0 gives "Factory Asset 1", and widening before
    // the addition keeps the largest int from overflowing.
    if (ref.name.isEmpty())
        ref.name = "Factory Asset " + juce::String ((juce::int64) index + 1);
    ref.id = "factory|" + role + "|" + juce::String (index);
    return ref;
}
} // namespace marivolute
