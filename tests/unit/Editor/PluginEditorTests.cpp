// The editor over a real processor: its size and scale, the load trace of an
// opening, the theme loaders and their teardown, engine changes from other
// threads, the loading screen, and what it paints.

#include "PluginEditorFixture.h"
#include "Assets/ArtStore.h"

#include "Engines/CustomEngineManager.h"
#include "Platform/Platform.h"
#include "Processor/Presets/PresetManager.h"
#include "Processor/Diagnostics/StartupRecovery.h"
#include "UI/DialogTestKit.h"
#include "UI/UiTestKit.h"

#include <thread>

using editortest::EditorTest;
using Probe = MarivolutePluginEditorProbe;

void MarivolutePluginEditorProbe::deliverEngineChange (MarivolutePluginEditor& e)
{
    e.deliverPendingEngineChange();
}

namespace editortest
{
namespace
{
juce::Array<juce::var> traceRecords()
{
    const auto text = marivolute::platform::getConfigDirectory().getChildFile ("load_trace.ndjson").loadFileAsString();
    juce::Array<juce::var> records;
    for (int start = 0;;)
    {
        const int end = text.indexOf (start, "}\n");
        if (end < 0)
            break;
        records.add (juce::JSON::parse (text.substring (start, end + 1)));
        start = end + 2;
    }
    return records;
}
} // namespace

juce::StringArray traceEvents()
{
    juce::StringArray events;
    for (const auto& r : traceRecords())
        events.add (r["event"].toString());
    return events;
}

juce::StringArray traceNotes (const juce::String& event)
{
    juce::StringArray notes;
    for (const auto& r : traceRecords())
        if (r["event"].toString() == event)
            notes.add (r["notes"].toString());
    return notes;
}
} // namespace editortest

using editortest::ScopedQaScale;

//==============================================================================
// Scale and size

TEST (EditorScale, QaScaleIsLimitedAndIgnoredWhenNotPositive)
{
    const std::pair<const char*, float> cases[] = { { "0", 0.0f },     { "-1", 0.0f },   { "abc", 0.0f }, { "0.3", 0.5f },
                                                    { "1.25", 1.25f }, { "7", 1.5f },    { nullptr, 0.0f } };
    for (const auto& [text, expected] : cases)
    {
        ScopedQaScale scale (text);
        EXPECT_FLOAT_EQ (getQaScale(), expected) << (text != nullptr ? text : "(unset)");
    }
}

TEST_F (EditorTest, OpensAtTheCanvasSizeForTheForcedScale)
{
    // The first re-skin sizes the editor to the canvas: 1400 x 725 gives a
    // 638 x 330 faceplate at scale 1 under the 56-pixel header.
    struct Case { const char* qa; int width, height; float scale; };
    const Case cases[] = { { nullptr, 638, 386, 1.0f }, { "1.5", 957, 551, 1.5f }, { "0.2", 319, 221, 0.5f },
                           { "1.25", 798, 468, 1.25f }, { "abc", 638, 386, 1.0f } };
    for (const auto& c : cases)
    {
        ScopedQaScale scale (c.qa);
        auto& e = openEditor();
        const auto label = juce::String (c.qa != nullptr ? c.qa : "(unset)");
        EXPECT_EQ (e.getWidth(), c.width) << label;
        EXPECT_EQ (e.getHeight(), c.height) << label;
        EXPECT_FLOAT_EQ (Probe::uiScale (e), c.scale) << label;
        EXPECT_FALSE (e.isResizable()) << "not resizable while the loading screen shows";
        closeEditor();
    }
}

