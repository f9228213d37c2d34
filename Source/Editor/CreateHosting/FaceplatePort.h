#pragma once

// The faceplate as Create's hosting reaches it: what Create shows on it, what
// Create reads of it, and the room it asks for beside it. The editor
// implements the port; tests give the hosting a fake one.

#include "../../Create/Dock/CreateSelectionOverlay.h"
#include "../../Engines/CustomEngineVisual.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

namespace marivolute::createhost
{
/** Where the faceplate is in the editor. */
struct FaceplateBounds
{
    /** The faceplate as drawn, in editor coordinates: a canvas of another
        shape fills only part of the area below the header. */
    juce::Rectangle<int> drawn;
    /** The editor's size without Create beside it, header included. */
    int baseWidth = 0, baseHeight = 0;
    /** The header strip above the faceplate; 0 without a header. */
    int headerHeight = 0;
    float uiScale = 1.0f;
};

/** The faceplate's selectable elements in pick order, the background last,
    and the components whose clicks pick each one (a control and its
    readout), by target id. */
struct FaceplateTargets
{
    std::vector<CreateSelectionTarget> targets;
    std::vector<std::pair<juce::String, juce::Component*>> parts;
};

class FaceplatePort
{
public:
    virtual ~FaceplatePort() = default;

    /** Shows a visual: a draft's, or a library picture previewed on it. */
    virtual void showVisual (const CustomEngineVisual& visual) = 0;
    /** Shows the engine that plays again, named by the engine selector. */
    virtual void restoreEngineVisual() = 0;
    /** The visual shown now. */
    virtual CustomEngineVisual shownVisual() const = 0;
    virtual FaceplateBounds faceplateBounds() const = 0;
    virtual FaceplateTargets selectionTargets() = 0;
    /** The text a control's readout shows for its value now; empty for an
        id that names none. */
    virtual juce::String readoutText (const juce::String& parameterId) = 0;
    /** Makes room for Create docked dockWidth wide beside the faceplate, or
        for none (0): the editor's resize limits follow the mode Create is in,
        and its width becomes the faceplate's plus dockWidth. */
    virtual void setDockedWidth (int dockWidth) = 0;
    /** The engine library changed: the selector and the header's menu list
        it afresh. */
    virtual void libraryChanged() = 0;
};
} // namespace marivolute::createhost
