/*
 * Turns mouse presses and releases over the faceplate into a chosen element, and paints the layout
 * grid and a frame around the stored selection. A click is resolved in two steps: first by the id
 * registered for the clicked component or one of its parents, then by testing the position against
 * the target list. The choice leaves through the onTargetSelected callback and is not stored here,
 * so the frame moves only once setSelectedTarget is called with it. List order matters throughout,
 * because the first match wins. Rectangles are asked from each target's getter at the time of the
 * click or paint, so nothing here goes stale when an element moves.
 */
#include "CreateSelectionOverlay.h"

#include "../Look/CreateStyle.h"

#include <algorithm>
#include <cmath>

//==============================================================================
CreateSelectionTarget::CreateSelectionTarget (juce::String idIn, juce::String labelIn, juce::String parameterIn,
                                              int kindIn, juce::Component* component)
    : id (std::move (idIn)), label (std::move (labelIn)), parameter (std::move (parameterIn)), kind (kindIn)
{
    // Captured weakly and by value: the getter is copied along with the target and may be called
    // after the component has been deleted.
    juce::Component::SafePointer<juce::Component> weak (component);
    boundsGetter = [weak]
    {
        // getBounds is relative to the component's parent, so it matches overlay coordinates only
        // while that parent and the overlay share an origin.
        return weak != nullptr ? weak->getBounds() : juce::Rectangle<int>();
    };
}

// The hidden and locked flags and the getter stay behind; the kind is cast without a range check.
marivolute::create::CreateSelectedTarget CreateSelectionTarget::toSelectedTarget() const
{
    marivolute::create::CreateSelectedTarget t;
    t.kind = (marivolute::create::CreateElementKind) kind;
    t.id = id;
    t.label = label;
    t.parameter = parameter;
    return t;
}

juce::Rectangle<int> CreateSelectionTarget::currentBounds() const
{
    // Calling an empty std::function throws, hence the test here and before the other getter
    // calls.
    return boundsGetter ? boundsGetter() : juce::Rectangle<int>();
}

namespace marivolute::create
{
namespace
{
// Targets store their kind as a plain int, and the switches below need integer constants to
// compare it with.
constexpr int kindBackground = (int) CreateElementKind::background;
constexpr int kindRotary = (int) CreateElementKind::rotaryControl;
constexpr int kindLinear = (int) CreateElementKind::linearControl;
constexpr int kindToggle = (int) CreateElementKind::toggleControl;

/** The rectangle grown by dx and dy on each side; its size never below 0.
    In 64-bit so that huge bounds cannot overflow. */
bool grownContains (juce::Rectangle<int> r, int dx, int dy, juce::Point<int> p)
{
    const juce::int64 x = (juce::int64) r.getX() - dx, y = (juce::int64) r.getY() - dy;
    // A linear control at x 100 and 10 px wide gets x 86 and width 38, so it hits from 86 up to
    // and including 123. A size clamped to 0 accepts no point, since the far edge is excluded.
    const juce::int64 w = std::max<juce::int64> (0, (juce::int64) r.getWidth() + 2 * dx);
    const juce::int64 h = std::max<juce::int64> (0, (juce::int64) r.getHeight() + 2 * dy);
    return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
}

// Looks at geometry only; whether the hidden and locked flags count is left to the caller.
bool hits (const CreateSelectionTarget& t, juce::Point<int> p)
{
    return t.boundsGetter && selectionTargetHits (t.kind, t.boundsGetter(), p);
}
} // namespace

bool selectionTargetHits (int kind, juce::Rectangle<int> b, juce::Point<int> p)
{
    switch (kind)
    {
        case kindRotary:
        {
            // A 100 x 80 knob at the origin has its centre at (50, 40) and a radius of 43.2: (93,
            // 40) hits and (94, 40) misses. The circle passes the short sides slightly but leaves
            // out the corners of the rectangle.
            const float cx = (float) b.getX() + 0.5f * (float) b.getWidth();
            const float cy = (float) b.getY() + 0.5f * (float) b.getHeight();
            const float dx = (float) p.x - cx, dy = (float) p.y - cy;
            return std::sqrt (dx * dx + dy * dy) <= 0.54f * (float) std::min (b.getWidth(), b.getHeight());
        }
        case kindLinear: return grownContains (b, 14, 24, p);
        case kindToggle: return grownContains (b, 18, 18, p);
        case kindBackground: return grownContains (b, 0, 0, p);
        default: return grownContains (b, 8, 8, p);
    }
}

int findSelectionTarget (const std::vector<CreateSelectionTarget>& targets, const juce::String& id)
{
    // With duplicate ids the earliest entry wins. An empty id would match an entry whose id is
    // empty, so both callers rule that case out themselves.
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].id == id)
            return (int) i;
    return -1;
}

