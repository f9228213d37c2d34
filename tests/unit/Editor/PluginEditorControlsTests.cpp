// The faceplate controls: readout text both ways, typed values and
// rate-sync picks as single host gestures, and the tempo the pop-up gets.

#include "PluginEditorFixture.h"

#include "Processor/ReadoutText.h"
#include "UI/RateSyncOverlay.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"

using editortest::EditorTest;
using Probe = MarivolutePluginEditorProbe;
using namespace marivolute::readout;

namespace
{
const juce::String deg = juce::String::fromUTF8 ("\xc2\xb0");

/** Counts gestures and value changes of one parameter, in order. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    // The log must not outlive its parameter, because the destructor still calls it. Changes made
    // before the log was created are not recorded.
    explicit GestureLog (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    ~GestureLog() override { param.removeListener (this); }
    // A change inside a gesture adds "v" and one outside adds "V". So "[v]" means one gesture
    // holding exactly one change, while "V" would show a change sent without a gesture and "[vv]"
    // one sent twice.
    void parameterValueChanged (int, float) override { events += inGesture ? "v" : "V"; }
    void parameterGestureChanged (int, bool starting) override
    {
        inGesture = starting;
        events += starting ? "[" : "]";
    }
    juce::AudioProcessorParameter& param;
    juce::String events;
    bool inGesture = false;
};
} // namespace

TEST_F (EditorTest, ATypedValueIsOneHostGestureAndARefusedOneChangesNothing)
{
    auto& e = openEditor();
    auto& depth = param ("depth");
    auto& slider = Probe::slider (e, 1);
    GestureLog log (depth);

    ASSERT_TRUE (e.commitTypedValue (slider, "depth", "1%"));
    // The typed 1% stands for a tuned value of 0.01. The parameter holds the knob's own value, so
    // this check goes through mapToTunedValue, whereas the slider on the next line is compared
    // with the parameter directly.
    EXPECT_NEAR (processor->mapToTunedValue ("depth", processor->getCurrentParameterValue ("depth")), 0.01f, 1e-3f);
    EXPECT_NEAR (slider.getValue(), processor->getCurrentParameterValue ("depth"), 1e-6);
    EXPECT_EQ (log.events, "[v]");

    const float before = processor->getCurrentParameterValue ("depth");
    // None of these holds a number. The log must still read "[v]" afterwards: a refusal that
    // opened and closed an empty gesture would leave "[v][]" even though the value stayed the
    // same.
    for (const char* refused : { "abc", "%", "" })
        EXPECT_FALSE (e.commitTypedValue (slider, "depth", refused)) << refused;
    EXPECT_EQ (processor->getCurrentParameterValue ("depth"), before);
    EXPECT_EQ (log.events, "[v]");

    // Below the range: the range's start.
    ASSERT_TRUE (e.commitTypedValue (slider, "depth", "-3"));
    EXPECT_NEAR (processor->getCurrentParameterValue ("depth"), (float) slider.getMinimum(), 1e-6f);

    // Beyond the tuned range: the range's end.
    ASSERT_TRUE (e.commitTypedValue (Probe::slider (e, 2), "offset", "500"));
    EXPECT_NEAR (processor->getCurrentParameterValue ("offset"), (float) Probe::slider (e, 2).getMaximum(), 1e-3f);
}

TEST_F (EditorTest, TheRateSyncPopUpGetsTheHostTempoAndAPickIsOneGesture)
{
    auto& e = openEditor();
    auto& rate = Probe::slider (e, 0);

    struct Case { juce::Optional<double> hostBpm; bool opens; };
    // An empty tempo (the host has given none) still opens the pop-up, but a reported tempo of
    // zero or less does not. Nothing closes the pop-up between cases, so the 0 BPM case also
    // checks that asking with such a tempo leaves no pop-up from the 90 BPM case behind.
    const Case cases[] = { { {}, true }, { 90.0, true }, { 0.0, false }, { -5.0, false } };
    for (const auto& c : cases)
    {
        processor->noteHostTempo (c.hostBpm);
        e.showRateSyncOverlay (rate);
        EXPECT_EQ (Probe::rateSync (e) != nullptr, c.opens) << (c.hostBpm.hasValue() ? *c.hostBpm : -1000.0);
    }

    processor->noteHostTempo (90.0);
    e.showRateSyncOverlay (rate);
    auto* popup = Probe::rateSync (e);
    ASSERT_NE (popup, nullptr);
    // At 90 BPM a quarter note lasts 2/3 s: 1.5 Hz.
    bool foundQuarter = false;
    for (const auto& row : popup->getRows (0))
        if (std::abs (row.beats - 1.0) < 1e-9)
        {
            EXPECT_NEAR (row.hz, 1.5, 1e-9);
            foundQuarter = true;
        }
    EXPECT_TRUE (foundQuarter);

    GestureLog log (param ("rate"));
    // The arguments are the picked rate, the ends of the knob's range and the tempo. The pick is
    // kept twice: as a knob value, which snaps to the parameter's grid, and as a length in beats,
    // 90 / 60 / 1.5 = 1, which is compared exactly because it must not pick up that snapping.
    Probe::onRateSyncSelected (e, 1.5, 0.005, 20.0, 90.0);
    EXPECT_NEAR (processor->mapToTunedValue ("rate", (float) rate.getValue()), 1.5f, 0.02f) << "the knob snaps to the parameter grid";
    EXPECT_NEAR (processor->mapToTunedValue ("rate", processor->getCurrentParameterValue ("rate")), 1.5f, 0.02f)
        << "the parameter moved (on its 0.01 grid)";
    EXPECT_EQ (log.events, "[v]");
    EXPECT_DOUBLE_EQ (processor->getRateSync(), 1.0) << "the LFO plays a quarter note at the tempo, not the knob's step";

    // 500 Hz would be 1.5 / 500 = 0.003 beats. The knob stops at 20 Hz and the stored division
    // becomes 0, replacing the quarter note of the earlier pick.
    Probe::onRateSyncSelected (e, 500.0, 0.005, 20.0, 90.0);
    EXPECT_NEAR (processor->mapToTunedValue ("rate", (float) rate.getValue()), 20.0f, 0.01f) << "limited to the range";
    EXPECT_EQ (processor->getRateSync(), 0.0) << "no division is that short";
}

TEST_F (EditorTest, APickedDivisionIsMarkedWhenThePopUpOpensAgain)
{
    auto& e = openEditor();
    auto& rate = Probe::slider (e, 0);
    const auto clickAt = [] (juce::Component& c, juce::Point<int> p) { c.mouseDown (uitest::mouseEvent (c, p.toFloat())); };

    struct Case
    {
        int tab;
        const char* label;
    };
    const Case cases[] = { { 0, "1/4" }, { 1, "1/8T" }, { 2, "1/16." }, { 0, "4 Bars" }, { 0, "1/32" }, { 2, "1/1." } };
    for (const auto& c : cases)
    {
        e.showRateSyncOverlay (rate);
        auto* popup = Probe::rateSync (e);
        ASSERT_NE (popup, nullptr);
        auto card = popup->getCardBounds();
        // The tabs are 73 pixels apart, so tab 2 is clicked at 73 * 2 + 10 = 156 from the card's
        // left edge, 30 below its top. The bounds are read again afterwards so that the row click
        // uses the layout of the tab now showing.
        clickAt (*popup, { card.getX() + 73 * c.tab + 10, card.getY() + 30 });
        ASSERT_EQ (popup->getColumn(), c.tab);
        card = popup->getCardBounds();

        const auto& rows = popup->getRows (c.tab);
        int row = -1;
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].label == c.label)
                row = (int) r;
        ASSERT_GE (row, 0) << c.label;
        // Rows start 56 pixels below the card's top and are 22 high; the 11 aims at the middle, so
        // row 2 is clicked at 56 + 44 + 11 = 111.
        clickAt (*popup, { card.getX() + 60, card.getY() + 56 + 22 * row + 11 });
        ASSERT_TRUE (editortest::pumpUntil ([&e] { return Probe::rateSync (e) == nullptr; })) << c.label;

        e.showRateSyncOverlay (rate);
        popup = Probe::rateSync (e);
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getColumn(), c.tab) << c.label << ": opens where the division in use is";
        juce::StringArray marked;
        // All three tabs are searched, not just the one showing: the joined text equals the label
        // only if a single row in the whole pop-up is marked.
        for (int tab = 0; tab < 3; ++tab)
            for (const auto& r : popup->getRows (tab))
                if (r.isCurrent)
                    marked.add (r.label);
        EXPECT_EQ (marked.joinIntoString (", "), juce::String (c.label)) << "knob at " << processor->mapToTunedValue ("rate", (float) rate.getValue()) << " Hz";
        popup->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (editortest::pumpUntil ([&e] { return Probe::rateSync (e) == nullptr; }));
    }
}

TEST_F (EditorTest, TheRateTooltipNamesTheKnobsRealRangeAndHQSaysWhatItSwitches)
{
    auto& e = openEditor();
    auto& rate = Probe::slider (e, 0);
    const float lowest = processor->mapToTunedValue ("rate", (float) rate.getMinimum());
    const float highest = processor->mapToTunedValue ("rate", (float) rate.getMaximum());
    ASSERT_NEAR (lowest, 0.005f, 1e-6f);
    ASSERT_NEAR (highest, 20.0f, 1e-4f);
    EXPECT_TRUE (rate.getTooltip().contains ("from 0.005 Hz")) << rate.getTooltip();
    EXPECT_TRUE (rate.getTooltip().contains ("to 20 Hz")) << rate.getTooltip();

    // On a factory engine the switch turns its high-quality form on or off.
    auto& selector = Probe::selector (e);
    for (int engine = 0; engine < 5; ++engine)
    {
        // Selector ids start at 1, so engine 0 has id 1. The synchronous notification makes the
        // engine change run before the tooltip is read.
        selector.setSelectedId (engine + 1, juce::sendNotificationSync);
        const auto tip = Probe::hqSwitch (e).getTooltip();
        EXPECT_TRUE (tip.startsWith ("HQ")) << engine << ": " << tip;
        EXPECT_FALSE (tip.containsIgnoreCase ("core 1 or core 2")) << engine << ": " << tip;
    }

    // A custom engine's switch picks between its two cores.
    auto* library = processor->getCustomEngineManager();
    ASSERT_NE (library, nullptr);
    const auto id = library->createEngine ("Two Cores");
    ASSERT_FALSE (id.isNull());
    // The selector's menu has to be rebuilt before it has an entry for the new engine. Its id is
    // the engine's position in the library plus one.
    Probe::header (e)->refreshEngineMenu (library);
    const int position = library->indexOfEngine (id);
    ASSERT_GE (position, 0);
    selector.setSelectedId (position + 1, juce::sendNotificationSync);
    ASSERT_EQ (processor->getCustomEngineId(), id);
    EXPECT_TRUE (Probe::hqSwitch (e).getTooltip().containsIgnoreCase ("core 1 or core 2"));

    selector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (Probe::hqSwitch (e).getTooltip().startsWith ("HQ")) << "back on a factory engine";
}

TEST_F (EditorTest, ProcessBlockKeepsTheHostTempoForTheMessageThread)
{
    struct FixedHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! known)
                return {};
            PositionInfo info;
            if (hasBpm)
                info.setBpm (bpm);
            return info;
        }
        bool known = true, hasBpm = true;
        double bpm = 97.0;
    } head;

    processor->prepareToPlay (48000.0, 64);
    processor->setPlayHead (&head);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();

    struct Case { bool known, hasBpm; double bpm, stored; };
    // An unknown tempo is stored as 0 and a reported but unusable one (zero, negative or not a
    // number) as -1, so the two stay apart. Starting with 97 means the later cases must overwrite
    // a good tempo. Storing NaN itself would fail the comparison, as NaN equals nothing.
    const Case cases[] = { { true, true, 97.0, 97.0 }, { true, false, 0.0, 0.0 }, { false, false, 0.0, 0.0 },
                           { true, true, 0.0, -1.0 },  { true, true, -3.0, -1.0 }, { true, true, std::nan (""), -1.0 } };
    for (const auto& c : cases)
    {
        head.known = c.known;
        head.hasBpm = c.hasBpm;
        head.bpm = c.bpm;
        processor->processBlock (buffer, midi);
        EXPECT_EQ (processor->getHostTempoBpm(), c.stored) << c.bpm;
    }
    // The play head is a local of this test while the processor belongs to the fixture, so the
    // pointer is taken back before the head goes out of scope.
    processor->setPlayHead (nullptr);
    processor->releaseResources();
}

TEST_F (EditorTest, ReadoutsFollowTheirSlidersAndTakeTypedText)
{
    auto& e = openEditor();
    const char* ids[] = { "rate", "depth", "offset", "width", "color", "mix" };
    for (int i = 0; i < 6; ++i)
    {
        auto& readout = Probe::readout (e, i);
        EXPECT_TRUE (readout.isReadout()) << ids[i];
        EXPECT_EQ (readout.getText(), formatTunedValue (ids[i], processor->mapToTunedValue (ids[i], processor->getCurrentParameterValue (ids[i]))))
            << ids[i];
    }

    auto& depth = Probe::readout (e, 1);
    ASSERT_TRUE (depth.onValueEntered);
    EXPECT_TRUE (depth.onValueEntered ("50"));
    EXPECT_EQ (depth.getText(), "50%");
    EXPECT_TRUE (depth.onValueEntered ("-3"));
    EXPECT_EQ (depth.getText(), "0%") << "a value below the range clamps to its start";
    EXPECT_TRUE (depth.onValueEntered ("50"));
    EXPECT_FALSE (depth.onValueEntered ("deep"));
    EXPECT_EQ (depth.getText(), "50%") << "a refused value leaves the readout as it was";

    // A host change reaches the readout through the slider.
    param ("mix").setValueNotifyingHost (0.25f);
    // The change arrives through the message loop. The result of the wait is not checked here
    // because the expectation after it prints the text that was shown instead.
    editortest::pumpUntil ([&] { return Probe::readout (e, 5).getText() == "25%"; });
    EXPECT_EQ (Probe::readout (e, 5).getText(), "25%");
}

TEST_F (EditorTest, WhatIsTypedOrRecalledReadsBackAsItIs)
{
    auto& e = openEditor();
    // Readout index, typed text, what it must read.
    const struct { int readout; const char* typed; const char* reads; } typed[] = {
        { 1, "30", "30%" }, { 3, "30", "30%" }, { 4, "30", "30%" }, { 5, "30", "30%" }, { 1, "2", "2%" },
        { 3, "3", "3%" },   { 1, "1", "1%" },    { 3, "2", "2%" },   { 3, "150", "150%" }, { 5, "0.5", "1%" }, { 1, "57%", "57%" }, { 2, "33", "33\xc2\xb0" }, { 0, "2.5", "2.5 Hz" }, { 0, "0.37", "0.37 Hz" },
    };
    // Percentages are shown whole, so 0.5 typed into the mix readout reads 1%. Width goes past
    // 100, and the rate keeps its decimals. The unit after a number may be left out.
    for (const auto& c : typed)
    {
        auto& readout = Probe::readout (e, c.readout);
        EXPECT_TRUE (readout.onValueEntered (c.typed)) << c.typed;
        EXPECT_EQ (readout.getText(), juce::String::fromUTF8 (c.reads)) << "typed " << c.typed << " into readout " << c.readout;
    }

    // Values a preset recalls, as the parameters hold them.
    const struct { const char* id; int readout; float value; const char* reads; } recalled[] = {
        { "depth", 1, 0.8f, "80%" }, { "color", 4, 0.9f, "90%" }, { "mix", 5, 0.7f, "70%" }, { "width", 3, 0.29f, "29%" },
    };
    for (const auto& c : recalled)
    {
        // The host call takes a value from 0 to 1, so the parameter's own value is converted
        // first. As a float, 0.29 lies slightly below 0.29, and cutting it off rather than
        // rounding could show 28%.
        param (c.id).setValueNotifyingHost (param (c.id).convertTo0to1 (c.value));
        editortest::pumpUntil ([&] { return Probe::readout (e, c.readout).getText() == c.reads; });
        EXPECT_EQ (Probe::readout (e, c.readout).getText(), c.reads) << c.id << " " << c.value;
    }
}

TEST_F (EditorTest, TextWithoutANumberIsRefusedByEveryReadout)
{
    auto& e = openEditor();
    const char* ids[] = { "rate", "depth", "offset", "width", "color", "mix" };
    // A number that does not come first, as in "abc5" and "x 50%", counts as no number, and so do
    // "nan" and "inf", which common number parsers accept.
    const char* texts[] = { "abc", "", "   ", "%", "Hz", "deg", "\xc2\xb0", "abc5", "-", ".", "nan", "inf", "x 50%" };

    for (int i = 0; i < 6; ++i)
    {
        auto& readout = Probe::readout (e, i);
        const float before = processor->getCurrentParameterValue (ids[i]);
        const auto shown = formatTunedValue (ids[i], processor->mapToTunedValue (ids[i], before));
        GestureLog log (param (ids[i]));

        for (const char* text : texts)
        {
            // Puts a foreign text in the readout first, without telling listeners. Otherwise the
            // check below would pass even if a refusal did not restore the shown value.
            readout.setText ("typed", juce::dontSendNotification);
            EXPECT_FALSE (readout.onValueEntered (juce::String::fromUTF8 (text))) << ids[i] << " \"" << text << "\"";
            EXPECT_EQ (readout.getText(), shown) << ids[i] << " \"" << text << "\": the current value is shown again";
        }
        EXPECT_EQ (processor->getCurrentParameterValue (ids[i]), before) << ids[i];
        EXPECT_EQ (log.events, "") << ids[i];

        // A number is still taken after the refusals.
        EXPECT_TRUE (readout.onValueEntered (i == 0 ? "2 Hz" : i == 2 ? "45" : "40%")) << ids[i];
    }
}
