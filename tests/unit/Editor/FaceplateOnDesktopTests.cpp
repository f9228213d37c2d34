// The real editor in a window of the virtual display at 0.75, 1.0 and 1.5,
// driven by mouse buttons and keys through its window as the X event loop
// delivers them: menus that close leave the keys alone, typed values read
// their units and a click elsewhere commits them, the trim takes typed
// decibels, Save and Delete beside the open drawer, and the preset box names
// a program the host chose. These tests turn on which window has the
// keyboard focus, so they run alone (CTest: keyboard_focus_on_desktop).

#include "DockedEditorFixture.h"

#include "Processor/Presets/PresetManager.h"
#include "UI/DialogTestKit.h"
#include "UI/TopHeaderBarFixture.h"
#include "UI/TopHeaderBarGeometry.h"

#include <functional>
#include <thread>
#include <typeinfo>

using Probe = MarivolutePluginEditorProbe;

namespace
{
class FaceplateOnDesktop : public editortest::EditorTest, public ::testing::WithParamInterface<const char*>
{
protected:
    editortest::ScopedQaScale qa { GetParam() };

    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        auto& e = openEditor();
        e.finishLoadingScreen();
        e.setTopLeftPosition (40, 40);
        e.addToDesktop (0);
        e.setVisible (true);
        e.toFront (true);
        ASSERT_TRUE (uitest::pumpUntil ([&e] { return e.isShowing() && e.getPeer() != nullptr; }));
        // The opening's own engine announcement lands now, not between a
        // test's key and the change that key makes.
        Probe::deliverEngineChange (e);
        uitest::pumpPending();
    }

    void TearDown() override
    {
        dialogtest::closeAllModals();
        editortest::EditorTest::TearDown();
    }

    MarivolutePluginEditor& e() { return *editor; }
    marivolute::ui::TopHeaderBar& header() { return *Probe::header (e()); }
    marivolute::ui::TopHeaderBarProbe headerProbe() { return { header() }; }

    /** Mouse presses at a point of c (its own coordinates), delivered to the
        editor's window as the X event loop delivers them; clicks 2 is a
        double-click. */
    void click (juce::Component& c, juce::Point<int> local, int clicks = 1)
    {
        auto* peer = e().getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inPeer = peer->getComponent().getLocalPoint (nullptr, c.localPointToGlobal (local)).toFloat();
        auto t = juce::Time::currentTimeMillis();
        for (int i = 0; i < clicks; ++i)
        {
            const auto down = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (juce::ModifierKeys::leftButtonModifier);
            juce::ModifierKeys::currentModifiers = down;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, down, 1.0f, 0.0f, t);
            juce::ModifierKeys::currentModifiers = down.withoutMouseButtons();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, down.withoutMouseButtons(), 1.0f, 0.0f, t + 20);
            t += 60;
        }
        uitest::pumpPending();
    }

    void clickCentre (juce::Component& c, int clicks = 1) { click (c, c.getLocalBounds().getCentre(), clicks); }

    /** Moves the pointer, no button down, to a point of the editor's window. */
    void moveTo (juce::Point<float> inWindow)
    {
        auto* peer = e().getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, juce::ModifierKeys(), 0.0f, 0.0f,
                                juce::Time::currentTimeMillis());
        uitest::pumpPending();
    }

    juce::Point<float> centreInWindow (juce::Component& c)
    {
        return e().getLocalPoint (nullptr, c.localPointToGlobal (c.getLocalBounds().getCentre())).toFloat();
    }

    bool press (int keyCode)
    {
        const bool used = dialogtest::pressKey (e(), juce::KeyPress (keyCode));
        uitest::pumpPending();
        return used;
    }

    /** Waits until the field has the keyboard focus (the window may get the
        display's focus a moment after it asked). */
    static bool focused (juce::TextEditor* field)
    {
        return field != nullptr && uitest::pumpUntil ([field]
        {
            if (! field->hasKeyboardFocus (false))
                field->grabKeyboardFocus();
            return field->hasKeyboardFocus (false);
        });
    }

    /** Double-clicks a readout and types text into its field (not ended). */
    juce::TextEditor* typeInto (marivolute::ui::LabelWithContainer& readout, const juce::String& text)
    {
        clickCentre (readout, 2);
        auto* field = readout.getEntryEditor();
        if (! focused (field))
            return nullptr;
        field->selectAll();
        dialogtest::typeText (e(), text);
        return field;
    }

    float plain (const char* id) { return processor->getCurrentParameterValue (id); }

    /** Waits for the art and the preloads, then lets every animation and
        readout flip end: the editor is at rest after. */
    bool settle()
    {
        if (! uitest::pumpUntil ([this] { return ! e().isSkinArtPending() && e().isPreloadFinished(); }, 60000))
            return false;
        const auto until = juce::Time::getMillisecondCounter() + 1500;
        uitest::pumpUntil ([until] { return juce::Time::getMillisecondCounter() > until; }, 3000);
        return true;
    }

    /** A spot of the faceplate where no control lies: the middle of the rail
        at its top. */
    juce::Point<int> bareFaceplate()
    {
        const auto face = e().getFaceplateBounds();
        return { face.getX() + face.getWidth() / 4, face.getY() + juce::roundToInt (face.getHeight() * 0.08f) };
    }
};

