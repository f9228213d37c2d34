// The journeys a new user takes through Create, by clicks in the docked
// editor at the scales it shows its library at: each ends where the user
// meant, with no dead end left behind.

#include "DockedEditorFixture.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/DraftReview.h"
#include "Create/Model/EngineDraftJson.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/CoreDetail.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CoreFamilies.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Dock/CreateTutorialOverlay.h"
#include "Create/Model/CreateTutorialStep.h"
#include "Create/Workspace/SetupFlow.h"
#include "Create/Workspace/SetupReview.h"
#include "Create/Workspace/SlotCoreChooser.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "Create/Workspace/WorkspaceFileChooser.h"
#include "Engines/AssetSets.h"
#include "ImageFixtures.h"

#include <optional>
#include <typeinfo>
#include "Create/Workspace/WorkspaceMessageBoxes.h"
#include "Editor/CreateHosting/DetachedCreateWindow.h"
#include "Editor/EngineSelectorMenu.h"
#include "Engines/CustomEngineManager.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using marivolute::create::CreateEnginePanel;

namespace
{
double relativeLuminance (juce::Colour c)
{
    auto lin = [] (juce::uint8 v)
    {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin (c.getRed()) + 0.7152 * lin (c.getGreen()) + 0.0722 * lin (c.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const double la = relativeLuminance (a), lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The pixels a component paints for its text: where its own picture with
    the text differs from the same without it (plates and boxes cancel). */
std::vector<juce::Point<int>> textPixels (juce::Label& label)
{
    const auto text = label.getText();
    const auto with = label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
    label.setText ({}, juce::dontSendNotification);
    const auto without = label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
    label.setText (text, juce::dontSendNotification);
    std::vector<juce::Point<int>> pixels;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
            if (std::abs ((int) a.getAlpha() - (int) b.getAlpha()) + std::abs ((int) a.getRed() - (int) b.getRed())
                    + std::abs ((int) a.getGreen() - (int) b.getGreen()) + std::abs ((int) a.getBlue() - (int) b.getBlue())
                > 120)
                pixels.push_back ({ x, y });
        }
    return pixels;
}

/** The tenth percentile of values (the worst tenth's best). */
double lowTenth (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[values.size() / 10];
}

class CreateJourneys : public editortest::DockedEditorTest
{
protected:
    // The journeys go where a user's clicks go, which at 0.75 is the Engine
    // Builder's own window: without a display there is none to open.
    void SetUp() override
    {
        editortest::DockedEditorTest::SetUp();
        UITEST_REQUIRE_DISPLAY();
    }

    /** Create opened as the user opens it: docked, and where the dock is
        too small for its pages (0.75), on into the Engine Builder window
        its card offers. */
    CreateEnginePanel& openLibrary()
    {
        auto& dock = openDocked();
        if (dock.getOpenEngineBuilderButton().isVisible())
        {
            press (dock.getOpenEngineBuilderButton());
            EXPECT_NE (editor->getCreateHosting().getDetachedCreateWindow(), nullptr);
        }
        auto& panel = editor->getCreateHosting().getCreateDock()->getEnginePanel();
        // The pointer stays off the pages (a card under it retitles the header).
        panel.getContext().mousePosition = [] { return juce::Point<int> { -100, -100 }; };
        return panel;
    }

    /** What a click at a point of a window reaches, as the window's own
        dispatch finds it (children front to back, their hit tests). */
    static juce::Component* componentAt (juce::Component& window, juce::Point<int> at)
    {
        for (int i = window.getNumChildComponents(); --i >= 0;)
        {
            auto* child = window.getChildComponent (i);
            if (auto* hit = child->getComponentAt (child->getLocalPoint (&window, at)))
                return hit;
        }
        return &window;
    }

    /** The page's BACK, as the user's click on it. */
    static void back (CreateEnginePanel& panel)
    {
        ASSERT_FALSE (panel.getFrame().getBackButtonBounds().isEmpty());
        clickAt (panel, panel.getFrame().getBackButtonBounds().getCentre());
    }

    /** True where the component and every parent of it below its window
        (the editor, or the Engine Builder's window) are visible. */
    static bool shown (juce::Component& component)
    {
        for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return true;
    }

    /** The card's hit id of a library engine on the Engines page. */
    static juce::String engineCard (CreateEnginePanel& panel, const juce::Uuid& id)
    {
        const auto visible = panel.getEnginesPage().getVisibleEngineIndices();
        for (size_t i = 0; i < visible.size(); ++i)
            if (panel.getEnginesPage().getItems()[(size_t) visible[i]].id == id)
                return "engine-card:" + juce::String ((int) i);
        return {};
    }

    /** Presses the button of the box the panel shows, as the user's click. */
    static void answerBox (CreateEnginePanel& panel, const juce::String& buttonText)
    {
        auto* box = panel.getContext().boxes.getCurrentBox();
        ASSERT_NE (box, nullptr);
        auto* button = marivolute::create::findAlertButton (*box, buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        button->triggerClick();
        uitest::pumpPending();
    }

    static juce::StringArray selectorItems (EngineSelectorComboBox& combo)
    {
        juce::StringArray texts;
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (combo.getItemText (i));
        return texts;
    }

    /** A press on a button as the user's: the dock scrolls it into view when
        it lies below the fold, and the click at its centre must reach it
        (not a card, the tour's overlay or another control over it). */
    void press (juce::Button& button)
    {
        ASSERT_TRUE (shown (button)) << button.getButtonText();
        if (auto* viewport = button.findParentComponentOfClass<juce::Viewport>())
        {
            const auto inContent = viewport->getViewedComponent()->getLocalArea (&button, button.getLocalBounds());
            if (! viewport->getViewArea().contains (inContent))
                viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, inContent.getY() - 8));
        }
        auto* window = button.getTopLevelComponent();
        const auto at = window->getLocalPoint (&button, button.getLocalBounds().getCentre());
        auto* hit = componentAt (*window, at);
        ASSERT_EQ (hit, &button) << button.getButtonText() << " is covered by " << typeid (*hit).name() << " "
                                 << hit->getName() << " " << hit->getBounds().toString();
        ASSERT_TRUE (button.isEnabled()) << button.getButtonText() << ": " << button.getTooltip();
        button.triggerClick();
        uitest::pumpPending();
    }

    /** A photo as busy as they come: blocks of white, black, saturated and
        mid tones with thin stripes across, so that any text colour meets a
        backdrop like itself somewhere. */
    juce::File writeBusyPhoto (int w, int h)
    {
        juce::Image photo (juce::Image::RGB, w, h, true);
        const juce::Colour tones[] = { juce::Colours::white, juce::Colours::black, juce::Colour (0xffe8d44d),
                                       juce::Colour (0xff9dbd78), juce::Colour (0xff7f7f7f), juce::Colour (0xffc0392b),
                                       juce::Colour (0xff2e86c1), juce::Colour (0xfff5f5dc) };
        {
            juce::Graphics g (photo);
            for (int y = 0; y < h; y += 45)
                for (int x = 0; x < w; x += 45)
                {
                    g.setColour (tones[(size_t) ((x / 45 * 3 + y / 45 * 5) % 8)]);
                    g.fillRect (x, y, 45, 45);
                }
            for (int x = 0; x < w; x += 14)
            {
                g.setColour (tones[(size_t) ((x / 14) % 8)].withAlpha (0.7f));
                g.fillRect (x, 0, 3, h);
            }
        }
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.9f);
        EXPECT_TRUE (jpeg.writeImageToStream (photo, out));
        return imagefixtures::write (folders.home().getChildFile ("busy photo.jpg"), out.getMemoryBlock());
    }

    /** Next on the walk, pressed until the setup stands at step (bounded). */
    void nextUntilStep (CreateEnginePanel& panel, int step)
    {
        auto& context = panel.getContext();
        auto& setup = panel.getSetupPage().getControls();
        for (int i = 0; i < 8 && context.view.setupStep < step; ++i)
            press (setup.nextStepButton);
        ASSERT_EQ (context.view.setupStep, step) << setup.nextStepButton.getTooltip();
    }

    /** A new engine from a photo, by the walk's clicks: Two Cores, their
        recipes, the 4:3 size, the photo imported and fitted as both cores'
        panels, saved. */
    void buildEngineFromPhoto (CreateEnginePanel& panel, const juce::String& name)
    {
        using namespace marivolute::create;
        auto& context = panel.getContext();
        auto& setup = panel.getSetupPage().getControls();
        auto& session = *editor->getCreateHosting().getCreateSession();
        editor->getCreateHosting().onLibraryEngines();
        uitest::pumpPending();
        press (panel.getFrame().getActions().newEngineButton);
        ASSERT_NE (session.getActiveDraft(), nullptr);
        session.setDraftName (name);
        press (setup.coreCountButtons[1]);
        for (int slot = 0; slot < 2; ++slot)
        {
            auto& recipes = panel.getSetupPage().getSlotCoreChooser().getControls (slot).menu;
            ASSERT_GT (recipes.getNumItems(), 1);
            recipes.setSelectedItemIndex (1, juce::sendNotificationSync); // a choice from its dropdown
            uitest::pumpPending();
        }
        press (setup.nextStepButton);
        ASSERT_EQ (context.view.setupSubStep, choosePanelSize);
        for (int i = 0; i < canvasProfileCount; ++i)
            if (getCanvasProfile (i)->width == 1200 && getCanvasProfile (i)->height == 900)
                press (setup.canvasProfileButtons[i]);
        ASSERT_EQ (session.getActiveDraft()->visual.canvas_width, 1200);
        press (setup.nextStepButton);
        ASSERT_EQ (context.view.setupSubStep, importPanelArt);

        // The chooser answers with the photo; the walk offers a fit, and Fit takes it.
        const auto photo = writeBusyPhoto (2400, 1800);
        juce::String patterns;
        ScopedFileChooserLauncher chooser ([&] (const FileChooserRequest& request, std::unique_ptr<juce::FileChooser>&,
                                                FileChosenCallback done)
                                           {
                                               patterns = request.patterns;
                                               done (photo);
                                           });
        // Both cores' panels: the walk goes from the first to the second.
        for (auto* import : { &setup.importCore1Button, &setup.importCore2Button })
        {
            const bool last = import == &setup.importCore2Button;
            press (*import);
            EXPECT_TRUE (patterns.contains ("*.jpg")) << patterns;
            ASSERT_TRUE (uitest::pumpUntil ([&] { return context.boxes.getCurrentBox() != nullptr; }, 20000));
            answerBox (panel, "Fit");
            ASSERT_TRUE (uitest::pumpUntil ([&] { return ! panel.getAssetsPage().isAssetImportRunning()
                                                         && (last ? context.view.setupStep == 1 : context.view.setupSubStep == importCore2Art); },
                                            20000))
                << (context.boxes.getCurrentBox() != nullptr ? context.boxes.getCurrentBox()->getDescription() : juce::String());
            EXPECT_EQ (context.boxes.getCurrentBox(), nullptr) << "no refusal";
        }

        nextUntilStep (panel, 3);
        press (setup.saveEngineButton);
        ASSERT_FALSE (session.hasUnsavedChanges()) << (context.boxes.getCurrentBox() != nullptr ? context.boxes.getCurrentBox()->getDescription() : juce::String());
    }

    /** The ids of the user's core recipes on disk. */
    static std::vector<UserCoreEntry> userCores()
    {
        return UserCoreLibrary::loadAll();
    }
};

TEST_P (CreateJourneys, DeletingThePlayingEngineHandsTheFaceplateToTheFactoryEngineItNames)
{
    auto* library = processor->getCustomEngineManager();
    const auto doomed = library->createEngine ("Doomed Engine");
    ASSERT_TRUE (library->saveEngine (doomed));
    processor->setActiveEngine (1);

    auto& panel = openLibrary();
    editor->getCreateHosting().onLibraryEngines();
    uitest::pumpPending();
    const auto card = engineCard (panel, doomed);
    ASSERT_TRUE (card.isNotEmpty());
    click (panel, card); // loads it: it plays
    ASSERT_EQ (processor->getCustomEngineId(), doomed);
    const auto fallback = library->getFactoryEngine (processor->getActiveEngineIndex())->name;

    // The profile's actions menu: "Delete Engine...".
    panel.handleActionsMenuResult (18);
    uitest::pumpPending();
    auto* box = panel.getContext().boxes.getCurrentBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getDescription().contains (fallback)) << box->getDescription();
    EXPECT_TRUE (box->getDescription().contains ("\"Doomed Engine\"")) << "the box names what it deletes: " << box->getDescription();
    answerBox (panel, "Delete");

