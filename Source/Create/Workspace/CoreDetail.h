#pragma once

#include "WorkspaceContext.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace marivolute::create
{
/** The open core's detail below the Cores page header as the workspace
    knows it: scrolled, painted, pressed and dragged through this interface.
    Its view lives with the stage pictures, a room above the workspace, and
    whoever builds the panel hands it the view's factory. Message thread
    only. */
class CoreDetail
{
public:
    virtual ~CoreDetail() = default;

    /** The duplicate tab of a factory core was pressed: its owner makes a
        user recipe from the core shown. */
    std::function<void()> onDuplicateFactoryCore;

    /** Cores page, a family open, and a factory core or a user core chosen. */
    virtual bool isCoreDetailOpen() const = 0;
    /** How far the detail scrolls: 0 while closed or narrower than 220 px. */
    virtual int getCoreDetailScrollRange() const = 0;
    /** The detail's scroll offset as last set (not clamped). */
    virtual int getDetailScroll() const = 0;
    virtual void setDetailScroll (int scroll) = 0;
    /** Where the whole detail is painted and hit, scrolled (the inset content
        bounds while closed). */
    virtual juce::Rectangle<int> getScrolledCoreDetailBounds() const = 0;
    /** The header card of the open, scrolled core detail, which holds the
        page's Back and action bar; empty when no detail is open or it only
        shows its narrow notice. */
    virtual juce::Rectangle<int> getCoreDetailHeaderBounds() const = 0;
    /** The selected stage's picture in the detail laid out in bounds; empty
        for a missing stage, an unknown module, one without a picture or the
        macro LFO. */
    virtual juce::Rectangle<int> getStageVisualBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core,
                                                       int stage) const = 0;
    /** The stage card under the point (0..4), -1 for none. */
    virtual int findDetailStageCard (juce::Point<int> point) const = 0;
    /** A user recipe's detail with its live parts is on screen. */
    virtual bool isLiveCoreDetailShown() const = 0;

    /** Paints the open detail into the scrolled bounds, clipped to the inset
        content (the locked factory core, a draft's live lane or the user
        recipe). */
    virtual void paintCoreDetail (juce::Graphics& g) = 0;
    virtual juce::MouseCursor getCoreDetailCursor (juce::Point<int> p) const = 0;
    /** A press in the open core detail: the duplicate tab, the tuning
        controls, then the stage cards. */
    virtual void pressCoreDetail (const juce::MouseEvent& e) = 0;

    /** Moves the dragged node and auditions the edit; saves nothing. */
    virtual bool dragMacroLfoNode (juce::Point<int> mouse) = 0;
    /** Ends a drag and saves a pending edit (again after a failed save). */
    virtual void endLfoDrag() = 0;
    virtual bool isLfoEditPending() const noexcept = 0;
    virtual bool isLfoDragActive() const noexcept = 0;
    /** A move and the release (which saves) of a tuning drag of the selected
        user core's stage. Every move is heard through the session. */
    virtual bool dragTuningControl (juce::Point<int> mouse) = 0;
    virtual void finishTuningDrag() = 0;
    virtual bool isTuningDragActive() const noexcept = 0;
    virtual const juce::String& getTuningDragKey() const noexcept = 0;
};

/** Makes the detail view over the workspace's context. */
using CoreDetailFactory = std::function<std::unique_ptr<CoreDetail> (WorkspaceContext&)>;
} // namespace marivolute::create
