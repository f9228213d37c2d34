// The pop-up menus of Create's library pages as the docked editor on screen
// opens them: each drops from the control that opened it and stays inside
// the plug-in's window, and swapping a recipe's component goes by one name
// on its button, in the actions menu and in its own menu's title.

#include "DockedEditorFixture.h"

#include "Create/Model/UserCoreLibrary.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/WorkspaceMenus.h"
#include "UI/DrawnGlyphs.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <functional>

using marivolute::create::CreateEnginePanel;

namespace
{
juce::Button* buttonWithTooltip (CreateEnginePanel& panel, const juce::String& tooltip)
{
    return editortest::findChildButton (panel, [&tooltip] (juce::Button& b) { return b.getTooltip() == tooltip; });
}

class CreateDockedMenus : public editortest::DockedEditorTest
{
protected:
    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        auto recipe = ::UserCoreLibrary::makeRecipeFromFactoryCore (0);
        ASSERT_TRUE (::UserCoreLibrary::saveUserCore (recipe).wasOk());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpPending();
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editortest::DockedEditorTest::TearDown();
    }

    /** The docked editor as a window on screen, on a user recipe's detail
        (its first stage selected, which can be swapped). */
    CreateEnginePanel& openRecipeOnScreen()
    {
        auto& panel = openDocked().getEnginePanel();
        editor->setTopLeftPosition (120, 90);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // A menu closes itself while no window of the plug-in has the focus.
        editor->toFront (true);
        uitest::pumpUntil ([this] { return editor->isShowing() && juce::Component::getCurrentlyFocusedComponent() != nullptr; });
        openFirstCore (panel, "core-family:5");
        return panel;
    }

    /** The menu that opened, on screen; null when none did. */
    juce::Component* openedMenu (int modalsBefore)
    {
        if (! uitest::pumpUntil ([modalsBefore] { return uitest::modalCount() > modalsBefore; }))
            return nullptr;
        return uitest::topModal<juce::Component>();
    }
};
} // namespace

TEST_P (CreateDockedMenus, EachMenuDropsFromTheButtonThatOpenedItInsideTheWindow)
{
    auto& panel = openRecipeOnScreen();
    auto* swap = buttonWithTooltip (panel, "Swap the selected core component");
    auto* more = buttonWithTooltip (panel, "Recipe actions");
    ASSERT_NE (swap, nullptr);
    ASSERT_NE (more, nullptr);
    ASSERT_TRUE (swap->isShowing());
    ASSERT_TRUE (more->isShowing());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds());
    if (display == nullptr || ! display->userArea.contains (editor->getScreenBounds()))
        GTEST_SKIP() << "the screen is too small for the window at this scale (the test run's holds it)";

    struct Road
    {
        const char* name;
        std::function<void()> open;
        juce::Button* from;
    };
    const Road roads[] = {
        { "the swap menu from its button", [swap] { swap->triggerClick(); }, swap },
        { "the swap menu from More > Swap Component...", [&panel] { panel.handleActionsMenuResult (14); }, swap },
        { "the actions menu from More", [more] { more->triggerClick(); }, more },
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.name);
        const int before = uitest::modalCount();
        road.open();
        auto* menu = openedMenu (before);
        ASSERT_NE (menu, nullptr) << "no menu opened";

        // At the button (under it, or over it where the window has no room
        // below; a long list may cover it), across it, and inside the
        // plug-in's window.
        const auto m = menu->getScreenBounds(), b = road.from->getScreenBounds();
        const int verticalGap = std::max ({ m.getY() - b.getBottom(), b.getY() - m.getBottom(), 0 });
        EXPECT_LE (verticalGap, 8) << "menu " << m.toString() << ", button " << b.toString();
        EXPECT_TRUE (m.getX() < b.getRight() && m.getRight() > b.getX()) << "menu " << m.toString() << ", button " << b.toString();
        EXPECT_TRUE (editor->getScreenBounds().contains (m)) << "menu " << m.toString() << " outside the window "
                                                              << editor->getScreenBounds().toString();
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpUntil ([before] { return uitest::modalCount() == before; });
    }
}

TEST_P (CreateDockedMenus, SwappingAComponentHasOneName)
{
    auto& panel = openRecipeOnScreen();
    auto* swap = buttonWithTooltip (panel, "Swap the selected core component");
    ASSERT_NE (swap, nullptr);

    // The caption drawn on the button, the actions menu's item that clicks
    // it, and the title of the menu both open.
    const auto glyphs = uitest::paintAndRecordGlyphs (panel);
    EXPECT_TRUE (uitest::glyphsSpell (editortest::glyphsIn (glyphs, swap->getBounds()), "SWAP"));
    EXPECT_FALSE (uitest::glyphsSpell (editortest::glyphsIn (glyphs, swap->getBounds()), "MODIFY"));

    marivolute::create::ActionsMenuState s;
    s.page = 2;
    s.coreFamily = 5;
    s.coreDetailOpen = s.userCoreSelected = true;
    s.edit = { true, true, swap->getButtonText() };
    bool named = false;
    for (const auto& e : marivolute::create::buildActionsMenuEntries (s))
        named = named || (e.id == 14 && e.text.startsWith ("Swap Component"));
    EXPECT_TRUE (named);

    const auto title = marivolute::create::buildStageSwapMenuEntries ("Movement", { { "Macro LFO", true } }).front();
    EXPECT_EQ (title.kind, marivolute::create::MenuEntry::Kind::heading);
    EXPECT_TRUE (title.text.startsWith ("SWAP ")) << title.text;
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedMenus, ::testing::Values ("0.9", "1.0", "1.5"), editortest::scaleName);