    EXPECT_EQ (library->findEngine (doomed), nullptr);
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    // The faceplate names what plays, and no list offers the deleted engine.
    auto& selector = editortest::selectorOf (*editor);
    EXPECT_EQ (selector.getSelectedId(), factoryEngineSelectorId (library, processor->getActiveEngineIndex()));
    EXPECT_EQ (selector.getText(), fallback);
    EXPECT_FALSE (selectorItems (selector).contains ("Doomed Engine"));
    EXPECT_TRUE (engineCard (panel, doomed).isEmpty());
    for (const auto& item : panel.getEnginesPage().getItems())
        EXPECT_NE (item.name, "Doomed Engine");
}

TEST_P (CreateJourneys, EveryOfferedCanvasIsSavableAndTheReviewSaysWhenThePanelIsDrawnToFit)
{
    auto& panel = openLibrary();
    auto& session = *editor->getCreateHosting().getCreateSession();
    session.newEngineDraft();
    uitest::pumpPending();

    for (int i = 0; i < marivolute::create::canvasProfileCount; ++i)
    {
        const auto& profile = *marivolute::create::getCanvasProfile (i);
        if (profile.custom)
            continue;
        SCOPED_TRACE (profile.label);
        panel.getSetupPage().getControls().canvasProfileButtons[i].triggerClick();
        uitest::pumpPending();
        ASSERT_EQ (session.getActiveDraft()->visual.canvas_width, profile.width);

        const bool misfit = profile.width * 725 != profile.height * 1400;
        const auto review = reviewEngineDraft (session.getActiveDraft());
        for (const auto& row : review.items)
            if (row.key == "backpanels")
            {
                // The supplied panel is never stretched: a canvas it is not
                // made for gets a panel drawn to fit.
                EXPECT_EQ (row.detail.contains ("drawn to fit"), misfit) << row.detail;
                EXPECT_FALSE (row.detail.contains ("stretched")) << row.detail;
                // The review page's row says it too, and still only as advice.
                const auto shown = marivolute::create::reviewRowDetail (row);
                EXPECT_EQ (shown.contains ("drawn to fit"), misfit) << shown;
                EXPECT_EQ (shown.contains ("Supplied artwork selected"), ! misfit) << shown;
                EXPECT_EQ (marivolute::create::reviewRowTitle (row), "Panel artwork / Optional");
            }
        EXPECT_TRUE (review.canSave);
    }
}

