/*
 * Checks what passes through getStateInformation and setStateInformation: a full round trip, the
 * attributes of a saved state, and the handling of JSON, VALUETREE and unusable blocks. Most tests
 * build a block, load it and read the processor back; where nothing may change, a fingerprint
 * taken before the load is compared with one taken after. The two text forms convert numbers
 * differently, so each has its own cases. Core assignments are also tested at their parser,
 * without a processor.
 */
#include "ProcessorFixture.h"
#include "Processor/StateSnapshot.h"

#include <cmath>

namespace
{
juce::MemoryBlock saveState (MarivoluteAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The text must be well formed, because parseXML gives null otherwise and the next line reads
// through it. Broken blocks are built byte by byte instead.
juce::MemoryBlock binaryXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML (xmlText);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// Texts that would exhaust the stack of a recursive parser.
juce::MemoryBlock deeplyNested (char open, int levels)
{
    juce::MemoryBlock block;
    block.setSize ((size_t) levels);
    block.fillWith ((juce::uint8) open);
    return block;
}

// Written by hand in the layout of copyXmlToBinary, as that function takes a parsed element and
// this text has no closing tags to parse. At 300000 levels it holds 900000 bytes of "<a>".
juce::MemoryBlock deeplyNestedXmlBlock (int levels)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < levels; ++i)
        text << "<a>";
    const auto body = text.toString();
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The count covers the text alone, without the closing zero written after it.
    out.writeInt ((int) body.getNumBytesAsUTF8());
    out << body;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// What a load may change, in a form that compares in one step: all host parameters including the
// trim, the ten core slots and the modular switch. Engine profiles are not part of it.
struct Fingerprint
{
    // One place for each row of hostParamTable; the loop in fingerprint fills it without checking,
    // so both sizes must grow together.
    std::array<float, 9> values {};
    std::array<uint8_t, 10> cores {};
    bool modular = false;
    // Floats are compared exactly, so even a value that was rewritten and came back slightly off
    // counts as a change.
    bool operator== (const Fingerprint& o) const { return values == o.values && cores == o.cores && modular == o.modular; }
};

Fingerprint fingerprint (MarivoluteAudioProcessor& p)
{
    Fingerprint f;
    int i = 0;
    for (const auto& row : hostParamTable)
        f.values[(size_t) i++] = p.getCurrentParameterValue (row.id);
    f.cores = p.getCoreAssignments();
    f.modular = p.getModularCoresEnabled();
    return f;
}
} // namespace

// Values are chosen away from the defaults, so a field that is not saved shows up as a default in
// the fresh instance.
TEST_F (ProcessorTest, StateRoundTripsIntoAFreshInstance)
{
    setParam ("engineColor", 2.0f);
    setParam ("rate", 3.2f);
    setParam ("depth", 0.8f);
    setParam ("offset", 120.0f);
    setParam ("width", 1.4f);
    setParam ("color", 0.3f);
    setParam ("mix", 0.7f);
    setParam ("hq", 1.0f);
    setParam ("outputTrim", -4.5f);
    processor->setModularCoresEnabled (true);
    // Gives Purple's HQ slot, 3 * 2 + 1 = 7, a core other than its own, so the slots are not all
    // at their start values.
    processor->setCoreAssignment (3, true, 12);
    setParam ("engineColor", 0.0f); // profiles for Red and Green now differ
    setParam ("rate", 1.1f);

    const auto before = fingerprint (*processor);
    const auto block = saveState (*processor);

    MarivoluteAudioProcessor fresh;
    fresh.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (fingerprint (fresh) == before);
    // The fingerprint knows only what is playing now; the profiles of the engines not active have
    // to be compared on their own.
    for (int e = 0; e < 5; ++e)
    {
        const auto& a = processor->getEngineParamProfile (e);
        const auto& b = fresh.getEngineParamProfile (e);
        EXPECT_EQ (a.valid, b.valid) << e;
        EXPECT_NEAR (a.rate, b.rate, 1e-4f) << e;
        EXPECT_NEAR (a.mix, b.mix, 1e-4f) << e;
        EXPECT_NEAR (a.color, b.color, 1e-4f) << e;
    }
    // Compares with the number set above: if Red's rate had never been stored, both processors
    // could agree on a wrong value.
    EXPECT_NEAR (fresh.getEngineParamProfile (2).rate, 3.2f, 1e-4f);
}

