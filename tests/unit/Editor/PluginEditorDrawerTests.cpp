// The editor's tool drawer (placement over the header, its fixed accent, the
// windows its icons open, teardown) and the header's engine menu refill that
// the engine selector's setup goes through.

#include "PluginEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Engines/CustomEngineManager.h"
#include "Platform/Platform.h"
#include "Processor/Diagnostics/SessionLog.h"
#include "UI/InfoDialogs.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using editortest::EditorTest;
using Probe = MarivolutePluginEditorProbe;

namespace
{
// Compared as a whole string, at construction and after each engine switch, so any rewording of
// the button's tooltip has to be made here too.
const juce::String createTooltip =
    "Create opens an engine editor. Choose its sound and appearance, then save it to your library.";

/** Where a point of the editor lands: the drawer (or one of its buttons),
    the header (or one of its children), or something else. */
enum class Target
{
    drawer,
    header,
    // Also the answer when the point hits the editor's own background or no component at all.
    other
};

// Takes p in the editor's coordinates, finds the deepest component there and climbs its parents
// until it meets the drawer or the header. A hit on the Create button, for instance, climbs to the
// drawer and counts as Target::drawer.
Target targetAt (MarivolutePluginEditor& e, juce::Point<int> p)
{
    e.setVisible (true); // a host shows it; only visible components are found
    for (auto* c = e.getComponentAt (p); c != nullptr && c != &e; c = c->getParentComponent())
    {
        if (c == &Probe::drawer (e))
            return Target::drawer;
        if (c == Probe::header (e))
            return Target::header;
    }
    return Target::other;
}

/** Records the URLs handed to the system opener (nothing is opened). */
struct RecordingOpener
{
    juce::StringArray urls;

    RecordingOpener()
    {
        // The callback writes through this, so the recorder has to stay alive and in place for as
        // long as it is installed.
        marivolute::platform::setUrlOpener ([this] (const juce::String& url)
        {
            urls.add (url);
            return true;
        });
    }
    // Unhooks the callback before urls is destroyed; a later call to the opener would otherwise
    // write into a dead array.
    ~RecordingOpener() { marivolute::platform::setUrlOpener (nullptr); }
};

// Fixture for tests that open real dialog windows. It starts from zero modal components and closes
// leftover dialogs at the end, so a test that stops early at an ASSERT does not hand its window to
// the next one.
class EditorDrawerWindows : public EditorTest
{
protected:
    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        // The tests take the topmost modal dialog as the one they opened, which holds only if none
        // was there before.
        ASSERT_EQ (uitest::modalCount(), 0);
    }

    void TearDown() override
    {
        uitest::closeModals<juce::DialogWindow>();
        EditorTest::TearDown();
    }

    // Runs the queued messages first, because triggerClick() only posts the click; the window does
    // not exist until that message is handled. Null means no modal DialogWindow is up, so callers
    // check before using it.
    static juce::DialogWindow* shownWindow()
    {
        uitest::pumpPending();
        return uitest::topModal<juce::DialogWindow>();
    }
};
} // namespace

//==============================================================================
// Placement

