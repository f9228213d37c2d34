// Saving in Create says so where the user is looking, then fades: an engine
// draft saved from the header's Save (docked, and in the Engine Builder's own
// window) and a recipe whose edit saves itself, each confirmed at the top of
// the Create column they work in.

#include "DockedEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Look/FadingNotice.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/SoundModule.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Editor/CreateHosting/DetachedCreateWindow.h"
#include "UI/DrawnGlyphs.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using marivolute::create::FadingNotice;

namespace
{
using R = juce::Rectangle<int>;

juce::Button* tabTitled (juce::Component& header, const juce::String& title)
{
    return editortest::findChildButton (header, [&title] (juce::Button& b) { return b.getTitle() == title; });
}

class CreateSavedNotice : public editortest::DockedEditorTest
{
protected:
    marivolute::create::CreateDockPanel& dock() { return *editor->getCreateHosting().getCreateDock(); }

    /** The glyphs the dock draws (with what lies over it) inside its part r. */
    static bool dockDraws (marivolute::create::CreateDockPanel& dock, R r, const juce::String& text)
    {
        return uitest::glyphsSpell (editortest::glyphsIn (uitest::paintAndRecordGlyphs (dock), r), text);
    }

    /** The top of what the dock's body shows, where a word after a save is
        seen whatever the body is scrolled to; the whole dock where it shows
        only its compact card. */
    R topOfView()
    {
        auto& body = dock().getBodyViewport();
        return body.isVisible() ? body.getBounds().withHeight (48) : dock().getLocalBounds();
    }

    /** Lets the notice's time run out. */
    void expectFadesOut()
    {
        auto& notice = dock().getSavedNotice();
        const double later = juce::Time::getMillisecondCounterHiRes() + FadingNotice::holdMs + FadingNotice::fadeMs + 1.0;
        notice.nowMs = [later] { return later; };
        notice.update();
        EXPECT_FALSE (notice.isVisible());
        notice.nowMs = nullptr;
    }
};
} // namespace

TEST_P (CreateSavedNotice, ADraftSavedFromTheHeaderIsConfirmedAtTheTopOfTheDockThenFades)
{
    openDocked();
    auto& session = *editor->getCreateHosting().getCreateSession();
    session.newEngineDraft();
    session.setDraftName ("Glass Choir");
    uitest::pumpPending();
    EXPECT_FALSE (dockDraws (dock(), topOfView(), "Saved to your library"));

    auto* save = tabTitled (editortest::headerOf (*editor), "Save engine draft");
    ASSERT_NE (save, nullptr);
    ASSERT_TRUE (save->isEnabled());
    save->onClick();
    uitest::pumpPending();
    ASSERT_FALSE (session.hasUnsavedChanges()) << "the save failed";

    EXPECT_TRUE (dockDraws (dock(), topOfView(), "Saved to your library"));
    expectFadesOut();
    EXPECT_FALSE (dockDraws (dock(), topOfView(), "Saved to your library"));
}

TEST_P (CreateSavedNotice, ADraftSavedInTheBuildersOwnWindowIsConfirmedThere)
{
    UITEST_REQUIRE_DISPLAY();
    openDocked();
    auto& session = *editor->getCreateHosting().getCreateSession();
    session.newEngineDraft();
    session.setDraftName ("Glass Choir");
    editor->getCreateHosting().detachCreateWindow();
    auto* window = editor->getCreateHosting().getDetachedCreateWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_NE (window->getHeader(), nullptr);
    uitest::pumpPending();

    auto* save = tabTitled (*window->getHeader(), "Save engine draft");
    ASSERT_NE (save, nullptr);
    save->onClick();
    uitest::pumpPending();
    ASSERT_FALSE (session.hasUnsavedChanges()) << "the save failed";
    EXPECT_TRUE (dock().isShowing());
    EXPECT_TRUE (dockDraws (dock(), topOfView(), "Saved to your library"));
    expectFadesOut();
}

TEST_P (CreateSavedNotice, ARecipeThatSavesItsEditIsConfirmedWhereItIsEdited)
{
    auto recipe = ::UserCoreLibrary::makeRecipeFromFactoryCore (0);
    ASSERT_TRUE (::UserCoreLibrary::saveUserCore (recipe).wasOk());
    auto& panel = openDocked().getEnginePanel();
    if (! shownInEditor (panel))
        GTEST_SKIP() << "the dock shows its compact card at this scale";
    openFirstCore (panel, "core-family:5");
    auto* core = panel.getUserCores().getSelected();
    ASSERT_NE (core, nullptr);

    // The first stage's module swapped for another of its stage, as the
    // swap menu's choice does: the recipe is written at once.
    const auto& component = core->recipe.components.front();
    const auto* current = findSoundModule (component.component);
    ASSERT_NE (current, nullptr);
    std::vector<juce::String> candidates;
    for (const auto& m : getSoundModuleCatalogue())
        if (m.swappable && m.stage == current->stage)
            candidates.push_back (m.id);
    ASSERT_GE (candidates.size(), 2u);
    const int other = candidates[0] == component.component ? 2 : 1;
    ASSERT_TRUE (panel.getCoresPage().handleStageModuleSwapResult (other, core->id, component.id, candidates));
    uitest::pumpPending();

    EXPECT_TRUE (dockDraws (dock(), topOfView(), "Saved to Your Cores"));
    expectFadesOut();
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateSavedNotice, ::testing::Values ("0.5", "0.9", "1.0", "1.5"), editortest::scaleName);
