// The text of a control's value both ways: what the faceplate's readouts and
// the host show, and typed text read back.

#include "ProcessorFixture.h"
#include "Processor/ReadoutText.h"

#include <limits>
#include <optional>

using namespace marivolute::readout;

namespace
{
// The two bytes are the UTF-8 form of the degree sign. They go through fromUTF8 because
// juce::String's plain const char* constructor expects ASCII and would take them as two separate
// characters.
const juce::String deg = juce::String::fromUTF8 ("\xc2\xb0");
} // namespace

TEST (ReadoutText, TunedValuesShowInTheirUnitsRoundedToTheShownDigit)
{
    // The expected text is a juce::String and not a const char*, so that rows can append deg to a
    // literal.
    struct Case { const char* id; float value; juce::String text; };
    // The near-miss floats check that values are rounded and not cut: 0.29999998 would truncate to
    // 29% and 0.0199999 to 1%. Rate shows fewer decimals as it grows: three for 0.007, two for
    // 0.5, one from 1.0 on. 0.9984 keeps the two decimals of its own range and shows 1.00, while
    // 0.0099 already shows as 0.01. A huge value is capped: 1e30 would be 1e32 percent but shows
    // as 1 followed by 15 zeros. A switch such as hq has no text here.
    const Case cases[] = {
        { "rate", 0.5f, "0.50 Hz" },   { "rate", 1.0f, "1.0 Hz" },       { "rate", 12.345f, "12.3 Hz" },
        { "rate", 0.9984f, "1.00 Hz" }, { "rate", 0.005f, "0.005 Hz" }, { "rate", 0.007f, "0.007 Hz" },
        { "rate", 0.0099f, "0.01 Hz" }, { "rate", 0.01f, "0.01 Hz" },     { "depth", 0.999f, "100%" },     { "depth", 0.994f, "99%" },
        { "depth", 0.29999998f, "30%" }, { "depth", 0.0199999f, "2%" },  { "width", 0.0299999f, "3%" },
        { "width", 1.5f, "150%" },     { "mix", 0.0f, "0%" },            { "mix", 0.004f, "0%" },
        { "offset", 179.9f, "180" + deg }, { "offset", 44.5f, "45" + deg }, { "offset", 0.2f, "0" + deg },
        { "hq", 1.0f, "" },            { "color", 1e30f, "1000000000000000%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatTunedValue (c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST (ReadoutText, TypedTextReadsInTheUnitsShownOrIsRefused)
{
    // A percent control reads every number as a percentage, so typing is
    // monotonic: "1" is 1 %, "2" 2 %, "150" 150 %. Limiting to the range is
    // the caller's: out-of-range numbers come back as typed.
    struct Case { const char* id; const char* text; std::optional<float> value; };
    // An empty optional means the text must be refused. The unit may be left out, so "1" and "1%"
    // both give 0.01, and letter case and spaces around it do not matter. "1e999" is refused
    // because it overflows to infinity, and "nan" because it is not a number, though a C-style
    // parser would accept both.
    const Case cases[] = {
        { "depth", "1", 0.01f },     { "depth", "2", 0.02f },     { "depth", "50", 0.5f },    { "depth", "0.5", 0.005f },
        { "depth", "1%", 0.01f },    { "mix", "0.5 %", 0.005f },  { "color", "100%", 1.0f },  { "width", "2", 0.02f },
        { "width", "150", 1.5f },    { "width", "1.5%", 0.015f }, { "depth", "-3", -0.03f },  { "width", "900", 9.0f },
        { "rate", "5hz", 5.0f },     { "rate", " 0.25 Hz ", 0.25f }, { "rate", "0", 0.0f },   { "rate", "1e999", std::nullopt },
        { "offset", "90 deg", 90.0f }, { "offset", "90DEG", 90.0f }, { "offset", "-20", -20.0f }, { "offset", "500", 500.0f },
        { "hq", "1", std::nullopt }, { "depth", "nan", std::nullopt }, { "depth", "%", std::nullopt }, { "mix", "abc", std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto v = parseTypedValue (juce::String::fromUTF8 (c.text), c.id);
        // This has to be the fatal form: below, c.value is dereferenced whenever v holds a value,
        // so going on after a mismatch would read an empty optional.
        ASSERT_EQ (v.has_value(), c.value.has_value()) << c.id << " \"" << c.text << "\"";
        if (v)
        {
            EXPECT_NEAR (*v, *c.value, 1e-6f) << c.id << " \"" << c.text << "\"";
        }
    }
    // The fallback of -1 makes a refusal fail the comparison instead of dereferencing an empty
    // optional.
    EXPECT_NEAR (parseTypedValue ("90" + deg, "offset").value_or (-1.0f), 90.0f, 1e-6f);
}

TEST (ReadoutText, RateReadsHertzPeriodsAndNoteValuesAtTheTempo)
{
    // At 120 BPM a quarter note lasts 0.5 s: the tempo card offers 1/4 as 2 Hz.
    struct Case { const char* text; std::optional<float> hz; };
    // A time is read as a period: "500 ms" is 1 / 0.5 s = 2 Hz. An eighth lasts 0.25 s here; its
    // triplet takes two thirds of that, giving 6 Hz, and dotted it takes 0.375 s, giving 8/3 Hz,
    // the same as 3/16. A bar counts four quarters, so 4 bars last 8 s, or 0.125 Hz. One comma may
    // stand for the decimal point, but a second separator is refused, as is a note both dotted and
    // triplet.
    const Case cases[] = {
        { "2", 2.0f },          { "2 Hz", 2.0f },        { "2hz", 2.0f },          { "500 ms", 2.0f },
        { "500ms", 2.0f },      { "4 s", 0.25f },        { "4s", 0.25f },          { "0,5", 0.5f },
        { "0,5 Hz", 0.5f },     { "250 MS", 4.0f },      { "1,5 s", 1.0f / 1.5f }, { ",5", 0.5f },
        { "1/4", 2.0f },        { "1/8T", 6.0f },        { "1/8 t", 6.0f },        { "1/8.", 8.0f / 3.0f },
        { "1/1", 0.5f },        { "1 bar", 0.5f },       { "4 Bars", 0.125f },     { "3/16", 8.0f / 3.0f },
        // refused: other units, no period, no note, no number
        { "0 s", std::nullopt }, { "-4 s", std::nullopt }, { "0 ms", std::nullopt }, { "2 %", std::nullopt },
        { "90 deg", std::nullopt }, { "3 dB", std::nullopt }, { "2 kHz", std::nullopt }, { "1/0", std::nullopt },
        { "0/4", std::nullopt }, { "1/4x", std::nullopt }, { "1/4.T", std::nullopt }, { "1/", std::nullopt },
        { "2,5,5", std::nullopt }, { "1.5.5", std::nullopt }, { "Hz", std::nullopt }, { "banana", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto v = parseTypedValue (c.text, "rate", 120.0);
        ASSERT_EQ (v.has_value(), c.hz.has_value()) << "\"" << c.text << "\"";
        if (v)
        {
            EXPECT_NEAR (*v, *c.hz, 1e-5f) << "\"" << c.text << "\"";
        }
    }

    // Note values follow the tempo; without one there are none.
    EXPECT_NEAR (parseTypedValue ("1/4", "rate", 90.0).value_or (-1.0f), 1.5f, 1e-6f);
    // At 140 BPM a quarter lasts 60/140 s and an eighth triplet a third of that, which is 1/7 s,
    // or 7 Hz.
    EXPECT_NEAR (noteValueRateHz ("1/8T", 140.0).value_or (-1.0), 7.0, 1e-9);
    // NaN needs its own row because it compares false with everything: a guard written as "tempo
    // <= 0" would let it through.
    for (const double tempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_FALSE (parseTypedValue ("1/4", "rate", tempo).has_value()) << tempo;
    // Hertz need no tempo, so an unusable one must not cause a refusal.
    EXPECT_NEAR (parseTypedValue ("2 Hz", "rate", 0.0).value_or (-1.0f), 2.0f, 1e-6f);
}

TEST (ReadoutText, EachControlReadsItsOwnUnitsAndRefusesTheRest)
{
    struct Case { const char* id; const char* text; std::optional<float> value; };
    // A decimal comma works for percent and degrees as well. A unit belonging to another control
    // refuses the whole text instead of being dropped, so "50 Hz" never becomes a depth of 50 %.
    // What follows the number must be exactly one unit: "5 0" and "50%%" fail.
    const Case cases[] = {
        { "depth", "33,5%", 0.335f }, { "mix", "50 %", 0.5f },     { "depth", "50 Hz", std::nullopt },
        { "width", "1/4", std::nullopt }, { "color", "50 deg", std::nullopt }, { "mix", "5 s", std::nullopt },
        { "offset", "45,5", 45.5f },  { "offset", "90 %", std::nullopt }, { "offset", "90 Hz", std::nullopt },
        { "depth", "5 0", std::nullopt }, { "depth", "50%%", std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto v = parseTypedValue (c.text, c.id);
        ASSERT_EQ (v.has_value(), c.value.has_value()) << c.id << " \"" << c.text << "\"";
        if (v)
        {
            EXPECT_NEAR (*v, *c.value, 1e-6f) << c.id << " \"" << c.text << "\"";
        }
    }
    EXPECT_NEAR (parseTrimDecibels ("-1,5 dB").value_or (0.0f), -1.5f, 1e-6f);
    // "3 dbs" starts with a valid unit, so it checks that the whole suffix is matched and not just
    // its beginning.
    for (const char* refused : { "3 Hz", "3 %", "3 dbs", "1/4" })
        EXPECT_FALSE (parseTrimDecibels (refused).has_value()) << refused;
}

TEST (ReadoutText, TrimDecibelsBothWays)
{
    // The sign follows the rounded value: -0.004 rounds to zero and must not show as "-0.00 dB",
    // and 0.004 gets no plus, while 0.01 survives the rounding and does.
    const struct { float dB; const char* text; } shown[] = {
        { 0.0f, "0.00 dB" }, { 0.004f, "0.00 dB" }, { -0.004f, "0.00 dB" }, { 0.01f, "+0.01 dB" },
        { -3.5f, "-3.50 dB" }, { 12.0f, "+12.00 dB" }, { -12.0f, "-12.00 dB" },
    };
    for (const auto& c : shown)
        EXPECT_EQ (formatTrimDecibels (c.dB), juce::String (c.text)) << c.dB;

    const struct { const char* text; float dB; } typed[] = { { "+3", 3.0f }, { "-6.5 dB", -6.5f }, { "2db", 2.0f }, { " 0.00 dB ", 0.0f } };
    for (const auto& c : typed)
    {
        const auto v = parseTrimDecibels (c.text);
        ASSERT_TRUE (v.has_value()) << c.text;
        EXPECT_FLOAT_EQ (*v, c.dB) << c.text;
    }
    // A sign or a unit without digits is not a number, and must not be read as 0 dB.
    for (const char* refused : { "", "dB", "abc", "nan", "+" })
        EXPECT_FALSE (parseTrimDecibels (refused).has_value()) << refused;
}

// The host's text of every value parameter goes through the tuning curves,
// and what the host types reads back as the same text: the faceplate and a
// DAW's generic editor agree.
TEST_F (ProcessorTest, HostTextIsTheFaceplatesTextBothWays)
{
    auto& params = processor->getParameters();
    struct Case { const char* id; float plain; juce::String text; };
    // Rate starts from a tuned value of 0.5 Hz that is mapped back to the parameter's plain value,
    // since the text shows the tuned value and not the plain one.
    const Case cases[] = {
        { "rate", processor->mapFromTunedValue ("rate", 0.5f), "0.50 Hz" }, { "depth", 0.5f, "50%" },
        { "offset", 90.0f, "90" + deg },  { "width", 1.0f, "100%" }, { "color", 0.8f, "80%" }, { "mix", 0.7f, "70%" },
        { "outputTrim", 0.0f, "0.00 dB" }, { "outputTrim", -3.5f, "-3.50 dB" },
    };
    for (const auto& c : cases)
    {
        auto* p = params.getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        const auto normalised = p->convertTo0to1 (c.plain);
        EXPECT_EQ (p->getText (normalised, 64), c.text) << c.id;
        // Snapped to the parameter's grid, as the host stores it.
        const auto read = p->convertTo0to1 (p->convertFrom0to1 (p->getValueForText (c.text)));
        // Texts are compared, not values: the text is rounded to its shown digits, so the value
        // read back may differ slightly from the one that made it.
        EXPECT_EQ (p->getText (read, 64), c.text) << c.id << " reads its own text back";
    }

    // Typed values in the units shown, limited to the range; text that is
    // refused leaves the value. The faceplate's typed entry reads text
    // through the same function (parseParameterText).
    setParam ("depth", 0.4f);
    // Numbers beyond the range stop at its end: a rate of 100 shows 20.0 Hz, a width of 500 shows
    // 200% and a trim of 40 shows +12.00 dB. Rows do not affect one another, because
    // getValueForText only returns a normalised value and nothing in the loop sets the parameter.
    // So both refused depth rows show the 0.4 set above. The note rows expect the rates of 120
    // BPM.
    const struct { const char* id; const char* typed; juce::String text; } typed[] = {
        { "rate", "2.5 Hz", "2.5 Hz" }, { "rate", "100", "20.0 Hz" }, { "depth", "30", "30%" }, { "depth", "1", "1%" },
        { "depth", "2", "2%" },         { "width", "2", "2%" },       { "width", "3", "3%" },   { "width", "150", "150%" },
        { "width", "500", "200%" },     { "mix", "0.9", "1%" },       { "mix", "90", "90%" },   { "color", "-5", "0%" },
        { "offset", "45", "45" + deg }, { "offset", "-20", "0" + deg }, { "offset", "900", "180" + deg },
        { "outputTrim", "+6 dB", "+6.00 dB" }, { "outputTrim", "40", "+12.00 dB" }, { "depth", "abc", "40%" },
        { "rate", "500 ms", "2.0 Hz" }, { "rate", "4 s", "0.25 Hz" }, { "rate", "0,5", "0.50 Hz" },
        { "rate", "1/4", "2.0 Hz" },    { "rate", "1/8T", "6.0 Hz" }, { "depth", "30 ms", "40%" },
        { "outputTrim", "-2,5 dB", "-2.50 dB" }, { "outputTrim", "2 %", "0.00 dB" },
    };
    for (const auto& c : typed)
    {
        auto* p = params.getParameter (c.id);
        const auto read = p->convertTo0to1 (p->convertFrom0to1 (p->getValueForText (c.typed)));
        EXPECT_EQ (p->getText (read, 64), c.text) << c.id << " \"" << c.typed << "\"";
    }

    // Text that cannot be read leaves the value where it was, never at an end.
    setParam ("rate", processor->mapFromTunedValue ("rate", 0.5f));
    auto* rate = params.getParameter ("rate");
    // 0.5 Hz lies inside the range, so a fall to either end would change the text.
    for (const char* unreadable : { "banana", "2 kHz", "0 s", "1/0", "" })
        EXPECT_EQ (rate->getText (rate->getValueForText (unreadable), 64), "0.50 Hz") << unreadable;

    // Monotonic: a larger number typed never reads as a smaller value.
    for (const char* id : { "depth", "width", "mix", "color", "offset", "rate" })
    {
        auto* p = params.getParameter (id);
        // Below the normalised range of 0 to 1, so the first reading passes.
        float previous = -1.0f;
        // The numbers run past the upper ends of width, offset and rate, where the reading stays
        // flat, which is why equal neighbours are accepted below. A step of 0.25 is exact in
        // binary, so no rounding error builds up.
        for (double typedNumber = 0.0; typedNumber <= 300.0; typedNumber += 0.25)
        {
            const float v = p->getValueForText (juce::String (typedNumber));
            EXPECT_GE (v, previous) << id << " at " << typedNumber;
            previous = v;
        }
    }
}
