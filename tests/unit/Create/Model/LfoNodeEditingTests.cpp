/*
 * Covers the LFO nodes in their two forms: a fixed array with a separate count, and a
 * LaneComponent whose tuning list holds the same nodes under string keys. The edit tests change an
 * array in place and watch the count that travels with it. The storage tests write a shape into a
 * component, then read back its count, nodes, shape index and sixteen sampled points, which must
 * agree with each other. Damaged input, such as NaN, infinity or a count out of range, has to end
 * as usable nodes.
 */
#include "Create/Model/LfoNodeEditing.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
LfoNodes nodesOf (std::initializer_list<LfoNode> list)
{
    // The list must not hold more entries than LfoNodes has slots, since the index below is not
    // checked.
    LfoNodes nodes {};
    size_t i = 0;
    for (const auto& n : list)
        nodes[i++] = n;
    return nodes;
}

// Leaves factoryDefault as LaneComponent sets it, so a test can see a write clear it.
LaneComponent macroLfoComponent()
{
    LaneComponent c;
    c.id = "nq.motion.macro_lfo";
    c.component = "motion.macro_lfo";
    c.tuning = moduleDefaultTuning ("motion.macro_lfo");
    return c;
}

/** Sets the stored value as a damaged or foreign file could hold it: the
    first parameter of that key, unclamped, or a new one. */
void store (LaneComponent& c, const juce::String& key, float value)
{
    for (auto& existing : c.tuning)
        if (existing.key == key)
        {
            existing.value = value;
            return;
        }
    TuningParam p;
    p.key = key;
    p.label = key;
    p.value = value;
    // For a new key, a max of 100 leaves room for a count of 12, so the cut to 8 has to come from
    // the reader.
    p.max = 100.0f;
    c.tuning.push_back (p);
}

// A lookup that stops at the first match would hide a duplicate, so tests count the entries: 1
// means a write updated in place, 2 that it appended.
int countKey (const LaneComponent& c, const juce::String& key)
{
    int n = 0;
    for (const auto& p : c.tuning)
        n += p.key == key ? 1 : 0;
    return n;
}
} // namespace

TEST (LfoNodePoints, PolylineThroughNodesIsSampledAtSixteenPhases)
{
    // A ramp from two nodes, a tent from three; counts outside 2..8 are used clamped.
    const auto ramp = pointsFromLfoNodes (nodesOf ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } }), 2);
    const auto tent = pointsFromLfoNodes (nodesOf ({ { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }), 3);
    for (int i = 0; i < lfoPointCount; ++i)
    {
        // Dividing by 15, not 16, puts the first point on phase 0 and the last on phase 1.
        const float t = (float) i / 15.0f;
        EXPECT_NEAR (ramp[(size_t) i], t, 1e-5f) << i;
        // No point falls on phase 0.5: points 7 and 8 sit at 7/15 and 8/15, and both read 14/15,
        // so the tent's peak of 1 is never sampled.
        EXPECT_NEAR (tent[(size_t) i], t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t, 1e-5f) << i;
    }

    const auto eight = nodesOf ({ { 0, 0 }, { 0.1f, 1 }, { 0.2f, 0 }, { 0.3f, 1 }, { 0.4f, 0 }, { 0.5f, 1 }, { 0.6f, 0 }, { 1, 1 } });
    EXPECT_EQ (pointsFromLfoNodes (eight, 12), pointsFromLfoNodes (eight, 8));
    EXPECT_EQ (pointsFromLfoNodes (eight, 0), pointsFromLfoNodes (eight, 2));
    EXPECT_EQ (pointsFromLfoNodes (eight, 1), pointsFromLfoNodes (eight, 2));
}

