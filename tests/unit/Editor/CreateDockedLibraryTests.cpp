// Create's library pages and an engine's profile as the docked editor shows
// them after the flask button, at each UI scale the dock shows them at:
// nothing the page draws over the header's title and blurb, one Back on an
// open asset group, and the profile's thumbnail and texts inside its header.

#include "DockedEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/EngineProfilePainting.h"
#include "Create/Workspace/LibraryPagePainting.h"
#include "Create/Workspace/PaintingKit.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using marivolute::create::CreateEnginePanel;

namespace
{
using R = juce::Rectangle<int>;

/** The docked editor at a forced UI scale, Create opened by the flask button. */
class CreateDockedLibrary : public editortest::DockedEditorTest
{
protected:
    CreateEnginePanel& openPages() { return openDocked().getEnginePanel(); }

    /** False where the dock is too small for its pages and shows only its
        card that opens the builder. */
    bool pagesShown (CreateEnginePanel& panel) const { return shownInEditor (panel) && panel.getWidth() > 0; }

    /** Opens the profile of the first engine card, as its click does. */
    static void openProfile (CreateEnginePanel& panel)
    {
        click (panel, "engine-card:0");
        // The grid's cards are no targets once the profile replaces it.
        ASSERT_TRUE (panel.getHitTargetBounds ("engine-card:0").isEmpty());
    }
};

/** What the page draws in its header besides the title and blurb. */
std::vector<std::pair<juce::String, R>> headerNeighbours (CreateEnginePanel& panel)
{
    std::vector<std::pair<juce::String, R>> parts;
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isVisible()
                                                                  && ! button->getBounds().isEmpty())
            parts.push_back ({ button->getButtonText(), button->getBounds() });
    if (const auto back = panel.getFrame().getBackButtonBounds(); ! back.isEmpty())
        parts.push_back ({ "Back", back });
    return parts;
}

void expectHeaderClear (CreateEnginePanel& panel, const juce::String& state, bool subHeader, bool profile = false)
{
    SCOPED_TRACE (state);
    const auto content = marivolute::create::getInsetContentBounds (panel);
    const auto limits = panel.getPageHeaderLimits();
    const auto title = marivolute::create::getPageTitleRow (content, limits);
    const auto blurb = marivolute::create::getPageBlurbRow (content, limits);
    ASSERT_GT (title.getWidth(), 0);

    for (const auto& [name, r] : headerNeighbours (panel))
    {
        EXPECT_FALSE (title.intersects (r)) << "title under " << name << " " << r.toString();
        EXPECT_FALSE (blurb.intersects (r)) << "blurb under " << name << " " << r.toString();
    }
    // The open group's or family's own header row lies below the blurb.
    if (subHeader)
    {
        EXPECT_LE (blurb.getBottom(), marivolute::create::getPageHeaderTextBounds (content).getY());
    }
    if (profile)
    {
        EXPECT_LE (blurb.getBottom(), panel.getEnginesPage().getProfileViewBounds().getY());
    }
    // A blurb row holds whole lines of its 12 px font.
    if (! blurb.isEmpty())
    {
        EXPECT_GE (blurb.getHeight(), 15);
    }
}
} // namespace

TEST_P (CreateDockedLibrary, HeaderTextClearsTheActionBarBackAndWhatLiesBelow)
{
    auto& panel = openPages();
    auto& e = *editor;
    if (! pagesShown (panel))
        GTEST_SKIP() << "the dock shows its compact card at this scale";

    e.getCreateHosting().onLibraryEngines();
    expectHeaderClear (panel, "engines", false);

    e.getCreateHosting().onLibraryAssets();
    expectHeaderClear (panel, "assets", false);
    click (panel, "asset-category:1");
    expectHeaderClear (panel, "asset group", true);

    e.getCreateHosting().onLibraryCores();
    click (panel, "core-family:0");
    expectHeaderClear (panel, "core family", true);

    e.getCreateHosting().onLibraryEngines();
    openProfile (panel);
    expectHeaderClear (panel, "profile", false, true);
}

TEST_P (CreateDockedLibrary, AnOpenAssetGroupHasOneBack)
{
    auto& panel = openPages();
    if (! pagesShown (panel))
        GTEST_SKIP() << "the dock shows its compact card at this scale";
    editor->getCreateHosting().onLibraryAssets();
    click (panel, "asset-category:0");

    // The page's Back, and no tab in the bar that also leaves the group (the
    // load tab reads BACK on an open group when no pick is under way).
    ASSERT_FALSE (panel.getFrame().getBackButtonBounds().isEmpty());
    int backs = 1;
    for (auto* child : panel.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isVisible() && ! b->getBounds().isEmpty())
            backs += juce::StringArray { "Load", "Back" }.contains (b->getButtonText()) || b->getTooltip().startsWith ("Back") ? 1 : 0;
    EXPECT_EQ (backs, 1);
}

