#pragma once

// What the editor draws itself and the two overlays over it: the HQ glow
// that fades the lit panel in with the HQ switch, and the start-up screen.

#include "PluginEditor.h"
#include "LoadingPictures.h"

#include <functional>

/** Draws picture over area as marivolute::coveringSourceArea cuts it: a
    panel made for another canvas still fills the faceplate, undistorted. */
void drawCovering (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area);

/** A dark checkerboard with a vignette and an outline, cells [16 x scale]
    (at least 8) pixels. */
void paintTransparencyChecker (juce::Graphics& g, juce::Rectangle<int> area, float scale);

/** The wordmark alone: pixels of the first picture where the two differ,
    within the wordmark's area; null unless both are valid and equally sized. */
juce::Image makeWordmarkMask (const juce::Image& withWordmark, const juce::Image& withoutWordmark);

/** The loading bar's position after elapsedMs (keyframed, full at 3.2 s). */
float loadingProgressAt (double elapsedMs);

/** The status line's caption for a progress (each threshold a strict less-than). */
juce::String loadingStageCaption (float progress);

/** Lays backgroundOn over the faceplate in proportion to the HQ switch's
    on-amount; the scaled picture is cached until a size changes. */
class MarivolutePluginEditor::HQLitOverlay : public juce::Component
{
public:
    explicit HQLitOverlay (MarivolutePluginEditor& owner);
    ~HQLitOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Forgets the cached picture (after the backgrounds changed). */
    void dropCache();

private:
    friend struct MarivolutePluginEditorProbe;

    MarivolutePluginEditor& editor;
    juce::Image litCache;
    int cachedWidth = 0, cachedHeight = 0, cachedSourceWidth = 0, cachedSourceHeight = 0;
};

/** The start-up screen: the loading picture with a left-to-right sweep and a
    frosted status panel, for 3.62 s; then it hides and tells its owner. */
class MarivolutePluginEditor::LoadingScreenOverlay : public juce::Component,
                                                    public juce::Timer
{
public:
    LoadingScreenOverlay();
    ~LoadingScreenOverlay() override;

    std::function<void()> onFinished;
    /** Asked once the screen's time is up: while it holds (the faceplate has
        no art to show yet, on a loaded machine), the screen stays on its
        last frame, for at most maxExtraMs more. */
    std::function<bool()> stillWaiting;
    static constexpr double maxExtraMs = 15000.0;

    /** Millisecond clock (default: the high-resolution counter). Setting it
        restarts the screen's time from the clock's present reading. */
    void setClock (std::function<double()> clock);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** Hides at once and reports the end, as the last tick would. */
    void finishNow();

    /** Takes the pictures once their decode has finished (each tick asks;
        until then the screen is black); true when they are in place. */
    bool takePicturesWhenDecoded();
    /** Waits up to timeoutMs for the pictures (tools and tests that paint
        the screen straight after opening). */
    bool waitForPictures (int timeoutMs);

    float getProgress() const noexcept { return progress; }

    static constexpr double sweepMs = 3200.0;
    static constexpr double visibleMs = 3620.0;

    void paintStatusPanel (juce::Graphics&, juce::Rectangle<float> imageArea, float imageWidth, float imageHeight);
    void paintPanelBackdrop (juce::Graphics&, juce::Rectangle<float> panel, juce::Rectangle<float> imageArea,
                             float imageWidth, float imageHeight);

private:
    friend struct MarivolutePluginEditorProbe;

    void paintPictureLayers (juce::Graphics&, juce::Rectangle<float> imageArea);
    juce::Rectangle<float> imageArea() const;

    void takePictures (marivolute::loading::LoadingPicturesPtr);

    std::function<double()> nowMs;
    marivolute::loading::LoadingPicturesPtr pictures;
    juce::Image withWordmarkImage, withoutWordmarkImage, wordmarkMask;
    double startTimeMs = 0.0;
    float progress = 0.0f;
    bool finished = false;
};
