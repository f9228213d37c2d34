/*
 * Checks the load trace, a text file of JSON records that a processor appends to during
 * construction, while it handles state, and through appendLoadTrace. The tests drive the fixture's
 * processor, then parse the file with readRecords and look at keys, values and the newest event.
 * That processor has already traced its own construction when a test body starts, so a test that
 * counts records deletes the file first.
 */
#include "../ProcessorFixture.h"
#include "Platform/Platform.h"

namespace
{
// Scans for the closing mark and parses the text up to it, so text after the last mark is left out
// and a missing or empty file gives an empty array.
juce::Array<juce::var> readRecords (const juce::File& file)
{
    // Records are multi-line JSON objects, each closed by "}\n".
    juce::Array<juce::var> records;
    const auto text = file.loadFileAsString();
    int start = 0;
    for (;;)
    {
        const int end = text.indexOf (start, "}\n");
        if (end < 0)
            break;
        // The end index keeps the brace and leaves out the newline. For "{\n}\n" the mark is at 2,
        // so characters 0 to 2 are parsed and the next search starts at 4.
        records.add (juce::JSON::parse (text.substring (start, end + 1)));
        start = end + 2;
    }
    return records;
}

juce::File traceFile() { return marivolute::platform::getConfigDirectory().getChildFile ("load_trace.ndjson"); }
} // namespace

TEST_F (ProcessorTest, LoadTraceRecordsHoldTheirKeysInOrder)
{
    // Removes the records of the fixture's construction; otherwise the check for exactly two
    // records below would fail.
    traceFile().deleteFile();
    processor->appendLoadTrace ("", 1.0, "ignored");
    EXPECT_FALSE (traceFile().exists()) << "an empty event writes nothing";

    processor->appendLoadTrace ("plain_event", 12.34567, {});
    processor->appendLoadTrace ("noted_event", 0.0025, "bytes=12");
    const auto records = readRecords (traceFile());
    ASSERT_EQ (records.size(), 2);

    const juce::StringArray keys { "tsUtc", "event", "elapsedMs", "instanceId", "host", "hostPath", "wrapperType", "pluginVersion",
                                   "buildConfig", "os", "isOS64Bit", "cpuVendor", "cpuModel", "cpuSpeedMHz", "cpuCores", "ramMB" };
    auto* first = records[0].getDynamicObject();
    ASSERT_NE (first, nullptr);
    // The size is checked before the loop because properties are read by position there, and the
    // order of the keys is part of what is tested.
    ASSERT_EQ (first->getProperties().size(), 16);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (first->getProperties().getName (i).toString(), keys[i]);
    // 12.34567 is kept to three decimals, which gives 12.346.
    EXPECT_DOUBLE_EQ ((double) records[0]["elapsedMs"], 12.346);
    EXPECT_EQ ((juce::int64) records[0]["instanceId"], processor->getInstanceId());
    EXPECT_EQ (records[0]["pluginVersion"].toString(), "1.0.5");

    auto* second = records[1].getDynamicObject();
    // The first record was given empty notes and has 16 keys, so the notes key is present only
    // when there is text for it, and then comes last.
    ASSERT_EQ (second->getProperties().size(), 17);
    EXPECT_EQ (second->getProperties().getName (16).toString(), "notes");
    EXPECT_DOUBLE_EQ ((double) records[1]["elapsedMs"], 0.002) << "ties go to the even thousandth";
    EXPECT_TRUE (traceFile().loadFileAsString().endsWith ("}\n"));
}

TEST_F (ProcessorTest, ConstructionTracesItsStepsAndTheStartupLine)
{
    const auto records = readRecords (traceFile());
    juce::StringArray events;
    for (const auto& r : records)
        events.add (r["event"].toString());
    for (auto* e : { "processor_init_tuning_ms", "processor_init_internals_ms", "processor_seed_bundled_defaults_ms",
                     "processor_load_persisted_defaults_ms", "processor_apply_active_profile_ms", "processor_startup_params",
                     "processor_ctor_total_ms" })
        EXPECT_TRUE (events.contains (e)) << e;

    const auto line = processor->formatStartupParams ("source=persisted_defaults");
    EXPECT_TRUE (line.startsWith ("source=persisted_defaults,engine=0,hq=0,rate=")) << line;
    const auto parts = juce::StringArray::fromTokens (line, ",", "");
    // The source, engine and hq fields come first, then six numeric fields from index 3 on, each
    // with four digits after the point.
    ASSERT_EQ (parts.size(), 9);
    for (int i = 3; i < 9; ++i)
        EXPECT_EQ (parts[i].fromFirstOccurrenceOf (".", false, false).length(), 4) << parts[i];
}

TEST_F (ProcessorTest, TheLoadTraceStaysUnderAMegabyteOverTenThousandStateRounds)
{
    const auto previous = traceFile().getSiblingFile ("load_trace.1.ndjson");
    juce::MemoryBlock block;
    for (int round = 0; round < 10000; ++round)
    {
        processor->getStateInformation (block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }
    // Both files count towards the limit, since moving the trace aside frees no space by itself.
    const auto total = traceFile().getSize() + previous.getSize();
    EXPECT_LT (total, 1024 * 1024);
    RecordProperty ("traceBytes", juce::String (total).toStdString());
    EXPECT_GT (previous.getSize(), 0) << "the trace moved aside at least once";
    const auto records = readRecords (traceFile());
    ASSERT_GT (records.size(), 0);
    EXPECT_EQ (records.getLast()["event"].toString(), "processor_post_state_params") << "the newest records are kept";
}
