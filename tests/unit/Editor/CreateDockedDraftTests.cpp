// A draft's guided setup as the docked editor shows it after the flask
// button, at the scales it opens at: each page's choice right under its
// heading and inside the dock's first view, the guided tour's highlight on
// the controls of the step it explains (scrolled above its card), the size
// page's shown choice taken by Next, and Create's Save and Close kept
// when the dock covers the faceplate.

#include "DockedEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Dock/CreateTutorialOverlay.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/CreateTutorialStep.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/SetupLayout.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "Editor/CreateHosting/CreateHostRules.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <limits>

using marivolute::create::CreateEnginePanel;
namespace mc = marivolute::create;
namespace ch = marivolute::createhost;

namespace
{
using R = juce::Rectangle<int>;

/** The panel's shown children with a size. */
std::vector<juce::Component*> shownChildren (CreateEnginePanel& panel)
{
    std::vector<juce::Component*> shown;
    for (auto* c : panel.getChildren())
        if (c->isVisible() && ! c->getBounds().isEmpty())
            shown.push_back (c);
    return shown;
}

juce::Button* buttonCaptioned (juce::Component& parent, const juce::String& text)
{
    for (auto* c : parent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && (b->getButtonText() == text || b->getName() == text))
            return b;
    return nullptr;
}

/** A header tab by its accessible title. */
juce::Button* tabTitled (juce::Component& header, const juce::String& title)
{
    for (auto* c : header.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getTitle() == title)
            return b;
    return nullptr;
}

/** The docked editor at a forced UI scale, Create opened by the flask
    button on a new draft. */
class CreateDockedDraft : public editortest::DockedEditorTest
{
protected:
    CreateEnginePanel& openDraft()
    {
        auto& panel = openDocked().getEnginePanel();
        editor->getCreateHosting().getCreateSession()->newEngineDraft();
        uitest::pumpPending();
        return panel;
    }

    /** The part of the panel the dock's viewport shows before any scroll. */
    R firstView (CreateEnginePanel& panel)
    {
        auto& viewport = editor->getCreateHosting().getCreateDock()->getBodyViewport();
        return panel.getLocalArea (&viewport, viewport.getLocalBounds()).getIntersection (panel.getLocalBounds());
    }

    /** The empty band between the page's heading (its title and blurb) and
        the first control under it. */
    static int bandUnderHeading (CreateEnginePanel& panel, int step)
    {
        const auto frame = mc::computeSetupFrame (panel.getLocalBounds(), step);
        const int headingBottom = frame.page.getY() + 44;
        int top = std::numeric_limits<int>::max();
        for (auto* c : shownChildren (panel))
            if (c->getY() >= headingBottom)
                top = juce::jmin (top, c->getY());
        return top == std::numeric_limits<int>::max() ? -1 : top - headingBottom;
    }
};
} // namespace

TEST_P (CreateDockedDraft, EachSetupPageShowsItsChoiceUnderItsHeadingInTheFirstView)
{
    auto& panel = openDraft();
    ASSERT_TRUE (panel.isShowing() || panel.getWidth() > 0);
    auto& session = *editor->getCreateHosting().getCreateSession();

    struct Page
    {
        const char* name;
        int step;
        std::function<void()> walk;
        std::vector<juce::String> choice; // captions of the controls that must show whole
    };
    const std::vector<Page> pages {
        { "one sound or two", 0, [] {}, { "One Core", "Two Cores" } },
        { "the sound", 0, [&] { panel.getSetupPage().chooseCoreCount (true); }, {} },
        { "the panel size", 0,
          [&]
          {
              for (int slot = 0; slot < 2; ++slot)
                  panel.getSetupPage().getSlotCoreChooser().applySlotCoreChoice (slot, 100 + session.getLaneCore (slot));
              panel.getSetupPage().advanceSetup ();
          },
          {} },
        { "visual parts", 1, [&] { panel.getSetupPage().setSetupStep (1); }, { "Panels", "Knobs", "Switches" } },
        { "details", 2, [&] { panel.getSetupPage().setSetupStep (2); }, {} },
    };

    for (const auto& page : pages)
    {
        SCOPED_TRACE (page.name);
        page.walk();
        uitest::pumpPending();

        const int band = bandUnderHeading (panel, page.step);
        EXPECT_GE (band, 0);
        EXPECT_LE (band, 48);

        const auto view = firstView (panel);
        for (const auto& caption : page.choice)
        {
            auto* b = buttonCaptioned (panel, caption);
            ASSERT_NE (b, nullptr) << caption;
            EXPECT_TRUE (b->isVisible()) << caption;
            EXPECT_TRUE (view.contains (b->getBounds())) << caption << " at " << b->getBounds().toString()
                                                          << " outside " << view.toString();
        }
    }
}