TEST (LfoNodePoints, NormalisingSortsClampsAndPinsTheEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A node moves as a pair. The one at 0.7 lands in slot 2 with its level cut from 1.4 to 1, and
    // the one at 0.9 lands last, where only its x changes.
    auto nodes = nodesOf ({ { 0.7f, 1.4f }, { 0.2f, -0.5f }, { nan, nan }, { 0.9f, 0.3f } });
    normaliseLfoNodes (nodes, 4);
    EXPECT_EQ (nodes[0].x, 0.0f); // the non-number x sorted first, then pinned
    // A level that is not a number becomes the middle, 0.5, while -0.5 and 1.4 go to the nearest
    // limit.
    EXPECT_EQ (nodes[0].y, 0.5f);
    EXPECT_EQ (nodes[1].x, 0.2f);
    EXPECT_EQ (nodes[1].y, 0.0f);
    EXPECT_EQ (nodes[2].x, 0.7f);
    EXPECT_EQ (nodes[2].y, 1.0f);
    EXPECT_EQ (nodes[3].x, 1.0f);
    EXPECT_EQ (nodes[3].y, 0.3f);
}

TEST (LfoNodeStorage, StoredNodeCountIsUsedClamped)
{
    struct Case
    {
        float stored;
        bool present;
        int expected;
    };
    // 3.5 rounds up to 4. Infinity is not clamped to 8 but treated like a missing count, and both
    // give 5.
    const Case cases[] = { { 0, true, 2 }, { 1, true, 2 }, { 12, true, 8 }, { 3.5f, true, 4 },
                           { std::numeric_limits<float>::infinity(), true, 5 }, { 0, false, 5 } };
    for (const auto& c : cases)
    {
        auto lane = macroLfoComponent();
        // Clearing drops the whole list, so the node positions as well as the count must come from
        // fallback values.
        if (c.present)
            store (lane, "lfoNodeCount", c.stored);
        else
            lane.tuning.clear();
        // Starts at a count the reader cannot return, so an output left unset would fail the
        // check.
        int count = -1;
        const auto nodes = readLfoNodes (lane, count);
        EXPECT_EQ (count, c.expected) << c.stored;
        EXPECT_EQ (nodes[0].x, 0.0f);
        // The end pin follows the count in use: with 2 it is slot 1 that must sit at x 1, with 8
        // it is slot 7.
        EXPECT_EQ (nodes[(size_t) count - 1].x, 1.0f);
    }
}

TEST (LfoNodeStorage, WrittenNodesReadBackAndFillEverySlot)
{
    auto lane = macroLfoComponent();
    // Checked before the write, so that the false afterwards is known to come from writeLfoNodes.
    ASSERT_TRUE (lane.factoryDefault);
    const auto nodes = nodesOf ({ { 0.0f, 0.1f }, { 0.4f, 0.9f }, { 1.0f, 0.2f } });
    writeLfoNodes (lane, nodes, 3);

    EXPECT_FALSE (lane.factoryDefault);
    // Writing nodes also selects shape 4, Draw. The -1 stands for a missing key and cannot be
    // mistaken for a valid index, count or level.
    EXPECT_EQ (readLfoTuningValue (lane, "lfoShapeIndex", -1.0f), 4.0f);
    EXPECT_EQ (readLfoTuningValue (lane, "lfoNodeCount", -1.0f), 3.0f);
    int count = 0;
    const auto back = readLfoNodes (lane, count);
    ASSERT_EQ (count, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (back[i].x, nodes[i].x);
        EXPECT_FLOAT_EQ (back[i].y, nodes[i].y);
    }
    // Slots past the count repeat the last node; each key is stored once.
    for (int i = 3; i < lfoMaxNodes; ++i)
    {
        EXPECT_EQ (readLfoTuningValue (lane, makeLfoNodeXKey (i), -1.0f), 1.0f);
        EXPECT_EQ (readLfoTuningValue (lane, makeLfoNodeYKey (i), -1.0f), 0.2f);
    }
    // The write stores the sampled points next to the nodes. They must equal a fresh sampling
    // exactly, or the two forms would describe different curves.
    const auto points = pointsFromLfoNodes (nodes, 3);
    EXPECT_EQ (readLfoPoints (lane), points);

    // A second write to the same component must find each key again instead of adding another
    // entry.
    writeLfoNodes (lane, nodes, 3);
    for (int i = 0; i < lfoPointCount; ++i)
        EXPECT_EQ (countKey (lane, makeLfoPointKey (i)), 1);
    EXPECT_EQ (countKey (lane, "lfoShapeIndex"), 1);
}

