/*
 * Tests the panel that styles the value text of the selected control: font, size and colour. An
 * edit goes from a panel control through the session into the active draft, and a refresh with
 * setTarget brings the stored values back into the controls. The tests hold both directions apart:
 * an edit writes once, and a refresh writes nothing, which the fixture's notice and visual
 * counters show. Colours arrive from a picker, which a launcher opens and which can outlive the
 * panel.
 */
#include "InspectorPanelFixture.h"

#include "Create/Dock/CreateValueTextPanel.h"
#include "UI/WindowTestKit.h"

#include <vector>

using namespace marivolute::create;

namespace
{
/** Answers "Pick" in place of the call-out box: keeps the picker. */
struct PickerAnswer
{
    std::unique_ptr<ColourPickerPanel> picker;
    juce::Rectangle<int> pointedAt;

    // The launcher takes the picker and returns null, as no box was opened. It captures this
    // object, so the answer must live as long as the panel may call it.
    CreateValueTextPanel::PickerLauncher launcher()
    {
        return [this] (std::unique_ptr<ColourPickerPanel> p, juce::Rectangle<int> area) -> juce::Component*
        {
            picker = std::move (p);
            pointedAt = area;
            return nullptr;
        };
    }

    void deliver (juce::Colour colour)
    {
        ASSERT_NE (picker, nullptr);
        // The selector is set silently so that deliverCurrentColour is the one source of the
        // write.
        picker->getSelector().setCurrentColour (colour, juce::dontSendNotification);
        picker->deliverCurrentColour();
    }
};
} // namespace

class ValueTextPanelTest : public InspectorPanelTest<CreateValueTextPanel>
{
protected:
    void SetUp() override
    {
        InspectorPanelTest::SetUp();
        panel->setPickerLauncher (picks.launcher());
    }

    float previewHeight() { return panel->getPreviewLabel().getFont().getHeight(); }

    PickerAnswer picks;
};

