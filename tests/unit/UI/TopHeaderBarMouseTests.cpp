// The header on the desktop of an Xvfb display, driven by the real pointer
// (X warps) and by mouse buttons and keys through its window's peer: the
// hover machine, and the preset workflow from start to end.

#include "DialogTestKit.h"
#include "TopHeaderBarFixture.h"

using namespace headertest;
using namespace dialogtest;

namespace
{
class HeaderOnDesktopTest : public HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        UITEST_REQUIRE_DISPLAY();
        header->attachEngineSelector (&selector);
        selector.addItem ("Green", 1);
        selector.addItem ("Blue", 2);
        header->setBounds (40, 40, 638, 56);
        header->addToDesktop (0);
        header->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return header->isShowing(); }));
    }

    void TearDown() override
    {
        closeAllModals();
        moveAway();
        HeaderTest::TearDown();
    }

    /** The pointer to a spot of the screen far from the header. */
    void moveAway()
    {
        if (header != nullptr)
            movePointerTo ({ 900, 700 }, [this] {
                auto* under = componentUnderMouse();
                return under != header.get() && ! header->isParentOf (under);
            });
    }

    int target() const { return probe->currentHoverTarget(); }

    juce::File folder() const { return presets->getPresetFolder(); }
};
} // namespace

TEST_F (HeaderOnDesktopTest, HoverTargetsFollowThePointerAndButtonsInTheirOrder)
{
    using H = TopHeaderBar;
    const struct
    {
        const char* what;
        juce::Component* over;
        int expected;
    } cases[] = {
        { "save button", &probe->saveButton(), H::hoverSave },
        { "preset box", &probe->presetBox(), H::hoverPresetBox },
        { "engine selector", &selector, H::hoverSelector },
        { "disabled delete button", &probe->deleteButton(), H::hoverNone },
        { "wordmark", &probe->wordmark(), H::hoverNone },
    };
    for (const auto& c : cases)
    {
        // The wordmark takes no mouse events: the header itself is under the pointer.
        bool self = false, children = false;
        c.over->getInterceptsMouseClicks (self, children);
        const auto* under = self ? c.over : header.get();
        ASSERT_TRUE (movePointerTo (c.over->getScreenBounds().getCentre(),
                                    [under] { return componentUnderMouse() == under || under->isParentOf (componentUnderMouse()); }))
            << c.what;
        pumpUntil ([&] { return target() == c.expected; }, 1000);
        EXPECT_EQ (target(), c.expected) << c.what;
    }

    // A user preset enables the minus button, which then counts.
    ASSERT_TRUE (presets->saveUserPreset ("Mine"));
    ASSERT_TRUE (hoverOver (probe->deleteButton()));
    EXPECT_TRUE (pumpUntil ([&] { return target() == H::hoverDelete; }, 1000));

    // Held down: the down targets, before the press has done anything else.
    mouseButton (probe->deleteButton(), true);
    EXPECT_EQ (target(), H::hoverDeleteDown);
    // Dragged off the button and released there: no click.
    const auto beside = probe->wordmark().getScreenBounds().getCentre();
    movePointerTo (beside, [] { return true; });
    mouseButtonAt (*header, beside, true);
    EXPECT_FALSE (probe->deleteButton().isDown());
    mouseButtonAt (*header, beside, false);
    pump();
    EXPECT_EQ (topAlert(), nullptr);

    // A press on a combo box shows at the next tick, before its menu opens.
    const struct { juce::Component* box; int down; } boxes[] = {
        { &probe->presetBox(), H::hoverPresetBoxDown },
        { &selector, H::hoverSelectorDown },
    };
    for (const auto& b : boxes)
    {
        ASSERT_TRUE (hoverOver (*b.box));
        mouseButton (*b.box, true);
        tick();
        EXPECT_EQ (target(), b.down);
        mouseButton (*b.box, false);
        closeAllModals(); // the box's menu
    }
}