TEST_P (CreateJourneys, ADraftSetAsideForTheLibraryComesBackWithEveryChoiceMade)
{
    auto& panel = openLibrary();
    auto& session = *editor->getCreateHosting().getCreateSession();
    auto& context = panel.getContext();
    auto& setup = panel.getSetupPage().getControls();
    session.newEngineDraft();
    uitest::pumpPending();

    // Two Cores, both cores, Next to the size, 4:3: the walk is on the
    // size page with Next open.
    setup.coreCountButtons[1].triggerClick();
    uitest::pumpPending();
    for (int slot = 0; slot < 2; ++slot)
        panel.getSetupPage().getSlotCoreChooser().applySlotCoreChoice (slot, 100 + session.getLaneCore (slot));
    setup.nextStepButton.triggerClick();
    uitest::pumpPending();
    ASSERT_EQ (context.view.setupSubStep, marivolute::create::choosePanelSize);
    int classic = -1;
    for (int i = 0; i < marivolute::create::canvasProfileCount; ++i)
        if (marivolute::create::getCanvasProfile (i)->width == 1200)
            classic = i;
    ASSERT_GE (classic, 0);
    setup.canvasProfileButtons[classic].triggerClick();
    uitest::pumpPending();
    ASSERT_TRUE (setup.nextStepButton.isEnabled());
    const auto before = context.view;

    struct Visit { const char* what; std::function<void()> go; };
    const Visit visits[] = {
        { "engines", [&] { editor->getCreateHosting().onLibraryEngines(); } },
        { "cores", [&] { editor->getCreateHosting().onLibraryCores(); } },
        { "assets, then engines", [&] { editor->getCreateHosting().onLibraryAssets(); uitest::pumpPending(); editor->getCreateHosting().onLibraryEngines(); } },
    };
    for (const auto& visit : visits)
    {
        SCOPED_TRACE (visit.what);
        visit.go();
        uitest::pumpPending();
        ASSERT_EQ (session.getActiveDraft(), nullptr);
        ASSERT_NE (session.getSuspendedDraft(), nullptr);

        // One Back brings the draft back where it was.
        ASSERT_FALSE (panel.getFrame().getBackButtonBounds().isEmpty());
        clickAt (panel, panel.getFrame().getBackButtonBounds().getCentre());
        ASSERT_NE (session.getActiveDraft(), nullptr);
        EXPECT_EQ (session.getActiveDraft()->visual.canvas_width, 1200);
        EXPECT_EQ (context.view.setupStep, before.setupStep);
        EXPECT_EQ (context.view.setupSubStep, before.setupSubStep);
        EXPECT_TRUE (context.view.slotCoreChosen[0] && context.view.slotCoreChosen[1]);
        EXPECT_TRUE (panel.getSetupPage().getFlags().coreCountChosen);
        EXPECT_TRUE (panel.getSetupPage().getFlags().canvasChosen);
        EXPECT_TRUE (setup.nextStepButton.isEnabled()) << setup.nextStepButton.getTooltip();
        EXPECT_TRUE (panel.getFrame().getBackButtonBounds().isEmpty()) << "nothing left to go back to";
    }
}