TEST_F (EditorTest, AfterLoadingTheScaleFollowsTheWidthAndTheHeightIsCorrected)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    ASSERT_TRUE (Probe::loadingFinished (e));
    EXPECT_TRUE (e.isResizable());
    EXPECT_EQ (e.getBounds().getWidth(), 638);
    EXPECT_EQ (e.getHeight(), 386);

    struct Case { int width; float scale; int height; };
    const Case cases[] = { { 957, 1.5f, 551 }, { 1276, 1.5f, 551 }, { 500, 0.78369904f, 315 }, { 200, 0.5f, 221 }, { 638, 1.0f, 386 } };
    for (const auto& c : cases)
    {
        e.setSize (c.width, 1000); // a height that disagrees with the width is corrected
        EXPECT_NEAR (Probe::uiScale (e), c.scale, 1e-6f) << c.width;
        EXPECT_EQ (e.getHeight(), c.height) << c.width;
        EXPECT_EQ (Probe::baseHeight (e), c.height) << c.width;
    }

    // Children follow: the faceplate lies below the header, the knobs inside it.
    const auto faceplate = e.getFaceplateBounds();
    EXPECT_EQ (faceplate, juce::Rectangle<int> (0, 56, 638, 330));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (faceplate.contains (Probe::slider (e, i).getBounds())) << i;
}

namespace
{
/** Drags the editor's resize corner by (dx, dy), as the mouse would. */
void dragCorner (juce::Component& editor, int dx, int dy)
{
    juce::Component* corner = nullptr; // its mouse handlers, as the mouse reaches them
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down (source, {}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, corner,
                                 corner, now, {}, now, 1, false);
    const juce::MouseEvent drag (source, { (float) dx, (float) dy }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, corner, corner, now, {}, now, 1, true);
    corner->mouseDown (down);
    corner->mouseDrag (drag);
    corner->mouseUp (drag);
}
} // namespace

TEST_F (EditorTest, DraggingTheCornerReachesEveryScaleWithTheFaceplateUndistorted)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 638, 386));

    struct Case { int dx, dy, width, height; float scale; };
    const Case cases[] = {
        { 957 - 638, 0, 957, 551, 1.5f },    // wider only: the height follows
        { 319 - 957, -40, 319, 221, 0.5f },  // narrower: the height follows
        { 0, 386 - 221, 638, 386, 1.0f },    // taller: the width follows
        { 30, 551 - 386, 957, 551, 1.5f },   // mostly taller
        { 5000, 5000, 957, 551, 1.5f },      // past the largest scale
        { -5000, -5000, 319, 221, 0.5f },
        { 800 - 319, 0, 800, 470, 800.0f / 638.0f },
    };
    for (const auto& c : cases)
    {
        dragCorner (e, c.dx, c.dy);
        EXPECT_EQ (e.getWidth(), c.width) << c.dx << ", " << c.dy;
        EXPECT_EQ (e.getHeight(), c.height) << c.dx << ", " << c.dy;
        EXPECT_NEAR (Probe::uiScale (e), c.scale, 1e-5f) << c.dx << ", " << c.dy;

        // The faceplate fills the window below the header at its own aspect.
        const auto faceplate = e.getFaceplateBounds();
        EXPECT_EQ (faceplate, juce::Rectangle<int> (0, 56, c.width, c.height - 56));
        EXPECT_NEAR ((double) faceplate.getHeight() / faceplate.getWidth(), 330.0 / 638.0, 0.6 / faceplate.getWidth());
    }
}

//==============================================================================
// Load trace

TEST_F (EditorTest, AnOpeningTracesItsStepsInOrderWithEmptyNotes)
{
    marivolute::platform::getConfigDirectory().getChildFile ("load_trace.ndjson").deleteFile();
    openEditor();

    const juce::StringArray expected { "editor_font_setup_ms", "editor_layout_defaults_ms", "editor_theme_setup_ms",
                                       "editor_controls_setup_ms", "editor_ctor_total_ms", "processor_create_editor_ms" };
    juce::StringArray seen;
    for (const auto& event : editortest::traceEvents())
        if (expected.contains (event))
            seen.add (event);
    EXPECT_EQ (seen, expected);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editortest::traceNotes (expected[i]), juce::StringArray ({ "" })) << expected[i];
}

