#pragma once

#include "../Model/CreateSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

/** One selectable element of the live faceplate: a knob, the colour slider,
    the core switch or the background, with where it currently is (in the
    overlay's coordinates) and the two flags that keep it from being picked.
    A plain value: copy and move freely. */
struct CreateSelectionTarget
{
    juce::String id;
    juce::String label;
    juce::String parameter;
    /** A CreateElementKind value; kinds without rules of their own use the
        default hit area and frame. */
    int kind = 0;
    /** The element's current rectangle; may be empty (never hits). */
    std::function<juce::Rectangle<int>()> boundsGetter;
    bool hidden = false;
    bool locked = false;

    CreateSelectionTarget() = default;

    /** Bounds read from the component's rectangle within its parent at each
        call; a component deleted meanwhile reports an empty rectangle. */
    CreateSelectionTarget (juce::String id, juce::String label, juce::String parameter, int kind,
                           juce::Component* component);

    /** The one form in which a target leaves the overlay. */
    marivolute::create::CreateSelectedTarget toSelectedTarget() const;

    /** The getter's rectangle, or an empty one without a getter. */
    juce::Rectangle<int> currentBounds() const;
};

namespace marivolute::create
{
/** Whether a point hits an element of that kind and bounds: a rotary within
    0.54 x min(w, h) of the centre; a linear control within its bounds grown
    by 14 px left and right and 24 px up and down; a toggle within its bounds
    grown by 18 px; the background within its bounds; any other kind within
    its bounds grown by 8 px. Rectangles are half-open. */
bool selectionTargetHits (int kind, juce::Rectangle<int> bounds, juce::Point<int> position);

/** Index of the first target with that id, or -1. */
int findSelectionTarget (const std::vector<CreateSelectionTarget>& targets, const juce::String& id);

/** The geometric pick: the first control (not the background) in list order
    that is neither hidden nor locked and is hit; else the first background
    that is hit, whatever its flags. -1 when none. */
int pickSelectionTargetAt (const std::vector<CreateSelectionTarget>& targets, juce::Point<int> position);

/** A transparent layer over the live faceplate that turns clicks into a
    selected element, draws the layout grid (16 and 64 px lines over the
    background target) and frames the selected element.

    It knows nothing of the session: its owner hands it the targets, pushes
    the selection back after every change and decides its visibility; an
    invisible overlay ignores every click. It hears clicks on itself and, as
    a mouse listener, on the components registered as targets' controls and
    whatever else its owner attaches it to. Components named non-picking
    (a panel drawn over the faceplate) never pick, whatever lies under them.
    Registered components are held weakly: one deleted first is skipped.

    Message thread only. */
class CreateSelectionOverlay : public juce::Component
{
public:
    CreateSelectionOverlay();
    ~CreateSelectionOverlay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Called with a picked element that differs from the stored selection. */
    std::function<void (CreateSelectedTarget)> onTargetSelected;

    /** Listens to the component's clicks (its children's too) and maps it to
        the id, replacing an earlier id of the same component. */
    void registerTargetComponent (const juce::String& id, juce::Component& component);
    /** Stops listening to every registered component and forgets them. */
    void clearTargetComponents();

    /** Clicks on this component or inside it never pick. */
    void addNonPickingComponent (juce::Component& component);
    void removeNonPickingComponent (juce::Component& component);

    void setTargets (std::vector<CreateSelectionTarget> list);
    const std::vector<CreateSelectionTarget>& getTargets() const noexcept { return targets; }

    void setGridVisible (bool visible);
    bool isGridVisible() const noexcept { return gridVisible; }

    void setSelectedTarget (const CreateSelectedTarget& target);
    const CreateSelectedTarget& getSelectedTarget() const noexcept { return selected; }

    /** Off: the overlay still frames the selection (and draws the grid) but
        takes no click and picks nothing, so the controls beneath play. */
    void setPicking (bool picks);
    bool isPicking() const noexcept { return picking; }

private:
    struct Registered
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::String id;
    };

    void pick (const juce::MouseEvent& e);
    bool isNonPicking (juce::Component* start) const;
    /** The id registered for start or its nearest registered parent. */
    juce::String registeredIdAbove (juce::Component* start) const;
    void paintGrid (juce::Graphics& g) const;
    void paintSelectionFrame (juce::Graphics& g) const;

    std::vector<CreateSelectionTarget> targets;
    std::vector<Registered> targetComponents;
    std::vector<juce::Component::SafePointer<juce::Component>> nonPicking;
    CreateSelectedTarget selected;
    bool gridVisible = false;
    bool picking = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateSelectionOverlay)
};
} // namespace marivolute::create