// The core names stand under engine and quality, so "red" with "hq" is slot 5. An engine id is
// written only when there is one to name.
TEST_F (ProcessorTest, SavedStateCarriesTheFourRootPropertiesAndNoCustomEngineWhenNoneIsActive)
{
    const auto block = saveState (*processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Marivolute"));
    EXPECT_TRUE (xml->hasAttribute ("modularCoresEnabled"));
    EXPECT_FALSE (xml->hasAttribute ("customEngineId"));

    const auto cores = juce::JSON::parse (xml->getStringAttribute ("coreAssignmentsJson"));
    EXPECT_EQ (cores["green"]["nq"].toString(), "lagrange3");
    EXPECT_EQ (cores["red"]["hq"].toString(), "tape");
    EXPECT_EQ (cores["black"]["hq"].toString(), "ensemble");

    const auto profiles = juce::JSON::parse (xml->getStringAttribute ("engineParamProfilesJson"));
    // Asserted, since reading "valid" from something that is no object would only give an empty
    // value and a less clear failure.
    for (auto* key : { "green", "blue", "red", "purple", "black" })
        ASSERT_TRUE (profiles[key].isObject()) << key;
    EXPECT_TRUE ((bool) profiles["green"]["valid"]);
}

// A block is taken whole or not at all: one value out of range, such as a depth of 1.5 or an
// offset of 500, rejects everything in it.
TEST_F (ProcessorTest, HostileBlocksChangeNothing)
{
    setParam ("rate", 2.5f);
    setParam ("engineColor", 3.0f);
    const auto before = fingerprint (*processor);

    // A fixed seed gives the same 300 bytes on each run, so a failure can be repeated.
    juce::Random rng (42);
    juce::MemoryBlock randomBytes (300);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) rng.nextInt (256);

    // Raw blocks carry their size because a block is bytes and length, not a C string. In the
    // fourth, the bytes after the marker claim a text far longer than the few that follow.
    const std::vector<juce::MemoryBlock> blocks = {
        juce::MemoryBlock(),
        randomBytes,
        binaryXml ("<OtherPlugin><PARAM id=\"rate\" value=\"9\"/></OtherPlugin>"),
        juce::MemoryBlock ("VC2!\xff\xff\xff\xff<x/>", 13),
        juce::MemoryBlock ("{\"rate\": 0}", 11),
        juce::MemoryBlock ("{\"rate\": 1e999}", 15),
        juce::MemoryBlock ("{\"version\": -1}", 15),
        juce::MemoryBlock ("{\"depth\": 1.5}", 14),
        juce::MemoryBlock ("[1, 2, 3]", 9),
        binaryXml ("<VALUETREE customEngineAccentColorIndex=\"-1\"><PARAM id=\"rate\" value=\"2\"/></VALUETREE>"),
        binaryXml ("<VALUETREE><PARAM id=\"offset\" value=\"500\"/></VALUETREE>"),
        deeplyNested ('[', 300000),
        deeplyNestedXmlBlock (300000),
    };
    for (const auto& b : blocks)
    {
        // One processor takes all the blocks in turn and is not reset, so once a block has changed
        // something the later ones fail with it; the first message names the culprit.
        processor->setStateInformation (b.getData(), (int) b.getSize());
        EXPECT_TRUE (fingerprint (*processor) == before) << "block of " << b.getSize() << " bytes";
    }
}

// A JSON state is complete: a key it lacks goes to the snapshot's default and does not keep the
// current value. So "{}" takes the rate from 6 to 1, not to the host parameter's default.
TEST_F (ProcessorTest, JsonFormDefaultsAndConversions)
{
    setParam ("outputTrim", 5.0f);
    setParam ("rate", 6.0f);
    const juce::String empty ("{}");
    processor->setStateInformation (empty.toRawUTF8(), (int) empty.getNumBytesAsUTF8());
    EXPECT_NEAR (param ("rate"), 1.0f, 1e-4f);
    EXPECT_NEAR (param ("offset"), 90.0f, 1e-4f);
    EXPECT_EQ (processor->getActiveEngineIndex(), 0);
    EXPECT_NEAR (param ("outputTrim"), 5.0f, 1e-4f) << "trim is not part of a snapshot";

    struct Case { const char* json; int engine; bool hq; bool modular; };
    // The engine number is cut and clamped: 2.9 gives 2, 9 gives 4 and -3 gives 0, while the text
    // "2" counts as no number. Switches take any case of "true", or a number: 0.49 is off, 1 and 3
    // are on. An accent index of -1 is accepted here, unlike in the tree form.
    const Case cases[] = {
        { "{\"engineColorIndex\": 9}", 4, false, false },
        { "{\"engineColorIndex\": -3}", 0, false, false },
        { "{\"engineColorIndex\": \"2\"}", 0, false, false },
        { "{\"engineColorIndex\": 2.9, \"hqEnabled\": \"TRUE\"}", 2, true, false },
        { "{\"hqEnabled\": 0.49, \"modularCoresEnabled\": 1}", 0, false, true },
        { "{\"hqEnabled\": 3, \"customEngineAccentColorIndex\": -1}", 0, true, false },
    };
    // The cases share a processor but not their results: the fifth expects engine 0 and HQ off
    // right after the fourth set 2 and on.
    for (const auto& c : cases)
    {
        processor->setStateInformation (c.json, (int) strlen (c.json));
        EXPECT_EQ (processor->getActiveEngineIndex(), c.engine) << c.json;
        EXPECT_EQ (processor->isHqEnabled(), c.hq) << c.json;
        EXPECT_EQ (processor->getModularCoresEnabled(), c.modular) << c.json;
    }
}

