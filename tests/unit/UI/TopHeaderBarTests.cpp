/*
 * Exercises a header bar's layout, modes, callbacks, animation, preset box and painting, reading
 * its inner controls and state through a probe. The fixture holds the header, the processor and
 * the preset manager together, so a test can change one and look for the effect in another.
 * Animation and polling advance through explicit ticks, which lets the tests count frames. Work
 * that must happen at once, such as a synchronous slider change or a preset load, is checked
 * before any tick. Visual results are judged by rendering to an image and sampling pixels.
 */
#include "TopHeaderBarFixture.h"
#include "UI/TopHeaderBarGeometry.h"

using namespace headertest;

// Pins the faceplate layout at width 638, where every rectangle is a whole number. The small
// controls sit 4 pixels apart: delete ends at 78 + 32 = 110 and save starts at 114, save ends at
// 146 and the preset box starts at 150. The selector ends at 500 and the trim starts at 508.
TEST_F (HeaderTest, FaceplateChildrenTakeTheLayoutRectangles)
{
    header->attachEngineSelector (&selector);
    header->setSize (638, header->getHeaderHeight());
    EXPECT_EQ (header->getHeight(), 56);
    EXPECT_EQ (probe->deleteButton().getBounds(), juce::Rectangle<int> (78, 12, 32, 32));
    EXPECT_EQ (probe->saveButton().getBounds(), juce::Rectangle<int> (114, 12, 32, 32));
    EXPECT_EQ (probe->presetBox().getBounds(), juce::Rectangle<int> (150, 12, 78, 32));
    EXPECT_EQ (probe->trim().getBounds(), juce::Rectangle<int> (508, 11, 116, 35));
    EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (388, 12, 112, 32));
    EXPECT_EQ (probe->wordmark().getBounds(), juce::Rectangle<int> (244, 0, 128, 56));
    EXPECT_TRUE (selector.isVisible());
    // The selector belongs to the fixture, not the header, so attaching must also hand it the
    // header's look and the property checked below.
    EXPECT_EQ (&selector.getLookAndFeel(), &getHeaderLookAndFeel());
    EXPECT_TRUE ((bool) selector.getProperties()["preserveSelectedTextColourOnHover"]);

    // Narrowing drops controls in stages: 599 keeps the save button, 319 gives up the trim, 250
    // gives up the save button too, and the engine selector outlasts both.
    header->setSize (599, 56);
    EXPECT_TRUE (probe->saveButton().isVisible());
    header->setSize (319, 56);
    EXPECT_TRUE (selector.isVisible());
    EXPECT_TRUE (probe->saveButton().isVisible());
    EXPECT_FALSE (probe->trim().isVisible());
    header->setSize (250, 56);
    EXPECT_TRUE (selector.isVisible());
    EXPECT_FALSE (probe->saveButton().isVisible());
    // A control that finds no room also gets empty bounds, so no stale rectangle from a wider
    // layout stays behind.
    EXPECT_TRUE (probe->saveButton().getBounds().isEmpty());
}

// Create mode is switched on before the header learns that it is hosted in a detached window, so
// the hosting change alone has to lay the bar out again.
TEST_F (HeaderTest, DetachedWindowHidesTheFaceplateSectionAndShowsCreateAcrossTheWholeWidth)
{
    header->attachEngineSelector (&selector);
    header->setSize (460, 56);
    header->setCreateModeActive (true, 0);
    header->setHostedInDetachedWindow (true);

    // The casts give the list a single element type; an initializer list of unrelated control
    // pointers would not compile.
    for (juce::Component* c : { (juce::Component*) &probe->presetBox(), (juce::Component*) &probe->saveButton(),
                                (juce::Component*) &probe->deleteButton(), (juce::Component*) &probe->trim(),
                                (juce::Component*) &probe->wordmark(), (juce::Component*) &selector })
    {
        EXPECT_FALSE (c->isVisible());
        EXPECT_TRUE (c->getBounds().isEmpty());
    }
    // The faceplate section shrinks to width 0 but keeps the full height of 56, so the Create
    // section can start at x = 0.
    EXPECT_EQ (header->getFaceplateSectionBounds(), juce::Rectangle<float> (0, 0, 0, 56));
    EXPECT_TRUE (probe->button ("Close").isVisible());
    EXPECT_TRUE (probe->tools().isVisible());
    EXPECT_TRUE (probe->button ("Engines").isVisible());
}

// The limit is strict. At 758 wide, 758 - 638 = 120 pixels remain and the Create controls stay
// hidden; one pixel more and they appear.
TEST_F (HeaderTest, DockedCreateSectionNeedsMoreThan120Pixels)
{
    header->setSize (638 + 120, 56);
    header->setCreateModeActive (true, 638);
    EXPECT_FALSE (probe->button ("Close").isVisible());
    EXPECT_FALSE (probe->tools().isVisible());

    header->setSize (638 + 121, 56);
    EXPECT_TRUE (probe->button ("Close").isVisible());
    EXPECT_TRUE (probe->tools().isVisible());
}

