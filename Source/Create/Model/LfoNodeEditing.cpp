/*
 * Edits an LFO curve held as nodes and keeps it in a component's tuning parameters, together with
 * evenly spaced points sampled from it. readLfoNodes builds the nodes, the edit functions change
 * the array and its count, and writeLfoNodes stores nodes and points. Between these steps the
 * first count nodes are expected in order of x, with the first at 0 and the last at 1;
 * normaliseLfoNodes restores that after an insertion or removal.
 */
#include "LfoNodeEditing.h"

#include <algorithm>
#include <cmath>

namespace
{
int clampCount (int count)
{
    return juce::jlimit (lfoMinNodes, lfoMaxNodes, count);
}

// Infinity takes the fallback just as NaN does, instead of being clamped to 0 or 1. The fallback
// itself is returned unclamped.
float finiteClamped (float v, float fallback)
{
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : fallback;
}

const TuningParam* firstParam (const LaneComponent& component, const juce::String& key)
{
    for (const auto& p : component.tuning)
        if (p.key == key)
            return &p;
    return nullptr;
}
} // namespace

LfoPoints pointsFromLfoNodes (const LfoNodes& nodes, int count)
{
    const int n = clampCount (count);
    LfoPoints points {};
    for (int i = 0; i < lfoPointCount; ++i)
    {
        const float t = (float) i / 15.0f;
        int j = 1;
        // Finds the segment that ends at the first node not left of t, or the last segment. The
        // negated test also steps over an x that is NaN. With nodes (0, 0), (0.5, 1), (1, 0), i =
        // 3 gives t = 0.2, j = 1, u = 0.4 and the value 0.4.
        while (j < n - 1 && ! (nodes[(size_t) j].x >= t))
            ++j;
        const auto& a = nodes[(size_t) j - 1];
        const auto& b = nodes[(size_t) j];
        // The floor on the width covers nodes that share an x: with the first two at 0 and t = 0
        // this is 0 / 0.0001, so the first node's y is used instead of 0 / 0.
        float u = (t - a.x) / std::max (b.x - a.x, 0.0001f);
        u = std::isfinite (u) ? juce::jlimit (0.0f, 1.0f, u) : 0.0f;
        const float v = a.y + (b.y - a.y) * u;
        points[(size_t) i] = finiteClamped (v, 0.5f);
    }
    return points;
}

void normaliseLfoNodes (LfoNodes& nodes, int count)
{
    const int n = juce::jlimit (1, lfoMaxNodes, count);
    for (int i = 0; i < n; ++i)
    {
        auto& node = nodes[(size_t) i];
        // Coordinates are made finite before the sort, because a NaN would break the ordering the
        // comparison has to provide.
        node.x = finiteClamped (node.x, 0.0f);
        node.y = finiteClamped (node.y, 0.5f);
    }
    // A stable sort keeps nodes with the same x in their given order, so a vertical step does not
    // flip.
    std::stable_sort (nodes.begin(), nodes.begin() + n, [] (const LfoNode& a, const LfoNode& b) { return a.x < b.x; });
    // The ends are pinned after the sort, so whichever nodes land there are moved: x values 0.2,
    // 0.5, 0.9 become 0, 0.5, 1.
    nodes[0].x = 0.0f;
    nodes[(size_t) n - 1].x = 1.0f;
}

float readLfoTuningValue (const LaneComponent& component, const juce::String& key, float fallback)
{
    if (const auto* p = firstParam (component, key); p != nullptr && std::isfinite (p->value))
        return p->value;
    return fallback;
}

LfoPoints readLfoPoints (const LaneComponent& component)
{
    LfoPoints points {};
    for (int i = 0; i < lfoPointCount; ++i)
        points[(size_t) i] = readLfoTuningValue (component, makeLfoPointKey (i), defaultLfoPointValue (i));
    return points;
}

LfoNodes readLfoNodes (const LaneComponent& component, int& count)
{
    const float stored = readLfoTuningValue (component, "lfoNodeCount", (float) lfoDefaultNodeCount);
    // Limited before the cast, since converting a float beyond the range of int is undefined. A
    // stored 3.6 rounds to 4, and clampCount then applies the real limits.
    count = clampCount ((int) juce::jlimit (-1000.0f, 1000.0f, std::round (stored)));
    // Nodes derived from the points serve as fallbacks, so a component without node keys still
    // yields a curve; each x and y falls back on its own.
    auto nodes = lfoNodesFromPoints (readLfoPoints (component), count);
    for (int i = 0; i < count; ++i)
    {
        auto& node = nodes[(size_t) i];
        node.x = readLfoTuningValue (component, makeLfoNodeXKey (i), node.x);
        node.y = readLfoTuningValue (component, makeLfoNodeYKey (i), node.y);
    }
    normaliseLfoNodes (nodes, count);
    return nodes;
}

void upsertTuningParam (LaneComponent& component, const juce::String& key, const juce::String& label, float value,
                        float max)
{
    if (! std::isfinite (value))
        return;
    for (auto& p : component.tuning)
        if (p.key == key)
        {
            // An existing parameter keeps its own label and range, and the arguments for them are
            // ignored. An inverted range gives its minimum, because jlimit needs ordered limits.
            p.value = p.min <= p.max ? juce::jlimit (p.min, p.max, value) : p.min;
            return;
        }
    TuningParam p;
    p.key = key;
    p.label = label;
    p.value = juce::jlimit (0.0f, std::max (max, 0.0f), value);
    p.min = 0.0f;
    p.max = max;
    // Growing the vector can move its elements, so pointers into the component's tuning do not
    // outlast this call.
    component.tuning.push_back (std::move (p));
}