TEST_F (EditorTest, TheDrawerCoversTheHeadersLeftEndAtTheHeaderHeightAndLetsTheRestThrough)
{
    auto& e = openEditor();
    auto& drawer = Probe::drawer (e);
    ASSERT_NE (Probe::header (e), nullptr);
    // Read once while loading and reused for each width below, so the checks also fail if the
    // drawer's height drifts when the editor is resized.
    const int h0 = Probe::header (e)->getHeaderHeight();

    EXPECT_EQ (drawer.getBounds(), juce::Rectangle<int> (0, 0, e.getWidth(), h0)) << "while loading";
    EXPECT_TRUE (drawer.isVisible());
    EXPECT_EQ (drawer.getParentComponent(), &e);
    // A higher child index lies further to the front, for drawing and for mouse hits alike. The
    // order from back to front is header, drawer, loading screen.
    EXPECT_GT (e.getIndexOfChildComponent (&drawer), e.getIndexOfChildComponent (Probe::header (e)));
    EXPECT_GT (e.getIndexOfChildComponent (e.getLoadingScreen()), e.getIndexOfChildComponent (&drawer))
        << "the loading screen covers the drawer";

    // Has to come before the hit tests: the loading screen lies in front of the drawer and would
    // be met first.
    e.finishLoadingScreen();
    ASSERT_TRUE (Probe::loadingFinished (e));

    // The drawer scales with its own height, which the header fixes at 56
    // whatever the editor's width: the tab keeps its size, the strip its width.
    for (const int width : { 638, 957, 500 })
    {
        e.setSize (width, e.getHeight());
        EXPECT_EQ (drawer.getBounds(), juce::Rectangle<int> (0, 0, width, h0)) << width;
        EXPECT_FLOAT_EQ (drawer.scale(), 1.0f) << width;
        // Checked again after each resize, since a new layout must not bring the header in front
        // of the drawer.
        EXPECT_GT (e.getIndexOfChildComponent (&drawer), e.getIndexOfChildComponent (Probe::header (e))) << width;

        // Closed, only the tab (the left 60 pixels) takes the mouse; past
        // it the header underneath does.
        EXPECT_EQ (targetAt (e, drawer.createButton.getBounds().getCentre()), Target::drawer) << width;
        EXPECT_EQ (targetAt (e, { 30, 5 }), Target::drawer) << width;
        // The drawer's bounds span the full width, so this point, ten pixels past the tab, lies
        // inside them too. It reaches the header only because the drawer's hit test declines it.
        EXPECT_EQ (targetAt (e, { 70, 27 }), Target::header) << width;
        EXPECT_EQ (targetAt (e, { width - 20, 27 }), Target::header) << width;
    }
}

TEST_F (EditorTest, TheOpenDrawerTakesTheMouseOverItsPanelAndNoFurther)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    auto& drawer = Probe::drawer (e);
    juce::Point<int> mouse (-100, -100);
    // Replaces the real pointer, and the next line the real button state, so the result does not
    // depend on where the mouse is while the tests run. The lambda refers to the local above,
    // which can then be moved by assignment.
    drawer.mouseScreenPosition = [&mouse] { return mouse; };
    drawer.mouseButtonDownOnDrawer = [] { return false; };

    mouse = drawer.handleRect().getCentre().toInt();
    // Press and release at the same point make a click on the handle rather than a drag.
    drawer.mouseDown (uitest::mouseEvent (drawer, mouse.toFloat()));
    drawer.mouseUp (uitest::mouseEvent (drawer, mouse.toFloat()));
    // Steps the animation by hand instead of waiting for real timer ticks. The limit of 200 turns
    // an animation that never ends into a failed assertion below rather than a hang.
    for (int i = 0; i < 200 && drawer.isAnimating(); ++i)
        drawer.timerCallback();
    ASSERT_FLOAT_EQ (drawer.getProgress(), 1.0f);

    EXPECT_EQ (targetAt (e, drawer.helpButton.getBounds().getCentre()), Target::drawer);
    EXPECT_EQ (targetAt (e, drawer.feedbackButton.getBounds().getCentre()), Target::drawer);
    EXPECT_EQ (targetAt (e, { 145, 27 }), Target::drawer);
    // Together with the line above, this pins the open panel's right edge between x = 145 and x =
    // 160.
    EXPECT_EQ (targetAt (e, { 160, 27 }), Target::header);
    // The hook refers to a local of this test, while the drawer lives on until the editor is
    // closed, so it is removed before that local goes away.
    drawer.mouseScreenPosition = nullptr;
}

//==============================================================================
// Accent and tooltip

