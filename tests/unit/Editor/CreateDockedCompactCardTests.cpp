// The card that stands in for Create's dock at the smallest scales (the
// dock too low for its pages): it invites to build an engine while none is
// open, and names an open draft and offers to continue it in the Engine
// Builder's own window, where the header and faceplate already show it.

#include "DockedEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/CreateSession.h"
#include "UI/DrawnGlyphs.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"

namespace
{
class CreateDockedCompactCard : public editortest::DockedEditorTest
{
protected:
    marivolute::create::CreateDockPanel& openCompact()
    {
        auto& dock = openDocked();
        EXPECT_TRUE (dock.getOpenEngineBuilderButton().isVisible()) << "the dock shows its pages at this scale";
        return dock;
    }

    static bool draws (marivolute::create::CreateDockPanel& dock, const juce::String& text)
    {
        return uitest::glyphsSpell (uitest::paintAndRecordGlyphs (dock), text);
    }
};
} // namespace

TEST_P (CreateDockedCompactCard, AnOpenDraftIsNamedAndOfferedToContinue)
{
    auto& dock = openCompact();
    auto& session = *editor->getCreateHosting().getCreateSession();
    auto& button = dock.getOpenEngineBuilderButton();

    // No draft: the invitation to start one, naming the button under it.
    EXPECT_TRUE (draws (dock, "BUILD YOUR OWN ENGINE"));
    EXPECT_TRUE (draws (dock, "Open the Engine Builder to get started."));
    EXPECT_EQ (button.getButtonText(), "Open Engine Builder");

    // A draft open in the header and on the faceplate: the card names it and
    // offers to go on with it, and does not tell the user to get started.
    session.newEngineDraft();
    session.setDraftName ("Glass Choir");
    uitest::pumpPending();
    EXPECT_TRUE (dock.getOpenEngineBuilderButton().isVisible());
    EXPECT_TRUE (draws (dock, "Glass Choir"));
    EXPECT_FALSE (draws (dock, "get started"));
    EXPECT_TRUE (button.getButtonText().startsWith ("Continue")) << button.getButtonText();

    // The name follows the draft; its click still opens the window.
    session.setDraftName ("Slow Shimmer");
    uitest::pumpPending();
    EXPECT_TRUE (draws (dock, "Slow Shimmer"));
    int opened = 0;
    dock.onDetachRequested = [&opened] { ++opened; };
    button.onClick();
    EXPECT_EQ (opened, 1);

    // Back to the library: the invitation again.
    session.closeAllDrafts();
    uitest::pumpPending();
    EXPECT_TRUE (draws (dock, "BUILD YOUR OWN ENGINE"));
    EXPECT_EQ (button.getButtonText(), "Open Engine Builder");
}

TEST_P (CreateDockedCompactCard, AWordAfterASaveCoversTheCardsTextWholeOrNotAtAll)
{
    auto& dock = openCompact();
    auto& session = *editor->getCreateHosting().getCreateSession();
    session.newEngineDraft();
    session.setDraftName ("Glass Choir");
    uitest::pumpPending();

    dock.showSavedNotice ("Saved to your library");
    auto& notice = dock.getSavedNotice();
    ASSERT_TRUE (notice.isVisible());
    const auto over = notice.getBounds().toFloat();
    ASSERT_FALSE (over.isEmpty());

    // What the card draws beneath the word: no line half hidden under it.
    notice.setVisible (false);
    const auto beneath = uitest::paintAndRecordGlyphs (dock);
    for (const auto& g : beneath)
        EXPECT_TRUE (! over.intersects (g.bounds) || over.contains (g.bounds))
            << "a glyph at " << g.bounds.toString() << " half under the word at " << over.toString();
}

// The card stands in for the whole library: the header offers no library
// tabs that would all lead to it, beside the faceplate or over it.
TEST_P (CreateDockedCompactCard, TheHeaderOffersNoLibraryTabsThatAllLeadToTheCard)
{
    openCompact();
    auto* header = &editortest::headerOf (*editor);
    ASSERT_NE (header, nullptr);
    const auto libraryTabsShown = [header]
    {
        int shown = 0;
        for (auto* c : header->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && c->isVisible()
                && juce::StringArray { "Engines library", "Assets library", "Core library" }.contains (b->getTitle()))
                ++shown;
        return shown;
    };
    EXPECT_EQ (libraryTabsShown(), 0);

    ASSERT_TRUE (narrowToOverlay()) << editor->getWidth();
    EXPECT_EQ (libraryTabsShown(), 0) << "over the faceplate";
    const auto glyphs = uitest::paintAndRecordGlyphs (*header);
    for (const char* tab : { "ENGINES", "ASSETS", "CORES" })
        EXPECT_FALSE (uitest::glyphsSpell (glyphs, tab)) << tab;
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedCompactCard, ::testing::Values ("0.5", "0.75"), editortest::scaleName);
