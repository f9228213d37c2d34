// Create's library pages as the docked editor first shows them, with user
// engines and user core recipes in the library: each page's cards right
// under its header and whole in the first view, every card wide enough to
// carry its name and drawing it inside itself (clear of a recipe's colour
// bar), a tooltip on every card that names it, and the page header's owner
// filters and page number readable at every scale the dock shows the
// library at: beside the page arrows where they fit, on a row of their own
// where they do not.

#include "DockedEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/LibraryPagePainting.h"
#include "Create/Workspace/WorkspaceGrid.h"
#include "Engines/CustomEngineManager.h"
#include "UI/DrawnGlyphs.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using editortest::glyphsIn;
using marivolute::create::CreateEnginePanel;

namespace
{
using R = juce::Rectangle<int>;

/** How the user reaches a page from the dock's tabs. */
struct PageWalk
{
    const char* name;
    const char* tab; // "engines", "assets" or "cores"
    const char* card; // the card clicked on that page first, or null
    const char* prefix; // the hit ids of the page's cards
};

const PageWalk pages[] = {
    { "Engines", "engines", nullptr, "engine-card:" },
    { "Assets", "assets", nullptr, "asset-category:" },
    { "Assets > Panels", "assets", "asset-category:0", "asset-card:" },
    { "Assets > Knobs", "assets", "asset-category:1", "asset-card:" },
    { "Cores", "cores", nullptr, "core-family:" },
    { "Cores > Clean Width", "cores", "core-family:0", "core-card:" },
    { "Cores > Your Cores", "cores", "core-family:5", "core-card:" },
};

/** The longest run of pixel rows between y0 and y1 in which nothing is drawn
    between x0 and x1 but one flat colour (the page's body, its grid well or
    a rule across both). */
int longestBlankBand (const juce::Image& image, int x0, int x1, int y0, int y1)
{
    int best = 0, run = 0;
    for (int y = std::max (y0, 0); y < std::min (y1, image.getHeight()); ++y)
    {
        bool blank = true;
        const auto first = image.getPixelAt (x0, y);
        for (int x = x0 + 1; x < x1 && blank; ++x)
            blank = image.getPixelAt (x, y) == first;
        run = blank ? run + 1 : 0;
        best = std::max (best, run);
    }
    return best;
}

class CreateDockedLibraryCards : public editortest::DockedEditorTest
{
protected:
    void SetUp() override
    {
        // Two user engines make the engine grid two pages; two recipes with
        // long names fill Your Cores.
        auto* library = processor->getCustomEngineManager();
        ASSERT_NE (library, nullptr);
        for (const auto* name : { "Fixture Two Core", "Fixture One Core" })
        {
            userEngines.push_back (library->createEngine (name));
            ASSERT_TRUE (library->saveEngine (userEngines.back())) << name;
        }
        for (const auto& [core, name] : { std::pair<int, const char*> { 4, "Fixture Warm Recipe" }, { 10, "Fixture Grain Recipe" } })
        {
            auto entry = ::UserCoreLibrary::makeRecipeFromFactoryCore ((uint8_t) core);
            entry.name = name;
            ASSERT_TRUE (::UserCoreLibrary::saveUserCore (entry).wasOk()) << name;
        }

        panel = &openDocked().getEnginePanel();
        if (! shownInEditor (*panel))
            GTEST_SKIP() << "the dock shows its compact card at this scale";
        // The pointer stays off the pages (a card under it retitles the header).
        panel->getContext().mousePosition = [] { return juce::Point<int> { -100, -100 }; };
    }

    void walk (const PageWalk& p)
    {
        const juce::String tab (p.tab);
        if (tab == "engines")
            editor->getCreateHosting().onLibraryEngines();
        else if (tab == "assets")
            editor->getCreateHosting().onLibraryAssets();
        else
            editor->getCreateHosting().onLibraryCores();
        uitest::pumpPending();
        if (p.card != nullptr)
            click (*panel, p.card);
    }

    /** The part of the panel its scrolling body shows before any scrolling. */
    R firstView() const
    {
        auto* viewport = panel->findParentComponentOfClass<juce::Viewport>();
        if (viewport == nullptr)
            return panel->getLocalBounds();
        const auto view = viewport->getViewArea();
        return view.translated (-panel->getX(), -panel->getY()).getIntersection (panel->getLocalBounds());
    }

    /** The hit ids of the cards on the page shown. */
    juce::StringArray shownCards (const juce::String& prefix) const
    {
        juce::StringArray ids;
        for (int i = 0; i < 64; ++i)
            if (! panel->getHitTargetBounds (prefix + juce::String (i)).isEmpty())
                ids.add (prefix + juce::String (i));
        return ids;
    }

