#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <functional>

namespace marivolute::create
{
struct GridLayout;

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
    virtual bool isHomeMode() = 0;
    /** Where the shown page's cards go, under its header. */
    virtual juce::Rectangle<int> getGridCardArea() = 0;
    virtual juce::Rectangle<int> getPageArrowBounds (bool previous) = 0;
    /** Paints the shown page of a grid, or both pages during its slide (see
        CreateEnginePanel::paintGridPages). */
    virtual void paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea,
                                 int& pageMember, const std::function<void (int pageIndex, int offsetX)>& paintPage) = 0;
    virtual void paintPageIndicator (juce::Graphics& g, const GridLayout& layout, juce::Rectangle<int> content,
                                     bool withPageText) = 0;
    virtual float getCardEffectProgress (const juce::String& id) = 0;
    virtual juce::Rectangle<int> getBackButtonBounds() = 0;
    /** Where the page's pop-up menus drop from, on screen. */
    virtual juce::Rectangle<int> getMenuAnchorOnScreen() = 0;
    virtual void selectFactoryCore (uint8_t coreId) = 0;
    /** Asks the owner for the open draft's visual editor (onShowVisualEditor). */
    virtual void showVisualEditor() = 0;

    // The Assets page's.

    // The Cores page's.

    // The core detail's.

    // The setup's.

    // The slot core choice's.
};
} // namespace marivolute::create