// Follows the strip through opening, closing and reopening. Visibility and clickability are
// checked apart because a tab may be seen while the strip slides but must not catch a click until
// it has arrived.
TEST_F (HeaderTest, ToolStripOpensInAtMostTwentyOneTicksAndItsTabsTakeClicksOnlyWhenOpen)
{
    header->setSize (638 + 460, 56);
    header->setCreateModeActive (true, 638);
    auto& guide = probe->button ("Guide");
    EXPECT_FALSE (guide.isVisible());

    press (probe->tools());
    ASSERT_TRUE (probe->toolsOpen());
    EXPECT_EQ (probe->tools().getButtonText(), juce::String ("Hide Create tools"));
    // The timer runs at 60 Hz during the animation, so the 21 ticks allowed below come to about a
    // third of a second.
    EXPECT_EQ (probe->timerHz(), 60);

    int steps = 0;
    bool sawShownButNotClickable = false;
    // The cap of 40 ends the loop if the animation never reaches 1, so a stuck strip fails the
    // step check below instead of hanging the run.
    while (probe->toolsAnim() < 1.0f && steps < 40)
    {
        tick();
        ++steps;
        // getInterceptsMouseClicks returns its answer through two references, first for the
        // component itself and then for its children. Only the first matters for a tab.
        bool self = false, children = false;
        guide.getInterceptsMouseClicks (self, children);
        // The flag is sticky: one frame in which the tab shows without taking clicks is enough,
        // whichever tick it falls on.
        sawShownButNotClickable = sawShownButNotClickable || (guide.isVisible() && ! self);
    }
    EXPECT_LE (steps, 21);
    EXPECT_TRUE (sawShownButNotClickable) << "visible while opening before it takes clicks";
    EXPECT_TRUE (guide.isVisible());
    bool childClicks = false, selfClicks = false;
    guide.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_TRUE (selfClicks);

    // Closing takes the clicks at once, before the strip has moved.
    press (probe->tools());
    guide.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (guide.isVisible());

    // Re-activating Create keeps the strip; closing and reopening resets it.
    press (probe->tools());
    header->setCreateModeActive (true, 638);
    EXPECT_TRUE (probe->toolsOpen());
    // The mode has to go through false to reset the strip. The reset is immediate, with the
    // animation value back at 0 and the button text restored without a tick.
    header->setCreateModeActive (false, 638);
    header->setCreateModeActive (true, 638);
    EXPECT_FALSE (probe->toolsOpen());
    EXPECT_EQ (probe->toolsAnim(), 0.0f);
    EXPECT_EQ (probe->tools().getButtonText(), juce::String ("Show Create tools"));
}

TEST_F (HeaderTest, SettersNormaliseTheirInput)
{
    // Pairs of input and expected section. Surrounding spaces and capitals do not matter, "DSP" is
    // another word for "cores", and an empty or unknown name falls back to "engines".
    const struct { const char* in; const char* out; } sections[] = {
        { " DSP ", "cores" }, { "Assets", "assets" }, { "", "engines" }, { "cores", "cores" }, { "other", "engines" },
    };
    for (const auto& c : sections)
    {
        header->setLibrarySection (c.in);
        EXPECT_EQ (probe->librarySection(), juce::String (c.out)) << c.in;
    }

    // Empty breadcrumb texts are replaced by defaults, so the title area does not go blank.
    header->setBreadcrumb ({}, {}, false, false);
    EXPECT_EQ (probe->title(), juce::String ("Library"));
    EXPECT_EQ (probe->subtitle(), juce::String ("Home"));

    // A scale of 1.5 is accepted but has no effect: the height stays 56 and the look keeps a scale
    // of 1.
    header->resetUiScale (1.5f);
    EXPECT_EQ (header->getHeaderHeight(), 56);
    EXPECT_FLOAT_EQ (getHeaderLookAndFeel().scale, 1.0f);

    header->setSize (638, 56);
    EXPECT_TRUE (header->hitTest (0, 0));
    // Only the vertical position decides here: x = 5000 lies far outside the width of 638 and
    // still hits. Row 55 is the last one inside, so 56 and -1 miss.
    EXPECT_TRUE (header->hitTest (5000, 55));
    EXPECT_FALSE (header->hitTest (10, 56));
    EXPECT_FALSE (header->hitTest (10, -1));
}

