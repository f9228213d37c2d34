#pragma once

#include "Create/Workspace/CoreDetail.h"

namespace marivolute::create
{
/** The open core's detail: its scroll, stage cards, tuning drags, macro LFO
    editor and saves, over the workspace's context and its cache of user
    recipes. */
class CoreDetailView final : public CoreDetail
{
public:
    explicit CoreDetailView (WorkspaceContext& contextToUse) : context (contextToUse), userCores (contextToUse.userCores) {}

    //==============================================================================
    // Scroll, bounds and stage cards
    bool isCoreDetailOpen() const override;
    int getCoreDetailScrollRange() const override;
    int getDetailScroll() const override { return detailScroll; }
    void setDetailScroll (int scroll) override { detailScroll = scroll; }
    /** Brings the scroll into 0..range; returns the range. */
    int clampCoreDetailScroll();
    juce::Rectangle<int> getScrolledCoreDetailBounds() const override;
    juce::Rectangle<int> getCoreDetailHeaderBounds() const override;
    juce::Rectangle<int> getStageVisualBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core,
                                               int stage) const override;
    int findDetailStageCard (juce::Point<int> point) const override;
    bool isLiveCoreDetailShown() const override;

    //==============================================================================
    // Painting and the pointer
    void paintCoreDetail (juce::Graphics& g) override;
    juce::MouseCursor getCoreDetailCursor (juce::Point<int> p) const override;
    void pressCoreDetail (const juce::MouseEvent& e) override;

    //==============================================================================
    // Tuning drags of the selected user core's stage: a press on a handle of
    // its picture, a press on a tuning card, each move, the release (which
    // saves). Every move is heard through the session.
    bool hitTuningControl (const juce::MouseEvent& e);
    bool beginTuningDrag (const juce::MouseEvent& e);
    bool dragTuningControl (juce::Point<int> mouse) override;
    void finishTuningDrag() override;
    bool isTuningDragActive() const noexcept override { return tuningDragActive; }
    const juce::String& getTuningDragKey() const noexcept override { return tuningDragKey; }
    /** A tuning drag changed the recipe since its last save. */
    bool isTuningDragEdited() const noexcept { return tuningDragEdited; }

    //==============================================================================
    // The macro LFO editor of a user core's movement stage; it shares the
    // stage painters' geometry.
    /** The editor's area in the scrolled detail: empty unless a user core is
        selected, the detail is at least 220 px wide and the selected stage
        is the macro LFO. */
    juce::Rectangle<int> getMacroLfoEditorBounds() const;
    /** A press: shape buttons, "+" and "-" (both save at once), a node
        (Alt removes it) or empty plot space (adds a node) starts a drag.
        True when the editor took the press. */
    bool handleMacroLfoMouseDown (const juce::MouseEvent& e);
    bool handleMacroLfoPress (juce::Point<int> position, bool removeModifier);
    bool dragMacroLfoNode (juce::Point<int> mouse) override;
    void endLfoDrag() override;
    /** Shape button 0..4: a preset's points, or Draw's five nodes. */
    void applyLfoShape (int shape);
    /** Saves a copy of the edited recipe; on success the cache takes the
        copy and the session auditions it (on the slot's lane while a core is
        picked for a slot). A failed save shows "Core Save Failed", keeps the
        edit laid over every reload, and gives false. */
    bool commitUserCoreEdit (CreateSession& session, UserCoreEntry& core, bool pickingForSlot, int slotLane);
    bool isLfoEditPending() const noexcept override { return lfoEditPending; }
    bool isLfoDragActive() const noexcept override { return lfoDragActive; }
    int getLfoDragNode() const noexcept { return lfoDragNode; }

private:
    WorkspaceContext& context;
    UserCoreCache& userCores;

    /** The selected user core's stage index clamped to its stages, -1 for none. */
    int getSelectedUserStageIndex() const;
    /** The lane an edit is heard on: the slot's while a core is picked for a
        slot, else the session's audition lane. */
    int getUserCoreAuditionLane() const;

    bool lfoEditPending = false;
    bool lfoDragActive = false;
    int lfoDragNode = -1;
    bool tuningDragActive = false;
    bool tuningDragInVisual = false;
    bool tuningDragEdited = false;
    juce::String tuningDragKey;
    int detailScroll = 0;

    JUCE_DECLARE_NON_COPYABLE (CoreDetailView)
};

/** The factory the panel's builders hand it. */
std::unique_ptr<CoreDetail> makeCoreDetailView (WorkspaceContext& context);
} // namespace marivolute::create
