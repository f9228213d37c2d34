/*
 * Pins the lookups used for a selected element: the names of the element kinds, the ranges of the
 * front panel parameters and the text made from their values. Known keys are checked against
 * tables, and unknown ones must get a usable fallback.
 */
#include "Create/Model/CreateSelection.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

TEST (CreateSelection, ClearedTargetAndKindNames)
{
    const CreateSelectedTarget cleared;
    EXPECT_EQ (cleared.kind, CreateElementKind::none);
    EXPECT_TRUE (cleared.id.isEmpty() && cleared.label.isEmpty() && cleared.parameter.isEmpty());

    const char* names[] = { "None", "Engine", "Background", "Rotary Control", "Linear Control", "Toggle Control",
                            "Value Label", "DSP Module" };
    for (int k = 0; k < 8; ++k)
        EXPECT_STREQ (elementKindName (k), names[k]);
    // Numbers just outside 0 to 7, and far outside, fall back to the name of kind 0.
    for (int k : { -1, 8, 100 })
        EXPECT_STREQ (elementKindName (k), "None") << k;
}

TEST (CreateSelection, FrontPanelRangesAndTexts)
{
    struct Row { const char* parameter; double min, max; bool known; };
    // Names are matched by case, so "Rate" is unknown, and an unknown name still gets the range 0
    // to 1.
    const Row ranges[] = {
        { "rate", 0.01, 10.0, true }, { "depth", 0.0, 1.0, true }, { "offset", 0.0, 180.0, true },
        { "width", 0.0, 2.0, true }, { "color", 0.0, 1.0, true }, { "mix", 0.0, 1.0, true }, { "hq", 0.0, 1.0, true },
        { "", 0.0, 1.0, false }, { "Rate", 0.0, 1.0, false }, { "outputTrim", 0.0, 1.0, false },
    };
    for (const auto& r : ranges)
    {
        SCOPED_TRACE (r.parameter);
        EXPECT_EQ (frontpanel::isParameter (r.parameter), r.known);
        EXPECT_EQ (frontpanel::rangeOf (r.parameter).getStart(), r.min);
        EXPECT_EQ (frontpanel::rangeOf (r.parameter).getEnd(), r.max);
    }

    struct Text { const char* parameter; double value; const char* text; };
    // The decimals of a rate are chosen before rounding: 0.999 is below 1 and keeps two places as
    // 1.00 Hz, while 2.0 gets one. Halves round up, so 0.125 becomes 12.5 and then 13%. The hq
    // text changes at exactly 0.5.
    const Text texts[] = {
        { "rate", 0.5, "0.50 Hz" }, { "rate", 2.0, "2.0 Hz" }, { "rate", 0.999, "1.00 Hz" }, { "rate", 10.0, "10.0 Hz" },
        { "offset", 89.5, "90\xc2\xb0" }, { "offset", 90.49, "90\xc2\xb0" }, { "offset", 0.5, "1\xc2\xb0" },
        { "width", 2.0, "200%" }, { "depth", 0.505, "51%" }, { "depth", 0.125, "13%" }, { "mix", 0.0, "0%" },
        { "color", 1.0, "100%" }, { "", 0.25, "25%" },
        { "hq", 0.5, "C2" }, { "hq", 0.49, "C1" }, { "hq", 1.0, "C2" },
    };
    for (const auto& t : texts)
        EXPECT_EQ (frontpanel::formatValue (t.parameter, t.value), juce::String::fromUTF8 (t.text)) << t.parameter << " " << t.value;
}