TEST_P (CreateDockedLibrary, TheProfileKeepsItsThumbnailAndTextsInsideItsHeader)
{
    auto& panel = openPages();
    if (! pagesShown (panel))
        GTEST_SKIP() << "the dock shows its compact card at this scale";
    editor->getCreateHosting().onLibraryEngines();
    openProfile (panel);

    const auto L = marivolute::create::getProfileLayout (panel.getEnginesPage().getProfileViewBounds());
    const auto thumbnail = marivolute::create::getProfileThumbnailBounds (L);
    EXPECT_TRUE (L.title.contains (thumbnail)) << thumbnail.toString() << " in " << L.title.toString();

    // The eyebrow's 9 px line and at least 17 px for the name above the
    // card's action row.
    const auto S = marivolute::create::computeSectionCardLayout (L.title, 66, true, false);
    EXPECT_GE (S.text.getHeight(), 9 + 17) << S.text.toString();
    EXPECT_FALSE (thumbnail.intersects (S.text));

    // Each group card has room for its art beside its two lines.
    for (int p = 0; p < 6; ++p)
        EXPECT_GE (marivolute::create::getProfileGroupCardBounds (L, p).getHeight(), 20) << p;
}

TEST_P (CreateDockedLibrary, AnOpenCoresHeaderHoldsBackItsActionsEyebrowAndName)
{
    auto recipe = ::UserCoreLibrary::makeRecipeFromFactoryCore (0);
    ASSERT_TRUE (::UserCoreLibrary::saveUserCore (recipe).wasOk());
    auto& panel = openPages();
    if (! pagesShown (panel))
        GTEST_SKIP() << "the dock shows its compact card at this scale";

    for (const bool user : { false, true })
    {
        SCOPED_TRACE (user ? "user core" : "factory core");
        openFirstCore (panel, user ? "core-family:5" : "core-family:0");
        const auto header = panel.getCoreDetail().getCoreDetailHeaderBounds();
        ASSERT_FALSE (header.isEmpty());

        // Nothing straddles the card's edge, and the name row under the
        // eyebrow holds its font clear of every button.
        const auto inner = header.reduced (8, 4);
        const auto text = marivolute::create::computeSectionCardLayout (header, 38, false, false).text;
        const auto name = text.withTrimmedTop (9).withHeight (std::min (text.getHeight() - 9, 22));
        EXPECT_GE (name.getHeight(), 17);
        for (const auto& [what, r] : headerNeighbours (panel))
        {
            EXPECT_TRUE (inner.contains (r)) << what << " " << r.toString() << " in " << header.toString();
            EXPECT_FALSE (r.intersects (text.withHeight (9 + name.getHeight()))) << what << " over the eyebrow or name";
        }
    }
}

// At 0.5 the dock is too small for its pages and shows only the card that
// opens the builder (the tests skip there).
INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedLibrary, ::testing::Values ("0.5", "1.0", "1.5"), editortest::scaleName);

//==============================================================================
// Each library page's title and blurb at each scale Create opens at: docked
// where the dock has room for its pages, else in the builder's own window.
// Both are painted whole, the blurb on a second line where one is too short.
namespace
{
class CreateLibraryHeaders : public editortest::DockedEditorTest
{
};
} // namespace

TEST_P (CreateLibraryHeaders, EachPageShowsItsWholeTitleAndBlurb)
{
    if (! openWherePagesShow())
        GTEST_SKIP() << "needs an X display for the builder's window";
    auto& dock = *editor->getCreateHosting().getCreateDock();
    ASSERT_TRUE (dock.getBodyViewport().isVisible()) << "the dock shows its pages";
    auto& panel = dock.getEnginePanel();
    // The header names a card under the pointer: keep the real pointer off.
    panel.getContext().mousePosition = [] { return juce::Point<int> { -100, -100 }; };

    struct Page
    {
        const char* title;
        const char* blurb;
        void (marivolute::createhost::CreateHosting::*open)();
    };
    const Page pages[] = {
        { "Engines", "Choose an engine. Load to hear it, or Edit to customize.", &marivolute::createhost::CreateHosting::onLibraryEngines },
        { "Assets", "Choose artwork for your engine, or Import your own.", &marivolute::createhost::CreateHosting::onLibraryAssets },
        { "Cores", "Explore sound algorithms. Duplicate a core to customize it.", &marivolute::createhost::CreateHosting::onLibraryCores },
    };
    for (const auto& page : pages)
    {
        SCOPED_TRACE (page.title);
        (editor->getCreateHosting().*page.open)();
        uitest::pumpPending();
        const auto glyphs = uitest::paintAndRecordGlyphs (panel);
        EXPECT_TRUE (uitest::glyphsSpell (glyphs, page.title)) << "title not drawn whole";
        EXPECT_TRUE (uitest::glyphsSpell (glyphs, page.blurb)) << "blurb not drawn whole";
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateLibraryHeaders, ::testing::Values ("0.75", "1.0", "1.5"), editortest::scaleName);