TEST_F (EditorTest, TheDrawerStaysVioletWithItsCreateTooltipThroughEveryEngine)
{
    auto& e = openEditor();
    auto& drawer = Probe::drawer (e);
    EXPECT_EQ (drawer.getAccent(), juce::Colour (marivolute::ui::TopBarDrawer::accentArgb));
    EXPECT_EQ (drawer.createButton.getTooltip(), createTooltip);
    EXPECT_TRUE (drawer.helpButton.getTooltip().containsIgnoreCase ("help"));
    EXPECT_TRUE (drawer.feedbackButton.getTooltip().containsIgnoreCase ("bug"));
    EXPECT_TRUE (drawer.createButton.isVisible()) << "enabled at construction";

    for (int engine : { 2, 4, 0, 3, 1 })
    {
        // Item ids are the engine index plus one, because a ComboBox uses id 0 for no selection:
        // engine 2 is picked as id 3. The synchronous notification runs the listeners before the
        // next line looks at the result.
        Probe::selector (e).setSelectedId (engine + 1, juce::sendNotificationSync);
        // Proves that the switch took place; without it, an unchanged accent would show nothing.
        ASSERT_EQ (Probe::lookAndFeel (e).getActiveEngine(), engine);
        EXPECT_EQ (drawer.getAccent(), juce::Colour (marivolute::ui::TopBarDrawer::accentArgb)) << engine;
        EXPECT_EQ (drawer.createButton.getTooltip(), createTooltip) << engine;
        EXPECT_FALSE (drawer.helpButton.getTooltip().isEmpty()) << engine;
        EXPECT_FALSE (drawer.feedbackButton.getTooltip().isEmpty()) << engine;
    }
}

//==============================================================================
// What the icons open

TEST_F (EditorDrawerWindows, HelpAndReportBugOpenTheirWindowsOverThePlugIn)
{
    auto& e = openEditor();
    // A host puts the plug-in anywhere: here well away from the screen's centre.
    e.setTopLeftPosition (60, 70);
    // Gives the editor a window of its own, so that its screen bounds are real and can be compared
    // with the dialog's.
    e.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    e.setVisible (true);
    uitest::pumpPending();

    const struct
    {
        juce::Button& icon;
        const char* title;
    } cases[] = { { Probe::drawer (e).helpButton, "Marivolute Help" },
                  { Probe::drawer (e).feedbackButton, "Report Bug" } };
    for (const auto& c : cases)
    {
        c.icon.triggerClick();
        auto* window = shownWindow();
        ASSERT_NE (window, nullptr) << c.title;
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_NE (window->getContentComponent(), nullptr);
        const auto centre = window->getScreenBounds().getCentre();
        EXPECT_TRUE (e.getScreenBounds().contains (centre))
            << c.title << " centred at " << centre.toString() << ", the plug-in at " << e.getScreenBounds().toString();
        // The first dialog has to be gone before the second icon is clicked, or the next lookup
        // could find the old window.
        uitest::closeModals<juce::DialogWindow>();
        uitest::pumpPending();
    }
}

TEST_F (EditorDrawerWindows, TheBugIconOpensTheReportPrefilledWithTheEditorsDiagnostics)
{
    // Installed before anything is clicked, so the e-mail button's URL ends up in the list and no
    // mail program starts.
    RecordingOpener opener;
    auto& e = openEditor();
    ASSERT_NE (processor->getSessionLog(), nullptr);
    // A text distinctive enough to be searched for in the finished report, logged before the
    // dialog is opened.
    processor->getSessionLog()->log (10, "drawer test event");

    Probe::drawer (e).feedbackButton.triggerClick();
    auto* window = shownWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Report Bug");
    auto* card = dynamic_cast<marivolute::ui::BugReportDialog*> (window->getContentComponent());
    ASSERT_NE (card, nullptr);

    card->emailButton.triggerClick();
    uitest::pumpPending();
    ASSERT_EQ (opener.urls.size(), 1);
    // Keeps what follows the marker, without the marker itself, and undoes the percent-encoding:
    // "&body=a%20b" becomes "a b".
    const auto body = juce::URL::removeEscapeChars (opener.urls[0].fromFirstOccurrenceOf ("&body=", false, false));
    // The diagnostics are built a second time here and must match those in the report, so nothing
    // that changes them may happen between opening the dialog and this line.
    EXPECT_TRUE (body.contains (e.buildDiagnosticsText().trim())) << body;
    EXPECT_TRUE (body.contains ("Current surface: main plugin")) << body;
    EXPECT_TRUE (body.contains ("drawer test event")) << body;
}

