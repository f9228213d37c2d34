/*
 * Checks the conversion between the numbers on the LV2 control ports and the processor's
 * normalised parameter values, in both directions. Towards the plug-in, normalisedFromPort is held
 * against what the faceplate's text parser makes of the same number; on the way back,
 * portFromNormalised is fed from a parameter that was just set. Both take the live processor along
 * with the parameter, so the fixture supplies one. The last test leaves values aside and checks
 * that port indices, roles and symbols agree with the parameter table.
 */
#include "Formats/LV2/ParameterPorts.h"

#include "Processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace lv2 = marivolute::lv2;

namespace
{
struct Lv2ParameterPorts : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so values one test sets never reach the next.
    MarivoluteAudioProcessor processor;
};
} // namespace

TEST_F (Lv2ParameterPorts, APortValueReachesItsParameterAsTheSameNumberTypedOnTheFaceplate)
{
    // Rate in hertz, the percentages and the offset in degrees: a port value
    // lands where the faceplate puts the same number typed into its readout.
    const std::pair<HostParam, float> cases[] = {
        { HostParam::rate, 0.005f }, { HostParam::rate, 0.02f }, { HostParam::rate, 1.0f }, { HostParam::rate, 2.5f },
        { HostParam::rate, 20.0f },  { HostParam::rate, 50.0f }, { HostParam::rate, -3.0f }, { HostParam::depth, 0.0f },
        { HostParam::depth, 80.0f }, { HostParam::depth, 150.0f }, { HostParam::width, 175.0f }, { HostParam::color, 33.0f },
        { HostParam::mix, 70.0f },   { HostParam::offset, 45.0f }, { HostParam::offset, 181.0f },
    };
    // Some entries lie past the port's range, such as 50 Hz where the rate ends at 20, or 181
    // degrees where the offset ends at 180. They too must end at the same normalised value by both
    // routes.
    for (const auto& [param, value] : cases)
    {
        const auto* p = processor.getParameter (param);
        const auto typed = processor.parseParameterText (param, juce::String (value));
        // This has to stop the test on failure, because the comparison below dereferences the
        // optional.
        ASSERT_TRUE (typed.has_value());
        EXPECT_EQ (lv2::normalisedFromPort (processor, param, value), p->convertTo0to1 (*typed))
            << lv2::portOf (param).symbol << " " << value;
    }
}

TEST_F (Lv2ParameterPorts, EachPortShowsWhatThePlugInPlaysInItsOwnUnits)
{
    // Takes a plain parameter value through its normalised form and out again in port units. The
    // two units can differ: a depth of 0.8 is 80 on the port, while an offset of 45 is 45 in both.
    const auto set = [this] (HostParam param, float plain) {
        auto* p = processor.getParameter (param);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        return lv2::portFromNormalised (processor, param, p->getValue());
    };
    EXPECT_EQ (processor.formatParameterValue (HostParam::depth, 0.8f), "80%");
    EXPECT_NEAR (set (HostParam::depth, 0.8f), 80.0f, 1.0e-4f);
    EXPECT_NEAR (set (HostParam::width, 1.5f), 150.0f, 1.0e-4f);
    EXPECT_NEAR (set (HostParam::offset, 45.0f), 45.0f, 1.0e-4f);
    EXPECT_NEAR (set (HostParam::outputTrim, -3.0f), -3.0f, 1.0e-4f);
    // A choice index and a switch must come back as exact whole numbers; the scaled values above
    // are allowed float rounding.
    EXPECT_EQ (set (HostParam::engineColor, 3.0f), 3.0f);
    EXPECT_EQ (set (HostParam::hq, 1.0f), 1.0f);
    // The rate the engine plays, in hertz: the parameter's own value goes
    // through the tuning curve.
    const float hz = set (HostParam::rate, 5.02f);
    EXPECT_NEAR (hz, processor.mapToTunedValue (HostParam::rate, 5.02f), 1.0e-5f);
    // The comparison above sets two results of the plug-in against each other, and they could
    // drift together. This one pins the curve itself to a number.
    EXPECT_NEAR (hz, 0.9984f, 1.0e-3f);
}

