/*
 * Pins what a host and saved projects depend on: the parameter list, the default snapshots, and
 * the way values pass through tuning curves, saved states and engine profiles. The expected values
 * are written out here instead of being taken from hostParamTable, so a change to the table shows
 * as a failure. The later tests use small tables that pair a parameter id with a field or a key,
 * so that a mix-up between two parameters shows. The output trim runs through them as the
 * exception: it has no curve, no place in a profile, and loading a state leaves it alone.
 */
#include "ProcessorFixture.h"
#include "Processor/Presets/DefaultsPersistence.h"
#include "Processor/HostParameterTable.h"
#include "Processor/ParameterSnapshot.h"
#include "Processor/StateSnapshot.h"

#include <cstring>

namespace
{
// Which parameter type stands behind a row; choice also means that the host must see a meta
// parameter.
enum class Class { floatParam, choice, toggle };

// One row of the pinned list. Its place in the array counts as well, as it must equal the host's
// parameter index.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Class cls;
    float start, end, step, skew, defaultValue; // defaultValue < -100: read from the factory rate curve
};

// What a host sees, written out by hand: the order, ids, names, classes,
// ranges and defaults must never change (saved projects and automation
// refer to them).
const ExpectedParameter hostVisible[] = {
    { "rate", "Rate", Class::floatParam, 0.01f, 10.0f, 0.01f, 1.0f, -1000.0f },
    { "depth", "Depth", Class::floatParam, 0.0f, 1.0f, 0.01f, 0.7f, 0.5f },
    { "offset", "Offset", Class::floatParam, 0.0f, 180.0f, 1.0f, 1.0f, 90.0f },
    { "width", "Width", Class::floatParam, 0.0f, 2.0f, 0.01f, 1.0f, 1.0f },
    { "color", "Color", Class::floatParam, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f },
    { "engineColor", "Engine Color", Class::choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f },
    { "hq", "HQ", Class::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "mix", "Mix", Class::floatParam, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f },
    { "outputTrim", "Output Trim", Class::floatParam, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f },
};
} // namespace

// Compares three things row by row: the pinned list, the table in the code and the live
// parameters. Checking the table alone would miss a parameter built differently from its row.
TEST_F (ProcessorTest, HostSeesExactlyTheTableAndTheTableIsThePinnedList)
{
    const auto& params = processor->getParameters().processor.getParameters();
    // Both sizes are asserted before the loop, which uses one index for all three lists and would
    // otherwise read past the end of a shorter one.
    ASSERT_EQ (params.size(), (int) std::size (hostVisible));
    ASSERT_EQ (hostParamTable.size(), std::size (hostVisible));

    for (size_t i = 0; i < std::size (hostVisible); ++i)
    {
        const auto& e = hostVisible[i];
        const auto& row = hostParamTable[i];
        SCOPED_TRACE (e.id);

        // The table is the pinned list.
        EXPECT_STREQ (row.id, e.id);
        // Compares the text; comparing two char pointers for equality would compare addresses.
        EXPECT_STREQ (row.name, e.name);
        // Exact comparison is right for these floats: they are constants passed on without
        // arithmetic, so any difference is a changed constant.
        EXPECT_EQ (row.start, e.start);
        EXPECT_EQ (row.end, e.end);
        EXPECT_EQ (row.step, e.step);
        EXPECT_EQ (row.skew, e.skew);
        // The rate's -1000 lies below -100 and marks a default read from the curve. No real
        // default comes near it, the lowest range start being -12.
        EXPECT_EQ (row.defaultFromRateCurve, e.defaultValue < -100.0f);
        if (e.defaultValue > -100.0f)
            EXPECT_EQ (row.defaultValue, e.defaultValue);

        // The host sees the pinned list.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (64), e.name);
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_EQ (range.interval, e.step);
        EXPECT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_TRUE (p->isAutomatable());
        // Choosing an engine changes other parameters as well, which is what a host is told by the
        // meta flag; no other row may carry it.
        EXPECT_EQ (p->isMetaParameter(), e.cls == Class::choice);
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The version hint belongs to what a host sees, as some plugin formats use it to order or
        // identify parameters.
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            EXPECT_EQ (withId->getVersionHint(), 0);

        // The rate's expected default comes from the curve, about 5.0219, and is snapped to the
        // 0.01 step below, giving 5.02. The other defaults already lie on their grid.
        const float expectedDefault = e.defaultValue < -100.0f ? DefaultsPersistence::getRateParameterDefault() : e.defaultValue;
        // Read back on the parameter's grid (the rate curve's default is not on it).
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), range.snapToLegalValue (expectedDefault), 1e-4f);

        // The exact type matters beyond the range, since the engine and HQ parameters use classes
        // of their own.
        switch (e.cls)
        {
            case Class::floatParam:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                break;
            case Class::choice:
            {
                auto* choice = dynamic_cast<MetaEngineChoiceParameter*> (p);
                ASSERT_NE (choice, nullptr);
                // The order is the meaning: states and automation hold the index, so 3 must stay
                // Purple.
                EXPECT_EQ (choice->choices, (juce::StringArray { "Green", "Blue", "Red", "Purple", "Black" }));
                break;
            }
            case Class::toggle:
                EXPECT_NE (dynamic_cast<CanonicalBoolParameter*> (p), nullptr);
                break;
        }
    }

    // The shipped factory document's rate curve puts tuned 1 Hz at about
    // 5.0219, which the host reads on the 0.01 grid.
    EXPECT_NEAR (DefaultsPersistence::getRateParameterDefault(), 5.0219f, 1e-3f);
    // Written as a plain number, because the loop above takes its expected value from the same
    // function as the code and would follow a wrong curve.
    auto* rate = processor->getParameters().getParameter ("rate");
    EXPECT_NEAR (rate->convertFrom0to1 (rate->getDefaultValue()), 5.02f, 1e-4f);
}

