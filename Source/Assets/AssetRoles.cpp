/*
 * Turns an asset role string into the label shown for it, the size rule for an imported picture
 * and the ratio its art is displayed at. The lookups reduce the role to its base with
 * toBaseAssetRole, so a pair and its light states share one entry. No state is kept, and the size
 * rule takes its label from the display name lookup.
 */
#include "AssetRoles.h"

namespace marivolute
{
namespace
{
/** What the asset pickers call a pair and its two light states. */
struct PairRoleNames
{
    const char* pair;
    const char* pairName;
    const char* offName;
    const char* onName;
};

const PairRoleNames pairRoleNames[] = {
    { "rate_knob", "Rate pair", "Rate NQ", "Rate HQ" },
    { "depth_knob", "Depth pair", "Depth NQ", "Depth HQ" },
    { "offset_knob", "Offset pair", "Offset NQ", "Offset HQ" },
    { "width_knob", "Width pair", "Width NQ", "Width HQ" },
    { "background", "Panel pair", "NQ panel", "HQ panel" },
    { "hq_switch", "Switch pair", "Switch NQ", "Switch HQ" },
};
} // namespace

juce::String getAssetRoleDisplayName (const juce::String& role)
{
    if (role.isEmpty())
        return "Asset";

    const auto base = toBaseAssetRole (role);
    for (const auto& names : pairRoleNames)
        if (base == names.pair)
        {
            // The order matters: the bare pair is tested first, then the light-off role, and
            // whatever remains under this base is named as the light-on state.
            if (role == base)                   return names.pairName;
            if (role == lightOffRoleOf (role))  return names.offName;
            return names.onName;
        }

    if (role == "mix_knob")         return "Mix knob";
    if (role == "slider_thumb")     return "Slider thumb";
    if (role == "engine_thumbnail") return "Thumbnail";
    if (role == "library_asset")    return "Library asset";
    return role;
}

AssetRoleRequirement getAssetRoleRequirement (const juce::String& role)
{
    AssetRoleRequirement r;
    r.label = getAssetRoleDisplayName (role);

    const auto base = toBaseAssetRole (role);

    auto setGrid = [&r] (int size, int frames, int frame, int padding)
    {
        r.width = r.height = size;
        r.frames = frames;
        r.frameWidth = r.frameHeight = frame;
        r.padding = padding;
    };

    // Tested on the base, so a pair and its light states get the same rule. A role that matches no
    // branch keeps its zeros and so carries no size rule.
    if (base == "background")
        r.matchesCanvas = true;
    else if (isKnobAssetRole (base))
        setGrid (3132, 100, 300, 12); // 10 x 10 frames: 12 + 10 * (300 + 12)
    else if (base == "mix_knob")
        setGrid (1632, 100, 150, 12); // 12 + 10 * (150 + 12)
    else if (base == "hq_switch")
        setGrid (2560, 25, 512, 0); // 5 x 5 frames, no padding
    else if (base == "slider_thumb")
    {
        r.width = 200;
        r.height = 400;
    }
    else if (base == "engine_thumbnail")
        r.squareRequired = true;

    return r;
}

AssetRoleRequirement getAssetRoleRequirement (const EngineAssetRef& ref)
{
    return getAssetRoleRequirement (ref.role);
}

float getRoleAspectRatio (const juce::String& role)
{
    if (toBaseAssetRole (role) == "background")
        return 1.92f;
    if (role == "slider_thumb")
        return 0.42f;
    return 1.0f;
}
} // namespace marivolute