TEST_F (HeaderTest, CloseFallsBackToTheCreateCallbackAndLibraryTabsSelectTheirSection)
{
    int created = 0, closed = 0, assets = 0;
    header->setCreateButtonCallback ([&] { ++created; });
    header->setSize (638 + 460, 56);
    header->setCreateModeActive (true, 638);

    // No close action is set yet, so Close calls the create callback instead.
    press (probe->button ("Close"));
    EXPECT_EQ (created, 1);

    // The close action is the ninth argument; the eight before it are left empty. Once set, it
    // replaces the fallback, which is why the created count stays at 1 after the second press.
    header->setCreateActionCallbacks ({}, {}, {}, {}, {}, {}, {}, {}, [&] { ++closed; });
    header->setLibrarySectionCallbacks ({}, [&] { ++assets; }, {});
    press (probe->button ("Close"));
    press (probe->button ("Assets"));
    EXPECT_EQ (created, 1);
    EXPECT_EQ (closed, 1);
    EXPECT_EQ (assets, 1);
    // Pressing a library tab both calls its callback and moves the selection, so the owner need
    // not set the section itself. The Engines press below shows that the selection moves even
    // without a callback.
    EXPECT_EQ (probe->librarySection(), juce::String ("assets"));

    // Empty callbacks are skipped without harm.
    press (probe->button ("Engines"));
    EXPECT_EQ (probe->librarySection(), juce::String ("engines"));
}

TEST_F (HeaderTest, ClickOnTheMeterClearsTheClipIndicatorAndAClickBesideItDoesNot)
{
    header->setSize (638, 56);
    const auto slider = probe->trim().getBounds(); // (508, 11, 116, 35)
    // The meter lies below the caption: 11 + 14 + 3 = 28 is a row inside it, while the caption
    // click below lands on row 13.
    const float meterY = (float) slider.getY() + 14.0f + 3.0f;

    // The return value reports a change, not the state: the first call latches and gives true, the
    // second finds the indicator already latched and gives false.
    EXPECT_TRUE (header->latchClipIndicator (0.0f));
    EXPECT_FALSE (header->latchClipIndicator (0.0f));

    header->mouseDown (uitest::mouseEvent (*header, { (float) slider.getX() - 3.0f, meterY }));
    EXPECT_TRUE (probe->clipLatched()) << "3 pixels left of the meter";
    header->mouseDown (uitest::mouseEvent (*header, { (float) slider.getCentreX(), (float) slider.getY() + 2.0f }));
    EXPECT_TRUE (probe->clipLatched()) << "on the caption above the meter";

    // The clickable area reaches slightly past the slider: x = 507 clears the indicator, while x =
    // 505 above did not.
    header->mouseDown (uitest::mouseEvent (*header, { (float) slider.getX() - 1.0f, meterY }));
    EXPECT_FALSE (probe->clipLatched()) << "the meter's left margin";

    // These calls rely on the click above having cleared the indicator, since a latched one would
    // answer false for any level. NaN does not latch, and the threshold is inclusive: -0.26 stays
    // below it, -0.25 reaches it.
    EXPECT_FALSE (header->latchClipIndicator (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (header->latchClipIndicator (-0.26f));
    EXPECT_TRUE (header->latchClipIndicator (-0.25f));
}

TEST_F (HeaderTest, TimerLatchesTheClipIndicatorFromTheAnalyzer)
{
    header->setSize (638, 56);
    // The quiet level has to come first because the latch holds once set. -1.0 is under the -0.25
    // threshold and -0.1 is over it, and the tick is what makes the header read the analyzer.
    feedLevel (-1.0f);
    tick();
    EXPECT_FALSE (probe->clipLatched());
    feedLevel (-0.1f);
    tick();
    EXPECT_TRUE (probe->clipLatched());
}

TEST_F (HeaderTest, TrimChangeRaisesTheBubbleHoldsItFiftyTicksThenFadesBackToThirtyHertz)
{
    header->setSize (638, 56);
    EXPECT_EQ (probe->timerHz(), 30);

    // Synchronous notification runs the slider's listeners inside the call, so the tooltip, the
    // timer rate and the hold count can be checked without a tick.
    probe->trim().setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (probe->trim().getTooltip(), juce::String ("Output trim: +3.00 dB"));
    EXPECT_EQ (probe->timerHz(), 60);
    EXPECT_EQ (probe->trimHoldTicks(), 50);

    // The hold counts down from 50 while the bubble rises: 13 + 35 = 48 ticks leave it fully
    // shown, 2 more bring the count to 0, and the next tick starts the fade.
    tick (13);
    EXPECT_FLOAT_EQ (probe->trimPopupAlpha(), 1.0f) << "fully up within a few ticks";
    tick (35);
    EXPECT_FLOAT_EQ (probe->trimPopupAlpha(), 1.0f) << "still held";
    tick (2);
    EXPECT_EQ (probe->trimHoldTicks(), 0);
    tick (1);
    EXPECT_LT (probe->trimPopupAlpha(), 1.0f) << "fading after 50 ticks";
    tick (30);
    EXPECT_FLOAT_EQ (probe->trimPopupAlpha(), 0.0f);
    // The faster rate lasts only as long as the bubble needs it; at alpha 0 the timer returns to
    // its idle 30 Hz.
    EXPECT_EQ (probe->timerHz(), 30);

    // The raw parameter value is in the parameter's own units rather than 0 to 1, so it compares
    // directly with the 3 dB set on the slider.
    const float processorTrim = processor->getParameters().getRawParameterValue ("outputTrim")->load();
    EXPECT_NEAR (processorTrim, 3.0f, 1e-3) << "the slider drives the processor's trim";
}

TEST_F (HeaderTest, EngineColoursLeaveEveryHeaderColourAsItWas)
{
    header->attachEngineSelector (&selector);
    auto& look = getHeaderLookAndFeel();
    const int ids[] = { juce::ComboBox::textColourId, juce::PopupMenu::highlightedBackgroundColourId,
                        juce::AlertWindow::outlineColourId, juce::TextEditor::focusedOutlineColourId };

    // The colours are recorded before the first engine colour is applied, so each round is
    // compared with the untouched state and not with the result of the round before.
    std::vector<juce::Colour> before;
    for (int id : ids)
        before.push_back (look.findColour (id));
    const auto presetText = probe->presetBox().findColour (juce::ComboBox::textColourId);

    // Two ordinary colours and a fully transparent one. Each must be stored as the engine accent,
    // while the shared look, the preset box, the selector arrow and the delete button keep their
    // own colours.
    for (auto colour : { juce::Colour (0xff3d7cff), juce::Colour (0xffff2020), juce::Colours::transparentBlack })
    {
        header->applyEngineColours (colour);
        EXPECT_EQ (probe->engineAccent(), colour) << "recorded";
        EXPECT_EQ (look.accent, juce::Colour (headerAccentArgb));
        for (size_t i = 0; i < std::size (ids); ++i)
            EXPECT_EQ (look.findColour (ids[i]), before[i]);
        EXPECT_EQ (probe->presetBox().findColour (juce::ComboBox::textColourId), presetText);
        EXPECT_EQ (selector.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xff888890));
        EXPECT_EQ (probe->deleteButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff888890));
    }
}