//==============================================================================
// Theme loading

TEST (ThemePreload, TheActiveColourComesFirstThenTheOthersAscending)
{
    const std::pair<int, std::vector<int>> cases[] = { { 0, { 0, 1, 2, 3, 4 } }, { 2, { 2, 0, 1, 3, 4 } },
                                                       { 4, { 4, 0, 1, 2, 3 } }, { -3, { 0, 1, 2, 3, 4 } },
                                                       { 9, { 4, 0, 1, 2, 3 } } };
    for (const auto& [active, order] : cases)
        EXPECT_EQ (themePreloadOrder (active), order) << active;
}

TEST_F (EditorTest, TheFirstPaintPreloadsEveryColourAndOnlyTheActiveOneSetsTheBackgrounds)
{
    processor->setActiveEngine (3);
    auto& e = openEditor();
    EXPECT_TRUE (Probe::activeThemeInstalled (e));
    EXPECT_FALSE (Probe::preloadStarted (e));

    e.finishLoadingScreen();
    paintEditor();
    ASSERT_TRUE (Probe::firstPaintDone (e));
    ASSERT_TRUE (Probe::preloadStarted (e));

    auto& lnf = Probe::lookAndFeel (e);
    ASSERT_TRUE (editortest::pumpUntil ([&]
    {
        return e.isPreloadFinished() && ! editortest::traceNotes ("editor_active_theme_ready_ms").isEmpty();
    }));
    EXPECT_EQ (editortest::traceNotes ("editor_active_theme_ready_ms"), juce::StringArray ({ "engine=3" }));
    EXPECT_EQ (lnf.getActiveEngine(), 3);
    EXPECT_EQ (lnf.getShownEnginePack(), 3);

    // Every colour is readied; only the one shown keeps its pixels, the
    // others wait packed.
    editortest::pumpUntil ([] { return ! juce::dispatchNextMessageOnSystemQueue (true); });
    marivolute::ArtStore::getInstance().releaseUnheld();
    for (int c = 0; c < 5; ++c)
    {
        EXPECT_TRUE (e.isColourPreloaded (c)) << c;
        EXPECT_TRUE (marivolute::ui::isFactoryThemePackReady (c, e.factoryArtSizes (c))) << c;
        EXPECT_EQ (marivolute::ui::findFactoryThemePack (c, e.factoryArtSizes (c)).has_value(), c == 3) << c;
    }

    paintEditor();
    EXPECT_EQ (editortest::traceNotes ("editor_first_paint_ms").size(), 1) << "the first-paint steps run once";
}

TEST_F (EditorTest, OpeningAndSwitchingEnginesLoadNoArtOnTheMessageThread)
{
    // Every skin image is counted by the thread that asks for it.
    std::atomic<int> onMessageThread { 0 }, onWorkers { 0 };
    uitest::ScopedSkinImages::setHook ([&] (const juce::String&)
    {
        ++(juce::MessageManager::getInstance()->isThisTheMessageThread() ? onMessageThread : onWorkers);
    });

    auto& e = openEditor();
    auto& lnf = Probe::lookAndFeel (e);
    EXPECT_EQ (onMessageThread.load(), 0) << "the constructor decodes nothing";
    // The skin arrives by message, the knobs no larger than they are shown.
    ASSERT_TRUE (editortest::pumpUntil ([&] { return lnf.getSkinImage (marivolute::ui::rateOffSlot).isValid(); }));
    EXPECT_GT (onWorkers.load(), 0);
    EXPECT_EQ (lnf.getShownSizes().knob, Probe::slider (e, 0).getWidth());

    // A colour not loaded yet: the switch returns at once, its art follows.
    param ("engineColor").setValueNotifyingHost (param ("engineColor").convertTo0to1 (4.0f));
    Probe::deliverEngineChange (e);
    ASSERT_TRUE (editortest::pumpUntil ([&] {
        return lnf.getActiveEngine() == 4 && lnf.getShownEnginePack() == 4
               && lnf.getSkinImage (marivolute::ui::rateOffSlot).isValid();
    }));
    EXPECT_EQ (onMessageThread.load(), 0);
    uitest::ScopedSkinImages::setHook ({});
}