// Both snapshot types take these values from their common base, so one loop over base pointers
// checks them both. The rate of 1.0 here is not the host parameter's default of about 5.02.
TEST (HostValues, SnapshotsStartAtTheDefaultSnapshot)
{
    const ParameterSnapshot p;
    const StateSnapshot s;
    for (const HostValues* v : { static_cast<const HostValues*> (&p), static_cast<const HostValues*> (&s) })
    {
        EXPECT_EQ (v->rate, 1.0f);
        EXPECT_EQ (v->depth, 0.5f);
        EXPECT_EQ (v->offset, 90.0f);
        EXPECT_EQ (v->width, 1.0f);
        EXPECT_EQ (v->color, 0.5f);
        EXPECT_EQ (v->mix, 0.5f);
        EXPECT_EQ (v->outputTrimDb, 0.0f);
        EXPECT_FALSE (v->hq);
        EXPECT_EQ (v->engineIndex, 0);
        EXPECT_FALSE (v->modularCoresEnabled);
        // Each slot starts with the core of its own number, two slots for each of the five
        // engines.
        EXPECT_EQ (v->coreAssignments, (std::array<uint8_t, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    }
    EXPECT_EQ (s.version, 1);
    // A factory preset without a rate plays at parameter value 0.5.
    EXPECT_EQ (FactoryPreset().rate, 0.5f);
    EXPECT_EQ (FactoryPreset().depth, 0.5f);
}

TEST_F (ProcessorTest, EveryTunedParameterGoesThroughItsOwnCurve)
{
    // A flat curve maps every value to its minimum: each parameter gets a
    // different one, so a curve read for the wrong parameter shows.
    struct Case { const char* id; float flat; float ParameterSnapshot::* field; };
    // All six values differ and lie within their parameter's range; each is paired with the
    // snapshot field it must reach.
    const Case cases[] = { { "rate", 3.25f, &ParameterSnapshot::rate },   { "depth", 0.125f, &ParameterSnapshot::depth },
                           { "offset", 33.0f, &ParameterSnapshot::offset }, { "width", 1.75f, &ParameterSnapshot::width },
                           { "color", 0.625f, &ParameterSnapshot::color }, { "mix", 0.375f, &ParameterSnapshot::mix } };
    for (const auto& c : cases)
    {
        auto* range = processor->getTuningRange (c.id);
        ASSERT_NE (range, nullptr) << c.id;
        // Minimum and maximum are equal, so the parameter's current position does not matter to
        // the result.
        range->set (c.flat, c.flat, 1.0f, 1.0f);
    }
    // A null range means that the value is passed on untuned, which the trim check at the end
    // relies on.
    EXPECT_EQ (processor->getTuningRange ("outputTrim"), nullptr);
    EXPECT_EQ (processor->getTuningRange ("engineColor"), nullptr);

    setParam ("outputTrim", -4.5f);
    const auto snapshot = processor->buildParameterSnapshot();
    for (const auto& c : cases)
    {
        // Reads the field through its member pointer, so the message and the value belong to the
        // same row. The next line asks the single-value mapping for the same curve; its input 0.3
        // could be anything.
        EXPECT_FLOAT_EQ (snapshot.*c.field, c.flat) << c.id;
        EXPECT_FLOAT_EQ (processor->mapToTunedValue (c.id, 0.3f), c.flat) << c.id;
    }
    EXPECT_FLOAT_EQ (snapshot.outputTrimDb, -4.5f) << "the trim has no curve";
}

// Loads the same values once as JSON and once as a VALUETREE. The two forms name the engine and HQ
// differently, engineColorIndex and hqEnabled in JSON, so each row holds both keys.
TEST_F (ProcessorTest, StatesCarryEveryValueButTheTrimUnderTheirOwnKeys)
{
    struct Case { const char* id; const char* jsonKey; float value; };
    const Case cases[] = { { "rate", "rate", 2.5f },           { "depth", "depth", 0.25f },
                           { "offset", "offset", 45.0f },      { "width", "width", 1.5f },
                           { "color", "color", 0.75f },        { "engineColor", "engineColorIndex", 3.0f },
                           { "hq", "hqEnabled", 1.0f },        { "mix", "mix", 0.3f } };

    juce::String json ("{"), tree ("<VALUETREE>");
    for (const auto& c : cases)
    {
        // The text starts as "{", of length 1, so the first entry gets no comma and each later one
        // does.
        json << (json.length() > 1 ? "," : "") << "\"" << c.jsonKey << "\":" << juce::String (c.value);
        tree << "<PARAM id=\"" << c.id << "\" value=\"" << juce::String (c.value) << "\"/>";
    }
    json << "}";
    // The tree names a trim of 7 on purpose: it must be ignored even when it is there, not just
    // when it is missing.
    tree << "<PARAM id=\"outputTrim\" value=\"7\"/></VALUETREE>";

    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE (form == 0 ? "JSON" : "VALUETREE");
        // A new processor for each form, so values left by the JSON pass cannot make the second
        // one succeed.
        auto fresh = std::make_unique<MarivoluteAudioProcessor>();
        auto* trim = fresh->getParameters().getParameter ("outputTrim");
        // -2 is neither the default 0 nor the tree's 7, so both a reset and a load of the trim
        // would show.
        trim->setValueNotifyingHost (trim->convertTo0to1 (-2.0f));

        juce::MemoryBlock block;
        // JSON goes in as its bare UTF-8 bytes, while the tree needs the binary header that
        // copyXmlToBinary puts before the text.
        if (form == 0)
            block.append (json.toRawUTF8(), json.getNumBytesAsUTF8());
        else
            juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (tree), block);
        fresh->setStateInformation (block.getData(), (int) block.getSize());

        for (const auto& c : cases)
            EXPECT_NEAR (fresh->getCurrentParameterValue (c.id), c.value, 1e-4f) << c.id;
        EXPECT_NEAR (fresh->getCurrentParameterValue ("outputTrim"), -2.0f, 1e-4f) << "states leave the trim alone";
    }

    // A saved state holds every parameter, the trim too, as a PARAM child.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto& row : hostParamTable)
        EXPECT_NE (xml->getChildByAttribute ("id", row.id), nullptr) << row.id;
}

