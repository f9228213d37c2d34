/*
 * Pins down the conversions behind the LFO shapes: an index becomes a storage key, a stored float
 * becomes a shape index, a shape becomes sixteen points, and points become two to eight nodes.
 * Each step clamps what it is given, so a bad index, count or level still yields a usable result.
 * Later tests build on earlier ones, using the default points as the reference for Sine and the
 * preset points as input for the nodes.
 */
#include "Create/Model/LfoShape.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST (LfoShape, KeysClampTheirIndex)
{
    struct Row { int index; const char* point; const char* nodeX; const char* nodeY; };
    // Points run to 15 but nodes only to 7, so index 8 still has a point key of its own while its
    // node keys stay at 07. Numbers are padded to two digits.
    const Row rows[] = {
        { 0, "lfoPoint00", "lfoNode00X", "lfoNode00Y" },
        { 7, "lfoPoint07", "lfoNode07X", "lfoNode07Y" },
        { 8, "lfoPoint08", "lfoNode07X", "lfoNode07Y" },
        { 15, "lfoPoint15", "lfoNode07X", "lfoNode07Y" },
        { 16, "lfoPoint15", "lfoNode07X", "lfoNode07Y" },
        { -4, "lfoPoint00", "lfoNode00X", "lfoNode00Y" },
        { 1000, "lfoPoint15", "lfoNode07X", "lfoNode07Y" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.index);
        EXPECT_EQ (makeLfoPointKey (r.index), r.point);
        EXPECT_EQ (makeLfoNodeXKey (r.index), r.nodeX);
        EXPECT_EQ (makeLfoNodeYKey (r.index), r.nodeY);
    }
}

TEST (LfoShape, DefaultPointsAreOneRaisedCosineCycle)
{
    EXPECT_EQ (defaultLfoPointValue (0), 0.0f);
    EXPECT_NEAR (defaultLfoPointValue (15), 0.0f, 1.0e-6f);
    // The curve is 0.5 - 0.5 cos (2 pi i / 15). At i = 5 the angle is 120 degrees, whose cosine is
    // -0.5, which gives 0.75.
    EXPECT_NEAR (defaultLfoPointValue (5), 0.75f, 1.0e-6f);
    EXPECT_NEAR (defaultLfoPointValue (7), 0.9891f, 5.0e-5f);
    // Sixteen points have no middle one, so 7 and 8 mirror each other and share the highest level,
    // just under 1.
    EXPECT_FLOAT_EQ (defaultLfoPointValue (7), defaultLfoPointValue (8));
    EXPECT_EQ (defaultLfoPointValue (-3), defaultLfoPointValue (0));
    EXPECT_EQ (defaultLfoPointValue (40), defaultLfoPointValue (15));
}