TEST_F (EditorTest, ASwitchAfterThePreloadUnpacksTheColourAndKeepsTheOldArtUntilItIsThere)
{
    processor->setActiveEngine (0);
    auto& e = openEditor();
    e.finishLoadingScreen();
    paintEditor();
    ASSERT_TRUE (editortest::pumpUntil ([&] { return e.isPreloadFinished() && ! e.isSkinArtPending(); }));

    auto& lnf = Probe::lookAndFeel (e);
    auto& store = marivolute::ArtStore::getInstance();
    const int made = store.getMakeCount(), unpacked = store.getUnpackCount();
    const auto green = lnf.getSkinImage (marivolute::ui::rateOffSlot);
    ASSERT_TRUE (green.isValid());

    param ("engineColor").setValueNotifyingHost (param ("engineColor").convertTo0to1 (2.0f));
    Probe::deliverEngineChange (e);
    EXPECT_EQ (lnf.getSkinImage (marivolute::ui::rateOffSlot), green) << "the art shown stays while the new art unpacks";
    int standIns = 0;
    ASSERT_TRUE (editortest::pumpUntil ([&]
    {
        for (int slot = marivolute::ui::rateOffSlot; slot <= marivolute::ui::mixSheetSlot; ++slot)
            standIns += lnf.getSkinImage (slot).isValid() ? 0 : 1;
        return lnf.getShownEnginePack() == 2 && ! e.isSkinArtPending();
    }));
    EXPECT_EQ (standIns, 0) << "no knob drawn without its picture";
    EXPECT_EQ (store.getMakeCount(), made) << "unpacked, nothing decoded from the pack";
    EXPECT_GT (store.getUnpackCount(), unpacked);
}

TEST_F (EditorTest, NoPreloadWhileACustomEngineIsActive)
{
    auto* library = processor->getCustomEngineManager();
    ASSERT_NE (library, nullptr);
    const auto id = library->createEngine ("Mine");
    ASSERT_FALSE (id.isNull());
    processor->activateCustomEngine (id);

    auto& e = openEditor();
    e.finishLoadingScreen();
    paintEditor();
    EXPECT_TRUE (Probe::firstPaintDone (e));
    EXPECT_TRUE (Probe::preloadStarted (e)) << "the first paint happened";
    editortest::pumpUntil ([] { return ! juce::dispatchNextMessageOnSystemQueue (true); });
    EXPECT_TRUE (editortest::traceNotes ("editor_active_theme_ready_ms").isEmpty());
    EXPECT_EQ (Probe::selector (e).getSelectedId(), library->indexOfEngine (id) + 1);
}

TEST_F (EditorTest, ClosingDuringThePreloadReturnsWithoutWaitingAndLateMessagesAreIgnored)
{
    // The preload thread is held inside its first decode until released.
    std::mutex latchMutex;
    std::condition_variable latch;
    bool released = false;
    std::atomic<int> blocked { 0 };
    auto& e = openEditor();
    e.finishLoadingScreen();

    uitest::ScopedSkinImages::clearThemeCache();
    uitest::ScopedSkinImages::setHook ([&] (const juce::String&)
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        ++blocked;
        std::unique_lock<std::mutex> lock (latchMutex);
        latch.wait (lock, [&] { return released; });
    });

    paintEditor();
    ASSERT_TRUE (editortest::pumpUntil ([&] { return blocked.load() > 0; }));

    closeEditor(); // must not wait for the held thread
    {
        const std::lock_guard<std::mutex> lock (latchMutex);
        released = true;
    }
    latch.notify_all();

    // Whatever it posted before seeing the cancel flag arrives and is ignored.
    editortest::pumpUntil ([] { return ! juce::dispatchNextMessageOnSystemQueue (true); });
    processor.reset(); // the last processor takes the thread down
    uitest::ScopedSkinImages::setHook ({});
    EXPECT_TRUE (editortest::traceNotes ("editor_active_theme_ready_ms").isEmpty());
}