TEST_P (CreateJourneys, UndoAndRedoWalkThroughEachKindOfDraftEdit)
{
    openLibrary();
    auto& session = *editor->getCreateHosting().getCreateSession();
    double clock = 0.0;
    session.undoClock = [&clock] { return clock += 1000.0; }; // every edit a step of its own
    session.newEngineDraft();
    uitest::pumpPending();
    auto text = [&session] { return draftJsonText (*session.getActiveDraft()); };

    struct Edit { const char* what; std::function<void()> apply; };
    const Edit edits[] = {
        { "name", [&] { session.setDraftName ("Glass Choir"); } },
        { "canvas", [&] { session.setCanvasSize ("classic_4_3", "4:3", 1200, 900, false); } },
        { "core count", [&] { session.setTwoCoreEngine (false); } },
        { "core", [&] { session.setLaneCore (0, 7); } },
        { "tags", [&] { session.setDraftTags ({ "Lush" }); } },
        { "readout size", [&] { session.setGlobalValueTextSizeScale (1.3f); } },
    };
    std::vector<juce::String> states { text() };
    for (const auto& e : edits)
    {
        e.apply();
        uitest::pumpPending();
        ASSERT_NE (text(), states.back()) << e.what;
        states.push_back (text());
    }

    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redo ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    for (size_t i = states.size() - 1; i > 0; --i)
    {
        SCOPED_TRACE (edits[i - 1].what);
        ASSERT_TRUE (editor->keyPressed (undo));
        EXPECT_EQ (text(), states[i - 1]);
    }
    EXPECT_FALSE (session.canUndo());
    EXPECT_EQ (session.getActiveDraft()->visual.canvas_width, 1400) << "the draft as it was opened";
    for (size_t i = 1; i < states.size(); ++i)
    {
        ASSERT_TRUE (editor->keyPressed (redo));
        EXPECT_EQ (text(), states[i]) << edits[i - 1].what;
    }
    EXPECT_FALSE (session.canRedo());

    // A new edit after an undo drops what could be redone; a drag's many
    // changes close together are one step.
    editor->keyPressed (undo);
    session.undoClock = [&clock] { return clock += 10.0; };
    session.setDraftName ("Slow");
    session.setDraftName ("Slow Shimmer");
    EXPECT_FALSE (session.canRedo());
    editor->keyPressed (undo);
    EXPECT_EQ (text(), states[states.size() - 2]);
}