    /** The library pages of the docked editor, opened for each test. */
    CreateEnginePanel* panel = nullptr;
    std::vector<juce::Uuid> userEngines;
};

/** The same library at every scale the dock shows it at rather than its
    compact card: from 0.8 up. */
class CreateDockedLibraryAtEveryScale : public CreateDockedLibraryCards
{
};

/** The shown page arrows and owner filter chips of the panel. */
struct HeaderControls
{
    R previous, next;
    std::vector<std::pair<juce::String, R>> chips;
};

HeaderControls headerControls (CreateEnginePanel& panel)
{
    HeaderControls h;
    for (auto* child : panel.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isVisible() && ! b->getBounds().isEmpty())
        {
            const auto text = b->getButtonText();
            if (text == "Previous page" || b->getTooltip() == "Previous page")
                h.previous = b->getBounds();
            else if (text == "Next page" || b->getTooltip() == "Next page")
                h.next = b->getBounds();
            else if (juce::StringArray { "All", "Yours", "Factory" }.contains (text))
                h.chips.push_back ({ text, b->getBounds() });
        }
    return h;
}
} // namespace

TEST_P (CreateDockedLibraryCards, EachPageShowsItsCardsUnderItsHeaderInTheFirstView)
{
    for (const auto& p : pages)
    {
        SCOPED_TRACE (p.name);
        walk (p);
        const auto cards = shownCards (p.prefix);
        ASSERT_FALSE (cards.isEmpty());

        const auto view = firstView();
        int firstCardTop = panel->getHeight();
        for (const auto& id : cards)
        {
            const auto r = panel->getHitTargetBounds (id);
            EXPECT_TRUE (view.contains (r)) << id << " " << r.toString() << " outside the first view " << view.toString();
            firstCardTop = std::min (firstCardTop, r.getY());
        }

        // No wide empty band between the header's rows and the cards.
        const auto content = marivolute::create::getInsetContentBounds (*panel);
        juce::Image image;
        uitest::paintAndRecordGlyphs (*panel, &image);
        const int top = marivolute::create::getPageTitleRow (content, panel->getPageHeaderLimits()).getY();
        EXPECT_LE (longestBlankBand (image, content.getX() + 16, content.getRight() - 16, top, firstCardTop), 48);
    }
}

TEST_P (CreateDockedLibraryAtEveryScale, EveryCardIsWideEnoughToDrawItsNameInsideItself)
{
    for (const auto& p : pages)
    {
        SCOPED_TRACE (p.name);
        walk (p);
        const auto glyphs = uitest::paintAndRecordGlyphs (*panel);
        const bool recipes = juce::String (p.name).endsWith ("Your Cores");
        for (const auto& id : shownCards (p.prefix))
        {
            const auto r = panel->getHitTargetBounds (id);
            const auto name = panel->getLibraryHeaderText (id).first;
            SCOPED_TRACE (id + " " + name + " " + r.toString());
            EXPECT_GE (r.getWidth(), marivolute::create::namedCardWidth);
            EXPECT_GE (r.getHeight(), marivolute::create::namedCardHeight);

            const auto drawn = glyphsIn (glyphs, r);
            EXPECT_TRUE (uitest::glyphsSpell (drawn, name)) << "the card does not draw its name whole";
            // A recipe's card has a colour bar down its left side.
            const juce::Rectangle<float> bar ((float) r.getX() + 5.0f, (float) r.getY() + 5.0f, 3.0f, (float) r.getHeight() - 10.0f);
            for (const auto& g : drawn)
            {
                EXPECT_TRUE (r.toFloat().expanded (0.5f).contains (g.bounds)) << "text runs out of its card: " << g.bounds.toString();
                if (recipes)
                    EXPECT_FALSE (bar.intersects (g.bounds)) << "text over the colour bar: " << g.bounds.toString();
            }
        }
    }
}

TEST_P (CreateDockedLibraryCards, EveryCardsTooltipNamesIt)
{
    for (const auto& p : pages)
    {
        SCOPED_TRACE (p.name);
        walk (p);
        for (const auto& id : shownCards (p.prefix))
        {
            const auto at = panel->getHitTargetBounds (id).getCentre().toFloat();
            const auto name = panel->getLibraryHeaderText (id).first;
            panel->mouseMove (uitest::mouseEvent (*panel, at));
            EXPECT_TRUE (panel->getTooltip().startsWith (name)) << id << ": \"" << panel->getTooltip() << "\" for " << name;
        }
        panel->mouseExit (uitest::mouseEvent (*panel, { -100.0f, -100.0f }));
    }
}

