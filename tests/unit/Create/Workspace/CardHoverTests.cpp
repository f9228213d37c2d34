/*
 * Pins down the plain logic behind hovering over cards and paging through them: reading an index
 * out of a hit id, timing the hover effect and its fade, turning wheel deltas into page steps,
 * placing the profile page's parts and mapping cores to families. The hover tests pass their times
 * in milliseconds by hand, so no real clock is involved. One CardHover carries its state from
 * moveTo to moveTo and through tick, so a check there rests on the calls before it. Wheel steps
 * keep their state outside, in an accumulator the caller owns.
 */
#include "Create/Workspace/CardHover.h"
#include "Create/Workspace/CoreFamilies.h"
#include "Create/Workspace/EngineProfileLayout.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

TEST (CardHover, HitIdsParseOnlyWholeDecimalIndices)
{
    // -1 stands for no usable index. 2147483647 is the largest int and still parses, one more is
    // refused instead of wrapping round, and a trailing letter or a leading space spoils the whole
    // number.
    const std::pair<const char*, int> cases[] = {
        { "engine-card:3", 3 },          { "asset-card:0", 0 },        { "core-stage:4", 4 },
        { "asset-card:2147483647", 2147483647 },
        { "engine-card:x", -1 },         { "engine-card:", -1 },       { "engine-card:-1", -1 },
        { "engine-card:2147483648", -1 }, { "engine-card:99999999999999", -1 },
        { "engine-card:1x", -1 },        { "engine-card: 2", -1 },     { "no colon", -1 }, { "", -1 },
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ (parseHitIndex (id), expected) << id;

    EXPECT_TRUE (isCardHitId ("core-family:5"));
    // A colon and a number are not enough: the prefix decides whether an id counts as a card.
    EXPECT_FALSE (isCardHitId ("card:1"));
    EXPECT_FALSE (isCardHitId (""));
    // Each part is trimmed before joining, and a part left blank takes its separator with it.
    EXPECT_EQ (joinTooltipParts ("  Knobs ", " Sheets "), "Knobs - Sheets");
    EXPECT_EQ (joinTooltipParts ("Movement", "   "), "Movement");
}

TEST (CardHover, EntryEffectFadeAndReentryFollowTheClock)
{
    CardHover h;
    // moveTo gives back a value only when the hovered card changes; the value is the id of the
    // card left behind, as the move to card 1 below shows.
    ASSERT_TRUE (h.moveTo ("engine-card:0", 1000.0).has_value());
    EXPECT_FLOAT_EQ (h.getEffectProgress ("engine-card:0", 1000.0), 0.0f);
    // The effect runs for 196 ms, so 98 ms in is half way.
    EXPECT_NEAR (h.getEffectProgress ("engine-card:0", 1098.0), 0.5f, 1e-4);
    EXPECT_FALSE (h.moveTo ("engine-card:0", 1050.0).has_value()) << "the same card is no change";

    // A -> B at 98 ms: A fades from the half it reached, B starts at 0.
    const auto left = h.moveTo ("engine-card:1", 1098.0);
    ASSERT_TRUE (left.has_value());
    EXPECT_EQ (*left, "engine-card:0");
    EXPECT_EQ (h.fadeId, "engine-card:0");
    EXPECT_NEAR (h.fadeStartLevel, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ (h.getEffectProgress ("engine-card:1", 1098.0), 0.0f);
    // The fade lasts 144 ms and scales down from its start level: 72 ms is half of it, so 0.5 * (1
    // - 0.5) = 0.25.
    EXPECT_NEAR (h.getEffectProgress ("engine-card:0", 1098.0 + 72.0), 0.25f, 1e-4);

    // Back onto A during its fade: its effect resumes from the fade's level
    // and the fade ends; B, barely started, fades from its level.
    h.moveTo ("engine-card:0", 1098.0 + 72.0);
    EXPECT_EQ (h.hoverEffectId, "engine-card:0");
    EXPECT_NEAR (h.hoverStartLevel, 0.25f, 1e-4);
    EXPECT_EQ (h.fadeId, "engine-card:1");
    EXPECT_NEAR (h.fadeStartLevel, 72.0f / 196.0f, 1e-4);
    // A resumed effect covers only the way left to full, but still takes the whole 196 ms: 0.25 +
    // 0.75 * 0.5 = 0.625 after 98 ms.
    EXPECT_NEAR (h.getEffectProgress ("engine-card:0", 1170.0 + 98.0), 0.25f + 0.75f * 0.5f, 1e-4);

    // The effect is over after 196 ms: the card is simply hovered.
    EXPECT_FLOAT_EQ (h.getEffectProgress ("engine-card:0", 1170.0 + 196.0), -1.0f);
    EXPECT_FALSE (h.isEffectRunning (1170.0 + 196.0));

    // Off every card: the fully lit card fades from 1.
    h.moveTo ({}, 2000.0);
    EXPECT_TRUE (h.hoverEffectId.isEmpty());
    EXPECT_EQ (h.fadeId, "engine-card:0");
    EXPECT_FLOAT_EQ (h.fadeStartLevel, 1.0f);
    // -1 means there is no effect to draw, which is not the same as an effect at level 0.
    EXPECT_FLOAT_EQ (h.getEffectProgress ("engine-card:0", 2000.0 + 144.0), -1.0f);
    // Asking for the progress changes nothing; it is tick that drops a finished fade. At 100 ms
    // the level is 1 - 100/144 = 0.31, so the slot stays and its id comes back.
    EXPECT_EQ (h.tick (2000.0 + 100.0), "engine-card:0");
    EXPECT_EQ (h.fadeId, "engine-card:0") << "still fading";
    h.tick (2000.0 + 144.0);
    EXPECT_TRUE (h.fadeId.isEmpty());
    EXPECT_FALSE (h.hasAnimatedSlots());
}

TEST (CardHover, AFadeAtOrBelowItsFloorEndsOrNeverStarts)
{
    CardHover h;
    h.moveTo ("asset-card:2", 0.0);
    h.moveTo ("asset-card:3", 10.0); // card 2 reached 10/196 = 0.051: below the floor
    EXPECT_TRUE (h.fadeId.isEmpty());

    h.moveTo ("asset-card:4", 500.0); // card 3 fully lit: fades from 1
    ASSERT_EQ (h.fadeId, "asset-card:3");
    // 1 - t <= 0.055 from t = 0.945 (136.1 ms on).
    EXPECT_GT (h.getEffectProgress ("asset-card:3", 500.0 + 135.0), 0.055f);
    // At 137 ms the level is 1 - 137/144 = 0.049, under the floor although the 144 ms are not
    // over; at 135 ms it was still 0.0625.
    EXPECT_FLOAT_EQ (h.getEffectProgress ("asset-card:3", 500.0 + 137.0), -1.0f);
    h.tick (500.0 + 137.0);
    EXPECT_TRUE (h.fadeId.isEmpty()) << "the timer clears a fade below its floor";
}

TEST (CardHover, WheelStepsKeepTheirRemainder)
{
    struct Case
    {
        const char* name;
        std::vector<float> deltas;
        bool smooth, reversed, inertial;
        int steps;
        // What stays in the accumulator, signed by paging direction: a negative delta on an
        // ordinary wheel adds to it.
        float remainder;
    };
    // Ordinary wheels step at 0.08: 0.05 + 0.05 = 0.10 makes one step and leaves 0.02, and 0.195
    // makes two and leaves 0.035.
    const Case cases[] = {
        { "two 0.05 notches make one step", { -0.05f, -0.05f }, false, false, false, 1, 0.02f },
        { "one notch is not a step", { -0.05f }, false, false, false, 0, 0.05f },
        { "wheeling up pages back", { 0.05f, 0.05f }, false, false, false, -1, -0.02f },
        { "a reversed wheel pages the other way", { -0.05f, -0.05f }, false, true, false, -1, -0.02f },
        { "an X11 notch of 0.195 is two steps", { -0.195f }, false, false, false, 2, 0.035f },
        { "smooth wheels step at 0.22", { -0.2f, -0.05f }, true, false, false, 1, 0.03f },
        { "inertial events are ignored", { -0.5f }, false, false, true, 0, 0.0f },
        { "zero is ignored", { 0.0f }, false, false, false, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        float accumulator = 0.0f;
        int steps = 0;
        for (const float d : c.deltas)
        {
            // JUCE's struct takes reversed before smooth, the other way round from Case. Swapping
            // the two bools would still compile.
            juce::MouseWheelDetails w { 0.0f, d, c.reversed, c.smooth, c.inertial };
            steps += takeWheelSteps (accumulator, w);
        }
        EXPECT_EQ (steps, c.steps);
        EXPECT_NEAR (accumulator, c.remainder, 1e-5);
    }

    // The larger axis wins; a wild or non-finite delta cannot hang or poison it.
    float accumulator = 0.0f;
    // 0.3 sideways beats 0.1 vertically: three steps of 0.08 with about 0.06 left over, hence the
    // reset before the next call.
    EXPECT_EQ (takeWheelSteps (accumulator, { -0.3f, -0.1f, false, false, false }), 3);
    accumulator = 0.0f;
    // The step count is capped at a million, so a huge delta cannot overflow the int.
    EXPECT_EQ (takeWheelSteps (accumulator, { 0.0f, -1.0e30f, false, false, false }), 1000000);
    accumulator = 0.0f;
    EXPECT_EQ (takeWheelSteps (accumulator, { 0.0f, std::numeric_limits<float>::quiet_NaN(), false, false, false }), 0);
    EXPECT_EQ (accumulator, 0.0f);
}

TEST (CardHover, ProfileGeometryAndCoreFamilies)
{
    // The insets are 11 px at the sides and 9 px at top and bottom: 10 + 11 = 21, 20 + 9 = 29 and
    // 660 - 22 = 638.
    const auto wide = getProfileLayout ({ 10, 20, 660, 400 });
    EXPECT_EQ (wide.title, juce::Rectangle<int> (21, 29, 638, 68));
    EXPECT_EQ (wide.band.getY(), 29 + 68 + 8);
    EXPECT_EQ (wide.band.getHeight(), 50);
    EXPECT_EQ (wide.groups.getBottom(), 20 + 400 - 9);
    // Three columns of two rows, 6 px apart, filling row by row.
    EXPECT_EQ (getProfileGroupCardBounds (wide, 1).getX() - getProfileGroupCardBounds (wide, 0).getRight(), 6);
    EXPECT_EQ (getProfileGroupCardBounds (wide, 3).getX(), wide.groups.getX());
    // There are six group cards, so 6 and -1 are out of range and give an empty rectangle, not the
    // nearest card.
    EXPECT_TRUE (getProfileGroupCardBounds (wide, 6).isEmpty());
    EXPECT_TRUE (getProfileGroupCardBounds (wide, -1).isEmpty());
    const auto left = getProfileActionBounds (wide, false), right = getProfileActionBounds (wide, true);
    EXPECT_EQ (right.getX() - left.getRight(), 7);
    EXPECT_EQ (right.getRight(), wide.band.getRight());

    // Narrow: two columns of three rows; tiny: nothing overlaps or goes negative.
    const auto narrow = getProfileLayout ({ 0, 0, 300, 300 });
    EXPECT_EQ (getProfileGroupCardBounds (narrow, 2).getX(), narrow.groups.getX());
    const auto tiny = getProfileLayout ({ 0, 0, 10, 10 });
    EXPECT_TRUE (getProfileGroupCardBounds (tiny, 0).isEmpty());
    EXPECT_GE (getProfileActionBounds (tiny, true).getWidth(), 0);

    // Families are not runs of core numbers: 13 and 14 belong to 2, while 9 and 12 belong to 3 and
    // 8 to 4. A number without a family gives -1.
    const std::pair<int, int> families[] = { { 0, 0 }, { 3, 0 }, { 4, 1 }, { 5, 1 }, { 6, 2 }, { 13, 2 }, { 14, 2 },
                                             { 9, 3 }, { 12, 3 }, { 8, 4 }, { 16, 4 }, { 17, -1 }, { 255, -1 }, { -1, -1 } };
    for (const auto& [core, family] : families)
        EXPECT_EQ (coreFamilyOfCore (core), family) << core;
}