INSTANTIATE_TEST_SUITE_P (Scales, FaceplateOnDesktop, ::testing::Values ("0.75", "1.0", "1.5"), editortest::scaleName);
} // namespace

TEST_P (FaceplateOnDesktop, ArrowKeysAfterAMenuClosesChangeNoEngineAndNoPreset)
{
    // The fixture opened the editor at the scale the test names.
    ASSERT_NEAR (Probe::uiScale (e()), juce::String (GetParam()).getFloatValue(), 0.01f);
    auto& selector = Probe::selector (e());
    const int engine = processor->getActiveEngineIndex();
    const float depth = plain ("depth");

    for (juce::ComboBox* box : { (juce::ComboBox*) &selector, &headerProbe().presetBox() })
    {
        clickCentre (*box);
        ASSERT_TRUE (uitest::pumpUntil ([box] { return box->isPopupActive() && uitest::modalCount() > 0; })) << box->getName();
        press (juce::KeyPress::escapeKey);
        ASSERT_TRUE (uitest::pumpUntil ([box] { return ! box->isPopupActive() && uitest::modalCount() == 0; }));
        for (int key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::rightKey,
                         juce::KeyPress::returnKey })
            press (key);
        dialogtest::closeAllModals();
        EXPECT_EQ (processor->getActiveEngineIndex(), engine);
        EXPECT_EQ (processor->getPresetManager()->getCurrentIndex(), -1) << "no preset was loaded";
        EXPECT_FLOAT_EQ (plain ("depth"), depth);
    }

    // A click on the faceplate, then the keys: the same.
    click (e(), bareFaceplate());
    for (int key : { juce::KeyPress::downKey, juce::KeyPress::upKey })
        press (key);
    EXPECT_EQ (processor->getActiveEngineIndex(), engine);
    EXPECT_EQ (processor->getPresetManager()->getCurrentIndex(), -1);
}

TEST_P (FaceplateOnDesktop, TheKeyboardsFocusOnTheSelectorShowsItsRingAndOnlyThenStepsTheEngine)
{
    auto& selector = Probe::selector (e());
    const int engine = processor->getActiveEngineIndex();

    // Tab from the preset box reaches the selector, as a keyboard user moves.
    headerProbe().presetBox().grabKeyboardFocus();
    for (int i = 0; i < 40 && ! selector.isFocusShown(); ++i)
        press (juce::KeyPress::tabKey);
    ASSERT_TRUE (selector.isFocusShown()) << "Tab reaches the engine selector";

    // The ring shows round it. The key goes to the box itself: another test
    // process may take the display's focus between two keys.
    const auto before = uitest::render (header());
    const int chosen = selector.getSelectedId();
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_NE (selector.getSelectedId(), chosen) << "with the focus shown, Down steps the choice";
    EXPECT_TRUE (uitest::pumpUntil ([&] { return processor->getActiveEngineIndex() != engine || ! selector.isFocusShown(); }));
    const auto ring = before.getPixelAt (selector.getX() + 1, selector.getBounds().getCentreY());
    EXPECT_GT (ring.getBrightness(), 0.45f) << "the ring at the box's edge";
}

TEST_P (FaceplateOnDesktop, AClickElsewhereCommitsATypedValueAsReturnDoes)
{
    auto& depth = Probe::readout (e(), 1);
    auto& color = Probe::slider (e(), 4);

    ASSERT_NE (typeInto (depth, "33"), nullptr);
    click (e(), bareFaceplate());
    EXPECT_EQ (depth.getEntryEditor(), nullptr) << "the field is gone";
    EXPECT_NEAR (plain ("depth"), 0.33f, 0.005f);
    EXPECT_EQ (depth.getText(), "33%");

    ASSERT_NE (typeInto (depth, "44"), nullptr);
    clickCentre (color);
    EXPECT_EQ (depth.getEntryEditor(), nullptr);
    EXPECT_NEAR (plain ("depth"), 0.44f, 0.005f) << "a press on the Colour slider commits first";

    ASSERT_NE (typeInto (depth, "55"), nullptr);
    press (juce::KeyPress::escapeKey);
    EXPECT_NEAR (plain ("depth"), 0.44f, 0.005f) << "Escape still cancels";
}