TEST_F (HeaderOnDesktopTest, LeavingFadesTheHoverAndTheTimerFallsBackToThirtyHertz)
{
    ASSERT_TRUE (hoverOver (probe->saveButton()));
    ASSERT_TRUE (pumpUntil ([&] { return target() == TopHeaderBar::hoverSave; }, 1000));
    EXPECT_EQ (probe->timerHz(), 60);
    EXPECT_EQ (probe->shownHoverTarget(), TopHeaderBar::hoverSave);
    header->stopTimer();
    tick (30);
    EXPECT_FLOAT_EQ (probe->hoverAnim(), 1.0f);

    moveAway();
    ASSERT_TRUE (pumpUntil ([&] { return target() == TopHeaderBar::hoverNone; }, 1000));
    header->stopTimer();
    EXPECT_EQ (probe->shownHoverTarget(), TopHeaderBar::hoverSave) << "the fading pill keeps its place";
    EXPECT_EQ (probe->hoverAnimTarget(), 0.0f);

    int ticks = 0;
    while (probe->timerHz() != 30 && ticks < 100)
    {
        tick();
        ++ticks;
    }
    EXPECT_GT (ticks, 5) << "a fade, not a jump";
    EXPECT_LT (ticks, 40);
    EXPECT_EQ (probe->hoverAnim(), 0.0f);
    EXPECT_EQ (probe->shownHoverTarget(), TopHeaderBar::hoverNone);
}

TEST_F (HeaderOnDesktopTest, PresetsAreChosenSavedOverwrittenAndDeletedByMouseAndKeyboard)
{
    // Choose: a click opens the preset menu, the keyboard picks the second item.
    ASSERT_TRUE (clickOn (probe->presetBox()));
    ASSERT_TRUE (pumpUntil ([&] { return probe->presetBox().isPopupActive() && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (menu, nullptr);
    pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
    pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
    pressKey (*menu, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return presets->currentIndex == 1; }));
    EXPECT_EQ (probe->presetBox().getSelectedId(), 2);

    // Save: a click on "+", a typed name, a click on "Save".
    ASSERT_TRUE (clickOn (probe->saveButton()));
    auto* save = waitForAlert ("Save Preset");
    ASSERT_NE (save, nullptr);
    pump();
    auto* field = save->getTextEditor ("name");
    ASSERT_TRUE (pumpUntil ([field] {
        if (! field->hasKeyboardFocus (false))
            field->grabKeyboardFocus();
        return field->hasKeyboardFocus (false);
    }));
    field->selectAll();
    typeText (*save, "Late Night");
    ASSERT_TRUE (clickOn (*buttonOf (*save, "Save")));
    const auto file = folder().getChildFile ("Late Night.xml");
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }));
    EXPECT_EQ (probe->presetBox().getText(), juce::String ("Late Night"));

    // Overwrite: the keyboard this time, after a change of sound.
    const auto firstText = file.loadFileAsString();
    processor->getParameters().getParameter ("depth")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (clickOn (probe->saveButton()));
    save = waitForAlert ("Save Preset");
    ASSERT_NE (save, nullptr);
    pump();
    EXPECT_EQ (save->getTextEditorContents ("name"), juce::String ("Late Night"));
    pressKey (*save, juce::KeyPress (juce::KeyPress::returnKey));
    auto* confirm = waitForAlert ("Overwrite User Preset");
    ASSERT_NE (confirm, nullptr);
    pressKey (*confirm, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return file.loadFileAsString() != firstText; }));

    // Delete: a click on the minus, a click on "Delete".
    ASSERT_TRUE (clickOn (probe->deleteButton()));
    auto* erase = waitForAlert ("Delete Preset");
    ASSERT_NE (erase, nullptr);
    ASSERT_TRUE (clickOn (*buttonOf (*erase, "Delete")));
    ASSERT_TRUE (pumpUntil ([&] { return ! file.existsAsFile(); }));
    EXPECT_EQ (probe->presetBox().getSelectedId(), 0);
    EXPECT_FALSE (probe->deleteButton().isEnabled());
}

TEST_F (HeaderOnDesktopTest, ChoosingThePresetInUseAgainReloadsIt)
{
    ASSERT_TRUE (presets->loadPreset (0));
    auto* depth = processor->getParameters().getParameter ("depth");
    const float loaded = depth->getValue();
    depth->setValueNotifyingHost (loaded > 0.5f ? 0.07f : 0.93f); // a tweak

    // The menu, the first item (the preset in use) again.
    ASSERT_TRUE (clickOn (probe->presetBox()));
    ASSERT_TRUE (pumpUntil ([&] { return probe->presetBox().isPopupActive() && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (menu, nullptr);
    pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
    pressKey (*menu, juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (pumpUntil ([&] { return depth->getValue() == loaded; })) << "the tweak is reverted";
    EXPECT_EQ (presets->currentIndex, 0);
    EXPECT_EQ (probe->presetBox().getSelectedId(), 1);
}

// The trim knob's hand is made when first asked for, not with the header.
TEST_F (HeaderOnDesktopTest, TheTrimKnobShowsAPointingHand)
{
    EXPECT_EQ (probe->trim().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}
