#pragma once

#include "WorkspaceGrid.h"
#include "Engines/EngineAssetRef.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <functional>

struct UserCoreEntry;

namespace marivolute::create
{
/** What a page of the workspace asks of the panel that shows it: a refresh
    from the session, the frame every library page shares (grid, paging,
    Back, hover, menus, the timer), the owner's callbacks, and the verbs of
    other pages an action leads to. The panel answers by forwarding, so a page
    depends on this port, never on the panel or on another page. Message
    thread only. */
class WorkspaceShell
{
public:
    virtual ~WorkspaceShell() = default;

    //==============================================================================
    // The panel's own
    /** Re-reads the session (see CreateEnginePanel::refreshFromSession). */
    virtual void refreshFromSession() = 0;
    /** True when the session has no active draft. */
    virtual bool isHomeMode() const = 0;
    virtual void updateButtonsForPage() = 0;
    /** Sends the owner's onSectionChanged with the name of the shown page. */
    virtual void notifySectionChanged() = 0;
    virtual void goBack() = 0;
    virtual juce::Rectangle<int> getBackButtonBounds() const = 0;
    virtual juce::Rectangle<int> getGridCardArea() const = 0;
    virtual juce::Rectangle<int> getPageArrowBounds (bool previous) const = 0;
    virtual juce::Rectangle<int> getActivePageArrowBounds (bool previous) const = 0;
    virtual juce::String getHitIdAt (juce::Point<int> point) const = 0;
    virtual float getCardEffectProgress (const juce::String& id) const = 0;
    /** Paints the shown page of a grid, or during its slide the page left and
        the page entered; pageMember holds the page painted while paintPage runs. */
    virtual void paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea,
                                 int& pageMember, const std::function<void (int pageIndex, int offsetX)>& paintPage) = 0;
    /** The arrows, or the "2/5" count in the header row; nothing for one page. */
    virtual void paintPageIndicator (juce::Graphics& g, const GridLayout& layout, juce::Rectangle<int> content,
                                     bool withPageText) = 0;
    /** The panel's timer, which also runs the slide and the hover. */
    virtual bool isTimerRunning() const = 0;
    virtual void startTimerHz (int timerFrequencyHz) = 0;
    /** Where a menu drops from, and the part of a control the dock shows. */
    virtual juce::Rectangle<int> getMenuAnchorOnScreen() const = 0;
    virtual juce::Rectangle<int> getShownScreenArea (const juce::Component& control) const = 0;

    //==============================================================================
    // The owner's callbacks, each skipped while unset
    virtual void previewAsset (const marivolute::EngineAssetRef& asset) = 0;
    virtual void endAssetPreview() = 0;
    virtual void requestSave() = 0;
    virtual void showVisualEditor() = 0;
    virtual void sendUserCoreSaved() = 0;

    //==============================================================================
    // Other pages' verbs (see each page)
    /** The Cores page's selected user core: points into the cache of
        recipes, valid until the next reload; null for none. */
    virtual UserCoreEntry* getSelectedUserCore() = 0;
    virtual juce::Result saveUserCoreEdits (UserCoreEntry& entry) = 0;
    virtual void createUserCoreFromFactoryCore() = 0;
    virtual void reloadUserCores() = 0;
    virtual void announceUserCoreSaved() = 0;
    virtual void setDetailScroll (int scroll) = 0;
    virtual void paintCoreDetail (juce::Graphics& g) = 0;
    virtual void setSetupStep (int step) = 0;
    virtual void auditionCoreOfSetupPage() = 0;
    virtual void updatePanelSetupButtons() = 0;
    /** The walk of the open draft moved (a step, a sub-step or a choice). */
    virtual void walkMoved() = 0;
    virtual bool isSlotCoreChosen (int slot) const = 0;
    virtual const UserCoreEntry* getSlotUserCore (int slot) const = 0;
    virtual void populateSlotCoreMenus() = 0;
    virtual void resetSlotCoreChoices() = 0;
    virtual void hideSlotCoreControls() = 0;
    virtual void layoutSlotCoreRows (juce::Rectangle<int> area) = 0;
};
} // namespace marivolute::create
