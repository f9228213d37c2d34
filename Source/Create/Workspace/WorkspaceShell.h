#pragma once

#include "WorkspaceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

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

    // The Engines page's verbs other pages use.

    // The Assets page's.

    // The Cores page's.
    virtual bool isHomeMode() const = 0;
    virtual juce::Rectangle<int> getGridCardArea() const = 0;
    /** See CreateEnginePanel::paintGridPages. */
    virtual void paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea,
                                 int& pageMember, const std::function<void (int pageIndex, int offsetX)>& paintPage) = 0;
    virtual void paintPageIndicator (juce::Graphics& g, const GridLayout& layout, juce::Rectangle<int> content,
                                     bool withPageText) = 0;
    virtual float getCardEffectProgress (const juce::String& id) const = 0;
    virtual juce::Rectangle<int> getBackButtonBounds() const = 0;
    virtual juce::String getHitIdAt (juce::Point<int> point) const = 0;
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

    // The setup's.

    // The slot core choice's.
};
} // namespace marivolute::create