TEST_P (CreateDockedDraft, TheSizePageTakesTheSizeItShowsSelected)
{
    auto& panel = openDraft();
    auto& session = *editor->getCreateHosting().getCreateSession();
    panel.getSetupPage().chooseCoreCount (false);
    panel.getSetupPage().getSlotCoreChooser().applySlotCoreChoice (0, 100 + session.getLaneCore (0));
    auto* next = buttonCaptioned (panel, "Next");
    ASSERT_NE (next, nullptr);
    ASSERT_TRUE (next->isEnabled()) << "the sound is chosen";
    next->triggerClick();
    uitest::pumpPending();

    // The size page, its draft's size shown selected: Next goes on without a
    // click on that card, to the panel art.
    auto* shownSize = buttonCaptioned (panel, mc::getCanvasProfile (0)->label);
    ASSERT_NE (shownSize, nullptr);
    ASSERT_TRUE (shownSize->isVisible());
    EXPECT_TRUE (shownSize->getToggleState());
    EXPECT_TRUE (next->isEnabled()) << next->getTooltip();
    next->triggerClick();
    uitest::pumpPending();
    EXPECT_EQ (buttonCaptioned (panel, "Choose Size"), nullptr) << "the panel art page asks for no size first";
    auto* import = buttonCaptioned (panel, "Import Panel");
    ASSERT_NE (import, nullptr);
    EXPECT_TRUE (import->isVisible());
}