TEST_P (CreateJourneys, TheTourMovesOnOnceTheCoreCountIsPickedAndAsksOnlyForItsOwnStep)
{
    using marivolute::create::CreateTutorialStep;
    auto& panel = openLibrary();
    auto& dock = *editor->getCreateHosting().getCreateDock();
    auto& tour = dock.getTutorialOverlay();
    auto& session = *editor->getCreateHosting().getCreateSession();
    const int countStep = CreateTutorialStep::findIndex ("panels_mode");
    const int coreStep = CreateTutorialStep::findIndex ("sound_core_choice");

    for (int pick : { 0, 1 })
    {
        SCOPED_TRACE (pick == 0 ? "One Core" : "Two Cores");
        session.closeAllDrafts();
        uitest::pumpPending();
        editor->getCreateHosting().onCreateGuidedTour();
        uitest::pumpPending();
        ASSERT_TRUE (tour.isActive());
        ASSERT_EQ (tour.getCurrentIndex(), CreateTutorialStep::findIndex ("home_new_engine"));

        // Step 1's own action makes the draft and shows step 2.
        press (tour.getActionButton());
        ASSERT_NE (session.getActiveDraft(), nullptr);
        ASSERT_EQ (tour.getCurrentIndex(), countStep);

        // Step 2 asks for its own task only, and Next waits for it.
        EXPECT_EQ (tour.getRequirement(), "Pick One Core or Two Cores first.");
        press (tour.getNextButton());
        EXPECT_EQ (tour.getCurrentIndex(), countStep) << "moved on with nothing picked";

        // The pick, by a click on its card through the tour's dimming.
        press (panel.getSetupPage().getControls().coreCountButtons[pick]);
        EXPECT_EQ (session.getActiveDraft() != nullptr && marivolute::create::isOneCoreDraft (*session.getActiveDraft()),
                   pick == 0);
        EXPECT_EQ (tour.getCurrentIndex(), countStep) << "the tour waits for Next";
        EXPECT_TRUE (tour.getRequirement().isEmpty()) << tour.getRequirement();
        EXPECT_EQ (tour.getNextButton().getAlpha(), 1.0f) << "Next still looks disabled";
        EXPECT_TRUE (tour.getNextButton().getTooltip().isEmpty());

        press (tour.getNextButton());
        EXPECT_EQ (tour.getCurrentIndex(), coreStep);
        // Step 3 shows the core dropdowns it asks about.
        EXPECT_FALSE (tour.getTargetBounds().isEmpty());
        EXPECT_TRUE (shown (panel.getSetupPage().getSlotCoreChooser().getControls (0).menu));

        // Back to step 2: the pick is remembered, and Next goes on again.
        press (tour.getBackButton());
        ASSERT_EQ (tour.getCurrentIndex(), countStep);
        EXPECT_TRUE (tour.getRequirement().isEmpty()) << tour.getRequirement();
        press (tour.getNextButton());
        EXPECT_EQ (tour.getCurrentIndex(), coreStep);
        dock.hideGuidedTour();
    }
}

