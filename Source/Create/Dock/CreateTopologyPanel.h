#pragma once

#include "../Model/CreateSelection.h"
#include "UI/PreviewRepainter.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

class CreateSession;

namespace marivolute::create
{
/** One element of the control layout map: the backpanel (index 0) and the
    seven controls, with their marker on the faceplate thumbnail. */
struct TopologyElement
{
    const char* id;
    const char* label;
    const char* parameter;
    CreateElementKind kind;
    const char* markerName; // nullptr for the backpanel
    float markerX, markerY; // centre as fractions of the thumbnail
};

constexpr int topologyElementCount = 8;
constexpr int topologyCoreSwitchIndex = 7;

/** The eight elements in map order; index 0 is the backpanel. */
const std::array<TopologyElement, topologyElementCount>& topologyElements() noexcept;

/** The selection for element index (clamped to 0..7). */
CreateSelectedTarget makeTopologyElementTarget (int index);

/** Where the map's pieces go for a panel size and the live faceplate's size
    (a size not positive counts as 1400 x 725). Pure. */
struct TopologyGeometry
{
    juce::Rectangle<int> title, subtitle, gridButton;
    juce::Rectangle<int> frame;                           // the preview frame
    juce::Rectangle<float> thumbnail;                     // the faceplate thumbnail inside it
    std::array<juce::Rectangle<int>, topologyElementCount> hotspots; // 0: the thumbnail's integer container
    std::array<juce::Rectangle<int>, topologyElementCount> cards;
};

TopologyGeometry layoutTopologyPanel (int width, int height, juce::Rectangle<int> liveFaceplate);

/** 240 at widths up to 240, 320 below 410, else 400. */
int topologyPreferredHeight (int width) noexcept;

/** The "Control Layout" page: a thumbnail of the draft's backpanel with a
    marker for each control, and eight element cards. A marker, the
    thumbnail or a card selects its element in the session; a grid button
    switches the layout grid, which the thumbnail mirrors in faceplate
    pixels. The core switch drops out (no marker, card or button) while the
    draft is a one-core engine. Message thread only. */
class CreateTopologyPanel : public juce::Component
{
public:
    explicit CreateTopologyPanel (CreateSession* session);
    ~CreateTopologyPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (bool)> onGridChanged;

    int getPreferredHeight() const noexcept { return topologyPreferredHeight (getWidth()); }
    /** Mirrors the dock's grid state; never calls onGridChanged. */
    void setGridVisible (bool visible);
    bool isGridVisible() const noexcept { return gridVisible; }
    void setLiveFaceplateBounds (juce::Rectangle<int> bounds);
    juce::Rectangle<int> getLiveFaceplateBounds() const noexcept { return liveFaceplateBounds; }
    void refreshFromSession();

    juce::Rectangle<int> getPreviewFrameBounds() const;
    juce::Rectangle<float> getFaceplateThumbnailBounds() const;
    juce::Rectangle<int> getElementHotspotBounds (int index) const;
    juce::Rectangle<int> getElementRowBounds (int index) const;

    /** True while the active draft is a one-core engine. */
    bool isCoreSwitchHidden() const;

    juce::TextButton& getElementButton (int index) { return elementButtons[(size_t) juce::jlimit (0, 7, index)]; }
    juce::TextButton& getGridButton() noexcept { return gridButton; }

private:
    TopologyGeometry geometry() const;
    void selectElement (int index);
    void updateGridButton();
    void paintMarkers (juce::Graphics& g, const TopologyGeometry& geo, const juce::String& selectedId) const;
    void paintCards (juce::Graphics& g, const TopologyGeometry& geo, const juce::String& selectedId) const;

    CreateSession* createSession;
    std::array<juce::TextButton, topologyElementCount> elementButtons;
    juce::TextButton gridButton;
    bool gridVisible = false;
    juce::Rectangle<int> liveFaceplateBounds;
    // The thumbnail's panel is a preview made on a worker: painted again when it arrives.
    marivolute::ui::PreviewRepainter previewRepainter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateTopologyPanel)
};
} // namespace marivolute::create
