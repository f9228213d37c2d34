#pragma once

#include "AssetImportWorker.h"
#include "SetupFlow.h"
#include "WorkspaceContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace marivolute::create
{
/** The guided setup of an open draft: its steps, the metadata editors, the
    review rows and the canvas.
    A plain object the panel dispatches to; it depends on the workspace's
    context and asks for anything else through context.shell. Message
    thread only. */
class DraftSetupPage
{
public:
    /** pictures: the workspace's picture worker, which the core panel
        imports share with the Assets page (one import at a time); it
        outlives the page. */
    DraftSetupPage (WorkspaceContext& contextToUse, AssetImportWorker& pictures)
        : context (contextToUse), pictureWorker (pictures)
    {
    }

    /** The metadata editors into the active draft; nothing while syncing. */
    void commitDraftName();
    void commitDraftDescription();
    void commitDraftTags();

    void updatePanelSetupButtons();
    void setSetupStep (int step);
    void advanceSetup();
    /** The Assets page at group, on the draft's asset of the group; the
        draft waits set aside and Back returns to its visuals step. */
    void openDraftAssetCategory (int group);
    void stepSetupBack();
    void stepSetupSubStepBack();
    void openReviewItem (const juce::String& key);
    void chooseCoreCount (bool twoCores);
    void applyCustomCanvasSize();
    int getStepReviewState (int step) const;
    /** A draft is open, Core 1 is chosen, and Core 2 too unless the engine
        has one core. */
    bool areAllSlotCoresChosen() const;

    /** The "the three calls" after a setup move: buttons, layout, paint. */
    void relayoutSetup();
    void applySetupMove (const SetupMove& move);
    /** Auditions the core whose look the setup page shown is about. */
    void auditionCoreOfSetupPage();

    void choosePanelImage (int slot);

    //==============================================================================
    // Draft mode: the setup frame, the placement of the setup controls and
    // the page of each step, painted around those controls.
    void paintSetupFlow (juce::Graphics& g);
    void layoutSetupFlow();
    /** The current sub-step of "1 Setup"; each page painter takes what it
        uses off the top of area. */
    void paintSetupPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft,
                         const ReviewSummary& review);
    void paintVisualsPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft);
    void paintDetailsPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft);
    void paintReviewPage (juce::Graphics& g, juce::Rectangle<int>& area, const ReviewSummary& review);
    /** Places Save and the fix buttons of the rows that need action (six
        at most) on the Review page's rows. */
    void layoutReviewRowButtons (juce::Rectangle<int> area, const ReviewSummary& review);

private:
    WorkspaceContext& context;
    AssetImportWorker& pictureWorker;

    JUCE_DECLARE_NON_COPYABLE (DraftSetupPage)
};
} // namespace marivolute::create
