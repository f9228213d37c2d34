/*
 * Appends timing records, with details of the host, plug-in and machine, to a trace file in the
 * config directory, and builds the parameter summary that the state code passes in as a record's
 * note. Records are written synchronously under a process-wide lock, so a caller waits for the
 * file.
 */
#include "PluginProcessor.h"
#include "../Platform/Platform.h"

#include <cmath>

namespace
{
// One lock for every instance in the process, never destroyed, so records
// of several plug-ins never interleave in the file.
juce::CriticalSection& loadTraceLock()
{
    // Leaking the lock keeps it usable by an instance that still traces while statics are being
    // destroyed.
    static auto* lock = new juce::CriticalSection();
    return *lock;
}

juce::File loadTraceFile()
{
    return marivolute::platform::getConfigDirectory().getChildFile ("load_trace.ndjson");
}
} // namespace

void MarivoluteAudioProcessor::appendLoadTrace (const juce::String& event, double elapsedMs, const juce::String& note)
{
    if (event.isEmpty())
        return;

    const juce::ScopedLock sl (loadTraceLock());
    const auto file = loadTraceFile();
    // An existing directory counts as success; if it cannot be made, the record is dropped
    // silently.
    if (file.getParentDirectory().createDirectory().failed())
        return;

    auto* record = new juce::DynamicObject();
    // The var shares ownership of the object and frees it on return, so record stays valid
    // throughout.
    juce::var holder (record);
    const auto host = juce::PluginHostType().getHostDescription();

    record->setProperty ("tsUtc", juce::Time::getCurrentTime().toISO8601 (true));
    record->setProperty ("event", event);
    // Rounds to three decimals: 12.34567 becomes 12345.67, then 12346, then 12.346.
    record->setProperty ("elapsedMs", std::nearbyint (elapsedMs * 1000.0) / 1000.0);
    record->setProperty ("instanceId", (juce::int64) instanceId);
    record->setProperty ("host", juce::String (host).isEmpty() ? juce::String ("Unknown") : juce::String (host));
    record->setProperty ("hostPath", juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName());
    record->setProperty ("wrapperType", juce::AudioProcessor::getWrapperTypeDescription (wrapperType));
    record->setProperty ("pluginVersion", "1.0.5");
    record->setProperty ("buildConfig", "release");
    record->setProperty ("os", juce::SystemStats::getOperatingSystemName());
    record->setProperty ("isOS64Bit", true);
    record->setProperty ("cpuVendor", juce::SystemStats::getCpuVendor());
    record->setProperty ("cpuModel", juce::SystemStats::getCpuModel());
    record->setProperty ("cpuSpeedMHz", juce::SystemStats::getCpuSpeedInMegahertz());
    record->setProperty ("cpuCores", juce::SystemStats::getNumCpus());
    record->setProperty ("ramMB", juce::SystemStats::getMemorySizeInMegabytes());
    if (note.isNotEmpty())
        record->setProperty ("notes", note);

    // The null line ending leaves the newlines in the text unconverted.
    file.appendText (juce::JSON::toString (holder, false, 15) + "\n", false, false, nullptr);
}

juce::String MarivoluteAudioProcessor::formatStartupParams (const juce::String& source) const
{
    // The fallback goes through the same mapping as a live value, so it must be given in untuned
    // units.
    auto raw = [this] (const char* id, float fallback)
    {
        auto* v = parameters.getRawParameterValue (id);
        return mapToTunedValue (id, v != nullptr ? v->load() : fallback);
    };
    auto* hq = parameters.getRawParameterValue ("hq");
    const int hqOn = (hq != nullptr && hq->load() >= 0.5f) ? 1 : 0;

    char buffer[512];
    // Output is cut to fit the buffer, terminator included, so a very long source would push out
    // the values after it.
    std::snprintf (buffer, sizeof (buffer), "%s,engine=%d,hq=%d,rate=%.4f,depth=%.4f,offset=%.4f,width=%.4f,color=%.4f,mix=%.4f",
                   source.toRawUTF8(), getActiveEngineIndex(), hqOn, (double) raw ("rate", 0.5f), (double) raw ("depth", 0.5f),
                   (double) raw ("offset", 90.0f), (double) raw ("width", 1.0f), (double) raw ("color", 0.5f), (double) raw ("mix", 0.5f));
    return juce::String (buffer);
}