TEST_F (Lv2ParameterPorts, RangesAreTheFaceplatesAndValuesBeyondThemAreLimited)
{
    const std::tuple<HostParam, float, float> ranges[] = {
        { HostParam::rate, 0.005f, 20.0f }, { HostParam::depth, 0.0f, 100.0f }, { HostParam::offset, 0.0f, 180.0f },
        { HostParam::width, 0.0f, 200.0f }, { HostParam::color, 0.0f, 100.0f }, { HostParam::engineColor, 0.0f, 4.0f },
        { HostParam::hq, 0.0f, 1.0f },      { HostParam::mix, 0.0f, 100.0f },   { HostParam::outputTrim, -12.0f, 12.0f },
    };
    for (const auto& [param, low, high] : ranges)
    {
        const auto range = lv2::portRangeOf (processor, param);
        EXPECT_NEAR (range.minimum, low, 1.0e-5f) << lv2::portOf (param).symbol;
        EXPECT_NEAR (range.maximum, high, 1.0e-4f) << lv2::portOf (param).symbol;
        // Values outside must give exactly 1 and 0. For the trim the two probes are 12 x 10 + 10 =
        // 130 and -12 - 100 = -112. Subtracting also gets below a minimum of zero, which scaling
        // it would not.
        EXPECT_EQ (lv2::normalisedFromPort (processor, param, high * 10.0f + 10.0f), 1.0f) << lv2::portOf (param).symbol;
        EXPECT_EQ (lv2::normalisedFromPort (processor, param, low - 100.0f), 0.0f) << lv2::portOf (param).symbol;
    }
    // The engine is the nearest choice, HQ on from half-way.
    const auto* engine = processor.getParameter (HostParam::engineColor);
    // The expected side is a whole choice, so a fraction left over from the port would show as a
    // difference.
    EXPECT_EQ (lv2::normalisedFromPort (processor, HostParam::engineColor, 2.4f), engine->convertTo0to1 (2.0f));
    EXPECT_EQ (lv2::normalisedFromPort (processor, HostParam::engineColor, 2.6f), engine->convertTo0to1 (3.0f));
    EXPECT_EQ (lv2::normalisedFromPort (processor, HostParam::hq, 0.49f), 0.0f);
    EXPECT_EQ (lv2::normalisedFromPort (processor, HostParam::hq, 0.5f), 1.0f);
}

TEST_F (Lv2ParameterPorts, SymbolsAndIndicesFollowTheParameterTable)
{
    // LV2 hosts connect ports by index, so a change in this count also changes what the bundle's
    // description has to declare.
    EXPECT_EQ (lv2::numPorts, 18u);
    for (const auto& port : lv2::parameterPorts)
    {
        // The two lookups must undo each other: a parameter's index has to lead back to that
        // parameter and not to a port with another role.
        EXPECT_EQ (lv2::roleOfPort (lv2::portIndexOf (port.param)), lv2::PortRole::parameter);
        EXPECT_EQ (lv2::parameterOfPort (lv2::portIndexOf (port.param)), port.param);
        // The symbol is the parameter's id in lower case with underscores.
        juce::String expected;
        // An id such as someValue gives some_value, and one that began with a capital would get a
        // leading underscore. LV2 presets name ports by symbol, so renaming an id changes what
        // they refer to.
        for (const auto c : juce::String (rowOf (port.param).id))
            expected << (juce::CharacterFunctions::isUpperCase (c) ? "_" + juce::String::charToString (juce::CharacterFunctions::toLowerCase (c))
                                                                   : juce::String::charToString (c));
        EXPECT_EQ (juce::String (port.symbol), expected);
    }
}
