// The editor as the faceplate Create's hosting reaches: the selection
// targets it hands out, the surface its bug report names, one layout pass
// and one repaint per visual notice, and the detached window closed right
// after a save in its own header, over and over, at three scales.

#include "DockedEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Dock/CreateSelectionOverlay.h"
#include "Create/Model/CreateSession.h"
#include "Editor/CreateHosting/DetachedCreateWindow.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using editortest::EditorTest;

namespace
{
/** Stands in for a component's cached image to count its repaints: of all
    of it (its own repaint) and of a part (a child's). It paints nothing:
    take it away before painting. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++whole, true; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++parts, true; }
    void releaseResources() override {}

    int whole = 0, parts = 0;
};

juce::Button* tabTitled (juce::Component& header, const juce::String& title)
{
    return editortest::findChildButton (header, [&title] (juce::Button& b) { return b.getTitle() == title; });
}
} // namespace

TEST_F (EditorTest, FaceplatePortHandsOutTheControlsWithTheVisualsFlags)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    auto& faceplate = e.getCreateHosting().getFaceplate();
    auto visual = faceplate.shownVisual();
    visual.mix_control_hidden = true;
    visual.rate_control_locked = true;
    faceplate.showVisual (visual);

    const auto found = faceplate.selectionTargets();
    juce::StringArray ids;
    for (const auto& t : found.targets)
        ids.add (t.id + (t.hidden ? "/h" : "") + (t.locked ? "/l" : ""));
    EXPECT_EQ (ids.joinIntoString (" "), "rate/l depth offset width color mix/h hq background");
    EXPECT_EQ (found.targets.back().currentBounds(), e.getFaceplateBounds());
    EXPECT_EQ (faceplate.faceplateBounds().drawn, e.getFaceplateBounds());

    // Each control, then its readout (the core switch's caption), by id.
    ASSERT_EQ (found.parts.size(), 14u);
    EXPECT_EQ (found.parts[0].second->getComponentID(), "Rate");
    EXPECT_EQ (found.parts[12].first, "hq");
    EXPECT_EQ (faceplate.readoutText ("depth"), editortest::faceplateReadout (e, 1).getText());
    EXPECT_EQ (faceplate.readoutText ("hq"), "");
}

TEST_F (EditorTest, DiagnosticsNameTheCreateSurfaceShowing)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    EXPECT_TRUE (e.buildDiagnosticsText().contains ("\nCurrent surface: main plugin\n"));
    e.toggleCreate();
    EXPECT_TRUE (e.buildDiagnosticsText().contains ("\nCurrent surface: engine builder beta docked\n"));
    EXPECT_TRUE (e.buildDiagnosticsText().contains ("opened: docked"));
}

TEST_F (EditorTest, AVisualNoticeLaysTheFaceplateOutOnceAndRepaintsItOnce)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    e.setVisible (true); // hidden components take no repaint
    e.toggleCreate();
    auto& hosting = e.getCreateHosting();
    auto& session = *hosting.getCreateSession();
    session.newEngineDraft();
    session.setDraftName ("Glass Choir");
    uitest::pumpPending();
    auto* overlay = hosting.getSelectionOverlay();
    ASSERT_TRUE (overlay->isVisible());

    // The overlay repaints when it takes the targets, and at nothing else
    // a visual notice does.
    auto visual = session.getActiveDraft()->visual;
    visual.rate_control_locked = true;
    auto* editorRepaints = new RepaintCounter();
    auto* targetRefreshes = new RepaintCounter();
    e.setCachedComponentImage (editorRepaints);
    overlay->setCachedComponentImage (targetRefreshes);
    editorRepaints->whole = targetRefreshes->whole = 0; // taking them in repaints once
    session.onVisualChanged (visual);
    const int repaints = editorRepaints->whole, refreshes = targetRefreshes->whole;
    e.setCachedComponentImage (nullptr);
    overlay->setCachedComponentImage (nullptr);

    EXPECT_EQ (refreshes, 1);
    EXPECT_EQ (repaints, 1);
    EXPECT_TRUE (overlay->getTargets().front().locked);
}

//==============================================================================
namespace
{
class DetachedWindowAfterASave : public editortest::DockedEditorTest
{
};
} // namespace

// Open Create, move it into its window, save a new draft with the window
// header's Save and close it with its Close: the close runs inside the
// header's click, and the window and its header go only once that click
// is over.
TEST_P (DetachedWindowAfterASave, ClosesAHundredTimes)
{
    UITEST_REQUIRE_DISPLAY();
    openDocked();
    auto& hosting = editor->getCreateHosting();
    hosting.closeCreate();

    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE (round);
        editor->toggleCreate();
        ASSERT_TRUE (hosting.isCreateDocked());
        hosting.detachCreateWindow();
        auto* window = hosting.getDetachedCreateWindow();
        ASSERT_NE (window, nullptr);
        ASSERT_NE (window->getHeader(), nullptr);
        juce::Component::SafePointer<juce::Component> gone (window);

        auto& session = *hosting.getCreateSession();
        session.newEngineDraft();
        session.setDraftName ("Window Save " + juce::String (round));
        session.setTwoCoreEngine (false);
        uitest::pumpPending();

        auto* save = tabTitled (*window->getHeader(), "Save engine draft");
        ASSERT_NE (save, nullptr);
        save->triggerClick();
        uitest::pumpPending();
        ASSERT_FALSE (session.hasUnsavedChanges()) << "the save failed";

        auto* close = tabTitled (*window->getHeader(), "Close Create");
        ASSERT_NE (close, nullptr);
        close->triggerClick();
        uitest::pumpPending();
        ASSERT_FALSE (hosting.isCreateOpen());
        EXPECT_EQ (hosting.getCreateDialogs().getNumOpen(), 0);
        EXPECT_EQ (gone, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, DetachedWindowAfterASave, ::testing::Values ("0.75", "1.0", "1.5"), editortest::scaleName);