TEST_F (HeaderTest, PresetBoxFollowsTheManagerAndMinusOnlyForUserPresets)
{
    const int factory = presets->getAllPresetNames().size();
    EXPECT_EQ (probe->presetBox().getNumItems(), factory);
    // Combo box ids start at 1 because 0 stands for no selection. An item's id is therefore the
    // preset's index plus 1, here and in the tests below.
    EXPECT_EQ (probe->presetBox().getSelectedId(), 0) << "no current preset";
    EXPECT_FALSE (probe->deleteButton().isEnabled());

    // Saving also makes the new preset current. The box has to gain the item, select it and enable
    // the delete button without waiting for a tick.
    ASSERT_TRUE (presets->saveUserPreset ("Wide Shimmer"));
    EXPECT_EQ (probe->presetBox().getNumItems(), factory + 1);
    const int userIndex = presets->getAllPresetNames().indexOf ("Wide Shimmer");
    ASSERT_GE (userIndex, factory);
    EXPECT_EQ (probe->presetBox().getSelectedId(), presets->currentIndex + 1);
    EXPECT_EQ (probe->presetBox().getText(), juce::String ("Wide Shimmer"));
    EXPECT_TRUE (probe->deleteButton().isEnabled());

    // Picking a factory preset loads it through the manager.
    probe->presetBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (presets->currentIndex, 0);
    EXPECT_FALSE (probe->deleteButton().isEnabled());

    // An index beyond the end selects the last item; -1 selects nothing.
    presets->currentIndex = 1000;
    header->syncPresetSelection();
    EXPECT_EQ (probe->presetBox().getSelectedId(), factory + 1);
    presets->currentIndex = -1;
    header->syncPresetSelection();
    EXPECT_EQ (probe->presetBox().getSelectedId(), 0);
    EXPECT_FALSE (probe->deleteButton().isEnabled());
    EXPECT_EQ (presets->currentIndex, -1) << "re-selection by the header never loads a preset";
}

