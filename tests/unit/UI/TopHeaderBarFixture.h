#pragma once

// The header bar with the real processor and a real PresetManager on preset
// files in a temporary folder, and a probe into its private state.

#include "Processor/PluginProcessor.h"
#include "Processor/Presets/PresetManager.h"
#include "TestSupport.h"
#include "UI/HeaderLookAndFeel.h"
#include "UI/TopHeaderBar.h"
#include "DialogTestKit.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

namespace marivolute::ui
{
/** Reads and sets the header's private state for the tests. */
struct TopHeaderBarProbe
{
    TopHeaderBar& h;
    bool& clipLatched() { return h.clipLatched; }
    float& toolsAnim() { return h.toolsAnim; }
    bool toolsOpen() const { return h.toolsOpen; }
    int timerHz() const { return h.timerHz; }
    float trimPopupAlpha() const { return h.trimPopupAlpha; }
    int trimHoldTicks() const { return h.trimHoldTicks; }
    juce::Colour engineAccent() const { return h.engineAccent; }
    const juce::String& librarySection() const { return h.librarySection; }
    const juce::String& title() const { return h.breadcrumbTitle; }
    const juce::String& subtitle() const { return h.breadcrumbSubtitle; }
    juce::ComboBox& presetBox() { return h.presetBox; }
    juce::TextButton& deleteButton() { return h.deletePresetButton; }
    juce::TextButton& saveButton() { return h.savePresetButton; }
    juce::Slider& trim() { return h.trimSlider; }
    juce::Component& wordmark() { return h.wordmarkButton; }
    juce::TextButton& button (const juce::String& text)
    {
        for (auto* b : { &h.homeTab, &h.controlsTab, &h.dspTab, &h.guideTab, &h.optionsTab, &h.saveDraftTab,
                         &h.closeTab, &h.enginesTab, &h.assetsTab, &h.coresTab, &h.toolsToggle })
            if (b->getName() == text || b->getButtonText() == text)
                return *b;
        return h.newDraftTab;
    }
    juce::TextButton& tools() { return h.toolsToggle; }
    int currentHoverTarget() const { return h.currentHoverTarget; }
    int shownHoverTarget() const { return h.shownHoverTarget; }
    float hoverAnim() const { return h.hoverAnim; }
    float hoverAnimTarget() const { return h.hoverAnimTarget; }
    bool presetModifiedShown() const { return h.presetModifiedShown; }
    bool drawerOpen() const { return h.drawerOpen; }
};
} // namespace marivolute::ui

using namespace marivolute::ui;

namespace headertest
{
/** What a click on the button runs, without waiting for the message loop. */
inline void press (juce::Button& button)
{
    if (button.onClick)
        button.onClick();
}

/** A window on the screen with the header across its top, as the editor
    holds it; the header leaves the window with it. */
struct HeaderWindow
{
    HeaderWindow (TopHeaderBar& h, juce::Rectangle<int> bounds) : header (h)
    {
        window.setBounds (bounds);
        window.addAndMakeVisible (header);
        header.setBounds (0, 0, bounds.getWidth(), header.getHeaderHeight());
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }
    ~HeaderWindow() { window.removeChildComponent (&header); }

    TopHeaderBar& header;
    juce::Component window;
};

class HeaderTest : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor = std::make_unique<MarivoluteAudioProcessor>();
    std::unique_ptr<PresetManager> presets;
    std::unique_ptr<TopHeaderBar> header;
    juce::ComboBox selector;
    std::unique_ptr<TopHeaderBarProbe> probe;

    void SetUp() override
    {
        auto folder = folders.root().getChildFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
        presets = std::make_unique<PresetManager> (*processor, folder);
        makeHeader();
    }

    void makeHeader()
    {
        header = std::make_unique<TopHeaderBar> (*processor, *presets);
        probe = std::make_unique<TopHeaderBarProbe> (TopHeaderBarProbe { *header });
        header->stopTimer();
    }

    void TearDown() override
    {
        // A failed load shows a message box: close it before its owner goes.
        dialogtest::closeAllModals();
        header.reset();
        selector.setLookAndFeel (nullptr);
        presets.reset();
        processor.reset();
    }

    /** Feeds the analyzer a sine peaking at levelDb and runs one pass. */
    void feedLevel (float levelDb)
    {
        auto& analyzer = processor->getAnalyzer();
        analyzer.prepare (512);
        juce::AudioBuffer<float> buffer (2, 512);
        const float peak = juce::Decibels::decibelsToGain (levelDb, -200.0f);
        for (int block = 0, n = 0; block < 8; ++block)
        {
            for (int i = 0; i < 512; ++i, ++n)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, peak * std::sin (juce::MathConstants<float>::twoPi * (float) n / 100.0f));
            analyzer.captureInput (buffer, 512);
            analyzer.captureOutput (buffer, 512);
        }
        analyzer.runAnalysisPass();
    }

    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            header->timerCallback();
    }
};
} // namespace headertest