TEST_P (CreateDockedDraft, TheTourHighlightsTheControlsOfTheStepItExplains)
{
    auto& panel = openDraft();
    auto& dock = *editor->getCreateHosting().getCreateDock();
    auto& tour = dock.getTutorialOverlay();
    panel.getSetupPage().chooseCoreCount (true);
    dock.startGuidedTour();
    uitest::pumpPending();

    struct Case
    {
        const char* id;
        std::vector<juce::String> controls; // captions, else the text editors of the step
    };
    const Case cases[] = {
        { "base_panel_import", {} },
        { "assets_required", { "Panels", "Knobs", "Switches", "Slider Thumb", "Mix Knob", "Thumbnails" } },
        { "profile_fields", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const int index = mc::CreateTutorialStep::findIndex (c.id);
        ASSERT_GE (index, 0);
        tour.goToStep (index);
        uitest::pumpPending();
        ASSERT_TRUE (tour.isActive());

        // What the step is about, on the page as it is laid out now.
        R expected;
        const auto unite = [&expected] (const juce::Component& comp)
        { expected = expected.isEmpty() ? comp.getBounds() : expected.getUnion (comp.getBounds()); };
        for (auto* child : shownChildren (panel))
        {
            if (juce::String (c.id) == "profile_fields")
            {
                if (auto* editorChild = dynamic_cast<juce::TextEditor*> (child); editorChild != nullptr && child->getY() > 150)
                    unite (*child);
            }
            else if (juce::String (c.id) == "base_panel_import")
            {
                // Its caption asks for a size first while none is chosen.
                if (auto* b = dynamic_cast<juce::Button*> (child);
                    b != nullptr && (b->getButtonText() == "Import Base" || b->getButtonText() == "Choose Size"))
                    unite (*child);
            }
            else if (auto* b = dynamic_cast<juce::Button*> (child);
                     b != nullptr && std::find (c.controls.begin(), c.controls.end(), b->getButtonText()) != c.controls.end())
            {
                unite (*child);
            }
        }
        ASSERT_FALSE (expected.isEmpty());
        EXPECT_EQ (tour.getTargetBounds(), tour.getLocalArea (&panel, expected));

        // Scrolled into the part of the body the tour's card leaves, its
        // top first.
        const auto body = tour.getLocalArea (&dock, dock.getBodyViewport().getBounds());
        const auto target = tour.getTargetBounds();
        EXPECT_TRUE (body.contains (target.getTopLeft())) << target.toString() << " body " << body.toString();
        EXPECT_FALSE (tour.getCardBounds().contains (target.getTopLeft()));

        // Never the name row over the step bar, nor a step chip.
        for (auto* child : shownChildren (panel))
            if (dynamic_cast<juce::TextEditor*> (child) != nullptr && child->getY() < 100)
            {
                EXPECT_FALSE (tour.getTargetBounds().intersects (tour.getLocalArea (&panel, child->getBounds())))
                    << "over the name field";
            }
    }
}

TEST_P (CreateDockedDraft, TheBreadcrumbAndTheFaceplateShowTheCoreOfTheStepShown)
{
    auto& panel = openDraft();
    auto& session = *editor->getCreateHosting().getCreateSession();
    panel.getSetupPage().chooseCoreCount (true);
    for (int slot = 0; slot < 2; ++slot)
        panel.getSetupPage().getSlotCoreChooser().applySlotCoreChoice (slot, 100 + session.getLaneCore (slot));
    uitest::pumpPending();
    ASSERT_TRUE (session.getHqAudition()) << "the sound chosen last is heard";

    // Next, page by page: the size is the panel's, shown as Core 1 shows it;
    // each panel's art page shows and names its own core.
    struct Step
    {
        const char* page;
        const char* core;
    };
    const Step steps[] = { { "the panel size", "Core 1" }, { "the Core 1 panel", "Core 1" }, { "the Core 2 panel", "Core 2" } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.page);
        panel.getSetupPage().advanceSetup ();
        uitest::pumpPending();
        const bool core2 = juce::String (step.core) == "Core 2";
        EXPECT_TRUE (ch::sessionBreadcrumb (session).subtitle.endsWith (step.core)) << ch::sessionBreadcrumb (session).subtitle;
        EXPECT_EQ (session.getHqAudition(), core2);
        // The faceplate's lit state follows the processor's HQ switch.
        EXPECT_EQ (param ("hq").getValue() > 0.5f, core2);
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedDraft, ::testing::Values ("1.0", "1.5"), editortest::scaleName);

//==============================================================================
namespace
{
class CreateOverlayDraft : public editortest::EditorTest
{
};
} // namespace

TEST_F (CreateOverlayDraft, ADraftOverTheFaceplateKeepsItsNameSaveAndClose)
{
    // Before loading ends the width alone decides where the dock goes.
    auto& e = openEditor();
    e.getCreateHosting().openCreate();
    e.getCreateHosting().getCreateSession()->newEngineDraft();
    e.getCreateHosting().getCreateSession()->setDraftName ("Glass Choir");
    uitest::pumpPending();
    // The host window dragged narrower by the dock's width once the draft
    // shows (its reskin takes the docked width again, as in the plug-in).
    e.setSize (e.getWidth() - e.getCreateHosting().getDockWidth(), e.getHeight());
    ASSERT_TRUE (e.getCreateHosting().isCreateOverlayMode()) << e.getWidth();

    auto& dock = *e.getCreateHosting().getCreateDock();
    auto* header = &editortest::headerOf (e);
    ASSERT_NE (header, nullptr);
    const auto section = header->getFaceplateSectionBounds().getSmallestIntegerContainer();
    // Create's part of the header stands over the dock.
    EXPECT_LE (section.getRight(), dock.getX());
    EXPECT_LE (editortest::drawerOf (e).getRight(), dock.getX());

    for (const char* name : { "Save engine draft", "Close Create" })
    {
        SCOPED_TRACE (name);
        auto* tab = tabTitled (*header, name);
        ASSERT_NE (tab, nullptr);
        EXPECT_TRUE (tab->isVisible());
        const auto r = e.getLocalArea (header, tab->getBounds());
        EXPECT_FALSE (r.isEmpty());
        EXPECT_TRUE (e.getLocalBounds().contains (r)) << r.toString();
        EXPECT_GE (r.getX(), dock.getX());
    }
    EXPECT_TRUE (tabTitled (*header, "Save engine draft")->isEnabled()) << "an unsaved draft can be saved";
}

//==============================================================================
// The panel art cards of a two-core draft at each scale Create opens at:
// docked where the dock has room for its pages, else in the builder's own
// window. Each card paints its title, what a panel may be and its
// status whole, never cut short with dots.
namespace
{
class CreateDraftArtCards : public CreateDockedDraft
{
};
} // namespace

TEST_P (CreateDraftArtCards, EachCardShowsItsWholeText)
{
    if (! openWherePagesShow())
        GTEST_SKIP() << "needs an X display for the builder's window";
    ASSERT_TRUE (editor->getCreateHosting().getCreateDock()->getBodyViewport().isVisible()) << "the dock shows its pages";
    auto& panel = editor->getCreateHosting().getCreateDock()->getEnginePanel();
    auto& session = *editor->getCreateHosting().getCreateSession();
    session.newEngineDraft();
    panel.getSetupPage().chooseCoreCount (true);
    for (int slot = 0; slot < 2; ++slot)
        panel.getSetupPage().getSlotCoreChooser().applySlotCoreChoice (slot, 100 + session.getLaneCore (slot));
    panel.getSetupPage().advanceSetup(); // the panel size, shown selected
    uitest::pumpPending();

    const auto size = mc::getCanvasProfile (0);
    ASSERT_NE (size, nullptr);
    const juce::String sizeText = juce::String (size->width) + " x " + juce::String (size->height);
    struct Card
    {
        const char* title;
        juce::String description;
    };
    const Card cards[] = { { "Core 1 Panel", "PNG or JPEG panel, " + sizeText + " or fitted to it." },
                           { "Core 2 Panel", "Light-on artwork for the second core, canvas size or fitted to it." } };
    for (const auto& card : cards)
    {
        SCOPED_TRACE (card.title);
        panel.getSetupPage().advanceSetup();
        uitest::pumpPending();
        const auto glyphs = uitest::paintAndRecordGlyphs (panel);
        for (const auto& text : { juce::String (card.title), card.description, juce::String ("Polish / Factory base") })
            EXPECT_TRUE (uitest::glyphsSpell (glyphs, text)) << "not drawn whole: " << text;
        EXPECT_FALSE (uitest::glyphsSpell (glyphs, "...")) << "a text cut short";
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateDraftArtCards, ::testing::Values ("0.75", "1.0", "1.5"), editortest::scaleName);

//==============================================================================
// Create over the faceplate (the editor narrowed by the dock's width) at
// each scale: the header keeps the drawer's Create button and Create's
// Close, and leaves a control out rather than cut it to a fragment.
namespace
{
class CreateOverlayAtEachScale : public editortest::DockedEditorTest
{
};
} // namespace

TEST_P (CreateOverlayAtEachScale, TheHeaderKeepsCreateAndCloseAndCutsNothingToAFragment)
{
    auto& dock = openDocked();
    ASSERT_TRUE (narrowToOverlay()) << editor->getWidth();
    auto* header = &editortest::headerOf (*editor);
    ASSERT_NE (header, nullptr);
    auto& drawer = editortest::drawerOf (*editor);
    const auto inEditor = [this] (juce::Component& c)
    { return editor->getLocalArea (c.getParentComponent(), c.getBounds()); };

    // The Create button, on the header's left, clear of the dock's tabs.
    ASSERT_TRUE (drawer.isVisible());
    ASSERT_TRUE (drawer.createButton.isVisible());
    const auto create = inEditor (drawer.createButton);
    EXPECT_FALSE (create.isEmpty());
    EXPECT_TRUE (editor->getLocalBounds().contains (create)) << create.toString();

    // Close, where a click reaches it, and the click closes Create.
    auto* close = tabTitled (*header, "Close Create");
    ASSERT_NE (close, nullptr);
    ASSERT_TRUE (close->isVisible());
    const auto closeArea = inEditor (*close);
    EXPECT_FALSE (closeArea.isEmpty());
    EXPECT_TRUE (editor->getLocalBounds().contains (closeArea)) << closeArea.toString();
    EXPECT_FALSE (closeArea.intersects (create));
    EXPECT_GE (closeArea.getX(), inEditor (drawer).getRight()) << "Close under the drawer";

    // Every text of the header whole: no control shrunk to "..." or a letter.
    const auto glyphs = uitest::paintAndRecordGlyphs (*header);
    EXPECT_FALSE (uitest::glyphsSpell (glyphs, "...")) << "a text in the header cut short";
    for (auto* c : header->getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (c); box != nullptr && box->isVisible() && ! box->getBounds().isEmpty())
            EXPECT_TRUE (uitest::glyphsSpell (glyphs, box->getText())) << "the box shows part of \"" << box->getText() << "\"";
    EXPECT_TRUE (dock.isVisible());

    close->triggerClick();
    uitest::pumpPending();
    EXPECT_FALSE (editor->getCreateHosting().isCreateOpen());
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateOverlayAtEachScale, ::testing::Values ("0.5", "0.75", "1.0", "1.5"), editortest::scaleName);