TEST_P (FaceplateOnDesktop, EachReadoutReadsItsOwnUnitsAndRefusesTheRest)
{
    auto& rate = Probe::readout (e(), 0);
    auto& depth = Probe::readout (e(), 1);
    const struct
    {
        marivolute::ui::LabelWithContainer* readout;
        const char* typed;
        const char* shown; // null: as it was
    } cases[] = {
        { &rate, "500 ms", "2.0 Hz" }, { &rate, "4 s", "0.25 Hz" }, { &rate, "0,5", "0.50 Hz" },
        { &rate, "1/4", "2.0 Hz" },    { &rate, "1/8T", "6.0 Hz" }, { &rate, "banana", nullptr },
        { &rate, "2 kHz", nullptr },   { &depth, "25,5", "26%" },   { &depth, "50 Hz", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto before = c.readout->getText();
        ASSERT_NE (typeInto (*c.readout, c.typed), nullptr) << c.typed;
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (c.readout->getText(), c.shown != nullptr ? juce::String (c.shown) : before) << c.typed;
    }
}

TEST_P (FaceplateOnDesktop, TheTrimTakesTypedDecibels)
{
    auto& trim = headerProbe().trim();
    const float c = marivolute::ui::headerFaceplateTextScale (header().getWidth(), header().getHeaderHeight());
    const auto readout = marivolute::ui::trimReadoutBounds (trim.getBounds().toFloat(), c);
    click (header(), readout.getCentre(), 2);
    auto* field = header().getTrimEntryEditor();
    ASSERT_TRUE (focused (field)) << "a double-click on the decibels opens a field";
    field->selectAll();
    dialogtest::typeText (e(), "-3,5 dB");
    press (juce::KeyPress::returnKey);
    EXPECT_NEAR (plain ("outputTrim"), -3.5f, 0.01f);
    EXPECT_EQ (header().getTrimEntryEditor(), nullptr);

    // Unreadable text leaves it; a click elsewhere commits.
    click (header(), readout.getCentre(), 2);
    ASSERT_TRUE (focused (header().getTrimEntryEditor()));
    header().getTrimEntryEditor()->selectAll();
    dialogtest::typeText (e(), "loud");
    press (juce::KeyPress::returnKey);
    EXPECT_NEAR (plain ("outputTrim"), -3.5f, 0.01f);
    click (header(), readout.getCentre(), 2);
    ASSERT_TRUE (focused (header().getTrimEntryEditor()));
    header().getTrimEntryEditor()->selectAll();
    dialogtest::typeText (e(), "+2");
    click (e(), bareFaceplate());
    EXPECT_NEAR (plain ("outputTrim"), 2.0f, 0.01f);

    // Elsewhere on the meter a double-click still returns it to 0 dB.
    click (header(), { trim.getX() + trim.getWidth() / 2, trim.getY() + 4 }, 2);
    EXPECT_NEAR (plain ("outputTrim"), 0.0f, 0.01f);
}

TEST_P (FaceplateOnDesktop, SaveAndDeleteStayInReachWithTheDrawerOpen)
{
    auto& drawer = Probe::drawer (e());
    click (drawer, drawer.handleRect().getCentre().toInt());
    ASSERT_TRUE (uitest::pumpUntil ([&drawer] { return drawer.getProgress() >= 1.0f && ! drawer.isAnimating(); }));
    auto h = headerProbe();
    ASSERT_TRUE (h.drawerOpen());
    EXPECT_TRUE (h.trim().isVisible()) << "the trim keeps its place";
    const bool buttons = h.saveButton().isVisible();
    // Beside the open drawer: the buttons, or where the row is short (0.75)
    // the last two items of the preset menu, chosen from the keyboard.
    const auto chooseFromMenu = [&] (int itemId)
    {
        auto& box = h.presetBox();
        const int index = box.indexOfItemId (itemId);
        ASSERT_GE (index, 0);
        clickCentre (box);
        ASSERT_TRUE (uitest::pumpUntil ([&] { return box.isPopupActive() && uitest::modalCount() > 0; }));
        auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        for (int i = 0; i <= index; ++i)
            dialogtest::pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
        dialogtest::pressKey (*menu, juce::KeyPress (juce::KeyPress::returnKey));
    };
    if (buttons)
        EXPECT_GE ((float) h.deleteButton().getX(), drawer.panelRect().getRight());
    else
        EXPECT_EQ (juce::String (GetParam()), juce::String ("0.75")) << "only the smallest scale moves them into the menu";

    if (buttons)
        clickCentre (h.saveButton());
    else
        chooseFromMenu (marivolute::ui::TopHeaderBar::savePresetItemId);
    auto* save = dialogtest::waitForAlert ("Save Preset");
    ASSERT_NE (save, nullptr) << "+ opens the save dialog";
    auto* name = save->getTextEditor ("name");
    ASSERT_TRUE (focused (name));
    name->selectAll();
    dialogtest::typeText (*save, "Verse: wide");
    dialogtest::pressKey (*save, juce::KeyPress (juce::KeyPress::returnKey));
    const auto folder = processor->getPresetManager()->getPresetFolder();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return folder.getChildFile ("Verse%3A wide.xml").existsAsFile(); }));
    uitest::pumpPending();
    EXPECT_EQ (h.presetBox().getText(), "Verse: wide");

    if (buttons)
        clickCentre (h.deleteButton());
    else
        chooseFromMenu (marivolute::ui::TopHeaderBar::deletePresetItemId);
    auto* erase = dialogtest::waitForAlert ("Delete Preset");
    ASSERT_NE (erase, nullptr) << "− opens the delete dialog";
    dialogtest::pressKey (*erase, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (uitest::pumpUntil ([&] { return ! folder.getChildFile ("Verse%3A wide.xml").exists(); }));
}

