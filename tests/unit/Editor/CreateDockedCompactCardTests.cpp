// The card that stands in for Create's dock at the smallest scales (the
// dock too low for its pages): it invites to build an engine while none is
// open, and names an open draft and offers to continue it in the Engine
// Builder's own window, where the header and faceplate already show it.

#include "DockedEditorFixture.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/CreateSession.h"
#include "UI/DrawnGlyphs.h"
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
    auto& session = *editor->getCreateSession();
    auto& button = dock.getOpenEngineBuilderButton();

    // No draft: the invitation to start one.
    EXPECT_TRUE (draws (dock, "BUILD YOUR OWN ENGINE"));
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

INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedCompactCard, ::testing::Values ("0.5", "0.75"), editortest::scaleName);
