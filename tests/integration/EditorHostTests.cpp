// The editor through the built VST3, as a host opens it: on screen until its
// loading screen has ended, resized, captured from the X server; closed at
// once; and the load trace one opening writes.

#include "IntegrationFixture.h"

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
bool haveDisplay() { return std::getenv ("DISPLAY") != nullptr; }

juce::StringArray traceEvents (const juce::File& configHome, juce::StringArray* notes = nullptr)
{
    const auto text = configHome.getChildFile ("Marivolute").getChildFile ("load_trace.ndjson").loadFileAsString();
    juce::StringArray events;
    for (int start = 0;;)
    {
        const int end = text.indexOf (start, "}\n");
        if (end < 0)
            break;
        const auto record = juce::JSON::parse (text.substring (start, end + 1));
        events.add (record["event"].toString());
        if (notes != nullptr)
            notes->add (record["notes"].toString());
        start = end + 2;
    }
    return events;
}

/** The load trace has recorded the active colour's art in place. */
std::function<bool()> activeThemeReady (const juce::File& configHome)
{
    return [configHome] { return traceEvents (configHome).contains ("editor_active_theme_ready_ms"); };
}
} // namespace

TEST_F (MarivoluteVst3, EditorOpensSkinnedBecomesResizableAfterLoadingAndFollowsAResize)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    const auto png = folders.root.getChildFile ("editor.png");
    OnScreenEditorSettings settings;
    // The loading screen shows for 3.62 s; the art decodes on workers behind
    // it, which takes several seconds when other builds load the machine:
    // the editor runs until the active colour is in place.
    settings.minMilliseconds = 4000;
    settings.doneWhen = activeThemeReady (folders.root.getChildFile ("config"));
    settings.runMilliseconds = 60000;
    settings.png = png;
    settings.resizeWidth = 957;
    const auto r = host->openEditorOnScreen (settings);
    ASSERT_TRUE (r.ok) << r.error;

    EXPECT_EQ (r.openedWidth, 638);
    EXPECT_EQ (r.openedHeight, 386);
    // Once loading has ended the plug-in takes a larger size; its height
    // follows the width: the 330-pixel faceplate scaled, plus the header.
    EXPECT_GT (r.resizedWidth, 800);
    EXPECT_LE (r.resizedWidth, 957);
    EXPECT_NEAR (r.resizedHeight, 330.0 * r.resizedWidth / 638.0 + 56.0, 1.5) << r.resizedWidth;

    // The capture shows the header strip (dark) over a lit, coloured faceplate.
    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), r.width);
    int coloured = 0, samples = 0;
    for (int y = 60; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7, ++samples)
        {
            const auto c = image.getPixelAt (x, y);
            coloured += (c.getSaturation() > 0.1f && c.getBrightness() > 0.15f) ? 1 : 0;
        }
    EXPECT_GT (coloured, samples / 4) << "the faceplate is painted, not black";
}

TEST_F (MarivoluteVst3, EditorClosedRightAfterOpeningLeavesThePlugInWorking)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    for (int i = 0; i < 3; ++i)
    {
        const auto r = host->openEditorOffscreen (1);
        ASSERT_TRUE (r.ok) << r.error;
    }

    RenderSettings s;
    s.seconds = 0.25;
    const auto rendered = host->render (s);
    ASSERT_TRUE (rendered.ok) << rendered.error;
    EXPECT_TRUE (rendered.output.finite);
    host.reset(); // unloading joins whatever the editors left running
}