TEST_P (FaceplateOnDesktop, TheBoxNamesAProgramTheHostChoseAndMarksItOnceChanged)
{
    auto h = headerProbe();
    const auto name = processor->getProgramName (2);
    std::thread host ([this] { processor->setCurrentProgram (2); });
    host.join();
    // One message brings it: the notice the host's thread posted.
    EXPECT_TRUE (uitest::pumpUntil ([&] { return h.presetBox().getText() == name; }, 2000)) << h.presetBox().getText();
    EXPECT_FALSE (h.presetModifiedShown());

    // The knob moved by the mouse: the box marks the preset as changed.
    auto& depthKnob = Probe::slider (e(), 1);
    depthKnob.setValue (depthKnob.getValue() > 0.5 ? 0.1 : 0.9, juce::sendNotificationSync);
    EXPECT_TRUE (uitest::pumpUntil ([&] { return h.presetModifiedShown(); }, 2000));
    EXPECT_EQ (h.presetBox().getText(), name) << "still named";
}

TEST_P (FaceplateOnDesktop, AnIdleEditorPaintsNothing)
{
    // A see-through cover over the whole window: whatever part of the
    // window is drawn again, the cover is drawn with it.
    struct PaintCounter : juce::Component
    {
        PaintCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    } counter;
    e().addAndMakeVisible (counter);
    counter.setBounds (e().getLocalBounds());

    for (const bool hq : { false, true })
    {
        processor->getParameters().getParameter ("hq")->setValueNotifyingHost (hq ? 1.0f : 0.0f);
        ASSERT_TRUE (settle());

        counter.paints = 0;
        const auto until = juce::Time::getMillisecondCounter() + 2000;
        uitest::pumpUntil ([until] { return juce::Time::getMillisecondCounter() > until; }, 4000);
        EXPECT_EQ (counter.paints, 0) << "HQ " << hq << ": nothing changed, nothing is drawn";
    }
    e().removeChildComponent (&counter);
}

namespace
{
juce::TooltipWindow* tooltipWindowOf (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* w = dynamic_cast<juce::TooltipWindow*> (child))
            return w;
    return nullptr;
}

/** The components under root (itself too) whose timer runs, by class; a
    component that keeps its timer a private base is not seen here. */
juce::StringArray runningTimersUnder (juce::Component& root)
{
    juce::StringArray running;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (&c); timer != nullptr && timer->isTimerRunning())
            running.add (typeid (c).name());
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return running;
}
} // namespace

