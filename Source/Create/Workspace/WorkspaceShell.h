#pragma once

#include "WorkspaceGrid.h"
#include "Engines/EngineAssetRef.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

struct UserCoreEntry;

namespace marivolute::create
{
/** What a page of the workspace asks of the panel that shows it: a refresh
    from the session, the state of the buttons, and the verbs of other pages
    an action leads to. The panel answers by forwarding, so a page depends on
    this port, never on the panel or on another page. Message thread only. */
class WorkspaceShell
{
public:
    virtual ~WorkspaceShell() = default;

    /** Re-reads the session (see CreateEnginePanel::refreshFromSession). */
    virtual void refreshFromSession() = 0;
    virtual void setSetupStep (int step) = 0;
    /** Auditions the core whose look the setup page shown is about. */
    virtual void auditionCoreOfSetupPage() = 0;
    virtual void ensureSelectedAssetVisible (bool clearFilterWhenHidden) = 0;
    /** Scrolls the core detail to its top. */
    virtual void setDetailScroll (int scroll) = 0;

    // The Engines page's verbs other pages use.

    // The Assets page's.
    virtual bool isHomeMode() const = 0;
    virtual void updateButtonsForPage() = 0;
    virtual void notifySectionChanged() = 0;
    virtual void goBack() = 0;
    virtual bool hasDraftReturnEntry() const = 0;
    virtual juce::Rectangle<int> getBackButtonBounds() const = 0;
    virtual juce::Rectangle<int> getGridCardArea() const = 0;
    virtual juce::String getHitIdAt (juce::Point<int> point) const = 0;
    virtual float getCardEffectProgress (const juce::String& id) const = 0;
    /** Paints the shown page of a grid, or during its slide the page left and
        the page entered; pageMember holds the page painted while paintPage runs. */
    virtual void paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea,
                                 int& pageMember, const std::function<void (int pageIndex, int offsetX)>& paintPage) = 0;
    /** The arrows, or the "2/5" count in the header row; nothing for one page. */
    virtual void paintPageIndicator (juce::Graphics& g, const GridLayout& layout, juce::Rectangle<int> content,
                                     bool withPageText) = 0;
    /** The owner's onPreviewAsset with the asset, when set. */
    virtual void previewAsset (const marivolute::EngineAssetRef& asset) = 0;
    /** The owner's onEndAssetPreview, when set. */
    virtual void endAssetPreview() = 0;

    // The Cores page's.
    virtual juce::Rectangle<int> getActivePageArrowBounds (bool previous) const = 0;
    /** The open core's detail (see CoreDetail). */
    virtual void paintCoreDetail (juce::Graphics& g) = 0;
    /** The panel's timer, which also runs the slide and the hover. */
    virtual bool isTimerRunning() const = 0;
    virtual void startTimerHz (int timerFrequencyHz) = 0;
    /** The shared menu helpers (see CreateEnginePanel::getMenuAnchorOnScreen). */
    virtual juce::Rectangle<int> getMenuAnchorOnScreen() const = 0;
    virtual juce::Rectangle<int> getShownScreenArea (const juce::Component& control) const = 0;
    /** Calls the owner's onUserCoreSaved, when set. */
    virtual void sendUserCoreSaved() = 0;

    // The core detail's.
    /** The Cores page's selected user core: points into the cache of
        recipes, valid until the next reload; null for none. */
    virtual UserCoreEntry* getSelectedUserCore() = 0;
    /** Saves an edited recipe (see CreateEnginePanel::saveUserCoreEdits). */
    virtual juce::Result saveUserCoreEdits (UserCoreEntry& entry) = 0;
    /** New Core: a recipe from the chosen factory core. */
    virtual void createUserCoreFromFactoryCore() = 0;

    // The setup's.
    virtual void ensureSelectedEngineVisible (bool clearFilter) = 0;
    /** Asks the owner to save the open draft (onSaveRequested, when set). */
    virtual void requestSave() = 0;
    /** Asks the owner for the visual editor (onShowVisualEditor, when set). */
    virtual void showVisualEditor() = 0;
    virtual bool isSlotCoreChosen (int slot) const = 0;
    /** The cached user core the slot runs; null for a factory core. */
    virtual const UserCoreEntry* getSlotUserCore (int slot) const = 0;
    virtual void populateSlotCoreMenus() = 0;
    virtual void resetSlotCoreChoices() = 0;
    virtual void hideSlotCoreControls() = 0;
    virtual void layoutSlotCoreRows (juce::Rectangle<int> area) = 0;

    // The slot core choice's.
    virtual void updatePanelSetupButtons() = 0;
    /** The recipes on disk with the unsaved edits laid over them. */
    virtual void reloadUserCores() = 0;
    /** Tells the owner a recipe was written (onUserCoreSaved). */
    virtual void announceUserCoreSaved() = 0;
};
} // namespace marivolute::create