TEST_F (MarivoluteVst3, EditorOpeningTracesConstructionThenFirstPaintThenTheActiveTheme)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    OnScreenEditorSettings settings;
    // The art decodes on workers, slowly on a loaded machine.
    settings.minMilliseconds = 4000;
    settings.doneWhen = activeThemeReady (folders.root.getChildFile ("config"));
    settings.runMilliseconds = 60000;
    ASSERT_TRUE (host->openEditorOnScreen (settings).ok);
    host.reset();

    juce::StringArray notes;
    const auto events = traceEvents (folders.root.getChildFile ("config"), &notes);
    const juce::StringArray order { "editor_font_setup_ms", "editor_layout_defaults_ms", "editor_theme_setup_ms",
                                    "editor_controls_setup_ms", "editor_ctor_total_ms", "processor_create_editor_ms",
                                    "editor_first_paint_ms", "editor_active_theme_ready_ms" };
    int last = -1;
    for (const auto& event : order)
    {
        const int at = events.indexOf (event);
        ASSERT_GE (at, 0) << event << " missing from " << events.joinIntoString (", ");
        EXPECT_GT (at, last) << event;
        last = at;
    }
    EXPECT_EQ (notes[events.indexOf ("editor_active_theme_ready_ms")], "engine=0");
}

namespace
{
/** Pixels of a screen area bright enough to be text. */
int brightPixels (juce::Rectangle<int> area)
{
    const auto image = captureScreenArea (area);
    int bright = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            bright += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    return bright;
}
} // namespace

namespace
{
/** What a host without this library's careful close does once Create shows
    docked, before it deletes the editor at once. */
enum class AfterTheDock
{
    nothing,
    closesCreate, ///< with the header's Close: deleted as soon as the dock has gone
    detachesCreate, ///< into its own window: deleted as soon as the window shows
};

/** MARIVOLUTE_QA_DETACH_ONCE_SHOWN while it lives: Create moves into its
    window once its dock has shown. */
struct ScopedDetachOnceShown
{
    explicit ScopedDetachOnceShown (bool on) : on (on)
    {
        if (on)
            ::setenv ("MARIVOLUTE_QA_DETACH_ONCE_SHOWN", "1", 1);
    }
    ~ScopedDetachOnceShown()
    {
        if (on)
            ::unsetenv ("MARIVOLUTE_QA_DETACH_ONCE_SHOWN");
    }
    const bool on;
};

/** Opens the editor at the screen's top-left corner, opens Create docked
    with a click, waits until the dock shows, does what follows and deletes
    the editor at once, cycles times; then renders. */
void deleteTheEditorRightAfter (PluginHost& host, AfterTheDock after, int cycles)
{
    // The header's controls where the editor sits at the screen's top-left
    // corner at scale 1.0: the flask at its left end (a click opens Create
    // docked, and the editor grows by the dock's width) and, with Create
    // docked, Close at its right end.
    const juce::Point<int> flask { 20, 27 }, close { 972, 27 };
    const ScopedDetachOnceShown detaching (after == AfterTheDock::detachesCreate);
    const auto windowsBefore = countTopLevelWindowsTitled ("Create");
    // The last cycle leaves the editor open until it has its own width
    // again, and deletes it once the host has had its turns.
    for (int cycle = 0; cycle <= cycles; ++cycle)
    {
        SCOPED_TRACE (cycle);
        const bool lastLook = cycle == cycles;
        if (lastLook && after == AfterTheDock::nothing)
            break;
        auto editor = host.openEditorAtTopLeft();
        ASSERT_NE (editor, nullptr);
        // Until the loading screen, which covers Create too, has ended.
        pumpMessages (4000);
        const int closedWidth = editor->getWidth();
        // Nothing bright right of the editor yet: what lights up there later
        // is the dock, not another program's window.
        ASSERT_LT (brightPixels ({ closedWidth + 12, 70, 300, editor->getHeight() - 82 }), 40)
            << "another window lies where the dock will show";
        ASSERT_TRUE (clickScreenPoint (flask));
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (editor->getWidth() <= closedWidth && juce::Time::getMillisecondCounter() < deadline)
            pumpMessages (2);
        const int dockedWidth = editor->getWidth();
        ASSERT_GT (dockedWidth, closedWidth) << "Create did not open";
        // The dock's area, right of the faceplate and below the header,
        // holds the engines' names once the dock shows.
        const auto dockArea = juce::Rectangle<int> (closedWidth, 0, dockedWidth - closedWidth, editor->getHeight())
                                  .reduced (12, 0).withTrimmedTop (70).withTrimmedBottom (12);

        if (after == AfterTheDock::detachesCreate)
        {
            // The dock shows for a moment only, before it moves.
            while (countTopLevelWindowsTitled ("Create") <= windowsBefore && juce::Time::getMillisecondCounter() < deadline)
                pumpMessages (2);
            ASSERT_GT (countTopLevelWindowsTitled ("Create"), windowsBefore) << "Create's window did not show";
        }
        else
        {
            while (brightPixels (dockArea) < 40 && juce::Time::getMillisecondCounter() < deadline)
                pumpMessages (2);
            ASSERT_GE (brightPixels (dockArea), 40) << "the dock did not show";
        }

        if (after == AfterTheDock::closesCreate)
        {
            ASSERT_TRUE (clickScreenPoint (close));
            while (brightPixels (dockArea) >= 40 && juce::Time::getMillisecondCounter() < deadline)
                pumpMessages (2);
            ASSERT_LT (brightPixels (dockArea), 40) << "Create did not close";
        }
        if (after != AfterTheDock::nothing)
            EXPECT_EQ (editor->getWidth(), dockedWidth) << "the editor narrowed before the host could see Create go";

        if (lastLook)
        {
            while (editor->getWidth() != closedWidth && juce::Time::getMillisecondCounter() < deadline)
                pumpMessages (2);
            EXPECT_EQ (editor->getWidth(), closedWidth) << "the editor kept the dock's room";
            pumpMessages (500);
        }
        // As a host without this library's careful close does: at once.
        editor.reset();
        pumpMessages (100);
    }

    RenderSettings s;
    s.seconds = 0.1;
    const auto rendered = host.render (s);
    ASSERT_TRUE (rendered.ok) << rendered.error;
    EXPECT_TRUE (rendered.output.finite);
}

int dockCycles()
{
    const char* cyclesText = std::getenv ("MARIVOLUTE_DOCK_CYCLES");
    return cyclesText != nullptr ? juce::jmax (1, std::atoi (cyclesText)) : 5;
}
} // namespace