TEST_F (ValueTextPanelTest, WhichSelectionsCanBeStyled)
{
    struct Case
    {
        juce::String id;
        bool enabled;
        juce::String sample;
    };
    // Rows with false are elements without a value readout, or no selection; they still show the
    // 50% sample, but the controls are disabled.
    const std::vector<Case> cases {
        { "rate", true, "0.65 Hz" },
        { "offset", true, juce::String::fromUTF8 ("90\xc2\xb0") },
        { "depth", true, "50%" },
        { "width", true, "50%" },
        { "color", true, "50%" },
        { "mix", true, "50%" },
        { "hq", false, "50%" },
        { "background", false, "50%" },
        { "", false, "50%" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        select (c.id);
        for (auto* control : std::initializer_list<juce::Component*> { &panel->getFontBox(), &panel->getSizeSlider(),
                                                                       &panel->getBaseButton(), &panel->getPickButton(),
                                                                       &panel->getResetStyleButton() })
            EXPECT_EQ (control->isEnabled(), c.enabled);
        EXPECT_EQ (panel->getPreviewLabel().getText(), c.sample);
        EXPECT_EQ (panel->getFootnote(), c.enabled ? "Local style for selected value only. Position is edited in Placement."
                                                   : "Select a value readout-capable control to edit local text.");
    }
    // The sample lookup ignores case.
    EXPECT_EQ (CreateValueTextPanel::sampleTextFor ("RATE"), "0.65 Hz");
}

TEST_F (ValueTextPanelTest, StoredFontIdsSelectTheirItemAndAreNotRewritten)
{
    // Stored ids are trimmed and compared without case, and an unknown or empty one shows item 1.
    // The stored text stays as it was: showing "comic" as item 1 must not turn it into
    // "technology" in the draft.
    const std::vector<std::pair<juce::String, int>> cases {
        { "technology", 1 }, { "dorvan", 2 }, { "system", 3 }, { " DORVAN ", 2 }, { "System\t", 3 },
        { "Technology", 1 }, { "comic", 1 }, { "", 1 },
    };
    for (const auto& [stored, item] : cases)
    {
        draft().visual.depth_value_text_font_id = stored;
        select ("depth");
        EXPECT_EQ (panel->getFontBox().getSelectedId(), item) << "'" << stored << "'";
        EXPECT_EQ (draft().visual.depth_value_text_font_id, stored);
        EXPECT_EQ (notices + visuals, 0);
    }
    // Item 0 is JUCE's id for nothing selected, so it needs an answer too.
    EXPECT_EQ (CreateValueTextPanel::fontIdForItem (0), "technology");
}

TEST_F (ValueTextPanelTest, TheFontBoxWritesTheFontId)
{
    // With the session followed, a write refreshes the panel, so the item check below also shows
    // that the refresh picked the same item.
    followSession();
    select ("mix");
    for (const auto& [item, id] : std::vector<std::pair<int, juce::String>> { { 2, "dorvan" }, { 3, "system" }, { 1, "technology" } })
    {
        // Selected silently, then onChange called once, so three choices make exactly three visual
        // changes.
        panel->getFontBox().setSelectedId (item, juce::dontSendNotification);
        panel->getFontBox().onChange();
        EXPECT_EQ (draft().visual.mix_value_text_font_id, id);
        EXPECT_EQ (panel->getFontBox().getSelectedId(), item);
    }
    EXPECT_EQ (visuals, 3);
}

TEST_F (ValueTextPanelTest, PreviewFontHeightFollowsTheScaleWithinLimits)
{
    // The height is 14 x scale held between 9.5 and 18: 1.2 gives 16.8, 0.5 gives 7 and is raised,
    // 3 gives 42 and is cut. An infinite scale counts as 1.
    EXPECT_FLOAT_EQ (CreateValueTextPanel::previewFontHeight (1.0f), 14.0f);
    EXPECT_FLOAT_EQ (CreateValueTextPanel::previewFontHeight (1.2f), 16.8f);
    EXPECT_FLOAT_EQ (CreateValueTextPanel::previewFontHeight (0.5f), 9.5f);
    EXPECT_FLOAT_EQ (CreateValueTextPanel::previewFontHeight (3.0f), 18.0f);
    EXPECT_FLOAT_EQ (CreateValueTextPanel::previewFontHeight (std::numeric_limits<float>::infinity()), 14.0f);

    followSession();
    select ("rate");
    EXPECT_NEAR (previewHeight(), 14.0f, 0.01f);
    panel->getSizeSlider().setValue (1.2, juce::sendNotificationSync);
    EXPECT_NEAR (draft().visual.rate_value_text_size_scale, 1.2f, 1.0e-6f);
    EXPECT_NEAR (previewHeight(), 16.8f, 0.01f);
    panel->getSizeSlider().setValue (0.75, juce::sendNotificationSync);
    // 10.5: the value-text font's own least height.
    EXPECT_NEAR (previewHeight(), 10.5f, 0.01f);
    EXPECT_EQ (visuals, 2);
}

TEST_F (ValueTextPanelTest, AStoredScaleOutsideTheSliderIsShownAtItsEndAndKept)
{
    // 1.9 is past the slider's end at 1.35. JUCE clamps the shown value, and writing that back on
    // refresh would change the draft just by looking at it; three refreshes check that this does
    // not happen.
    draft().visual.width_value_text_size_scale = 1.9f;
    select ("width");
    for (int i = 0; i < 3; ++i)
        panel->setTarget (session->getSelection());
    EXPECT_EQ (panel->getSizeSlider().getValue(), 1.35);
    // 14 x 1.9 = 26.6, cut to the 18 px limit.
    EXPECT_NEAR (previewHeight(), 18.0f, 0.01f);
    EXPECT_EQ (draft().visual.width_value_text_size_scale, 1.9f);
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (ValueTextPanelTest, PickedColoursAndBase)
{
    followSession();
    select ("offset");
    EXPECT_TRUE (panel->getBaseButton().getToggleState());
    // The button must not toggle itself: its state mirrors whether the draft has a custom colour,
    // and a second press would otherwise switch it off.
    EXPECT_FALSE (panel->getBaseButton().getClickingTogglesState());

    panel->getPickButton().onClick();
    ASSERT_NE (picks.picker, nullptr);
    EXPECT_EQ (picks.picker->getSelector().getCurrentColour(), session->getGlobalValueTextColour());
    EXPECT_EQ (picks.picker->getWidth(), 280);
    EXPECT_EQ (picks.picker->getHeight(), 260);
    EXPECT_EQ (picks.pointedAt, panel->getPickButton().getScreenBounds());

    picks.deliver (juce::Colour (0xff3070e0));
    EXPECT_TRUE (draft().visual.has_custom_offset_value_colour);
    EXPECT_EQ (draft().visual.offset_value_colour, juce::Colour (0xff3070e0));
    EXPECT_EQ (panel->getPreviewLabel().findColour (juce::Label::textColourId), juce::Colour (0xff3070e0));
    EXPECT_FALSE (panel->getBaseButton().getToggleState());
    EXPECT_EQ (draft().visual.rate_value_colour, juce::Colour (0x00000000));

    panel->getBaseButton().onClick();
    EXPECT_FALSE (draft().visual.has_custom_offset_value_colour);
    EXPECT_TRUE (panel->getBaseButton().getToggleState());
    EXPECT_EQ (panel->getPreviewLabel().findColour (juce::Label::textColourId), session->getGlobalValueTextColour());
}

TEST_F (ValueTextPanelTest, ResetStyleReturnsToTheGlobalStyle)
{
    select ("color");
    session->setSelectedValueFont ("system");
    session->setSelectedValueSizeScale (1.3f);
    session->setSelectedValueColour (juce::Colours::red);
    // The setters went straight to the session, so the panel is brought up to date by hand and the
    // counters start from zero before the press.
    panel->setTarget (session->getSelection());
    resetCounts();

    panel->getResetStyleButton().onClick();
    EXPECT_EQ (draft().visual.color_value_text_font_id, draft().visual.value_text_font_id);
    EXPECT_FALSE (draft().visual.has_custom_color_value_colour);
    // No dock refresh here: the panel shows the result itself.
    EXPECT_EQ (panel->getFontBox().getSelectedId(), CreateValueTextPanel::fontItemForId (draft().visual.value_text_font_id));
    EXPECT_NEAR (panel->getSizeSlider().getValue(), session->getSelectedValueSizeScale(), 1.0e-6);
    EXPECT_TRUE (panel->getBaseButton().getToggleState());
    // Font, size and colour are reset as one change, not three.
    EXPECT_EQ (visuals, 1);
}

TEST_F (ValueTextPanelTest, RefreshingNeverCallsBack)
{
    for (const char* id : { "rate", "offset", "mix", "hq", "background", "" })
    {
        select (id);
        // The whole draft as text shows a write to any field, not only the ones this panel edits.
        const auto before = draftText();
        for (int i = 0; i < 3; ++i)
            panel->setTarget (session->getSelection());
        EXPECT_EQ (draftText(), before) << id;
        EXPECT_EQ (notices + visuals, 0) << id;
    }
}

TEST_F (ValueTextPanelTest, PaintsWithAndWithoutAReadout)
{
    for (const char* id : { "rate", "background" })
        for (auto size : { juce::Point<int> (360, 620), juce::Point<int> (1000, 700), juce::Point<int> (200, 400),
                           juce::Point<int> (60, 30) })
        {
            select (id);
            panel->setSize (size.x, size.y);
            EXPECT_FALSE (uitest::isBlank (uitest::render (*panel))) << id;
        }
}

// The picker outlives the panel whose colours it picks (the editor can
// close with the box open): its colours must go nowhere then.
TEST_F (ValueTextPanelTest, APickerWhosePanelIsGoneWritesNothing)
{
    select ("rate");
    panel->getPickButton().onClick();
    ASSERT_NE (picks.picker, nullptr);
    // The picker belongs to picks by now, so destroying the panel leaves it alive and able to
    // deliver.
    panel.reset();
    const auto before = draftText();
    picks.deliver (juce::Colours::hotpink);
    EXPECT_EQ (draftText(), before);
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (ValueTextPanelTest, ThePanelClosesItsCallOutBoxAndTheBoxWritesNothingAfter)
{
    UITEST_REQUIRE_DISPLAY();
    panel->setPickerLauncher (nullptr); // the real call-out box
    select ("rate");
    panel->getPickButton().onClick();

    // Safe pointers turn null when JUCE deletes the component, so box and picker can be asked
    // about after they are gone.
    juce::Component::SafePointer<juce::Component> box (panel->getOpenPicker());
    ASSERT_NE (box.getComponent(), nullptr);
    EXPECT_NE (dynamic_cast<juce::CallOutBox*> (box.getComponent()), nullptr);
    ASSERT_EQ (box->getNumChildComponents(), 1);
    juce::Component::SafePointer<ColourPickerPanel> picker (dynamic_cast<ColourPickerPanel*> (box->getChildComponent (0)));
    ASSERT_NE (picker.getComponent(), nullptr);

    // While the panel lives, the box's colours arrive.
    picker->getSelector().setCurrentColour (juce::Colours::orange, juce::dontSendNotification);
    picker->deliverCurrentColour();
    EXPECT_EQ (draft().visual.rate_value_colour, juce::Colours::orange);

    const auto before = draftText();
    panel.reset();
    // The box is still there until its modal state ends; a colour in
    // between goes nowhere.
    if (picker != nullptr)
    {
        // Both routes are tried, the selector's own change notification and the direct delivery.
        picker->getSelector().setCurrentColour (juce::Colours::hotpink, juce::sendNotificationSync);
        picker->deliverCurrentColour();
    }
    // The box is deleted from the message loop, so the loop has to run; the picker, as its
    // content, goes with it.
    EXPECT_TRUE (uitest::pumpUntil ([&box] { return box == nullptr; }));
    EXPECT_EQ (picker.getComponent(), nullptr);
    EXPECT_EQ (draftText(), before);
}