//==============================================================================
// Engine changes from other threads

TEST_F (EditorTest, AnEngineChangeFromAnotherThreadAllocatesNothingThereAndReskinsOnTheMessageThread)
{
    auto& e = openEditor();
    auto& engine = param ("engineColor");
    ASSERT_NE (processor->getPresetManager(), nullptr);
    ASSERT_TRUE (processor->getPresetManager()->loadPreset (0));
    ASSERT_EQ (processor->getActiveEngineIndex(), 0);
    Probe::deliverEngineChange (e);

    long allocations = -1, ourAllocations = -1;
    std::thread host ([&]
    {
        testsupport::AudioThreadGuard guard;
        engine.setValueNotifyingHost (engine.convertTo0to1 (2.0f));
        allocations = guard.allocations() + guard.foreignAllocations();
        ourAllocations = guard.allocations();
    });
    host.join();
    EXPECT_EQ (allocations, 0) << "host automation on the audio thread allocates nothing";
    EXPECT_EQ (ourAllocations, 0);
    EXPECT_EQ (Probe::selector (e).getSelectedId(), 1) << "nothing happens on the changing thread";

    // No one asks for it: the header's next look brings it over.
    ASSERT_TRUE (editortest::pumpUntil ([&] { return Probe::lookAndFeel (e).getActiveEngine() == 2; }));
    EXPECT_EQ (Probe::selector (e).getSelectedId(), 3);
    EXPECT_EQ (Probe::visual (e).accent_colour, marivolute::getFactoryEngineVisual (2).accent_colour);
    auto* presets = processor->getPresetManager();
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->currentIndex, -1) << "an engine change outside a preset load clears the preset";
}

TEST_F (EditorTest, APresetThatChangesTheEngineReskinsAtOnceAndStaysCurrent)
{
    auto* presets = processor->getPresetManager();
    ASSERT_NE (presets, nullptr);
    int presetIndex = -1;
    for (int i = 0; i < processor->getNumPrograms() && presetIndex < 0; ++i)
    {
        // A factory program on another engine than Green.
        if (presets->loadPreset (i) && processor->getActiveEngineIndex() != 0)
            presetIndex = i;
    }
    if (presetIndex < 0)
        GTEST_SKIP() << "no factory preset leaves Green";
    const int presetEngine = processor->getActiveEngineIndex();
    processor->setActiveEngine (0);

    auto& e = openEditor();
    ASSERT_TRUE (presets->loadPreset (presetIndex));
    Probe::deliverEngineChange (e);
    EXPECT_EQ (Probe::lookAndFeel (e).getActiveEngine(), presetEngine) << "re-skinned without waiting for the selector";
    EXPECT_EQ (Probe::selector (e).getSelectedId(), presetEngine + 1);
    EXPECT_EQ (presets->currentIndex, presetIndex);
}

TEST_F (EditorTest, AnEngineChangeOnTheMessageThreadShowsWithTheNextMessage)
{
    auto& e = openEditor();
    auto& engine = param ("engineColor");
    engine.setValueNotifyingHost (engine.convertTo0to1 (3.0f));
    uitest::pumpPending();
    EXPECT_EQ (Probe::selector (e).getSelectedId(), 4) << "shown without waiting for a look";
}

//==============================================================================
// Idle cost