// A JUCE 7.0.5 host that deletes the editor as soon as Create shows docked,
// with none of this library's care in closing. XEmbedComponent (which holds a VST3 view
// on Linux) answers each ConfigureNotify of the plug-in's window with
// MessageManager::callAsync ([this] ...), a raw pointer to itself: deleting
// the editor before that call has run leaves it to run on freed memory.
// Docking widens the editor, which brings such notices; the dock shows only
// once the display server has told of the new size and the host's loop has
// had its turns since a mark the plug-in put on its window after it (the
// host, resizing inside the plug-in's call, fetches the notice with its own
// replies and leaves it unread until something else reaches its
// connection). MARIVOLUTE_DOCK_CYCLES runs more cycles (100 under
// AddressSanitizer, beside busy processes on the same CPUs). It clicks at
// screen points and reads the screen, so it runs on a display of its own
// (tools/own-display.sh): on the display the other tests share, their
// windows over the dock's area read as the dock and the editor went before
// the dock had shown, while its resize was still queued.
TEST_F (MarivoluteVst3, EditorDeletedRightAfterCreateDocks)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    deleteTheEditorRightAfter (*host, AfterTheDock::nothing, dockCycles());
}

// Closing Create takes the dock away at once, and the editor narrows only
// once the host has had its turns since: a host that deletes the editor as
// soon as Create has closed deletes it before any change of size, so no
// posted call of its embedding outlives it. (A host that deletes the editor
// in the same turn of its loop as it took a new size, whoever asked for it,
// meets freed memory whatever the plug-in does.) It clicks at screen points:
// its own display, as above.
TEST_F (MarivoluteVst3, EditorDeletedRightAfterCreateCloses)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    deleteTheEditorRightAfter (*host, AfterTheDock::closesCreate, dockCycles());
}

// The same for Create moved into its own window, as the Options menu's item
// moves it: the editor narrows only after the host's turns, and a host that
// deletes it as soon as the window shows deletes it before.
TEST_F (MarivoluteVst3, EditorDeletedRightAfterCreateDetaches)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    deleteTheEditorRightAfter (*host, AfterTheDock::detachesCreate, dockCycles());
}