TEST_F (HeaderTest, ThePresetBoxMarksAPresetWhoseValuesDifferFromItsOwn)
{
    header->setBounds (0, 0, 638, 56);
    auto& params = processor->getParameters();
    // Renders the whole header and cuts out the preset box. A clipped image still refers to the
    // larger image's pixels, so the copy gives each snapshot its own.
    const auto boxPixels = [this]
    {
        const auto image = uitest::render (*header);
        return image.getClippedImage (probe->presetBox().getBounds()).createCopy();
    };
    // Compares pixel by pixel over the first image's size, so both images must be equally large.
    // Snapshots of the same box in an unchanged layout meet that.
    const auto differ = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    tick();
    EXPECT_FALSE (probe->presetModifiedShown()) << "no preset, no mark";

    ASSERT_TRUE (presets->loadPreset (0));
    tick();
    EXPECT_FALSE (probe->presetModifiedShown()) << "as loaded";
    const auto clean = boxPixels();

    auto* depth = params.getParameter ("depth");
    const float loaded = depth->getValue();
    // Picks a value on the far side of the middle, so it is sure to differ from the loaded one:
    // 0.7 would become 0.1 and 0.3 would become 0.9.
    depth->setValueNotifyingHost (loaded > 0.5f ? 0.1f : 0.9f);
    tick();
    EXPECT_TRUE (probe->presetModifiedShown());
    EXPECT_TRUE (probe->presetBox().getTooltip().isNotEmpty());
    EXPECT_TRUE (differ (clean, boxPixels())) << "the mark is painted in the box";

    // The mark depends on comparing values, not on whether something was touched, so putting the
    // old value back removes it and the box looks as it did before.
    depth->setValueNotifyingHost (loaded);
    tick();
    EXPECT_FALSE (probe->presetModifiedShown()) << "back where the preset put it";
    EXPECT_FALSE (differ (clean, boxPixels()));

    // The output trim is no part of a preset; the engine is.
    params.getParameter ("outputTrim")->setValueNotifyingHost (0.9f);
    tick();
    EXPECT_FALSE (probe->presetModifiedShown()) << "trim";
    auto* engine = params.getParameter ("engineColor");
    engine->setValueNotifyingHost (engine->getValue() > 0.5f ? 0.0f : 1.0f);
    tick();
    EXPECT_TRUE (probe->presetModifiedShown()) << "engine";

    // Choosing it again, saving, or no preset at all: no mark.
    ASSERT_TRUE (presets->loadPreset (0));
    EXPECT_FALSE (probe->presetModifiedShown()) << "reloaded: the box follows at once";
    // The value is changed and saved with no tick in between. The saved preset now holds 0.33
    // itself, so nothing differs; moving on to 0.66 brings the mark back at the next tick.
    depth->setValueNotifyingHost (0.33f);
    ASSERT_TRUE (presets->saveUserPreset ("Mine"));
    EXPECT_FALSE (probe->presetModifiedShown()) << "saved";
    depth->setValueNotifyingHost (0.66f);
    tick();
    EXPECT_TRUE (probe->presetModifiedShown());
    presets->clearCurrentPreset();
    EXPECT_FALSE (probe->presetModifiedShown()) << "no preset";
}

TEST_F (HeaderTest, TheOpenDrawerMovesThePresetButtonsBesideIt)
{
    // A narrow, a middle and a wide header. In each, the closed layout is recorded first so that
    // closing the drawer can be checked to restore it exactly.
    for (const int width : { 479, 638, 957 })
    {
        header->setBounds (0, 0, width, 56);
        header->setDrawerOpen (false);
        const auto closedDelete = probe->deleteButton().getBounds();
        header->setDrawerOpen (true);
        // Whether the buttons fit beside the drawer is read from the layout rather than assumed
        // per width. Saving stays reachable either way, by the button or by a menu item.
        const bool inMenu = ! probe->saveButton().isVisible();
        if (! inMenu)
        {
            EXPECT_GE (probe->deleteButton().getX(), 150) << width << ": clear of the open drawer";
            EXPECT_GE (probe->presetBox().getX(), probe->saveButton().getRight()) << width;
        }
        else
        {
            // No room beside the drawer: the menu saves and deletes.
            EXPECT_GE (probe->presetBox().indexOfItemId (TopHeaderBar::savePresetItemId), 0) << width;
        }
        EXPECT_GE (probe->presetBox().getX(), 150) << width;
        header->setDrawerOpen (false);
        EXPECT_EQ (probe->deleteButton().getBounds(), closedDelete) << width << ": back when it closes";
    }
}

TEST_F (HeaderTest, PresetThatFailsToLoadLeavesTheBoxOnTheCurrentPresetAndTheFileUntouched)
{
    // The failure is told in a warning box, a window of its own.
    UITEST_REQUIRE_DISPLAY();
    ASSERT_TRUE (presets->saveUserPreset ("Keeper"));
    ASSERT_TRUE (presets->saveUserPreset ("Broken"));
    const auto brokenFile = presets->getPresetFolder().getChildFile ("Broken.xml");
    // This text has no closing root tag and also carries a rate of nan, so it cannot be read as a
    // valid preset.
    ASSERT_TRUE (brokenFile.replaceWithText ("<Marivolute><PARAM id=\"rate\" value=\"nan\"/>"));
    // Indices are looked up by name after both saves, since adding a preset may move the others in
    // the list.
    const auto keeperIndex = presets->getAllPresetNames().indexOf ("Keeper");
    ASSERT_TRUE (presets->loadPreset (keeperIndex));

    const int brokenId = presets->getAllPresetNames().indexOf ("Broken") + 1;
    // Picking the item moves the box to Broken before the load fails, so the header has to put the
    // selection back on Keeper, which the manager still holds as current.
    probe->presetBox().setSelectedId (brokenId, juce::sendNotificationSync);
    EXPECT_EQ (probe->presetBox().getSelectedId(), keeperIndex + 1);
    EXPECT_EQ (presets->currentIndex, keeperIndex);
    EXPECT_EQ (brokenFile.loadFileAsString(), juce::String ("<Marivolute><PARAM id=\"rate\" value=\"nan\"/>"));
}