// Unlike JSON, this form rounds the engine, so 2.5 gives 3. A number is read up to its first
// foreign character, "3.5Hz" as 3.5, and an entry counts by its id whatever its tag. "Stochastic"
// for Purple's HQ puts core 15 into slot 7.
TEST_F (ProcessorTest, ValueTreeFormReadsLeadingNumbersAndRoundsTheEngine)
{
    const auto block = binaryXml ("<VALUETREE><PARAM id=\"engineColor\" value=\"2.5\"/><PARAM id=\"hq\" value=\"0.49\"/>"
                                  "<X id=\"rate\" value=\"3.5Hz\"/><PARAM id=\"modularCoresEnabled\" value=\"True\"/>"
                                  "<PARAM id=\"coreAssignmentsJson\" value='{\"purple\":{\"hq\":\"Stochastic\"}}'/></VALUETREE>");
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->getActiveEngineIndex(), 3);
    EXPECT_FALSE (processor->isHqEnabled());
    EXPECT_NEAR (param ("rate"), 3.5f, 1e-4f);
    EXPECT_TRUE (processor->getModularCoresEnabled());
    EXPECT_EQ (processor->getCoreAssignments()[7], 15);
}

TEST (CoreAssignmentParser, CasesOfTheAssignmentObject)
{
    struct Case { const char* json; std::array<uint8_t, 10> expected; bool any; };
    // Names are trimmed and read in any case, so "  BBD " sets slot 4 to 10. An empty nested name
    // gives way to the flat key, so green_nq puts tape, 5, into slot 0. An entry that is no
    // object, such as blue's 7, is passed over without spoiling the others.
    const Case cases[] = {
        { "{\"red\": {\"nq\": \"  BBD \", \"hq\": \"granular\"}}", { 0, 1, 2, 3, 4, 10, 6, 7, 8, 9 }, true },
        { "{\"green_nq\": \"cubic\"}", { 2, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, true },
        { "{\"green\": {\"nq\": \"\"}, \"green_nq\": \"tape\"}", { 5, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, true },
        { "{\"green\": {\"nq\": \"nonsense\"}}", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, false },
        { "{\"black\": {\"hq\": \"phase_vocoder\"}, \"blue\": 7}", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 16 }, true },
        { "[\"bbd\"]", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, false },
    };
    for (const auto& c : cases)
    {
        std::array<uint8_t, 10> slots;
        // 99 is no slot's expected value, so a slot the parser fails to write shows. It must fill
        // in the defaults even when it finds nothing and returns false.
        slots.fill (99);
        EXPECT_EQ (parseCoreAssignments (juce::JSON::parse (c.json), slots), c.any) << c.json;
        EXPECT_EQ (slots, c.expected) << c.json;
    }
    EXPECT_EQ (parseCoreAssignmentSlot ("PHASE_VOCODER"), 16);
    // The name must match in full: "lagrange" is only the start of "lagrange3" and gives -1.
    EXPECT_EQ (parseCoreAssignmentSlot ("lagrange"), -1);
}

// With both attributes present, coreAssignments alone counts. The tape and bbd of the other would
// make slots 0 and 2 into 5 and 10, but they stay at their defaults; only Blue's HQ slot 3 becomes
// orbit, 7.
TEST_F (ProcessorTest, OlderCoreAssignmentsAttributeDecidesEverySlot)
{
    auto block = saveState (*processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    xml->setAttribute ("coreAssignmentsJson", "{\"green\":{\"nq\":\"tape\"},\"blue\":{\"nq\":\"bbd\"}}");
    xml->setAttribute ("coreAssignments", "{\"blue\":{\"hq\":\"orbit\"}}");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    processor->setStateInformation (edited.getData(), (int) edited.getSize());
    const std::array<uint8_t, 10> expected { 0, 1, 2, 7, 4, 5, 6, 7, 8, 9 };
    EXPECT_EQ (processor->getCoreAssignments(), expected);
}

// A project opened where its engine is not installed must not lose the reference by being saved
// again. The id is kept aside, apart from the active engine, and written back out.
TEST_F (ProcessorTest, UnknownCustomEngineIdSurvivesASaveUntilAnotherEngineIsChosen)
{
    auto block = saveState (*processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    const juce::String id ("0123456789abcdef0123456789abcdef");
    xml->setAttribute ("customEngineId", id);
    juce::MemoryBlock withEngine;
    juce::AudioProcessor::copyXmlToBinary (*xml, withEngine);

    processor->setStateInformation (withEngine.getData(), (int) withEngine.getSize());
    EXPECT_TRUE (processor->getCustomEngineId().isNull()) << "not installed: nothing is activated";

    auto resaved = saveState (*processor);
    auto xml2 = juce::AudioProcessor::getXmlFromBinary (resaved.getData(), (int) resaved.getSize());
    EXPECT_EQ (xml2->getStringAttribute ("customEngineId"), id) << "the project keeps naming the engine";

    // Choosing an engine is a decision against the missing one, so from here on the id must no
    // longer be saved.
    processor->setActiveEngine (1);
    auto afterChoice = saveState (*processor);
    auto xml3 = juce::AudioProcessor::getXmlFromBinary (afterChoice.getData(), (int) afterChoice.getSize());
    EXPECT_FALSE (xml3->hasAttribute ("customEngineId"));
}
