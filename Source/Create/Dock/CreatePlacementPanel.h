#pragma once

#include "../Model/CreateSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

class CreateSession;

namespace marivolute::create
{
/** Where everything of the placement panel goes for a panel size, and
    whether the selection's readout is editable. A pure function of its
    inputs, shared by resized and paint. */
struct PlacementLayout
{
    bool compact = false; // only the four button rows, no preview
    bool narrow = false, shortArea = false, tight = false;
    int rowHeight = 30, rowGap = 7, captionColumn = 48;

    juce::Rectangle<int> title;
    juce::Rectangle<int> content; // after centring and clamping
    juce::Rectangle<int> preview; // empty when compact

    juce::Rectangle<int> controlCaption, controlXLabel, controlXSlider, controlYLabel, controlYSlider;
    juce::Rectangle<int> sizeLabel, sizeSlider, resetSize;
    juce::Rectangle<int> valueCaption, valueXLabel, valueXSlider, valueYLabel, valueYSlider;

    /** The four button rows (STATE, SNAP, ALIGN X, ALIGN Y), their three
        buttons each, and the caption cell at each row's left; a caption
        cell is empty when its row lost part of its height. */
    std::array<juce::Rectangle<int>, 4> rows;
    std::array<std::array<juce::Rectangle<int>, 3>, 4> buttons;
    std::array<juce::Rectangle<int>, 4> captions;
};

/** True below 206 px with an editable readout, below 170 px without. */
bool isPlacementCompactHeight (int height, bool readoutEditable) noexcept;

PlacementLayout layoutPlacementPanel (int width, int height, bool readoutEditable);

/** The "Layout" inspector tab: moves, scales, hides and locks the selected
    control and moves its value readout, snaps both to a grid, aligns the
    control to six canvas anchors, switches the layout grid, and shows a
    small map of the position and size.

    It stores no placement: every control calls the session and the panel
    re-reads the session in refreshFromSession. Each offset slider sends its
    own axis and keeps the stored value of the other (an alignment may store
    an offset beyond the sliders' reach). Message thread only. */
class CreatePlacementPanel : public juce::Component
{
public:
    enum class SliderId { controlX, controlY, size, valueX, valueY };
    enum class ButtonId
    {
        resetSize,
        grid,
        hide,
        lock,
        snap8,
        snap16,
        resetOffsets,
        alignLeft,
        alignCenter,
        alignRight,
        alignTop,
        alignMiddle,
        alignBottom
    };
    enum class LabelId { title, controlCaption, valueCaption, controlX, controlY, size, valueX, valueY };

    static constexpr const char* rowCaptions[4] = { "STATE", "SNAP", "ALIGN X", "ALIGN Y" };

    explicit CreatePlacementPanel (CreateSession* session);
    ~CreatePlacementPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (bool)> onGridChanged;

    void setSelectedTarget (const CreateSelectedTarget& target);
    const CreateSelectedTarget& getSelectedTarget() const noexcept { return selectedTarget; }

    /** Mirrors the dock's grid state; never calls onGridChanged. */
    void setGridVisible (bool visible);
    bool isGridVisible() const noexcept { return gridVisible; }

    bool isCompactHeight() const;
    void refreshFromSession();
    void updateButtonStates();

    juce::Slider& getSlider (SliderId id);
    juce::TextButton& getButton (ButtonId id);
    juce::Label& getLabel (LabelId id);

private:
    bool controlSelected() const;
    bool readoutEditable() const;
    void showValueRows (bool readout);
    void sendControlOffset (bool vertical);
    void sendValueOffset (bool vertical);
    void paintPreview (juce::Graphics& g, juce::Rectangle<int> area, bool compactLook) const;

    CreateSession* createSession;
    CreateSelectedTarget selectedTarget;

    juce::Label titleLabel, controlCaption, valueCaption, controlXLabel, controlYLabel, sizeLabel, valueXLabel, valueYLabel;
    juce::Slider controlXSlider, controlYSlider, sizeSlider;
    juce::TextButton resetSizeButton;
    juce::Slider valueXSlider, valueYSlider;
    juce::TextButton gridButton, hideButton, lockButton, snap8Button, snap16Button, resetOffsetsButton, alignLeftButton,
        alignCenterButton, alignRightButton, alignTopButton, alignMiddleButton, alignBottomButton;

    bool updating = false;
    bool gridVisible = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreatePlacementPanel)
};
} // namespace marivolute::create
