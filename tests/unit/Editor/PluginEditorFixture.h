/*
 * Builds a processor, opens and closes its editor, paints it off screen and runs the JUCE message
 * loop by hand. A test calls openEditor(), then hands that editor to the probe to read or change
 * its inner state. What other threads post is handled once the test pumps messages, so a test
 * waiting for it passes its condition to pumpUntil(). The forced scale is an environment variable
 * shared by the whole process, so the tests create ScopedQaScale before they open the editor.
 */
#pragma once

// A real processor in temporary user folders, skin art served from memory,
// and an editor opened on it; plus a probe into the editor's state.

#include "Editor/PluginEditor.h"
#include "Editor/PluginEditorOverlays.h"
#include "Processor/PluginProcessor.h"
#include "TestSupport.h"
#include "UI/SkinFixture.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>

namespace juce
{
// JUCE's own queue function, declared here so pumpUntil() can call it. With true it returns false
// at once when nothing is pending, so pumping until it returns false drains the queue.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

struct MarivolutePluginEditorProbe
{
    using E = MarivolutePluginEditor;
    static bool loadingFinished (const E& e) { return e.loadingFinished; }
    static bool firstPaintDone (const E& e) { return e.firstPaintDone; }
    static bool preloadStarted (const E& e) { return e.themePreloadStarted; }
    static bool activeThemeInstalled (const E& e) { return e.activeThemeInstalled; }
    static float uiScale (const E& e) { return e.uiScale; }
    static int baseWidth (const E& e) { return e.baseWidth; }
    static int baseHeight (const E& e) { return e.baseHeight; }
    static const juce::Image& backgroundOff (const E& e) { return e.backgroundOff; }
    static const juce::Image& backgroundOn (const E& e) { return e.backgroundOn; }
    static EngineSelectorComboBox& selector (E& e) { return e.engineSelector; }
    static marivolute::ui::SmoothedSlider& slider (E& e, int i) { return *e.faceplateSliders()[(size_t) i]; }
    static marivolute::ui::LabelWithContainer& readout (E& e, int i) { return *e.readoutLabels()[(size_t) i]; }
    static marivolute::ui::LabelWithContainer& caption (E& e, int i) { return *e.captionLabels()[(size_t) i]; }
    static marivolute::ui::LabelWithContainer& hqCaption (E& e) { return e.hqLabel; }
    static marivolute::ui::AnimatedToggleButton& hqSwitch (E& e) { return e.hqSwitch; }
    static marivolute::ui::TopBarDrawer& drawer (E& e) { return e.drawer; }
    static marivolute::ui::TopHeaderBar* header (E& e) { return e.header.get(); }
    static marivolute::ui::CustomLookAndFeel& lookAndFeel (E& e) { return e.customLookAndFeel; }
    static marivolute::ui::RateSyncOverlay* rateSync (E& e) { return e.rateSyncOverlay.get(); }
    static E::HQLitOverlay& hqLit (E& e) { return *e.hqLitOverlay; }
    static const marivolute::CustomEngineVisual& visual (const E& e) { return e.currentVisual; }
    // Defined in PluginEditorTests.cpp, so a test program that calls it must link that file too.
    static void deliverEngineChange (E& e);
    static void onRateSyncSelected (E& e, double hz, double low, double high, double bpm) { e.onRateSyncSelected (hz, low, high, bpm); }
    static void setBackgrounds (E& e, juce::Image off, juce::Image on)
    {
        e.backgroundOff = off;
        e.backgroundOn = on;
        // The glow overlay caches a picture made from the backgrounds; without this reset it could
        // go on painting the old one.
        e.resetHqLitOverlayCache();
    }
    static const juce::Image& litCache (const E::HQLitOverlay& o) { return o.litCache; }
};

namespace editortest
{
/** Runs the message loop until done() holds or a minute has passed. */
inline bool pumpUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! done())
    {
        // Looked at between messages only: a callback that blocks is not cut short.
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        // An empty queue doesn't block here, so done() and the deadline are still checked while
        // workers get time to post.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield();
    }
    return true;
}

/** Forces the editor's UI scale (MARIVOLUTE_QA_SCALE) while it lives;
    null forces none. */
class ScopedQaScale
{
public:
    explicit ScopedQaScale (const char* value)
    {
        if (value != nullptr)
            ::setenv ("MARIVOLUTE_QA_SCALE", value, 1);
        else
            ::unsetenv ("MARIVOLUTE_QA_SCALE");
    }
    // Unsets the variable rather than restoring an earlier value, so an inner scope that ends also
    // clears the outer one's scale.
    ~ScopedQaScale() { ::unsetenv ("MARIVOLUTE_QA_SCALE"); }
};

/** The "event" of every load-trace record, in file order. */
juce::StringArray traceEvents();
/** The notes of the records of one event. */
juce::StringArray traceNotes (const juce::String& event);

class EditorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The editor refers to its processor, so it has to go first.
        closeEditor();
        processor.reset();
    }

    MarivolutePluginEditor& openEditor()
    {
        // The new editor is built before reset() deletes the old one; loops call closeEditor()
        // first so that two never overlap.
        editor.reset (dynamic_cast<MarivolutePluginEditor*> (processor->createEditor()));
        return *editor;
    }

    void closeEditor() { editor.reset(); }

    /** Paints the editor once (the first paint starts the preload). */
    juce::Image paintEditor()
    {
        // At least 1 x 1, since an image of no size can't be painted into.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()),
                           true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor->getParameters().getParameter (id); }

    // Members are built in this order: the folders and skins must be in place before the processor
    // starts.
    testsupport::ScopedUserFolders folders;
    uitest::ScopedSkinImages skins { [] (const juce::String&) { return uitest::ScopedSkinImages::tagged (1); } };
    std::unique_ptr<MarivoluteAudioProcessor> processor = std::make_unique<MarivoluteAudioProcessor>();
    std::unique_ptr<MarivolutePluginEditor> editor;
};
} // namespace editortest