int pickSelectionTargetAt (const std::vector<CreateSelectionTarget>& targets, juce::Point<int> p)
{
    // Two passes keep the background from taking a click meant for a control, wherever it stands
    // in the list. A hidden or locked control is passed over, so the click can reach a control or
    // background beneath it.
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const auto& t = targets[i];
        if (t.kind != kindBackground && ! t.hidden && ! t.locked && hits (t, p))
            return (int) i;
    }
    // The flags are not tested in this pass; pick refuses a hidden or locked background
    // afterwards.
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].kind == kindBackground && hits (targets[i], p))
            return (int) i;
    return -1;
}

//==============================================================================
CreateSelectionOverlay::CreateSelectionOverlay()
{
    setInterceptsMouseClicks (true, false);
    // Not opaque, so that JUCE paints what lies beneath before this layer.
    setOpaque (false);
}

CreateSelectionOverlay::~CreateSelectionOverlay()
{
    // The registered components may outlive the overlay and would otherwise keep a listener
    // pointer to a deleted object.
    clearTargetComponents();
}

void CreateSelectionOverlay::registerTargetComponent (const juce::String& id, juce::Component& component)
{
    component.addMouseListener (this, true);
    for (auto& r : targetComponents)
    {
        // A repeated registration only changes the id, which keeps one entry per component.
        // Entries of deleted components compare as null and match nothing.
        if (r.component.getComponent() == &component)
        {
            r.id = id;
            return;
        }
    }
    targetComponents.push_back ({ juce::Component::SafePointer<juce::Component> (&component), id });
}

void CreateSelectionOverlay::clearTargetComponents()
{
    for (auto& r : targetComponents)
        if (auto* c = r.component.getComponent())
            c->removeMouseListener (this);
    targetComponents.clear();
}

void CreateSelectionOverlay::addNonPickingComponent (juce::Component& component)
{
    // Entries of deleted components are dropped on each add, so the list does not grow as panels
    // come and go.
    nonPicking.erase (std::remove_if (nonPicking.begin(), nonPicking.end(),
                                      [] (const auto& c) { return c == nullptr; }),
                      nonPicking.end());
    for (const auto& c : nonPicking)
        if (c.getComponent() == &component)
            return;
    nonPicking.emplace_back (&component);
}

void CreateSelectionOverlay::removeNonPickingComponent (juce::Component& component)
{
    nonPicking.erase (std::remove_if (nonPicking.begin(), nonPicking.end(),
                                      [&component] (const auto& c) { return c == nullptr || c.getComponent() == &component; }),
                      nonPicking.end());
}

void CreateSelectionOverlay::setTargets (std::vector<CreateSelectionTarget> list)
{
    // The stored selection is kept. If its id is not in the new list no frame is drawn, and the
    // frame returns once a later list contains the id.
    targets = std::move (list);
    repaint();
}

void CreateSelectionOverlay::setPicking (bool picks)
{
    // The flag is needed besides the intercept setting, which has no effect on clicks that arrive
    // through the mouse listener.
    picking = picks;
    setInterceptsMouseClicks (picks, false);
}

void CreateSelectionOverlay::setGridVisible (bool visible)
{
    if (visible == gridVisible)
        return;
    gridVisible = visible;
    repaint();
}

void CreateSelectionOverlay::setSelectedTarget (const CreateSelectedTarget& target)
{
    // Id and kind alone tell one selection from another; the frame takes its look from the entry
    // in the target list.
    if (target.id == selected.id && target.kind == selected.kind)
        return;
    selected = target;
    repaint();
}

void CreateSelectionOverlay::mouseDown (const juce::MouseEvent& e) { pick (e); }
// A release picks again. If the press was answered with setSelectedTarget, pick finds the same id
// and stays silent. Where no registered id decides, the release counts at its own position.
void CreateSelectionOverlay::mouseUp (const juce::MouseEvent& e) { pick (e); }

//==============================================================================
bool CreateSelectionOverlay::isNonPicking (juce::Component* start) const
{
    // Climbs to the root, so a button inside a non-picking panel counts as the panel.
    for (auto* c = start; c != nullptr; c = c->getParentComponent())
        for (const auto& n : nonPicking)
            if (n.getComponent() == c)
                return true;
    return false;
}

juce::String CreateSelectionOverlay::registeredIdAbove (juce::Component* start) const
{
    // The parent chain is the outer loop, so the nearest registration wins: a registered knob
    // inside a registered group yields the knob's id.
    for (auto* c = start; c != nullptr; c = c->getParentComponent())
        for (const auto& r : targetComponents)
            if (r.component.getComponent() == c)
                return r.id;
    return {};
}