namespace
{
/** How many messages JUCE's timer thread has posted to the message thread
    so far: one write to the message queue's socket per round of due timers
    (Linux), read from the thread's own I/O counters. -1 when not found. */
long timerRoundsPosted()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
            continue;
        juce::StringArray lines;
        lines.addLines (task.getChildFile ("io").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("syscw:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return -1;
}

void pumpFor (int ms)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    editortest::pumpUntil ([until] { return juce::Time::getMillisecondCounter() > until; });
}
} // namespace

TEST_F (EditorTest, AnIdleEditorRunsNoTimerThatHasNothingToDo)
{
    // Off screen, so that no window's own repaint timer (JUCE runs one per
    // window, at the display's rate) hides what the editor runs. At rest the
    // header looks ten times a second (the level meter and changes made on
    // the host's threads) and the parameter state's timer a few: 7.5 to 10.5
    // rounds of JUCE's timer thread a second over what the process runs
    // without an editor (measured). No pointer is over the editor, so no
    // tooltip window looks for it: one left running made it 15 to 28, a
    // 30 Hz poll 47 to 54; an animation's timer left running after it ended
    // adds 30 to 60 on its own.
    constexpr double roundsPerSecondOverNoEditor = 15.0;
    const auto roundsPerSecond = []
    {
        const long before = timerRoundsPosted();
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        pumpFor (2000);
        return (double) (timerRoundsPosted() - before) * 1000.0 / (juce::Time::getMillisecondCounterHiRes() - t0);
    };
    for (const char* scale : { "1.0", "1.5" })
    {
        juce::Timer::callAfterDelay (1, [] {}); // JUCE's timer thread runs from here on
        pumpFor (500);
        ASSERT_GE (timerRoundsPosted(), 0) << "the timer thread runs and its counters are readable";
        const double withoutEditor = roundsPerSecond();

        ScopedQaScale qa (scale);
        auto& e = openEditor();
        e.finishLoadingScreen();
        paintEditor();
        ASSERT_TRUE (editortest::pumpUntil ([&] { return e.isPreloadFinished() && ! e.isSkinArtPending(); }));
        for (const bool hq : { false, true })
        {
            param ("hq").setValueNotifyingHost (hq ? 1.0f : 0.0f);
            // The switch's animation ends, the header slows to its resting
            // pace and the parameter state's timer, quickened by the switch,
            // slows back to twice a second.
            pumpFor (4000);
            const double added = roundsPerSecond() - withoutEditor;
            EXPECT_LE (added, roundsPerSecondOverNoEditor) << "scale " << scale << ", HQ " << hq;
            RecordProperty ((juce::String ("roundsPerSecondAdded_") + scale + (hq ? "_hq" : "")).toStdString(),
                            juce::String (added, 1).toStdString());
        }
        closeEditor();
    }
}

//==============================================================================
// Loading screen and painting

TEST (LoadingScreen, ProgressFollowsItsKeyframesAndTheCaptionsSwitchOnStrictThresholds)
{
    const std::pair<double, float> progress[] = { { 0.0, 0.0f }, { 896.0, 0.38f }, { 1120.0, 0.41f }, { 3200.0, 1.0f },
                                                  { 5000.0, 1.0f }, { -10.0, 0.0f } };
    for (const auto& [ms, p] : progress)
        EXPECT_NEAR (loadingProgressAt (ms), p, 1e-5f) << ms;

    const std::pair<float, const char*> captions[] = { { 0.0f, "DSP CORE" },   { 0.14f, "CLOCK WARMUP" },
                                                       { 0.43f, "FACTORY ASSETS" }, { 0.939f, "MODULATION BUS" },
                                                       { 1.0f, "FINALIZING" } };
    for (const auto& [p, text] : captions)
        EXPECT_EQ (loadingStageCaption (p), text) << p;
}