TEST (LfoShape, ShapeIndexRoundsHalfAwayFromZeroAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row { float value; int index; };
    // 2.5 must give 3, where rounding to even would give 2. -0.5 rounds to -1 and is then clamped
    // to 0. NaN needs a case of its own, as converting it to int is undefined.
    const Row rows[] = {
        { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 1 }, { 1.5f, 2 }, { 2.5f, 3 }, { 3.49f, 3 }, { 3.5f, 4 },
        { 4.0f, 4 }, { 9.0f, 4 }, { -0.5f, 0 }, { -7.0f, 0 }, { nan, 0 }, { inf, 4 }, { -inf, 0 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (lfoShapeIndexFromValue (r.value), r.index) << r.value;
}

TEST (LfoShape, PresetShapes)
{
    const auto sine = makeLfoShapePoints (0.0f);
    for (int i = 0; i < lfoPointCount; ++i)
        EXPECT_FLOAT_EQ (sine[(size_t) i], defaultLfoPointValue (i)) << i;

    // Draw and anything rounding past it give the Sine points.
    EXPECT_EQ (makeLfoShapePoints (4.0f), sine);
    EXPECT_EQ (makeLfoShapePoints (12.0f), sine);
    EXPECT_EQ (makeLfoShapePoints (-2.0f), sine);

    const auto tri = makeLfoShapePoints (1.0f);
    const auto ramp = makeLfoShapePoints (1.5f); // rounds to 2
    const auto square = makeLfoShapePoints (3.0f);
    for (int i = 0; i < lfoPointCount; ++i)
    {
        SCOPED_TRACE (i);
        const float t = (float) i / 15.0f;
        EXPECT_FLOAT_EQ (tri[(size_t) i], i <= 7 ? 2.0f * t : 2.0f - 2.0f * t);
        EXPECT_FLOAT_EQ (ramp[(size_t) i], t);
        // The Square levels are constants, so they are compared exactly; the sloped shapes are
        // computed and get a tolerance.
        EXPECT_EQ (square[(size_t) i], i <= 7 ? 0.18f : 0.82f);
    }
}

TEST (LfoShape, NodesFromPoints)
{
    const auto sine = makeLfoShapePoints (0.0f);

    const auto five = lfoNodesFromPoints (sine, 5);
    // Node k reads the point nearest to 15 * k / 4: 3.75 gives 4, 7.5 rounds up to 8, and 11.25
    // gives 11.
    const int pointIndex[5] = { 0, 4, 8, 11, 15 };
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_FLOAT_EQ (five[(size_t) k].x, (float) k / 4.0f);
        EXPECT_FLOAT_EQ (five[(size_t) k].y, sine[(size_t) pointIndex[k]]);
    }
    // Slots past the count keep x 0 and level 0.5 and do not repeat the last node.
    for (int k = 5; k < lfoMaxNodes; ++k)
    {
        EXPECT_EQ (five[(size_t) k].x, 0.0f);
        EXPECT_EQ (five[(size_t) k].y, 0.5f);
    }

    // Counts outside 2..8 are used clamped.
    const auto ramp = makeLfoShapePoints (2.0f);
    for (int count : { -3, 0, 1 })
    {
        // Two nodes are the minimum, so slot 1 is already the ramp's end at 1, and slot 2 still
        // holding 0.5 shows that no third node was made.
        const auto nodes = lfoNodesFromPoints (ramp, count);
        EXPECT_EQ (nodes[0].x, 0.0f);
        EXPECT_EQ (nodes[1].x, 1.0f);
        EXPECT_FLOAT_EQ (nodes[1].y, 1.0f);
        EXPECT_EQ (nodes[2].y, 0.5f) << count;
    }
    const auto eight = lfoNodesFromPoints (ramp, 12);
    EXPECT_FLOAT_EQ (eight[7].x, 1.0f);
    EXPECT_FLOAT_EQ (eight[3].x, 3.0f / 7.0f);
    EXPECT_FLOAT_EQ (eight[3].y, ramp[6]); // 15 * 3/7 = 6.43 rounds to 6

    // Levels outside 0..1 are clamped.
    LfoPoints wild {};
    // With two nodes only points 0 and 15 are read, so one level lies below the range and the
    // other above it.
    wild.fill (3.0f);
    wild[0] = -2.0f;
    const auto clamped = lfoNodesFromPoints (wild, 2);
    EXPECT_EQ (clamped[0].y, 0.0f);
    EXPECT_EQ (clamped[1].y, 1.0f);
}

TEST (LfoShape, ShapeNames)
{
    struct Row { int shape; const char* name; };
    // An index out of range takes the name at the nearer end of the list: 7 reads as Draw, -1 as
    // Sine.
    const Row rows[] = { { 0, "Sine" }, { 1, "Tri" }, { 2, "Ramp" }, { 3, "Square" }, { 4, "Draw" },
                         { 7, "Draw" }, { -1, "Sine" }, { -100, "Sine" } };
    for (const auto& r : rows)
        EXPECT_STREQ (lfoShapeName (r.shape), r.name) << r.shape;
}
