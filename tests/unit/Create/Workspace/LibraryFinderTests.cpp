#include "EnginePanelFixture.h"

#include "Create/Model/UserCoreLibrary.h"
#include "DSP/ChorusCoreRegistry.h"

namespace
{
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
} // namespace