TEST_F (EditorTest, TheLoadingScreenHidesAfterItsTimeAndTheEditorTakesItsLiveLayout)
{
    auto& e = openEditor();
    auto* screen = e.getLoadingScreen();
    ASSERT_NE (screen, nullptr);
    double now = 1000.0;
    screen->setClock ([&] { return now; });

    EXPECT_TRUE (screen->isVisible());
    EXPECT_TRUE (screen->isOpaque());
    EXPECT_EQ (screen->getBounds(), e.getLocalBounds());

    now += 3619.0;
    screen->timerCallback();
    EXPECT_TRUE (screen->isVisible());
    EXPECT_FLOAT_EQ (screen->getProgress(), 1.0f);
    EXPECT_FALSE (Probe::loadingFinished (e));

    now += 1.0;
    screen->timerCallback();
    if (! Probe::backgroundOff (e).isValid())
    {
        // The faceplate's art is still on its way (on a loaded machine):
        // the screen stays on its last frame rather than show bare
        // fallbacks, and goes as the art arrives.
        EXPECT_TRUE (screen->isVisible());
        EXPECT_FALSE (Probe::loadingFinished (e));
        ASSERT_TRUE (editortest::pumpUntil ([&] { return Probe::backgroundOff (e).isValid(); }));
        screen->timerCallback();
    }
    EXPECT_FALSE (screen->isVisible());
    EXPECT_TRUE (Probe::loadingFinished (e));
    EXPECT_TRUE (e.isResizable());
    EXPECT_EQ (e.getHeight(), 386);

    screen->timerCallback(); // a late tick changes nothing
    EXPECT_TRUE (Probe::loadingFinished (e));
}

TEST_F (EditorTest, TheLoadingScreenWaitsForTheFaceplatesArtAtMostAWhile)
{
    using Screen = MarivolutePluginEditor::LoadingScreenOverlay;
    auto& e = openEditor();
    auto* screen = e.getLoadingScreen();
    ASSERT_NE (screen, nullptr);
    double now = 1000.0;
    screen->setClock ([&] { return now; });
    screen->stillWaiting = [] { return true; }; // art that never comes

    now += Screen::visibleMs + Screen::maxExtraMs - 1.0;
    screen->timerCallback();
    EXPECT_TRUE (screen->isVisible());
    now += 1.0;
    screen->timerCallback();
    EXPECT_FALSE (screen->isVisible()) << "the faceplate shows at last, whatever it has";
    EXPECT_TRUE (Probe::loadingFinished (e));
}

TEST (LoadingScreen, TheWordmarkMaskHoldsOnlyWhereThePicturesDifferInsideTheWordmarkArea)
{
    auto make = [] (juce::Colour fill)
    {
        juce::Image image (juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
        image.clear (image.getBounds(), fill);
        return image;
    };
    auto with = make (juce::Colours::black), without = make (juce::Colours::black);
    with.setPixelAt (100, 100, juce::Colours::white);  // the wordmark
    with.setPixelAt (20, 100, juce::Colours::white);   // outside the area
    with.setPixelAt (101, 100, juce::Colour (12, 0, 0)); // differs by 12: faded to 5/18

    const auto mask = makeWordmarkMask (with, without);
    ASSERT_TRUE (mask.isValid());
    EXPECT_EQ (mask.getPixelAt (100, 100).getAlpha(), 255);
    EXPECT_EQ (mask.getPixelAt (20, 100).getAlpha(), 0);
    EXPECT_NEAR (mask.getPixelAt (101, 100).getAlpha(), 255 * 5 / 18, 2);
    EXPECT_EQ (mask.getPixelAt (150, 160).getAlpha(), 0);

    EXPECT_FALSE (makeWordmarkMask (with, make (juce::Colours::black).rescaled (299, 200)).isValid());
    EXPECT_FALSE (makeWordmarkMask (with, {}).isValid());
}

TEST_F (EditorTest, TheLoadingScreenPaintsItsPictureAndPanel)
{
    auto& e = openEditor();
    // The pictures decode on a worker; opening the editor never waits for them.
    ASSERT_TRUE (e.getLoadingScreen()->waitForPictures (60000));
    const auto image = paintEditor();
    // The embedded picture is not black everywhere, and the panel's lilac
    // progress bar lies in the upper right.
    int lit = 0, lilac = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const auto c = image.getPixelAt (x, y);
            lit += c.getBrightness() > 0.2f ? 1 : 0;
            lilac += (c.getBlue() > 180 && c.getRed() > 120 && c.getGreen() < 170 && x > image.getWidth() / 2) ? 1 : 0;
        }
    EXPECT_GT (lit, 1000);
    EXPECT_GT (lilac, 0);
    EXPECT_FALSE (Probe::firstPaintDone (e)) << "under the opaque screen the editor itself is not painted";
}