TEST (LfoNodeStorage, UpsertClampsToTheStoredRangeOrAppends)
{
    LaneComponent lane;
    TuningParam rate;
    rate.key = "rate";
    rate.min = 0.5f;
    rate.max = 2.0f;
    rate.value = 1.0f;
    lane.tuning.push_back (rate);

    upsertTuningParam (lane, "rate", "Rate", 9.0f, 100.0f);
    EXPECT_EQ (lane.tuning[0].value, 2.0f); // its own range, not the max passed
    // NaN must not reach the list, because clamping by comparison alone could let it through.
    upsertTuningParam (lane, "rate", "Rate", std::numeric_limits<float>::quiet_NaN(), 100.0f);
    EXPECT_EQ (lane.tuning[0].value, 2.0f);

    // An unknown key gets a new entry ranging from 0 to the max passed, so -3 is stored as 0.
    upsertTuningParam (lane, "fresh", "Fresh", -3.0f, 4.0f);
    ASSERT_EQ (lane.tuning.size(), 2u);
    EXPECT_EQ (lane.tuning[1].label, "Fresh");
    EXPECT_EQ (lane.tuning[1].value, 0.0f);
    EXPECT_EQ (lane.tuning[1].min, 0.0f);
    EXPECT_EQ (lane.tuning[1].max, 4.0f);
    EXPECT_TRUE (lane.tuning[1].unit.isEmpty());
}

TEST (LfoNodeEdits, AddFillsTheWidestGapAndStopsAtEight)
{
    auto nodes = nodesOf ({ { 0.0f, 0.0f }, { 0.2f, 1.0f }, { 1.0f, 0.6f } });
    int count = 3;
    // The gap from 0.2 to 1 is the widest, so the new node goes to its midpoint: x 0.6, level (1 +
    // 0.6) / 2 = 0.8. It takes slot 2 and the old last node moves up to slot 3.
    ASSERT_TRUE (addLfoNodeInWidestGap (nodes, count));
    EXPECT_EQ (count, 4);
    EXPECT_FLOAT_EQ (nodes[2].x, 0.6f);
    EXPECT_FLOAT_EQ (nodes[2].y, 0.8f);

    while (count < lfoMaxNodes)
        ASSERT_TRUE (addLfoNodeInWidestGap (nodes, count));
    // A refused add must leave the array as it was, not only return false.
    const auto before = nodes;
    EXPECT_FALSE (addLfoNodeInWidestGap (nodes, count));
    EXPECT_EQ (count, lfoMaxNodes);
    for (size_t i = 0; i < lfoMaxNodes; ++i)
        EXPECT_EQ (nodes[i].x, before[i].x);
}

TEST (LfoNodeEdits, RemoveTakesTheInnerNodeNearestTheMiddleAndKeepsTwo)
{
    auto nodes = nodesOf ({ { 0.0f, 0.0f }, { 0.25f, 0.1f }, { 0.75f, 0.2f }, { 1.0f, 0.3f } });
    int count = 4;
    ASSERT_TRUE (removeCentralLfoNode (nodes, count)); // 0.25 and 0.75 tie: the first goes
    EXPECT_EQ (count, 3);
    EXPECT_EQ (nodes[1].x, 0.75f);
    // 0.75 is now the only inner node, so it goes next and leaves just the two ends.
    ASSERT_TRUE (removeCentralLfoNode (nodes, count));
    EXPECT_EQ (count, 2);
    EXPECT_FALSE (removeCentralLfoNode (nodes, count));
    // Removal by index keeps the same minimum of two nodes as removal from the middle.
    EXPECT_FALSE (removeLfoNodeAt (nodes, count, 0));
    EXPECT_EQ (count, 2);
}