void writeLfoNodes (LaneComponent& component, const LfoNodes& nodes, int count)
{
    const int n = clampCount (count);
    upsertTuningParam (component, "lfoShapeIndex", "Shape", 4.0f, 4.0f);
    upsertTuningParam (component, "lfoNodeCount", "Nodes", (float) n, 8.0f);
    for (int i = 0; i < lfoMaxNodes; ++i)
    {
        // All slots are written, and those past the count repeat the last node, so nothing remains
        // of an earlier, longer curve.
        const auto& node = nodes[(size_t) std::min (i, n - 1)];
        const auto number = juce::String (i + 1);
        upsertTuningParam (component, makeLfoNodeXKey (i), "Node " + number + " X", finiteClamped (node.x, 0.0f), 1.0f);
        upsertTuningParam (component, makeLfoNodeYKey (i), "Node " + number + " Y", finiteClamped (node.y, 0.5f), 1.0f);
    }
    // The points are sampled from the same nodes, so code that reads only the point keys gets the
    // matching curve. The nodes are used in the order given and should be normalised already.
    const auto points = pointsFromLfoNodes (nodes, n);
    for (int i = 0; i < lfoPointCount; ++i)
        upsertTuningParam (component, makeLfoPointKey (i), "Point " + juce::String (i + 1), points[(size_t) i], 1.0f);
    component.factoryDefault = false;
}

void writeLfoPresetShape (LaneComponent& component, int shape)
{
    const int s = juce::jlimit (0, lfoShapeCount - 1, shape);
    upsertTuningParam (component, "lfoShapeIndex", "Shape", (float) s, 4.0f);
    const auto points = makeLfoShapePoints ((float) s);
    for (int i = 0; i < lfoPointCount; ++i)
        upsertTuningParam (component, makeLfoPointKey (i), "Point " + juce::String (i + 1), points[(size_t) i], 1.0f);
    component.factoryDefault = false;
}

bool addLfoNodeInWidestGap (LfoNodes& nodes, int& count)
{
    count = clampCount (count);
    if (count >= lfoMaxNodes)
        return false;
    int widest = 0;
    // Starting below zero lets the first gap win even if all are 0. On a tie the leftmost stays,
    // as only a wider gap replaces it.
    float gap = -1.0f;
    for (int i = 0; i + 1 < count; ++i)
    {
        const float d = nodes[(size_t) i + 1].x - nodes[(size_t) i].x;
        if (d > gap)
        {
            gap = d;
            widest = i;
        }
    }
    const auto& a = nodes[(size_t) widest];
    const auto& b = nodes[(size_t) widest + 1];
    // The midpoint lies on the line between its neighbours, so the curve keeps its shape: x values
    // 0, 0.2, 1 gain a node at 0.6. It goes into the first free slot and the sort moves it into
    // place.
    nodes[(size_t) count] = { (a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f };
    ++count;
    normaliseLfoNodes (nodes, count);
    return true;
}

bool removeLfoNodeAt (LfoNodes& nodes, int& count, int index)
{
    count = clampCount (count);
    if (count <= lfoMinNodes || index < 0 || index >= count)
        return false;
    for (int i = index; i + 1 < lfoMaxNodes; ++i)
        nodes[(size_t) i] = nodes[(size_t) i + 1];
    nodes[lfoMaxNodes - 1] = LfoNode {};
    --count;
    // Removing an end node makes its neighbour the new end, which is pinned here: x values 0, 0.4,
    // 1 without the first become 0, 1.
    normaliseLfoNodes (nodes, count);
    return true;
}

bool removeCentralLfoNode (LfoNodes& nodes, int& count)
{
    count = clampCount (count);
    if (count < 3)
        return false;
    // Only inner nodes are candidates, hence the need for three. With x values 0, 0.3, 0.6, 1 the
    // node at 0.6 is removed; on a tie the left one goes.
    int best = 1;
    for (int i = 2; i <= count - 2; ++i)
        if (std::abs (nodes[(size_t) i].x - 0.5f) < std::abs (nodes[(size_t) best].x - 0.5f))
            best = i;
    return removeLfoNodeAt (nodes, count, best);
}

int addLfoNodeForDrag (LfoNodes& nodes, int& count, float x, float y)
{
    count = clampCount (count);
    if (count < lfoMaxNodes)
    {
        nodes[(size_t) count] = { finiteClamped (x, 0.0f), finiteClamped (y, 0.5f) };
        ++count;
        normaliseLfoNodes (nodes, count);
    }
    // The sort may have moved the new node, so it is looked up by x. With a full array nothing was
    // added, and the nearest existing node is returned for the drag. An x that is not finite fails
    // every comparison and gives 0.
    int nearest = 0;
    for (int i = 1; i < count; ++i)
        if (std::abs (nodes[(size_t) i].x - x) < std::abs (nodes[(size_t) nearest].x - x))
            nearest = i;
    return nearest;
}

void moveLfoNode (LfoNodes& nodes, int count, int index, float x, float y)
{
    const int n = clampCount (count);
    if (index < 0 || index >= n)
        return;
    auto& node = nodes[(size_t) index];
    x = finiteClamped (x, node.x);
    // The end nodes move only vertically. An inner node stops 0.025 short of its neighbours, so
    // its index stays valid during a drag: between 0.4 and 0.6, an x of 0.9 becomes 0.575.
    if (index == 0)
        x = 0.0f;
    else if (index == n - 1)
        x = 1.0f;
    else
        x = std::max (nodes[(size_t) index - 1].x + 0.025f, std::min (x, nodes[(size_t) index + 1].x - 0.025f));
    node.x = x;
    node.y = finiteClamped (y, node.y);
}
