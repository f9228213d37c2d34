#pragma once

#include "Create/Model/CreateSelection.h"

#include <juce_graphics/juce_graphics.h>

/** Where the pieces of the three element inspectors (Appearance, Behavior,
    Value Text) sit, as pure functions of the panel's size and of what the
    selection shows. The panels lay out and paint from the same results, so
    a control and the card painted around it never disagree. Every
    rectangle is in the panel's own coordinates and never has a negative
    size, however small the panel. */
namespace marivolute::create::inspectors
{
//==============================================================================
// Appearance

/** The preview card of the Appearance panel within bounds: left of the
    controls when there is room for both, else above them. The Background
    kind may take a wider card than a single control's art needs. */
juce::Rectangle<int> appearancePreviewArea (juce::Rectangle<int> bounds, CreateElementKind kind);

/** A preview card narrower than this shows the element's own art, large
    enough to judge (on a miniature faceplate that narrow a knob is a dot);
    a wider one, and the background at any width, shows it in place on a
    miniature faceplate. */
constexpr int appearanceFaceplatePreviewWidth = 240;
bool appearancePreviewShowsFaceplate (int previewWidth, CreateElementKind kind);
/** The height a preview card beside the controls needs at its width for
    its art and name plate. */
int appearancePreviewHeight (int previewWidth, CreateElementKind kind);

/** The column the Appearance controls stack in (beside or under the
    preview), and whether it is tight enough for the compact spacing. */
struct ControlsColumn
{
    juce::Rectangle<int> area;
    bool compact = false;
};
ControlsColumn appearanceControlsColumn (int width, int height, CreateElementKind kind);

struct AppearanceLayout
{
    juce::Rectangle<int> title, preview;
    ControlsColumn column;
    juce::Rectangle<int> assetLabel, visualStateLabel, core1, core2, variantBox, replace, reset, applyAll, hint;
};
/** showsCoreButtons: the role has light-off and light-on art. */
AppearanceLayout layoutAppearance (int width, int height, CreateElementKind kind, bool showsCoreButtons);

//==============================================================================
// Behavior

/** The default-value preview card of the Behavior panel within bounds. */
juce::Rectangle<int> behaviorPreviewArea (juce::Rectangle<int> bounds);

/** What the Behavior panel shows for the selection. */
struct BehaviorRows
{
    bool hasParameter = false;
    bool isCoreSwitch = false;
    bool hasFeel = false;
    bool hasResponse = false;
};

struct BehaviorLayout
{
    juce::Rectangle<int> title, preview;
    bool compact = false;
    juce::Rectangle<int> defaultLabel, defaultSlider, defaultToggle;
    juce::Rectangle<int> feelLabel, subtitle, dragLabel, dragSlider, wheelLabel, wheelSlider, responseLabel,
        responseSlider, reset;
};
BehaviorLayout layoutBehavior (int width, int height, BehaviorRows rows);

//==============================================================================
// Value text

struct ValueTextLayout
{
    juce::Rectangle<int> title, preview, previewLabel;
    bool wide = false, compact = false;
    juce::Rectangle<int> fontLabel, fontBox, sizeLabel, sizeSlider, colourLabel, base, pick, resetStyle;
};
ValueTextLayout layoutValueText (int width, int height);
} // namespace marivolute::create::inspectors
