#include "EnginePanelFixture.h"

#include "Create/Model/UserCoreLibrary.h"
#include "Create/Workspace/WorkspaceGrid.h"
#include "DSP/ChorusCoreRegistry.h"

namespace
{
using marivolute::create::CreateEnginePanel;
using marivolute::create::LibraryHit;

class LibraryFinderTest : public EnginePanelTest
{
protected:
    /** Types text into the open search (one search, as a keystroke makes). */
    const std::vector<LibraryHit>& type (const juce::String& text)
    {
        auto* finder = panel->getFinder();
        finder->getField().setText (text, false);
        finder->search();
        return finder->getHits();
    }
};

TEST_F (LibraryFinderTest, APickedNameShowsItsCardOnItsPage)
{
    makePanel (360, 330);
    std::vector<juce::Uuid> ids;
    for (int i = 0; i < 14; ++i)
        ids.push_back (makeUserEngine ("Engine " + juce::String (i)));
    panel->refreshFromSession();
    auto& view = panel->getContext().view;

    panel->showCoresPage();
    panel->showFinder();
    ASSERT_NE (panel->getFinder(), nullptr);
    EXPECT_TRUE (panel->getFinder()->isVisible());
    EXPECT_TRUE (panel->getLocalBounds().contains (panel->getFinder()->getBounds()));

    // An engine far down the list: as a click on its card, it plays and its profile shows.
    const auto& hits = type ("engine 13");
    ASSERT_EQ (hits.size(), 1u);
    panel->getFinder()->pick (0);
    EXPECT_FALSE (panel->getFinder()->isVisible());
    EXPECT_EQ (view.page, marivolute::create::enginesPage);
    EXPECT_EQ (view.selectedEngineId, ids[13]);
    EXPECT_TRUE (panel->getEnginesPage().isProfileShown());
    EXPECT_EQ (processor->getCustomEngineId(), ids[13]);

    // A factory core: the Cores page opens it.
    panel->showFinder();
    const auto& cores = type ("orbit");
    ASSERT_EQ (cores.size(), 1u);
    ASSERT_EQ (cores[0].kind, LibraryHit::Kind::factoryCore);
    panel->getFinder()->pick (0);
    EXPECT_EQ (view.page, marivolute::create::coresPage);
    EXPECT_EQ (juce::String (getChorusCoreInfo (view.factoryCoreId).displayName), "Orbit");
    EXPECT_TRUE (panel->getCoreDetail().isCoreDetailOpen());

    // Escape closes it; nothing else changes.
    panel->showFinder();
    panel->getFinder()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (panel->getFinder()->isVisible());
    EXPECT_EQ (view.page, marivolute::create::coresPage);
}

TEST_F (LibraryFinderTest, TheFieldSitsAboveEveryLibraryPageAndOpensItsListUnderItself)
{
    // As the dock's content at 1.0: tall enough for the field's row.
    makePanel (332, 520);
    for (int i = 0; i < 3; ++i)
        makeUserEngine ("Engine " + juce::String (i));
    panel->refreshFromSession();
    auto* finder = panel->getFinder();
    ASSERT_NE (finder, nullptr);

    const auto row = marivolute::create::getLibrarySearchBounds (panel->getWidth(), panel->getHeight());
    ASSERT_FALSE (row.isEmpty());
    for (auto show : { &CreateEnginePanel::showEnginesPage, &CreateEnginePanel::showAssetsPage, &CreateEnginePanel::showCoresPage })
    {
        (panel.get()->*show)();
        EXPECT_TRUE (finder->isVisible());
        EXPECT_FALSE (finder->isOpen());
        EXPECT_EQ (finder->getBounds(), row) << "closed, it is its row alone";
        EXPECT_GE (marivolute::create::getInsetContentBounds (*panel).getY(), row.getBottom()) << "the page starts under it";
    }

    // A keystroke opens the list under the field, inside the panel.
    finder->getField().setText ("engine", true);
    uitest::pumpPending();
    EXPECT_TRUE (finder->isOpen());
    EXPECT_EQ (finder->getHits().size(), 3u);
    EXPECT_EQ (finder->getBounds().getPosition(), row.getPosition());
    EXPECT_GT (finder->getHeight(), row.getHeight() + 3 * 30);
    EXPECT_TRUE (panel->getLocalBounds().contains (finder->getBounds()));

    // Escape closes the list and empties the field, which stays in its row.
    finder->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (finder->isOpen());
    EXPECT_TRUE (finder->getField().isEmpty());
    EXPECT_TRUE (finder->isVisible());
    EXPECT_EQ (finder->getBounds(), row);

    // A draft has no library to search: no field.
    session->newEngineDraft();
    panel->refreshFromSession();
    EXPECT_FALSE (finder->isVisible());
}
} // namespace

TEST_F (LibraryFinderTest, ACoreSavedAfterTheFinderWasMadeIsFoundAndPicked)
{
    // Each refresh may hand the page a new list of cores: the finder made
    // before must search the one shown now.
    makePanel (360, 330);
    panel->showFinder();
    ASSERT_NE (panel->getFinder(), nullptr);
    EXPECT_TRUE (type ("Late Core").empty());

    for (const auto* name : { "Late Core", "Later Core" })
    {
        auto core = UserCoreLibrary::makeRecipeFromFactoryCore (0);
        core.name = name;
        ASSERT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
        panel->refreshFromSession();
    }

    panel->showFinder();
    const auto& hits = type ("late");
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[0].kind, LibraryHit::Kind::userCore);
    const auto picked = panel->getContext().userCores[(size_t) hits[1].index].id;
    panel->getFinder()->pick (1);
    EXPECT_EQ (panel->getContext().view.page, marivolute::create::coresPage);
    EXPECT_EQ (panel->getContext().view.selectedUserCoreId, picked);
}
