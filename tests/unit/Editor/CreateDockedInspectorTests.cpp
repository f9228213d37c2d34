// Create docked beside the faceplate at the size the editor opens at (UI
// scale 1.0) and at 1.5, walked by the user's clicks: the inspector of a
// faceplate control and a factory or user core's detail show what they are
// for in their first view, and what their hints name is there.

#include "DockedEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Dock/CreateSelectionOverlay.h"
#include "Create/Dock/CreateSoundMappingPanel.h"
#include "Create/Dock/InspectorLayouts.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/LfoShape.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Stages/CoreDetailView.h"
#include "Create/Stages/MacroLfoEditor.h"
#include "Create/Stages/StageDetailPainters.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/PaintingClock.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using marivolute::create::CreateDockPanel;
using marivolute::create::CreateEnginePanel;
using marivolute::create::DockView;

namespace
{
using R = juce::Rectangle<int>;

/** The largest empty band the first view may hold between a page's header
    and its content. */
constexpr int largestBand = 48;

class CreateDockedInspector : public editortest::DockedEditorTest
{
protected:
    CreateDockPanel& dock() { return *editor->getCreateHosting().getCreateDock(); }
    CreateSession& session() { return *editor->getCreateHosting().getCreateSession(); }

    void startDraft()
    {
        session().newEngineDraft();
        session().setDraftName ("Glass Choir");
        uitest::pumpPending();
    }

    /** A click on a faceplate control, heard by the selection overlay as it
        hears every click in the editor. */
    void clickControl (juce::Component& control)
    {
        auto* overlay = editor->getCreateHosting().getSelectionOverlay();
        ASSERT_NE (overlay, nullptr);
        ASSERT_TRUE (overlay->isVisible());
        const auto centre = control.getLocalBounds().getCentre().toFloat();
        overlay->mouseDown (uitest::mouseEvent (control, centre));
        overlay->mouseUp (uitest::mouseEvent (control, centre));
        uitest::pumpPending();
    }

    void pressTab (marivolute::create::InspectorTab tab)
    {
        auto& button = dock().getInspectorTabButton ((int) tab);
        ASSERT_TRUE (button.isVisible());
        button.triggerClick();
        uitest::pumpPending();
    }

    /** A rectangle of a component inside the dock's body, in the body
        viewport's own coordinates: what the first view shows of it is its
        intersection with the viewport's bounds. */
    R inView (juce::Component& c, R r) { return dock().getBodyViewport().getLocalArea (&c, r); }
    R viewBounds() { return dock().getBodyViewport().getLocalBounds(); }
};
} // namespace

TEST_P (CreateDockedInspector, TheSoundTabsCardsSitUnderItsTitleInTheFirstView)
{
    openDocked();
    startDraft();
    clickControl (editortest::faceplateSlider (*editor, 0)); // Rate
    pressTab (marivolute::create::InspectorTab::sound);

    auto& panel = dock().getSoundMappingPanel();
    ASSERT_TRUE (panel.isVisible());
    const auto cards = marivolute::create::layoutSoundMappingCards (panel.getWidth(), panel.getHeight()).cards;
    // The title's separator ends 40 px down the panel.
    EXPECT_LE (cards[0].getY() - 40, largestBand) << cards[0].toString();
    for (const auto& card : cards)
    {
        // Badge, title, value and the two lines of the description.
        const auto text = inView (panel, card.withHeight (std::min (card.getHeight(), 124)));
        EXPECT_TRUE (viewBounds().contains (text)) << text.toString() << " in " << viewBounds().toString();
    }
}

TEST_P (CreateDockedInspector, TheAssetTabShowsTheSelectedControlsArtInTheFirstView)
{
    openDocked();
    startDraft();
    auto& panel = dock().getAppearancePanel();

    clickControl (editortest::faceplateSlider (*editor, 0)); // Rate
    pressTab (marivolute::create::InspectorTab::asset);
    ASSERT_TRUE (panel.isVisible());
    const auto layout = marivolute::create::inspectors::layoutAppearance (panel.getWidth(), panel.getHeight(),
                                                                          marivolute::create::CreateElementKind::rotaryControl,
                                                                          panel.getCore1Button().isVisible());
    // The whole card, art and name plate, shows without scrolling, with no
    // band between the panel's title and it.
    const auto card = inView (panel, layout.preview);
    EXPECT_TRUE (viewBounds().contains (card)) << card.toString() << " in " << viewBounds().toString();
    EXPECT_LE (layout.preview.getY() - layout.title.getBottom(), largestBand);
    EXPECT_EQ (panel.getVariantBox().getText(), "White Rate");

    // The core switch has one factory variant: the box names it.
    clickControl (editortest::faceplateHqSwitch (*editor));
    pressTab (marivolute::create::InspectorTab::asset);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getVariantBox().getText(), "Factory Switch");
}

