// What a musician types and what the host chooses, through the built VST3:
// the host's text of Rate reads Hz, periods and note values and refuses what
// it cannot read, every parameter reads only its own units, and the
// editor's preset box names a program the host chose while it is open.

#include "IntegrationFixture.h"

#include <iostream>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
bool haveDisplay() { return std::getenv ("DISPLAY") != nullptr; }

/** The mean difference of two captures over a rectangle, in 8-bit levels. */
double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x, ++n)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs ((int) p.getRed() - (int) q.getRed()) + std::abs ((int) p.getGreen() - (int) q.getGreen())
                   + std::abs ((int) p.getBlue() - (int) q.getBlue());
        }
    return n > 0 ? sum / (3.0 * n) : 0.0;
}
} // namespace

TEST_F (MarivoluteVst3, TypedTextReadsItsUnitsAndTextThatCannotBeReadLeavesTheValue)
{
    auto* rate = host->findParameter ("rate");
    auto* depth = host->findParameter ("depth");
    auto* trim = host->findParameter ("outputTrim");
    ASSERT_NE (rate, nullptr);
    ASSERT_NE (depth, nullptr);
    ASSERT_NE (trim, nullptr);

    // The host reads text through the plug-in; the host gave no tempo, so
    // note values count at 120 BPM, as the Rate knob's tempo card does.
    const struct { juce::AudioProcessorParameter* p; const char* typed; const char* shown; } read[] = {
        { rate, "2", "2.0 Hz" },      { rate, "2 Hz", "2.0 Hz" },  { rate, "500 ms", "2.0 Hz" }, { rate, "4 s", "0.25 Hz" },
        { rate, "1/4", "2.0 Hz" },    { rate, "1/8T", "6.0 Hz" },  { rate, "0,5", "0.50 Hz" },   { depth, "33,5 %", "34%" },
        { trim, "-1,5 dB", "-1.50 dB" },
    };
    for (const auto& c : read)
        EXPECT_EQ (c.p->getText (c.p->getValueForText (c.typed), 64), juce::String (c.shown)) << c.typed;

    // Unreadable text, or another control's units: the value stays, never an end of the range.
    ASSERT_TRUE (host->setParameter ("rate", "0.5").wasOk());
    ASSERT_TRUE (host->setParameter ("depth", "40").wasOk());
    ASSERT_EQ (rate->getCurrentValueAsText(), "0.50 Hz");
    const float rateBefore = rate->getValue(), depthBefore = depth->getValue();
    for (const char* typed : { "banana", "2 kHz", "0 s", "1/0", "50 %" })
        EXPECT_FLOAT_EQ (rate->getValueForText (typed), rateBefore) << typed;
    for (const char* typed : { "50 Hz", "1/4", "wide" })
        EXPECT_FLOAT_EQ (depth->getValueForText (typed), depthBefore) << typed;
}

TEST_F (MarivoluteVst3, TheOpenEditorsPresetBoxNamesAProgramTheHostChoseAndMarksItWhenChanged)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_NE (host->findParameter ("Program"), nullptr) << "the VST3 program list";

    // Three runs of the open editor: untouched; a program chosen while it
    // shows; the same, then Depth moved by the host.
    const auto capture = [this] (const char* name, std::function<void()> whileOpen)
    {
        const auto png = folders.root.getChildFile (name);
        OnScreenEditorSettings settings;
        settings.png = png;
        settings.minMilliseconds = 0;
        settings.runMilliseconds = 60000;
        const auto start = juce::Time::getMillisecondCounter();
        const auto trace = folders.root.getChildFile ("config").getChildFile ("Marivolute").getChildFile ("load_trace.ndjson");
        // The trace outlives an editor, so only art readied by this one counts.
        const auto readyCount = [&trace]
        {
            int n = 0;
            for (const auto& line : juce::StringArray::fromLines (trace.loadFileAsString()))
                n += line.contains ("editor_active_theme_ready_ms") ? 1 : 0;
            return n;
        };
        const int readyBefore = readyCount();
        juce::uint32 actedAt = 0, settledAt = 0;
        int readyLast = readyBefore;
        settings.doneWhen = [&]
        {
            // Past the loading screen, with this editor's art in place (which
            // takes longer on a loaded machine), the host acts; the capture
            // is at least 3 s later, and 2 s after any art the host's choice
            // brought in.
            const auto now = juce::Time::getMillisecondCounter();
            const int ready = readyCount();
            if (ready != readyLast)
            {
                readyLast = ready;
                settledAt = now;
            }
            if (actedAt == 0)
            {
                if (now - start > 6000 && ready > readyBefore)
                {
                    if (whileOpen)
                        whileOpen();
                    actedAt = now;
                }
                return false;
            }
            return now - actedAt > 3000 && now - settledAt > 2000;
        };
        const auto r = host->openEditorOnScreen (settings);
        EXPECT_TRUE (r.ok) << r.error;
        EXPECT_EQ (r.width, 638);
        return juce::ImageFileFormat::loadFrom (png);
    };

    // The rest of the header must read as it did. On a loaded machine a
    // capture now and then catches the editor mid-way through its opening,
    // so a pair whose rest differs is taken once more before it counts.
    juce::Image untouched, named;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        ASSERT_TRUE (host->setParameter ("Program", "norm:0").wasOk());
        untouched = capture ("untouched.png", {});
        named = capture ("named.png", [this] { EXPECT_TRUE (host->setParameter ("Program", "norm:1").wasOk()); });
        if (untouched.isValid() && named.isValid() && meanDifference (untouched, named, { 300, 12, 80, 32 }) < 0.5)
            break;
        std::cout << "rest of the header differed (" << meanDifference (untouched, named, { 300, 12, 80, 32 })
                  << "); taking the pair again\n";
    }
    const auto changed = capture ("changed.png", [this]
    {
        EXPECT_TRUE (host->setParameter ("Program", "norm:1").wasOk());
        EXPECT_TRUE (host->setParameter ("depth", "7").wasOk());
    });
    ASSERT_TRUE (untouched.isValid() && named.isValid() && changed.isValid());

    // The preset box at scale 1 (its narrowest, beside the drawer's tab), and
    // the right end of it before the chevron, where the changed mark goes.
    const juce::Rectangle<int> box (150, 12, 78, 32);
    EXPECT_GT (meanDifference (untouched, named, box), 2.0) << "\"Preset\" gave way to the program's name";
    EXPECT_GT (meanDifference (named, changed, { 190, 20, 16, 16 }), 2.0) << "the changed mark before the chevron";
    EXPECT_LT (meanDifference (untouched, named, { 300, 12, 80, 32 }), 0.5) << "the rest of the header as it was";
}
