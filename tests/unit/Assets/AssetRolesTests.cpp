/*
 * Pins two lookups keyed by an asset role string: the name shown for it, and the size, frame and
 * aspect rules its image must meet. Both tests run over tables of literal roles, so a changed name
 * or dimension fails with the role printed beside it.
 */
#include "Assets/AssetRoles.h"

#include <gtest/gtest.h>

using namespace marivolute;

TEST (AssetRoles, DisplayNames)
{
    // A role outside the known set comes back unchanged, as "my_role" does, and an empty one
    // becomes "Asset". Roles with states read "pair" without a suffix, NQ for "_off" and HQ for
    // "_on", while "mix_knob" has no states and stays plain.
    const std::pair<const char*, const char*> cases[] = {
        { "", "Asset" }, { "my_role", "my_role" }, { "rate_knob", "Rate pair" }, { "rate_knob_off", "Rate NQ" },
        { "width_knob_on", "Width HQ" }, { "background", "Panel pair" }, { "background_off", "NQ panel" },
        { "background_on", "HQ panel" }, { "hq_switch_on", "Switch HQ" }, { "mix_knob", "Mix knob" },
        { "slider_thumb", "Slider thumb" }, { "engine_thumbnail", "Thumbnail" }, { "library_asset", "Library asset" },
    };
    for (const auto& [role, name] : cases)
        EXPECT_EQ (getAssetRoleDisplayName (role), name) << role;
}

TEST (AssetRoles, SizeRules)
{
    // The single frame value is checked against both frameWidth and frameHeight, so the table can
    // describe square cells only.
    struct Case { const char* role; const char* label; int w, h, frames, frame, padding; bool square, canvas; };
    const Case cases[] = {
        { "width_knob_on", "Width HQ", 3132, 3132, 100, 300, 12, false, false },
        { "rate_knob", "Rate pair", 3132, 3132, 100, 300, 12, false, false },
        { "mix_knob", "Mix knob", 1632, 1632, 100, 150, 12, false, false },
        { "hq_switch_on", "Switch HQ", 2560, 2560, 25, 512, 0, false, false },
        { "slider_thumb", "Slider thumb", 200, 400, 0, 0, 0, false, false },
        { "engine_thumbnail", "Thumbnail", 0, 0, 0, 0, 0, true, false },
        { "background_on", "HQ panel", 0, 0, 0, 0, 0, false, true },
        { "library_asset", "Library asset", 0, 0, 0, 0, 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.role);
        const auto r = getAssetRoleRequirement (juce::String (c.role));
        EXPECT_EQ (r.label, c.label);
        EXPECT_EQ (r.width, c.w);
        EXPECT_EQ (r.height, c.h);
        EXPECT_EQ (r.frames, c.frames);
        EXPECT_EQ (r.frameWidth, c.frame);
        EXPECT_EQ (r.frameHeight, c.frame);
        EXPECT_EQ (r.padding, c.padding);
        EXPECT_EQ (r.squareRequired, c.square);
        EXPECT_EQ (r.matchesCanvas, c.canvas);

        // Grid sizes follow the frame convention: padding before every cell.
        if (c.frames == 100)
        {
            // Ten cells per row plus one leading gap: 12 + 10 * (300 + 12) = 3132, and 12 + 10 *
            // (150 + 12) = 1632. The 25-frame switch sheet has another grid and is skipped by the
            // guard.
            EXPECT_EQ (c.w, c.padding + 10 * (c.frame + c.padding));
        }
    }

    EngineAssetRef ref;
    ref.role = "mix_knob";
    EXPECT_EQ (getAssetRoleRequirement (ref).width, 1632);

    // Ratios are width over height, so the upright slider thumb lies below 1.
    EXPECT_FLOAT_EQ (getRoleAspectRatio ("background_off"), 1.92f);
    EXPECT_FLOAT_EQ (getRoleAspectRatio ("slider_thumb"), 0.42f);
    EXPECT_FLOAT_EQ (getRoleAspectRatio ("rate_knob"), 1.0f);
}