TEST_P (CreateDockedInspector, AControlPickedWhileTheSoundPageShowsOpensItsInspector)
{
    openDocked();
    startDraft();
    dock().showSoundEngine();
    ASSERT_EQ (dock().getView(), DockView::sound);

    clickControl (editortest::faceplateHqSwitch (*editor));
    EXPECT_EQ (session().getSelection().id, "hq");
    EXPECT_EQ (dock().getView(), DockView::inspector);
    int tabs = 0, panels = 0;
    for (int i = 0; i < marivolute::create::numInspectorTabs; ++i)
        tabs += dock().getInspectorTabButton (i).isVisible() ? 1 : 0;
    for (juce::Component* p : std::initializer_list<juce::Component*> {
             &dock().getAppearancePanel(), &dock().getPlacementPanel(), &dock().getValueTextPanel(),
             &dock().getBehaviorPanel(), &dock().getSoundMappingPanel() })
        panels += p->isVisible() && ! p->getBounds().isEmpty() ? 1 : 0;
    EXPECT_GE (tabs, 3);
    EXPECT_EQ (panels, 1) << "the chosen tab's panel, not an empty body";
    EXPECT_FALSE (dock().getSoundChainPanel().isVisible());
}

TEST_P (CreateDockedInspector, AFactoryCoresDetailOffersTheDuplicateItsHintNames)
{
    auto& panel = openDocked().getEnginePanel();
    openFirstCore (panel, "core-family:0");

    const auto detail = panel.getCoreDetail().getScrolledCoreDetailBounds ();
    const auto tab = marivolute::create::getFactoryCoreDuplicateTabBounds (detail);
    ASSERT_FALSE (tab.isEmpty()) << "the hint reads \"" << marivolute::create::factoryStageHint (false) << "\"";
    EXPECT_TRUE (marivolute::create::factoryStageHint (true).contains ("Duplicate to edit"));
    EXPECT_TRUE (panel.getCoreDetail().getCoreDetailHeaderBounds().contains (tab));
    EXPECT_TRUE (viewBounds().contains (inView (panel, tab)));
    // Clear of Back, More and every other button over the header.
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isVisible())
            EXPECT_FALSE (button->getBounds().intersects (tab)) << button->getButtonText();
    EXPECT_FALSE (panel.getFrame().getBackButtonBounds().intersects (tab));

    // A press on it makes the user's own copy of the core.
    ASSERT_TRUE (UserCoreLibrary::loadAll().empty());
    panel.mouseDown (uitest::mouseEvent (panel, tab.getCentre().toFloat()));
    panel.mouseUp (uitest::mouseEvent (panel, tab.getCentre().toFloat()));
    uitest::pumpPending();
    const auto cores = UserCoreLibrary::loadAll();
    ASSERT_EQ (cores.size(), 1u);
    EXPECT_EQ (cores[0].baseCore, 0);
}