TEST_F (EditorDrawerWindows, TheCreateIconOpensCreateDockedAndAgainClosesIt)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    // Holds position as well as size, so the last check also catches an editor that has moved
    // after closing Create.
    const auto size = e.getBounds();
    Probe::drawer (e).createButton.triggerClick();
    uitest::pumpPending();
    EXPECT_TRUE (e.getCreateHosting().isCreateOpen());
    // Docked means that the editor itself grows to make room: a width of 638 would become 998.
    EXPECT_EQ (e.getWidth(), size.getWidth() + 360);

    Probe::drawer (e).createButton.triggerClick();
    uitest::pumpPending();
    EXPECT_FALSE (e.getCreateHosting().isCreateOpen());
    EXPECT_EQ (uitest::modalCount(), 0); // nothing unsaved: no question
    EXPECT_EQ (e.getBounds(), size);
}

//==============================================================================
// Teardown

TEST_F (EditorDrawerWindows, ClicksStillQueuedWhenTheEditorClosesDoNothing)
{
    openEditor();
    auto& drawer = Probe::drawer (*editor);
    // Each click runs its callback from the message loop, after this returns.
    drawer.createButton.triggerClick();
    drawer.helpButton.triggerClick();
    drawer.feedbackButton.triggerClick();
    // The editor goes while all three clicks are still waiting in the message queue. The drawer
    // reference above is dangling from here on and must not be used again.
    closeEditor();

    // Delivers whatever is still queued, now that the buttons are gone; no callback may reach the
    // closed editor or open a window.
    uitest::pumpPending();
    EXPECT_EQ (uitest::modalCount(), 0);
    EXPECT_EQ (uitest::topModal<juce::DialogWindow>(), nullptr);

    // A second editor on the same processor wires its own drawer afresh.
    auto& again = openEditor();
    Probe::drawer (again).feedbackButton.triggerClick();
    auto* window = shownWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Report Bug");
}

//==============================================================================
// The header's engine menu

TEST_F (EditorTest, TheSelectorShowsTheHeadersEngineMenuFromTheStart)
{
    auto* library = processor->getCustomEngineManager();
    ASSERT_NE (library, nullptr);
    // The spaces and the capitals check that neither keeps a name in the menu, while "tests"
    // checks that a name merely starting with "test" stays.
    const auto test = library->createEngine ("  Test ");
    const auto white = library->createEngine ("WHITE");
    const auto tests = library->createEngine ("tests");
    ASSERT_FALSE (test.isNull() || white.isNull() || tests.isNull());
    // Activated before the editor exists, so the selection checked at the end has to come from the
    // editor's setup and not from a later change.
    processor->activateCustomEngine (tests);

    auto& e = openEditor();
    auto& selector = Probe::selector (e);

    // The editor's own builder lists every engine; the header's leaves out
    // the names "test" and "white" and gives the list every later refill.
    juce::Array<int> ids;
    for (int i = 0; i < selector.getNumItems(); ++i)
        ids.add (selector.getItemId (i));
    EXPECT_FALSE (ids.contains (library->indexOfEngine (test) + 1));
    EXPECT_FALSE (ids.contains (library->indexOfEngine (white) + 1));
    // Leaving out entries must not renumber the rest. If the three engines sat at positions 5, 6
    // and 7, "tests" would keep id 8 although ids 6 and 7 are missing.
    const int testsId = library->indexOfEngine (tests) + 1;
    ASSERT_TRUE (ids.contains (testsId)) << "ids keep library positions";
    // getItemText() wants a row, not an id, and the two differ once entries are left out, so the
    // row is looked up in the collected ids.
    EXPECT_EQ (selector.getItemText (ids.indexOf (testsId)), "tests");
    EXPECT_EQ (selector.getSelectedId(), testsId);
}