void CreateSelectionOverlay::pick (const juce::MouseEvent& e)
{
    // Listener events keep arriving while the overlay is invisible, so visibility has to be tested
    // here.
    if (! isVisible() || ! picking)
        return;
    // A panel drawn over the faceplate takes its own clicks: what lies
    // beneath it is not what the user pointed at.
    if (isNonPicking (e.eventComponent) || isNonPicking (e.originalComponent))
        return;

    int index = -1;
    auto id = registeredIdAbove (e.eventComponent);
    if (id.isEmpty())
        id = registeredIdAbove (e.originalComponent);
    // An id missing from the target list leaves the index at -1 and the position decides instead.
    // An id that is found settles the pick, even if its target then proves hidden or locked.
    if (id.isNotEmpty())
        index = findSelectionTarget (targets, id);

    if (index < 0)
    {
        if (e.eventComponent == nullptr)
            return;
        // Converts from the clicked component's coordinates to the overlay's, in which the
        // targets' rectangles are compared. A listened-to component may reach beyond the overlay,
        // hence the bounds test after it.
        const auto position = e.getEventRelativeTo (this).getPosition();
        if (! getLocalBounds().contains (position))
            return;
        index = pickSelectionTargetAt (targets, position);
        if (index < 0)
            return;
    }

    const auto& target = targets[(size_t) index];
    // Reporting the stored selection again would be no news. The flags are checked for both
    // routes, since neither the id lookup nor the background pass has done so.
    if (target.id == selected.id || target.hidden || target.locked || ! onTargetSelected)
        return;
    // The callback may replace the target list: hand over a copy.
    const auto chosen = target.toSelectedTarget();
    onTargetSelected (chosen);
}

//==============================================================================
void CreateSelectionOverlay::paint (juce::Graphics& g)
{
    // The grid goes first so that the frame lies over it.
    if (gridVisible)
        paintGrid (g);
    paintSelectionFrame (g);
}

void CreateSelectionOverlay::paintGrid (juce::Graphics& g) const
{
    // Without a background target the grid covers the whole overlay. Only the first background in
    // the list counts.
    auto area = getLocalBounds();
    for (const auto& t : targets)
    {
        if (t.kind == kindBackground)
        {
            if (t.boundsGetter)
                area = t.boundsGetter();
            break;
        }
    }

    // In double: a float loses whole pixels at a billion.
    const double left = area.getX(), top = area.getY();
    const double right = left + std::max (area.getWidth(), 0);
    const double bottom = top + std::max (area.getHeight(), 0);
    const auto clip = g.getClipBounds().toFloat();

    // Lines at from, from + step, ... while <= to, visiting only those
    // within the clip (huge bounds cost no more than the overlay itself).
    const auto walk = [] (double from, double to, double step, double lo, double hi, auto&& draw)
    {
        // With from 10, step 16 and a clip starting at 100, k starts at 6 and the first line is at
        // 106; the one at 90 is skipped. The clamp to 0 keeps lines from starting before the area,
        // and the 1 px margin keeps those on the clip's edge.
        const double first = std::max (0.0, std::ceil ((lo - 1.0 - from) / step));
        for (double k = first;; k += 1.0)
        {
            const double s = from + k * step;
            if (s > to || s > hi + 1.0)
                break;
            draw (s);
        }
    };
    const auto lines = [&] (double step)
    {
        // Each line is cut to the clip first: the renderer mishandles spans
        // of a billion pixels.
        const auto lineTop = (float) std::max (top, (double) clip.getY());
        const auto lineBottom = (float) std::min (bottom, (double) clip.getBottom());
        const auto lineLeft = (float) std::max (left, (double) clip.getX());
        const auto lineRight = (float) std::min (right, (double) clip.getRight());
        if (lineTop < lineBottom)
            walk (left, right, step, clip.getX(), clip.getRight(),
                  [&] (double x) { g.drawVerticalLine (juce::roundToInt (x), lineTop, lineBottom); });
        if (lineLeft < lineRight)
            walk (top, bottom, step, clip.getY(), clip.getBottom(),
                  [&] (double y) { g.drawHorizontalLine (juce::roundToInt (y), lineLeft, lineRight); });
    };

    g.setColour (CreateStyle::borderStrong().withAlpha (0.3f));
    // Both grids start at the same corner, so every fourth fine line is painted over by a stronger
    // one: 0, 64, 128 and so on.
    lines (16.0);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.58f));
    lines (64.0);
}