TEST (LfoNodeEdits, PressOnEmptySpaceAddsUnlessFullAndDragsTheNearest)
{
    auto nodes = nodesOf ({ { 0.0f, 0.5f }, { 1.0f, 0.5f } });
    int count = 2;
    // The result is the slot of the node to drag. Here the new node falls between the ends, so it
    // is 1.
    EXPECT_EQ (addLfoNodeForDrag (nodes, count, 0.4f, 0.9f), 1);
    EXPECT_EQ (count, 3);
    EXPECT_FLOAT_EQ (nodes[1].y, 0.9f);

    auto full = nodesOf ({ { 0, 0 }, { 0.1f, 0 }, { 0.2f, 0 }, { 0.3f, 0 }, { 0.5f, 0 }, { 0.6f, 0 }, { 0.8f, 0 }, { 1, 0 } });
    count = 8;
    // With no free slot the press picks an existing node: 0.52 is 0.02 from slot 4 and 0.08 from
    // slot 5.
    EXPECT_EQ (addLfoNodeForDrag (full, count, 0.52f, 0.9f), 4);
    EXPECT_EQ (count, 8);
    // Picking a node leaves its level alone; the pressed level of 0.9 is not applied here.
    EXPECT_EQ (full[4].y, 0.0f);
}

TEST (LfoNodeEdits, MovingKeepsTheEndsAndTheNeighbourSpacing)
{
    auto nodes = nodesOf ({ { 0.0f, 0.5f }, { 0.4f, 0.5f }, { 0.5f, 0.5f }, { 1.0f, 0.5f } });
    // An end node takes the new level but keeps its x, so the curve still spans the whole cycle.
    moveLfoNode (nodes, 4, 0, 0.6f, 0.9f);
    EXPECT_EQ (nodes[0].x, 0.0f);
    EXPECT_EQ (nodes[0].y, 0.9f);
    moveLfoNode (nodes, 4, 3, 0.2f, 0.1f);
    EXPECT_EQ (nodes[3].x, 1.0f);
    EXPECT_EQ (nodes[3].y, 0.1f);
    // An inner node stays 0.025 away from its neighbours. Between 0 and 0.5 that allows 0.025 to
    // 0.475, and the two moves hit one limit each.
    moveLfoNode (nodes, 4, 1, 0.9f, 0.5f);
    EXPECT_FLOAT_EQ (nodes[1].x, 0.475f);
    moveLfoNode (nodes, 4, 1, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (nodes[1].x, 0.025f);
    // Neighbours closer than 0.05: the lower limit wins.
    auto tight = nodesOf ({ { 0.0f, 0.5f }, { 0.01f, 0.5f }, { 0.03f, 0.5f }, { 1.0f, 0.5f } });
    // The limits cross here: 0 + 0.025 = 0.025 below and 0.03 - 0.025 = 0.005 above.
    moveLfoNode (tight, 4, 1, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (tight[1].x, 0.025f);
}

TEST (LfoNodeEdits, PresetShapeKeepsNodesAndDrawResamplesThePoints)
{
    auto lane = macroLfoComponent();
    // A flat 0.3 differs from both Square levels, so points left over from the nodes would show up
    // below.
    writeLfoNodes (lane, nodesOf ({ { 0.0f, 0.3f }, { 1.0f, 0.3f } }), 2);
    writeLfoPresetShape (lane, 3);

    EXPECT_EQ (readLfoTuningValue (lane, "lfoShapeIndex", -1.0f), 3.0f);
    const auto points = readLfoPoints (lane);
    for (int i = 0; i < lfoPointCount; ++i)
        EXPECT_EQ (points[(size_t) i], i < 8 ? 0.18f : 0.82f) << i;
    EXPECT_EQ (readLfoTuningValue (lane, makeLfoNodeYKey (0), -1.0f), 0.3f);
    EXPECT_EQ (readLfoTuningValue (lane, "lfoNodeCount", -1.0f), 2.0f);

    // Draw next: the Square's points become five nodes.
    writeLfoNodes (lane, lfoNodesFromPoints (readLfoPoints (lane), 5), 5);
    int count = 0;
    const auto nodes = readLfoNodes (lane, count);
    ASSERT_EQ (count, 5);
    // Five nodes take points 0, 4, 8, 11 and 15. Point 4 lies in the Square's low half and point
    // 11 in its high half.
    EXPECT_EQ (nodes[1].y, 0.18f);
    EXPECT_EQ (nodes[3].y, 0.82f);
}
