// The editor's size from the shown faceplate's canvas, its resize limits,
// the faceplate rectangle below the header and the placement of every child.

#include "PluginEditor.h"
#include "PluginEditorFaceplatePort.h"
#include "PluginEditorOverlays.h"
#include "EditorGeometry.h"
#include "CreateHosting/CreateHostRules.h"
#include "../Util/Rounding.h"

#include "../UI/TopHeaderBar.h"

namespace geometry = marivolute::editorgeometry;

int MarivolutePluginEditor::headerHeight() const noexcept
{
    return header != nullptr ? header->getHeaderHeight() : 0;
}

void MarivolutePluginEditor::updateUiScale()
{
    if (! loadingFinished)
    {
        layoutScale = uiScale * geometry::faceplateCanvasFactor;
        if (header != nullptr)
            header->resetUiScale (uiScale);
        return;
    }

    const auto scale = geometry::scaleForEditorWidth (getWidth(), currentVisual.canvas_width, currentVisual.canvas_height,
                                                      holdsCreateDockRoom(), getQaScale());
    uiScale = scale.uiScale;
    layoutScale = scale.layoutScale;
    baseWidth = scale.baseWidth;
    baseHeight = scale.baseHeight;
    if (header != nullptr)
        header->resetUiScale (uiScale);
}

juce::Rectangle<int> MarivolutePluginEditor::getFaceplateBounds() const
{
    return faceplateBoundsFor (currentVisual);
}

geometry::FaceplateBoundsInput MarivolutePluginEditor::faceplateRoom() const
{
    geometry::FaceplateBoundsInput in;
    in.editorWidth = getWidth();
    in.editorHeight = getHeight();
    in.baseWidth = baseWidth;
    in.baseHeight = baseHeight;
    in.headerHeight = headerHeight();
    in.dockedCreate = holdsCreateDockRoom();
    // The picture's size as its file has it: it may be kept at the size drawn.
    if (backgroundOff.isValid())
        in.backgroundSize = marivolute::compactSourceSize (backgroundOff);
    return in;
}

juce::Rectangle<int> MarivolutePluginEditor::faceplateBoundsFor (const marivolute::CustomEngineVisual& visual) const
{
    auto in = faceplateRoom();
    in.visual = &visual;
    return geometry::faceplateBounds (in);
}

void MarivolutePluginEditor::applyCanvasSize()
{
    const auto size = geometry::editorSizeForCanvas (currentVisual.canvas_width, currentVisual.canvas_height, uiScale,
                                                     holdsCreateDockRoom());
    baseWidth = size.baseWidth;
    baseHeight = size.baseHeight;

    if (loadingFinished)
        applyResizeLimits();

    setSize (size.width, size.height);

    // A host or standalone window around the editor grows with it.
    if (auto* top = getTopLevelComponent(); loadingFinished && top != nullptr && top != this)
    {
        const int extraW = juce::jmax (0, top->getWidth() - getWidth());
        const int extraH = juce::jmax (0, top->getHeight() - getHeight());
        top->setSize (getWidth() + extraW, getHeight() + extraH);
    }
    resized();
}

void MarivolutePluginEditor::applyResizeLimits()
{
    // The header does not scale, so instead of a fixed aspect ratio the
    // constrainer works out the height that belongs to a dragged width.
    faceplateConstrainer.setCanvas (currentVisual.canvas_width, currentVisual.canvas_height, holdsCreateDockRoom());
    if (getConstrainer() != &faceplateConstrainer)
        setConstrainer (&faceplateConstrainer);
    setResizable (true, true);
}

void MarivolutePluginEditor::resized()
{
    updateUiScale();

    if (auto* current = getConstrainer(); current == &faceplateConstrainer)
        faceplateConstrainer.setCanvas (currentVisual.canvas_width, currentVisual.canvas_height, holdsCreateDockRoom());
    else if (current != nullptr)
        current->setFixedAspectRatio (geometry::fixedAspectRatio (baseWidth, baseHeight, uiScale, holdsCreateDockRoom()));

    if (loadingFinished && ! resizeGuard && baseHeight > 0 && std::abs (getHeight() - baseHeight) > 1)
    {
        resizeGuard = true;
        setSize (getWidth(), baseHeight);
        resizeGuard = false;

        // A plug-in wrapper that is resizing the editor itself (the host
        // dragged the window) does not pass on a size the editor takes
        // meanwhile; once it is done, it is told again so the host follows.
        if (getParentComponent() != nullptr)
            juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<juce::Component> (this)]
            {
                if (weak != nullptr)
                    if (auto* parent = weak->getParentComponent(); parent != nullptr && parent->getHeight() != weak->getBottom())
                        parent->childBoundsChanged (weak.getComponent());
            });
        return;
    }

    if (create != nullptr)
        create->hosting.followEditorWidth();
    const bool overlayMode = create != nullptr && create->hosting.isCreateOverlayMode();

    const int h0 = headerHeight();
    const int emptyDockRoom = holdsCreateDockRoom() && ! isCreateDocked() ? juce::jmax (0, getWidth() - baseWidth) : 0;

    if (hqLitOverlay != nullptr)
    {
        hqLitOverlay->setBounds (getFaceplateBounds());
        hqLitOverlay->toBack();
    }

    // Docked Create takes the header's right part, beside the faceplate or,
    // in overlay mode, above the dock.
    const int drawerWidth = marivolute::roundHalfEven (150.0 * h0 / 56.0);
    const int split = marivolute::createhost::headerCreateSplit (getWidth(), baseWidth, geometry::dockWidthForScale (uiScale),
                                                                 overlayMode, drawerWidth);
    if (header != nullptr)
    {
        header->setCreateModeActive (isCreateDocked(), split, isCreateDocked() && overlayMode);
        // With the dock gone but its room still held, the header stays over
        // the faceplate alone.
        header->setBounds (0, 0, getWidth() - emptyDockRoom, h0);
    }

    // Over the header's left end, as wide as its faceplate section.
    drawer.setVisible (true);
    drawer.setBounds (0, 0, holdsCreateDockRoom() ? split : getWidth(), h0);

    applyEngineSkinToControls();
    if (create != nullptr)
        create->hosting.refreshCreateOverlayTargets();
    repaint();
    if (create != nullptr)
        create->hosting.layoutCreateWorkspace();

    if (header != nullptr)
        header->toFront (false);
    drawer.toFront (false);

    if (loadingOverlay != nullptr)
    {
        loadingOverlay->setBounds (getLocalBounds());
        if (loadingOverlay->isVisible())
            loadingOverlay->toFront (false);
    }
}