namespace
{
/** Each of the three owner filters inside the first view, its caption
    drawn whole inside its chip, and clear of the page arrows, the page
    number and the cards. */
void expectFiltersReadable (CreateEnginePanel& panel, const HeaderControls& h, R view,
                            const std::vector<uitest::DrawnGlyph>& glyphs, const juce::StringArray& cardIds)
{
    ASSERT_EQ (h.chips.size(), 3u) << "the owner filters are not all shown";
    const auto arrows = h.previous.isEmpty() ? R() : h.previous.getUnion (h.next);
    for (const auto& [text, r] : h.chips)
    {
        EXPECT_TRUE (view.contains (r)) << text << " " << r.toString();
        EXPECT_FALSE (r.intersects (arrows)) << text << " over the page arrows";
        const auto drawn = glyphsIn (glyphs, r);
        EXPECT_TRUE (uitest::glyphsSpell (drawn, text)) << text;
        for (const auto& g : drawn)
            EXPECT_TRUE (r.toFloat().contains (g.bounds)) << text << " " << g.bounds.toString();
        for (const auto& id : cardIds)
            EXPECT_FALSE (r.intersects (panel.getHitTargetBounds (id))) << text << " over " << id;
    }
}
} // namespace

TEST_P (CreateDockedLibraryAtEveryScale, TheFiltersAndPageNumberAreReadableWithAndWithoutUserEngines)
{
    for (const bool withUserEngines : { true, false })
    {
        SCOPED_TRACE (withUserEngines ? "with user engines" : "factory engines only");
        if (! withUserEngines)
        {
            for (const auto& id : userEngines)
                ASSERT_TRUE (processor->getCustomEngineManager()->deleteEngine (id));
            editor->getCreateHosting().getCreateDock()->refreshFromSession();
        }
        walk (pages[0]);
        const auto glyphs = uitest::paintAndRecordGlyphs (*panel);
        const auto h = headerControls (*panel);
        expectFiltersReadable (*panel, h, firstView(), glyphs, shownCards ("engine-card:"));

        // A grid of several pages shows its number whole between its arrows.
        if (panel->getEnginesPage().getEnginePageCount() > 1)
        {
            ASSERT_FALSE (h.previous.isEmpty());
            ASSERT_FALSE (h.next.isEmpty());
            EXPECT_TRUE (firstView().contains (h.previous.getUnion (h.next)));
            const R between { h.previous.getRight(), h.previous.getY(), h.next.getX() - h.previous.getRight(),
                              h.previous.getHeight() };
            const auto numberGlyphs = glyphsIn (glyphs, between);
            EXPECT_TRUE (uitest::glyphsSpell (numberGlyphs, "PAGE 1/" + juce::String (panel->getEnginesPage().getEnginePageCount())));
            for (const auto& g : numberGlyphs)
                EXPECT_TRUE (between.toFloat().contains (g.bounds)) << g.bounds.toString();
        }
    }
}

TEST_P (CreateDockedLibraryAtEveryScale, AnOpenAssetGroupShowsItsPageNumberAndOffersItsFilters)
{
    walk (pages[3]); // Assets > Knobs: a factory group of several pages
    const auto glyphs = uitest::paintAndRecordGlyphs (*panel);
    const auto h = headerControls (*panel);
    ASSERT_FALSE (h.previous.isEmpty());
    const R between { h.previous.getRight(), h.previous.getY(), h.next.getX() - h.previous.getRight(), h.previous.getHeight() };
    EXPECT_TRUE (uitest::glyphsSpell (glyphsIn (glyphs, between), "PAGE 1/" + juce::String (panel->getAssetsPage().getAssetPageCount ())));

    // The filters beside the group's title where they fit; else the actions
    // menu carries them, behind its button in the header.
    if (h.chips.size() == 3u)
        expectFiltersReadable (*panel, h, firstView(), glyphs, shownCards ("asset-card:"));
    else
    {
        EXPECT_TRUE (h.chips.empty());
        bool menuShown = false;
        for (auto* child : panel->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                menuShown = menuShown || (b->getTooltip() == "Asset actions" && b->isVisible() && ! b->getBounds().isEmpty());
        EXPECT_TRUE (menuShown);
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedLibraryCards, ::testing::Values ("1.0", "1.5"), editortest::scaleName);
INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedLibraryAtEveryScale,
                          ::testing::Values ("0.8", "0.85", "0.9", "0.95", "0.98", "1.0", "1.5"), editortest::scaleName);