// Goes from Green to Blue and back. Leaving must store the six values in Green's profile and
// returning must put them into the parameters again.
TEST_F (ProcessorTest, EngineProfilesHoldTheSixSoundValuesAndNotTheTrim)
{
    struct Case { const char* id; float value; float EngineParamProfile::* field; };
    const Case cases[] = { { "rate", 6.5f, &EngineParamProfile::rate },     { "depth", 0.2f, &EngineParamProfile::depth },
                           { "offset", 120.0f, &EngineParamProfile::offset }, { "width", 0.4f, &EngineParamProfile::width },
                           { "color", 0.9f, &EngineParamProfile::color },    { "mix", 0.7f, &EngineParamProfile::mix } };
    for (const auto& c : cases)
        setParam (c.id, c.value);
    setParam ("outputTrim", 3.0f);

    // The choice of Blue is what fixes Green's values, so profile 0 is read after it.
    processor->setActiveEngine (1);
    for (const auto& c : cases)
        EXPECT_NEAR (processor->getEngineParamProfile (0).*c.field, c.value, 1e-4f) << c.id;

    processor->setActiveEngine (0);
    for (const auto& c : cases)
        EXPECT_NEAR (param (c.id), c.value, 1e-4f) << c.id << " comes back with its engine";
    // Set while Green was playing and still there after two changes: it belongs to the output and
    // not to an engine.
    EXPECT_NEAR (param ("outputTrim"), 3.0f, 1e-4f) << "no engine change moves the trim";
}