TEST_P (CreateJourneys, NewCoreWorksAfterADuplicateAndStartsInTheFamilyItIsPressedIn)
{
    using namespace marivolute::create;
    auto& panel = openLibrary();
    auto& context = panel.getContext();
    const int vintage = 1;
    ASSERT_EQ (juce::String (coreFamilyTable[(size_t) vintage].name), "VINTAGE MEMORY");

    // Fresh session: New Core in the family grid makes a recipe of that family.
    openFirstCore (panel, "core-family:" + juce::String (vintage));
    ASSERT_EQ (panel.getFrame().getActions().newEngineButton.getButtonText(), "Duplicate to edit");
    back (panel); // the family's grid, nothing chosen
    ASSERT_EQ (panel.getFrame().getActions().newEngineButton.getButtonText(), "New Core");
    press (panel.getFrame().getActions().newEngineButton);
    auto cores = userCores();
    ASSERT_EQ (cores.size(), 1u);
    EXPECT_EQ (coreFamilyOfCore (cores[0].baseCore), vintage) << cores[0].name;

    // Duplicate to edit, then back out to the families and New Core in the
    // family again: it still works and still makes that family's recipe.
    editor->getCreateHosting().onLibraryCores();
    uitest::pumpPending();
    click (panel, "core-family:" + juce::String (vintage));
    click (panel, "core-card:1");
    ASSERT_EQ (panel.getFrame().getActions().newEngineButton.getButtonText(), "Duplicate to edit");
    if (! panel.getFrame().getActions().newEngineButton.getBounds().isEmpty())
        press (panel.getFrame().getActions().newEngineButton);
    else // a narrow page offers it as the tab in the core's header
        clickAt (panel, marivolute::create::getFactoryCoreDuplicateTabBounds (panel.getCoreDetail().getScrolledCoreDetailBounds())
                            .getCentre());
    ASSERT_EQ (userCores().size(), 2u);
    ASSERT_NE (panel.getUserCores().getSelected(), nullptr) << "the copy opens for editing";

    for (int step = 0; step < 2; ++step)
        back (panel);
    ASSERT_LT (context.view.coreFamily, 0) << "the family overview";
    click (panel, "core-family:" + juce::String (vintage));
    ASSERT_EQ (panel.getFrame().getActions().newEngineButton.getButtonText(), "New Core");
    press (panel.getFrame().getActions().newEngineButton);
    cores = userCores();
    ASSERT_EQ (cores.size(), 3u);
    for (const auto& core : cores)
        EXPECT_EQ (coreFamilyOfCore (core.baseCore), vintage) << core.name;
}

TEST_P (CreateJourneys, AnEngineBuiltFromABusyPhotoNamesItsControlsReadablyWithNothingOverAnother)
{
    auto& panel = openLibrary();
    buildEngineFromPhoto (panel, "Busy Photo");
    if (HasFatalFailure())
        return;
    const auto saved = processor->getCustomEngineId();
    ASSERT_FALSE (saved.isNull());
    editor->getCreateHosting().closeCreate();
    uitest::pumpPending();
    ASSERT_FALSE (editor->getCreateHosting().isCreateOpen());
    ASSERT_TRUE (editortest::pumpUntil ([this] { return ! editor->isSkinArtPending(); }));
    uitest::pumpPending();
    ASSERT_EQ (processor->getCustomEngineId(), saved);

    // What the faceplate shows of the controls, by name.
    struct Part { juce::String name; juce::Component* component; };
    std::vector<Part> parts;
    std::vector<juce::Label*> texts;
    const char* names[] = { "rate", "depth", "offset", "width", "color", "mix" };
    for (int c = 0; c < 6; ++c)
    {
        auto& readout = editortest::faceplateReadout (*editor, c);
        const auto name = juce::String (names[c]).toUpperCase();
        auto* caption = editortest::findPart<marivolute::ui::LabelWithContainer> (
            *editor, [&name] (marivolute::ui::LabelWithContainer& l) { return l.getText() == name; });
        ASSERT_NE (caption, nullptr) << name;
        parts.push_back ({ juce::String (names[c]) + " control", &editortest::faceplateSlider (*editor, c) });
        parts.push_back ({ juce::String (names[c]) + " readout", &readout });
        parts.push_back ({ juce::String (names[c]) + " caption", caption });
        texts.push_back (&readout);
        texts.push_back (caption);
        EXPECT_TRUE (caption->isVisible()) << names[c];
        EXPECT_EQ (caption->getText(), juce::String (names[c]).toUpperCase());
    }
    auto& hqCaption = editortest::faceplateHqCaption (*editor);
    parts.push_back ({ "hq switch", &editortest::faceplateHqSwitch (*editor) });
    parts.push_back ({ "hq caption", &hqCaption });
    texts.push_back (&hqCaption);
    EXPECT_TRUE (hqCaption.isVisible());

    // Nothing over anything else, nothing off the faceplate.
    const auto face = editor->getFaceplateBounds();
    for (size_t i = 0; i < parts.size(); ++i)
    {
        ASSERT_TRUE (parts[i].component->isVisible()) << parts[i].name;
        const auto r = parts[i].component->getBounds();
        EXPECT_TRUE (face.contains (r)) << parts[i].name << " " << r.toString();
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE (r.intersects (parts[j].component->getBounds()))
                << parts[i].name << " " << r.toString() << " over " << parts[j].name << " "
                << parts[j].component->getBounds().toString();
    }

    // Each name and readout reads at 3 : 1 or better over what lies under
    // its letters, for nine in ten of its letters' pixels.
    std::vector<std::vector<juce::Point<int>>> letters;
    for (auto* label : texts)
        letters.push_back (textPixels (*label));
    std::vector<juce::String> held;
    for (auto* label : texts)
    {
        held.push_back (label->getText());
        label->setText ({}, juce::dontSendNotification);
    }
    const auto backdrop = paintEditor();
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i]->setText (held[i], juce::dontSendNotification);

    for (size_t i = 0; i < texts.size(); ++i)
    {
        auto* label = texts[i];
        SCOPED_TRACE (label->getText());
        ASSERT_GT (letters[i].size(), 10u) << "no letters drawn";
        const auto ink = label->findColour (juce::Label::textColourId);
        const auto origin = editor->getLocalPoint (label, juce::Point<int>());
        std::vector<double> contrasts;
        for (const auto& p : letters[i])
            contrasts.push_back (contrastRatio (ink, backdrop.getPixelAt (origin.x + p.x, origin.y + p.y)));
        EXPECT_GE (lowTenth (contrasts), 3.0);
    }

    // The Color thumb runs on a calm slot, not on the bare photo: along
    // the slider, above and below its groove, what lies under the thumb
    // barely changes, where the photo there runs from black to white.
    auto& thumb = editortest::faceplateSlider (*editor, 4);
    thumb.setVisible (false);
    const auto underThumb = paintEditor();
    thumb.setVisible (true);
    const auto track = thumb.getBounds();
    for (float at : { 0.25f, 0.75f })
    {
        const int y = track.getY() + juce::roundToInt ((float) track.getHeight() * at);
        double low = 1.0, high = 0.0;
        for (int x = track.getX() + track.getHeight(); x < track.getRight() - track.getHeight(); ++x)
        {
            const double l = relativeLuminance (underThumb.getPixelAt (x, y));
            low = juce::jmin (low, l);
            high = juce::jmax (high, l);
        }
        EXPECT_LT (high - low, 0.15) << "row " << at;
    }
}