// JUCE gives every window on the desktop a repaint timer at the display's
// rate (100 Hz where the display names none) for as long as it lives, shown
// or not: at rest the editor has its own window only, after a tooltip, a
// menu and the builder's window have come and gone as well, and the
// components' timers are stopped.
TEST_P (FaceplateOnDesktop, AtRestTheEditorKeepsOneWindowAndRunsNoTimer)
{
    for (const bool hq : { false, true })
    {
        processor->getParameters().getParameter ("hq")->setValueNotifyingHost (hq ? 1.0f : 0.0f);
        ASSERT_TRUE (settle());
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), 1) << "HQ " << hq;
        EXPECT_EQ (runningTimersUnder (e()).joinIntoString (", "), "") << "HQ " << hq;
    }

    // A tooltip shown over the Rate knob, then the engine menu opened and
    // closed, then the pointer gone.
    moveTo (centreInWindow (Probe::slider (e(), 0)));
    ASSERT_TRUE (uitest::pumpUntil ([this] { return tooltipWindowOf (e()) != nullptr && tooltipWindowOf (e())->isVisible(); }));
    auto& selector = Probe::selector (e());
    clickCentre (selector);
    ASSERT_TRUE (uitest::pumpUntil ([&selector] { return selector.isPopupActive(); }));
    EXPECT_GT (juce::ComponentPeer::getNumPeers(), 1) << "the open menu has a window of its own";
    press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (uitest::pumpUntil ([&selector] { return ! selector.isPopupActive() && uitest::modalCount() == 0; }));
    moveTo ({ -40.0f, -40.0f });

    // The builder in a window of its own, then closed.
    auto& create = e().getCreateHosting();
    create.openCreate();
    create.detachCreateWindow();
    uitest::pumpPending();
    ASSERT_NE (create.getDetachedCreateWindow(), nullptr);
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), 2);
    create.closeCreate();

    ASSERT_TRUE (settle());
    EXPECT_TRUE (uitest::pumpUntil ([] { return juce::ComponentPeer::getNumPeers() == 1; }, 2000))
        << juce::ComponentPeer::getNumPeers() << " windows after the menu and the builder closed";
    EXPECT_EQ (runningTimersUnder (e()).joinIntoString (", "), "");
}

// JUCE runs a window's repaint tick for the window's whole life: the header
// takes its looks there, so on screen it keeps no timer of its own, at rest
// or not, and still sees what another thread changed.
TEST_P (FaceplateOnDesktop, TheHeaderLooksOnTheWindowsTickWithNoTimerOfItsOwn)
{
    auto h = headerProbe();
    const auto name = processor->getProgramName (2);
    processor->setCurrentProgram (2);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return h.presetBox().getText() == name; }, 2000));
    ASSERT_TRUE (uitest::pumpUntil ([this] { return ! header().isTimerRunning(); }, 2000)) << "the window's tick took over";
    ASSERT_FALSE (h.presetModifiedShown());

    auto* depth = processor->getParameters().getParameter ("depth");
    const float moved = depth->getValue() > 0.5f ? 0.1f : 0.9f;
    std::thread host ([depth, moved] { depth->setValueNotifyingHost (moved); });
    host.join();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return h.presetModifiedShown(); }, 2000)) << "a change on the host's thread shows at a look";
    const auto until = juce::Time::getMillisecondCounter() + 1500;
    uitest::pumpUntil ([until] { return juce::Time::getMillisecondCounter() > until; }, 3000);
    EXPECT_FALSE (header().isTimerRunning());

    // Taken out of the editor, the header looks with its timer again.
    auto* parent = header().getParentComponent();
    ASSERT_NE (parent, nullptr);
    const int index = parent->getIndexOfChildComponent (&header());
    parent->removeChildComponent (&header());
    EXPECT_TRUE (header().isTimerRunning());
    parent->addChildComponent (header(), index);
    header().setVisible (true);
    EXPECT_TRUE (uitest::pumpUntil ([this] { return ! header().isTimerRunning(); }, 2000));
}


TEST_P (FaceplateOnDesktop, ATooltipWindowLivesOnlyWhileThePointerIsOverTheEditor)
{
    // JUCE's tooltip window looks for the pointer eight times a second while
    // it lives: an editor the pointer is not over keeps none.
    moveTo ({ -40.0f, -40.0f });
    EXPECT_EQ (tooltipWindowOf (e()), nullptr) << "the pointer is away";

    // Over the Rate knob: the window comes and shows the knob's tip.
    moveTo (centreInWindow (Probe::slider (e(), 0)));
    auto* window = tooltipWindowOf (e());
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (uitest::pumpUntil ([&] { return tooltipWindowOf (e()) != nullptr && tooltipWindowOf (e())->isVisible(); }))
        << "the tip shows after its delay";

    // Moving between controls keeps it; leaving the window lets it go.
    moveTo (bareFaceplate().toFloat());
    EXPECT_NE (tooltipWindowOf (e()), nullptr);
    moveTo ({ -40.0f, -40.0f });
    EXPECT_TRUE (uitest::pumpUntil ([&] { return tooltipWindowOf (e()) == nullptr; }));
}