void CreateSelectionOverlay::paintSelectionFrame (juce::Graphics& g) const
{
    // A default selection has an empty id and gets no frame.
    const int index = findSelectionTarget (targets, selected.id);
    if (index < 0 || selected.id.isEmpty())
        return;
    const auto& t = targets[(size_t) index];
    if (! t.boundsGetter)
        return;

    const auto bounds = t.boundsGetter();
    // A frame larger than any faceplate (bad bounds) draws nothing: the
    // renderer's paths are not made for such spans.
    constexpr int largestSide = 65536;
    if (bounds.getWidth() > largestSide || bounds.getHeight() > largestSide)
        return;
    const auto b = bounds.toFloat();
    // A hidden element is still framed, with all its alphas scaled down: the mark goes from 0.95
    // to about 0.4.
    const float a = t.hidden ? 0.42f : 1.0f;
    const float w = b.getWidth(), h = b.getHeight();
    const auto centre = b.getCentre();

    // The mark must read on light and dark faceplates alike: a dark band
    // just inside a firm outline in the selection blue (grey for a locked
    // control). Create's light grey accent vanished on a silver faceplate.
    const auto mark = (t.locked ? juce::Colour (0xffd8d8d8) : juce::Colour (0xff7fb8ffu)).withAlpha (0.95f * a);
    // Paints fill, dark band and mark in that order, so the mark stays on top. The inset is at
    // most half of each side, so a tiny rectangle shrinks to nothing and does not turn inside out.
    const auto shape = [&] (juce::Rectangle<float> r, float radius, float fillAlpha)
    {
        g.setColour (CreateStyle::textBright().withAlpha (fillAlpha * a));
        g.fillRoundedRectangle (r, radius);
        const auto inner = r.reduced (std::min (1.8f, r.getWidth() / 2.0f), std::min (1.8f, r.getHeight() / 2.0f));
        g.setColour (juce::Colours::black.withAlpha (0.5f * a));
        g.drawRoundedRectangle (inner, std::max (radius - 1.8f, 0.0f), 2.0f);
        g.setColour (mark);
        g.drawRoundedRectangle (r, radius, 1.8f);
    };

    switch (t.kind)
    {
        case kindRotary:
        {
            // A 100 x 80 knob gets a circle 59.2 px across and a ring of 62.2 px, well inside its
            // hit circle of 86.4 px.
            const float d = 0.74f * std::min (w, h);
            if (d > 0.0f)
            {
                const auto circle = juce::Rectangle<float> (d, d).withCentre (centre);
                g.setColour (CreateStyle::textBright().withAlpha (0.11f * a));
                g.fillEllipse (circle);
                g.setColour (juce::Colours::black.withAlpha (0.5f * a));
                g.drawEllipse (circle, 3.0f);
                g.setColour (CreateStyle::textPrimary().withAlpha (0.9f * a));
                g.drawEllipse (circle, 1.2f);
            }
            // With empty bounds d is 0 and a 3 px ring is still drawn at the centre.
            const float ring = std::max (0.0f, d + 3.0f);
            g.setColour (juce::Colours::black.withAlpha (0.35f * a));
            g.drawEllipse (juce::Rectangle<float> (ring, ring).withCentre (centre), 2.4f);
            g.setColour (mark);
            g.drawEllipse (juce::Rectangle<float> (ring, ring).withCentre (centre), 2.2f);
            break;
        }
        case kindLinear:
        {
            // Along the whole track the control lies on, not only the part
            // its thumb travels.
            const juce::Rectangle<float> r (b.getX() - 1.0f, b.getY() + 0.4f * h - 1.0f, w + 2.0f,
                                            std::max (0.0f, 0.2f * h) + 2.0f);
            // For a 200 x 50 control this is a band 202 x 12 px starting 19 px below its top, with
            // a corner radius of 6. A thin band keeps a radius of at least 4.
            shape (r, std::max (r.getHeight() / 2.0f, 4.0f), 0.1f);
            break;
        }
        case kindToggle:
        {
            // A 60 x 100 switch gets a mark of 14.4 x 46 px. The caps take over from a width of
            // about 108 px and a height of about 126 px.
            const auto r = juce::Rectangle<float> (std::min (0.24f * w, 26.0f), std::min (0.46f * h, 58.0f)).withCentre (centre);
            shape (r, 8.0f, 0.1f);
            break;
        }
        case kindBackground:
            shape (b, 5.0f, 0.04f);
            break;
        default:
        {
            // Drawn 2 px outside the element, within the 8 px by which its hit area is grown.
            const juce::Rectangle<float> r (b.getX() - 2.0f, b.getY() - 2.0f, std::max (0.0f, w + 4.0f),
                                            std::max (0.0f, h + 4.0f));
            shape (r, 5.0f, 0.11f);
            break;
        }
    }
}
} // namespace marivolute::create