TEST_P (CreateJourneys, ADuplicatedEngineWalksToItsSaveAndPlaysAsTheUsersOwn)
{
    auto& panel = openLibrary();
    auto& session = *editor->getCreateHosting().getCreateSession();
    auto& context = panel.getContext();
    auto& setup = panel.getSetupPage().getControls();
    auto* library = processor->getCustomEngineManager();
    editor->getCreateHosting().onLibraryEngines();
    uitest::pumpPending();
    const auto* original = library->getFactoryEngine (0);
    ASSERT_NE (original, nullptr);
    const auto card = engineCard (panel, original->id);
    ASSERT_TRUE (card.isNotEmpty());
    click (panel, card);

    // "Duplicate" from the actions menu of the card's view.
    panel.handleActionsMenuResult (context.view.profileOpen ? 15 : 1);
    uitest::pumpPending();
    ASSERT_NE (session.getActiveDraft(), nullptr);
    const auto name = session.getActiveDraft()->name;
    EXPECT_EQ (name, original->name + " Copy");

    nextUntilStep (panel, 3);
    press (setup.saveEngineButton);
    ASSERT_FALSE (session.hasUnsavedChanges())
        << (context.boxes.getCurrentBox() != nullptr ? context.boxes.getCurrentBox()->getDescription() : juce::String());
    const auto* copy = library->findEngine (processor->getCustomEngineId());
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->name, name);
    EXPECT_FALSE (copy->isFactory);
    EXPECT_EQ (editortest::selectorOf (*editor).getText(), name) << "the faceplate names the copy it plays";
}