namespace
{
/** The preset menu as the box shows it: ids, texts, enabled flags and
    separators ("-") in order. */
struct MenuRow
{
    int id;
    juce::String text;
    bool enabled;
};

std::vector<MenuRow> shownPresetMenu (juce::ComboBox& box)
{
    box.showPopup(); // the menu is brought up to date as it opens
    std::vector<MenuRow> rows;
    // The iterator walks the top level only, without entering submenus. The rows are copied out
    // before the popup is hidden.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.isSeparator ? juce::String ("-") : item.text, item.isEnabled });
    }
    box.hidePopup();
    return rows;
}
} // namespace

TEST_F (HeaderTest, ThePresetMenuSeparatesFactoryFromUserPresetsAndSaysWhichFilesCannotLoad)
{
    UITEST_REQUIRE_DISPLAY();
    HeaderWindow window (*header, { 40, 40, 638, 120 }); // a menu opens from a box on the screen

    const int factory = presets->getAllPresetNames().size();
    auto rows = shownPresetMenu (probe->presetBox());
    ASSERT_EQ ((int) rows.size(), factory) << "no user presets: no separator";

    ASSERT_TRUE (presets->saveUserPreset ("Good"));
    const auto folder = presets->getPresetFolder();
    const auto goodText = folder.getChildFile ("Good.xml").loadFileAsString();
    // Changes just the rate in a copy of a valid preset. The XML stays well formed, so a rejection
    // can only come from the value and not from the parsing.
    const auto withRate = [&goodText] (const juce::String& value)
    {
        auto xml = juce::parseXML (goodText);
        for (auto* p : xml->getChildWithTagNameIterator ("PARAM"))
            if (p->getStringAttribute ("id") == "rate")
                p->setAttribute ("value", value);
        return xml->toString();
    };
    juce::MemoryBlock noise;
    // The fixed seed gives the same noise on each run. Values run from 1 to 255, so no zero byte
    // occurs, and only the first UTF-8 byte of each character is kept, which leaves incomplete
    // sequences for values above 127.
    juce::Random random (7);
    for (int i = 0; i < 300; ++i)
        noise.append (juce::String::charToString ((juce::juce_wchar) (random.nextInt (255) + 1)).toRawUTF8(), 1);

    // A preset name with a piece of the reason its menu row must contain; the match ignores case,
    // so the full wording may vary around it.
    struct Damaged
    {
        const char* name;
        juce::String reason;
    };
    const Damaged damaged[] = { { "Empty", "empty" }, { "Noise", "damaged" }, { "Cut", "damaged" },
                                { "NaN rate", "out of range" }, { "Far rate", "out of range" }, { "Other", "not a" } };
    ASSERT_TRUE (folder.getChildFile ("Empty.xml").replaceWithText (""));
    ASSERT_TRUE (folder.getChildFile ("Noise.xml").replaceWithData (noise.getData(), noise.getSize()));
    ASSERT_TRUE (folder.getChildFile ("Cut.xml").replaceWithText (goodText.substring (0, goodText.length() / 2)));
    ASSERT_TRUE (folder.getChildFile ("NaN rate.xml").replaceWithText (withRate ("nan")));
    ASSERT_TRUE (folder.getChildFile ("Far rate.xml").replaceWithText (withRate ("99")));
    ASSERT_TRUE (folder.getChildFile ("Other.xml").replaceWithText ("<shopping><item>milk</item></shopping>"));
    // The files were written behind the manager's back, so it has to scan the folder again. Good
    // is then loaded by name because the new files may have shifted its index.
    presets->rescan();
    ASSERT_TRUE (presets->loadPreset (presets->getAllPresetNames().indexOf ("Good")));

    rows = shownPresetMenu (probe->presetBox());
    const auto names = presets->getAllPresetNames();
    // One row more than there are names, for the separator. Factory rows come first with ids 1 to
    // factory, so the separator is at index factory and user rows start right after it.
    ASSERT_EQ (rows.size(), (size_t) names.size() + 1);
    for (int i = 0; i < factory; ++i)
        EXPECT_EQ (rows[(size_t) i].id, i + 1);
    EXPECT_EQ (rows[(size_t) factory].text, "-") << "factory presets, then a separator, then the user's";

    for (size_t r = (size_t) factory + 1; r < rows.size(); ++r)
    {
        const auto& row = rows[r];
        const auto name = names[row.id - 1];
        const Damaged* expected = nullptr;
        for (const auto& d : damaged)
            if (name == d.name)
                expected = &d;
        // A name that is not in the damaged list has to be Good, the one valid user preset, which
        // shows its plain name and can be picked.
        if (expected == nullptr)
        {
            EXPECT_EQ (name, "Good");
            EXPECT_TRUE (row.enabled);
            EXPECT_EQ (row.text, "Good");
            continue;
        }
        EXPECT_FALSE (row.enabled) << name << ": cannot be picked";
        EXPECT_TRUE (row.text.startsWith (name)) << row.text;
        EXPECT_TRUE (row.text.containsIgnoreCase (expected->reason)) << row.text;
    }
    EXPECT_EQ (probe->presetBox().getText(), juce::String ("Good")) << "the current preset keeps its plain name";

    // A file mended outside the program is offered again at the next look.
    ASSERT_TRUE (folder.getChildFile ("Empty.xml").replaceWithText (goodText));
    presets->rescan();
    rows = shownPresetMenu (probe->presetBox());
    // The separator has no preset id, and the test for an id above 0 passes over it before the id
    // is used as an index. The earlier name list still fits because the mended file kept its name.
    for (const auto& row : rows)
        if (row.id > 0 && names[row.id - 1] == "Empty")
            EXPECT_TRUE (row.enabled && row.text == "Empty") << row.text;
}