TEST (EditorPainting, CheckerCellsFollowTheScaleWithAnEightPixelFloor)
{
    struct Case { float scale; int cell; };
    for (const auto& c : { Case { 0.45f, 8 }, Case { 1.0f, 16 }, Case { 1.5f, 24 } })
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            paintTransparencyChecker (g, { 0, 0, 100, 100 }, c.scale);
        }
        // Along a row near the middle the first step between neighbours
        // (the vignette itself changes smoothly) is the first cell edge.
        const int y = 50;
        int change = -1;
        for (int x = 4; x < 100 && change < 0; ++x) // past the outline
            if (std::abs ((int) image.getPixelAt (x, y).getRed() - (int) image.getPixelAt (x - 1, y).getRed()) > 3)
                change = x;
        EXPECT_EQ (change, c.cell) << c.scale;
    }
}

TEST_F (EditorTest, TheHqGlowFollowsTheSwitchAndRebuildsAfterABackgroundChange)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    auto& overlay = Probe::hqLit (e);
    ASSERT_FALSE (overlay.getBounds().isEmpty());

    auto render = [&]
    {
        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        overlay.paint (g);
        return image;
    };

    auto flat = [] (juce::Colour c)
    {
        juce::Image image (juce::Image::RGB, 40, 20, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), c);
        return image;
    };
    Probe::setBackgrounds (e, flat (juce::Colours::black), flat (juce::Colours::red));
    EXPECT_TRUE (uitest::isBlank (render())) << "the switch is off";

    // Switch on, its animation run to the end with its own clock.
    auto& hq = Probe::hqSwitch (e);
    double now = 0.0;
    hq.nowMs = [&] { return now; };
    hq.setValue (1.0, juce::sendNotificationSync);
    for (int i = 0; i < 100 && hq.isAnimating(); ++i)
    {
        now += 20.0;
        hq.timerCallback();
    }
    ASSERT_FLOAT_EQ (hq.getOnAmount(), 1.0f);
    EXPECT_TRUE (uitest::closeTo (uitest::centrePixel (render()), juce::Colours::red));

    Probe::setBackgrounds (e, flat (juce::Colours::black), flat (juce::Colours::blue));
    EXPECT_TRUE (uitest::closeTo (uitest::centrePixel (render()), juce::Colours::blue)) << "rebuilt from the new picture";

    Probe::setBackgrounds (e, flat (juce::Colours::black), {});
    EXPECT_TRUE (uitest::isBlank (render())) << "no lit picture, no glow";
}

TEST_F (EditorTest, TheFirstEditorToOpenTellsOnceWhatTheStartFoundOfTheLastSession)
{
    UITEST_REQUIRE_DISPLAY();
    marivolute::recovery::StartupReport report;
    report.previousSessionCrashed = true;
    report.removed.add ("Presets/.Lush_temp1a2b.xml");
    marivolute::recovery::keepStartupNotice (report);

    openEditor().finishLoadingScreen();
    auto* alert = dialogtest::waitForAlert ("Recovered After the Last Session");
    ASSERT_NE (alert, nullptr);
    dialogtest::closeAllModals();

    closeEditor();
    openEditor().finishLoadingScreen();
    dialogtest::pump();
    EXPECT_EQ (dialogtest::topAlert(), nullptr) << "the notice is told once";
}