TEST_P (CreateDockedInspector, AUserCoresLfoCurveKeepsClearOfItsShapeButtons)
{
    auto recipe = ::UserCoreLibrary::makeRecipeFromFactoryCore (0);
    ASSERT_EQ (recipe.recipe.components[0].component, "motion.macro_lfo");
    ASSERT_TRUE (::UserCoreLibrary::saveUserCore (recipe).wasOk());
    auto& panel = openDocked().getEnginePanel();
    openFirstCore (panel, "core-family:5");
    // A checked cast: the dock builds the panel's detail as the view.
    const auto area = dynamic_cast<marivolute::create::CoreDetailView&> (panel.getCoreDetail()).getMacroLfoEditorBounds();
    ASSERT_FALSE (area.isEmpty());

    // The editor at its docked size with the curve at its top and at its
    // bottom: the buttons look the same over both.
    const juce::Rectangle<int> editorArea (0, 0, area.getWidth(), area.getHeight());
    marivolute::create::ScopedPaintingClock clock ([] { return 500.0; });
    const auto& module = *findSoundModule ("motion.macro_lfo");
    const auto picture = [&] (float level)
    {
        auto core = recipe;
        auto& tuning = core.recipe.components[0].tuning;
        const auto set = [&tuning] (const juce::String& key, float value)
        {
            for (auto& p : tuning)
                if (p.key == key)
                    return void (p.value = value);
            tuning.push_back ({ key, key, {}, value, 0.0f, 1000.0f, {} });
        };
        set ("lfoShapeIndex", 4.0f);
        set ("lfoNodeCount", 5.0f);
        for (int i = 0; i < 5; ++i)
            set (makeLfoNodeYKey (i), level);
        for (int i = 0; i < lfoPointCount; ++i)
            set (makeLfoPointKey (i), level);
        juce::Image image (juce::Image::ARGB, editorArea.getWidth(), editorArea.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        marivolute::create::paintMotionPreview (g, editorArea, core, core.recipe.components[0], module,
                                                juce::Colour (0xff7fb8ff), -1, false);
        return image;
    };
    const auto high = picture (1.0f), low = picture (0.0f);
    for (int shape = 0; shape < lfoShapeCount; ++shape)
    {
        const auto b = marivolute::create::getLfoEditorButtonBounds (editorArea, shape);
        ASSERT_FALSE (b.isEmpty());
        int differing = 0;
        for (int y = b.getY(); y < b.getBottom(); ++y)
            for (int x = b.getX(); x < b.getRight(); ++x)
                differing += high.getPixelAt (x, y) != low.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "button " << shape << " " << b.toString();
    }
}

TEST_P (CreateDockedInspector, TheColourSlidersOutlineSpansItsTrack)
{
    openDocked();
    startDraft();
    auto& slider = editortest::faceplateSlider (*editor, 4); // Color: the control lies along its track
    clickControl (slider);
    auto* overlay = editor->getCreateHosting().getSelectionOverlay();
    ASSERT_EQ (overlay->getSelectedTarget().id, "color");

    // What the overlay draws on the slider's middle row, from end to end.
    juce::Image image (juce::Image::ARGB, overlay->getWidth(), overlay->getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        overlay->paintEntireComponent (g, false);
    }
    const auto track = overlay->getLocalArea (slider.getParentComponent(), slider.getBounds());
    const int y = track.getCentreY();
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, y).getAlpha() > 64)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_GE (first, 0) << "no outline on the slider's row";
    EXPECT_NEAR (first, track.getX(), 3) << "outline " << first << ".." << last << ", track " << track.toString();
    EXPECT_NEAR (last, track.getRight() - 1, 3) << "outline " << first << ".." << last << ", track " << track.toString();
}

TEST_P (CreateDockedInspector, TheTextTabPreviewsTheValueItsControlReads)
{
    openDocked();
    startDraft();
    auto& preview = dock().getValueTextPanel().getPreviewLabel();

    // Rate, Offset and Mix at two settings each: the sample in the Text tab
    // is what the control's readout shows.
    for (const int control : { 0, 2, 5 })
    {
        auto& slider = editortest::faceplateSlider (*editor, control);
        auto& readout = editortest::faceplateReadout (*editor, control);
        auto flip = readout.getFlipAnimation();
        flip.enabled = false; // the readout's text at once, not mid-flip
        readout.setFlipAnimation (flip);
        clickControl (slider);
        pressTab (marivolute::create::InspectorTab::text);
        ASSERT_TRUE (dock().getValueTextPanel().isVisible());
        for (const double proportion : { 0.2, 0.85 })
        {
            SCOPED_TRACE (juce::String (control) + " at " + juce::String (proportion));
            slider.setValue (slider.proportionOfLengthToValue (proportion), juce::sendNotificationSync);
            uitest::pumpPending();
            EXPECT_EQ (preview.getText(), readout.getText());
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, CreateDockedInspector, ::testing::Values ("1.0", "1.5"), editortest::scaleName);