TEST_P (CreateJourneys, TheHeadersSaveIsLitOnADuplicatedEngineThroughEveryCoreChange)
{
    auto& panel = openLibrary();
    auto& session = *editor->getCreateHosting().getCreateSession();
    auto& context = panel.getContext();
    auto& setup = panel.getSetupPage().getControls();
    editor->getCreateHosting().onLibraryEngines();
    uitest::pumpPending();
    const auto* original = processor->getCustomEngineManager()->getFactoryEngine (0);
    ASSERT_NE (original, nullptr);
    click (panel, engineCard (panel, original->id));
    panel.handleActionsMenuResult (context.view.profileOpen ? 15 : 1); // Duplicate
    uitest::pumpPending();
    ASSERT_NE (session.getActiveDraft(), nullptr);

    // The header the user sees Create under: the editor's, or the Engine
    // Builder window's.
    auto* window = editor->getCreateHosting().getDetachedCreateWindow();
    auto& header = window != nullptr && window->getHeader() != nullptr ? *window->getHeader() : editortest::headerOf (*editor);
    auto* save = editortest::findChildButton (header, [] (juce::Button& b) { return b.getButtonText() == "Save"; });
    ASSERT_NE (save, nullptr);
    auto expectSaveLit = [&] (const char* after)
    {
        SCOPED_TRACE (after);
        ASSERT_TRUE (session.hasUnsavedChanges());
        EXPECT_TRUE (save->isVisible()) << header.getBounds().toString();
        EXPECT_TRUE (save->isEnabled());
        EXPECT_FALSE (save->getBounds().isEmpty());
        EXPECT_TRUE (header.getLocalBounds().contains (save->getBounds())) << save->getBounds().toString();
        // Lit, in the accent: not the grey of the tabs beside it.
        const auto picture = header.createComponentSnapshot (save->getBounds(), true, 1.0f);
        int accent = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (const auto c = picture.getPixelAt (x, y); (int) c.getBlue() - (int) c.getGreen() > 60)
                    ++accent;
        EXPECT_GT (accent, 10) << "Save is drawn grey";
    };
    expectSaveLit ("the duplicate");

    // The core from the slot's recipe menu, as the user picks it there
    // from the review's Sound row.
    panel.getSetupPage().openReviewItem ("lanes");
    uitest::pumpPending();
    ASSERT_TRUE (shown (panel.getSetupPage().getSlotCoreChooser().getControls (0).menu));
    auto& recipes = panel.getSetupPage().getSlotCoreChooser().getControls (0).menu;
    ASSERT_GT (recipes.getNumItems(), 2);
    recipes.setSelectedItemIndex (2, juce::sendNotificationSync);
    uitest::pumpPending();
    expectSaveLit ("a recipe from the menu");

    // "Modify": the slot's core becomes the user's recipe, shown on the
    // Cores page; Back returns to the draft.
    if (shown (panel.getSetupPage().getSlotCoreChooser().getControls (0).modify))
    {
        press (panel.getSetupPage().getSlotCoreChooser().getControls (0).modify);
        back (panel);
        ASSERT_NE (session.getActiveDraft(), nullptr);
        expectSaveLit ("Modify, then Back");
    }

    // Saved: Save goes out; a core change afterwards brings it back.
    nextUntilStep (panel, 3);
    press (setup.saveEngineButton);
    ASSERT_FALSE (session.hasUnsavedChanges());
    EXPECT_FALSE (save->isVisible() && save->isEnabled());
    session.setLaneCore (0, (uint8_t) ((session.getLaneCore (0) + 1) % 17));
    uitest::pumpPending();
    expectSaveLit ("a core change after the save");
}

TEST_P (CreateJourneys, CreatesBoxesSitCentredInsideTheWindowCreateIsShownIn)
{
    UITEST_REQUIRE_DISPLAY();
    auto& panel = openLibrary();
    auto& hosting = editor->getCreateHosting();
    auto& session = *hosting.getCreateSession();
    session.newEngineDraft(); // unsaved: closing asks
    uitest::pumpPending();

    // A picture as large as a phone's, previewed in the Fit box.
    juce::Image photo (juce::Image::RGB, 1600, 1200, true);
    const auto message = juce::String ("busy photo.jpg is 4000 x 3000; the panel is 1200 x 900. Fit scales the picture to "
                                       "cover the panel and crops what lies outside it, as shown.");

    for (const bool detach : { false, true })
    {
        if (detach && hosting.getDetachedCreateWindow() == nullptr)
        {
            hosting.detachCreateWindow();
            uitest::pumpPending();
        }
        auto* window = hosting.getDetachedCreateWindow();
        SCOPED_TRACE (window != nullptr ? "the Engine Builder window" : "the editor");
        juce::Component& shownIn = window != nullptr ? static_cast<juce::Component&> (*window) : *editor;
        const auto area = shownIn.getScreenBounds();
        // Centred on what the window shows (below its title bar).
        const auto middle = (window != nullptr ? window->getContentComponent()->getScreenBounds() : area).getCentre();

        auto expectInside = [&] (juce::Component& box, const char* what, bool centred)
        {
            const auto r = box.getScreenBounds();
            EXPECT_TRUE (area.reduced (marivolute::create::boxMargin - 1).contains (r))
                << what << " " << r.toString() << " in " << area.toString();
            if (centred)
            {
                EXPECT_LE (r.getCentre().getDistanceFrom (middle), 1) << what << " " << r.toString() << " in " << area.toString();
            }
        };

        auto& boxes = panel.getContext().boxes;
        boxes.showConfirmation ("Fit Picture to Panel", message, "Fit", [] {}, juce::MessageBoxIconType::QuestionIcon, photo);
        ASSERT_NE (boxes.getCurrentBox(), nullptr);
        expectInside (*boxes.getCurrentBox(), "the Fit box", false);
        boxes.closeCurrentBox();
        boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Import Failed", message);
        ASSERT_NE (boxes.getCurrentBox(), nullptr);
        expectInside (*boxes.getCurrentBox(), "a message box", false);
        boxes.closeCurrentBox();

        // The hosting's own: closing with unsaved edits asks, over the
        // window Create is in.
        hosting.closeCreate();
        uitest::pumpPending();
        ASSERT_EQ (hosting.getCreateDialogs().getNumOpen(), 1);
        expectInside (*hosting.getCreateDialogs().getNewest(), "Unsaved Create Edits", true);
        hosting.getCreateDialogs().answerNewest (0); // Cancel
        uitest::pumpPending();
        ASSERT_TRUE (hosting.isCreateOpen());
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateJourneys, ::testing::Values ("0.75", "1.0", "1.5"), editortest::scaleName);
} // namespace