TEST_F (HeaderTest, PaintDrawsTheDarkStripTheMeterAndTheCreateSection)
{
    header->attachEngineSelector (&selector);
    header->setSize (638, 56);
    auto image = uitest::render (*header);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff1a1a1c));

    // Silence: every segment dark, no clip.
    const auto slider = probe->trim().getBounds();
    // A row inside the meter, 11 + 14 + 3 = 28, sampled 3 pixels in from either end of the slider,
    // at x = 511 and x = 621.
    const int meterY = slider.getY() + 14 + 3;
    const int firstX = slider.getX() + 3, lastX = slider.getRight() - 3;
    EXPECT_LT (image.getPixelAt (firstX, meterY).getGreen(), 0x70);
    EXPECT_FALSE (probe->clipLatched());

    // A full-scale tone through the analyzer: all lit, the clip latched by
    // the paint, the top segments red.
    feedLevel (0.0f);
    image = uitest::render (*header);
    EXPECT_TRUE (probe->clipLatched());
    const auto first = image.getPixelAt (firstX, meterY), last = image.getPixelAt (lastX, meterY);
    // Colours are judged by which channel leads, with a margin of 40, rather than by exact values.
    // The channels widen to int before the addition, so it cannot wrap around.
    EXPECT_GT (first.getGreen(), first.getRed() + 40) << "lit segments are green";
    EXPECT_GT (last.getRed(), last.getGreen() + 40) << "the top segments are red once clipped";

    header->setSize (638 + 460, 56);
    header->setCreateModeActive (true, 638);
    image = uitest::render (*header);
    const auto close = probe->button ("Close").getBounds();
    // Glyph edges are blended with the background, so a single sampled pixel proves little.
    // Counting pixels whose red exceeds blue by more than 60 finds the label wherever its strokes
    // fall.
    int red = 0;
    for (int y = close.getY(); y < close.getBottom(); ++y)
        for (int x = close.getX(); x < close.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            red += p.getRed() > p.getBlue() + 60 ? 1 : 0;
        }
    EXPECT_GT (red, 5) << "the Close label is red";
}

namespace
{
/** The header painted into an image taller than it, so that anything drawn
    past its bottom edge shows. */
juce::Image paintTall (TopHeaderBar& header)
{
    // The image starts cleared, with 40 spare rows below the header. Calling paint directly skips
    // the clipping that a component's own bounds would impose, and it leaves out the child
    // controls.
    juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight() + 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    header.paint (g);
    return image;
}

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    // Limits the scan to the image, so an area that reaches past its edge is cut rather than read
    // outside. Untouched pixels are transparent black and count as dark.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    return n;
}
} // namespace

TEST_F (HeaderTest, TrimReadoutIsPaintedInsideTheHeaderHoweverWideItGrows)
{
    header->attachEngineSelector (&selector);
    // Set without notification, so the bubble is not raised by the slider's listeners. The value
    // gives a readout with a sign, two digits and a fraction.
    probe->trim().setValue (-11.5, juce::dontSendNotification);
    for (int width : { 416, 638, 957, 1200, 1600 })
    {
        header->setSize (width, 56);
        const auto trim = probe->trim().getBounds();
        const auto image = paintTall (*header);
        // The readout is looked for from 22 pixels below the slider's top down to the header's
        // edge, which at width 638 is rows 33 to 55. The next check covers the 40 rows below,
        // where nothing bright may appear.
        EXPECT_GT (brightPixels (image, { trim.getX(), trim.getY() + 22, trim.getWidth(), 56 - trim.getY() - 22 }), 20) << width;
        EXPECT_EQ (brightPixels (image, { trim.getX(), 56, trim.getWidth(), 40 }), 0) << width << ": text below the header";
    }
}

TEST_F (HeaderTest, TheWordmarkDecodedOnAWorkerIsPaintedOnceTheHeadersTimerFindsIt)
{
    // Built without waiting: the wordmark is decoded once per process on a
    // worker. Another header's wait lets that decode finish first.
    TopHeaderBar other (*processor, *presets);
    ASSERT_TRUE (other.waitForWordmark (60000));

    header->attachEngineSelector (&selector);
    header->setSize (638, 56);
    // The header under test never waits itself. This tick lets its timer notice the finished
    // decode, after which the wordmark can be painted.
    tick();
    EXPECT_GT (brightPixels (uitest::render (*header), probe->wordmark().getBounds()), 50);
}

TEST_F (HeaderTest, TheWordmarkIsLeftOutWhereItWouldBeTooSmallToRead)
{
    ASSERT_TRUE (header->waitForWordmark (60000));
    header->attachEngineSelector (&selector);
    header->setSize (638, 56);
    EXPECT_TRUE (probe->wordmark().isVisible());
    EXPECT_GT (brightPixels (uitest::render (*header), probe->wordmark().getBounds()), 50);

    header->setSize (490, 56);
    // At 490 the wordmark still gets a non-empty rectangle, narrower than the minimum. It must be
    // hidden and leave no bright pixels there, so having bounds does not mean being shown.
    const auto squeezed = probe->wordmark().getBounds();
    ASSERT_GT (squeezed.getWidth(), 0);
    EXPECT_LT (squeezed.getWidth(), minWordmarkWidth);
    EXPECT_FALSE (probe->wordmark().isVisible());
    EXPECT_EQ (brightPixels (uitest::render (*header), squeezed), 0);
}

TEST_F (HeaderTest, ControlsThatAppearAreMovedWhileHiddenNeverWhileShowing)
{
    // Moving a control that shows asks the window system whether the window
    // is minimised (a display-server round trip each): controls that appear
    // (TRIM and the preset buttons as the header widens, the Create tabs
    // with Create) are placed before they show, and hidden before they are
    // moved away.
    struct MovesWhileShowing final : juce::ComponentListener
    {
        juce::StringArray seen;
        // The callback arrives while the bounds are being changed, so visibility at that moment
        // reveals the order: a control shown before it was placed, or moved before it was hidden,
        // is recorded with its new bounds.
        void componentMovedOrResized (juce::Component& c, bool, bool) override
        {
            if (c.isVisible())
                seen.add (c.getName() + " " + c.getBounds().toString());
        }
    };
    // Listens only for the duration of the step. The listeners are locals and the watched controls
    // outlive them, so each must be removed before the test ends or a control would keep a
    // dangling pointer.
    const auto watch = [] (std::vector<juce::Component*> watched, MovesWhileShowing& moves, const std::function<void()>& step)
    {
        for (auto* c : watched)
            c->addComponentListener (&moves);
        step();
        for (auto* c : watched)
            c->removeComponentListener (&moves);
    };

    header->attachEngineSelector (&selector);
    // At 250 the trim and the preset buttons are hidden, so widening to 638 makes them appear
    // while they are watched.
    header->setSize (250, 56);
    ASSERT_FALSE (probe->trim().isVisible());
    ASSERT_FALSE (probe->saveButton().isVisible());
    MovesWhileShowing faceplateMoves;
    watch ({ &probe->trim(), &probe->saveButton(), &probe->deleteButton() }, faceplateMoves,
           [&] { header->setSize (638, 56); });
    EXPECT_TRUE (probe->trim().isVisible());
    EXPECT_TRUE (probe->saveButton().isVisible());
    EXPECT_TRUE (faceplateMoves.seen.isEmpty()) << faceplateMoves.seen.joinIntoString ("; ");

    std::vector<juce::Component*> tabs { &probe->tools() };
    for (const char* name : { "Close", "Engines", "Assets", "CORES" })
        tabs.push_back (&probe->button (name));
    MovesWhileShowing createMoves;
    // Covers both directions in one step: tabs have to be placed before they show and hidden
    // before they are moved away. The visibility checks inside prove that they did appear and
    // disappear, so an empty record means the order was right.
    watch (tabs, createMoves, [&] {
        header->setSize (638 + 460, 56);
        header->setCreateModeActive (true, 638);
        for (auto* tab : tabs)
            EXPECT_TRUE (tab->isVisible()) << tab->getName();
        header->setCreateModeActive (false, 638);
        for (auto* tab : tabs)
            EXPECT_FALSE (tab->isVisible()) << tab->getName();
    });
    EXPECT_TRUE (createMoves.seen.isEmpty()) << createMoves.seen.joinIntoString ("; ");
}
