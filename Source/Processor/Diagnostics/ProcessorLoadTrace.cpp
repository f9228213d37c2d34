#include "../PluginProcessor.h"
#include "../../Platform/Platform.h"
#include "../../Util/JsonText.h"

#include <cmath>

namespace
{
// One lock for every instance in the process, never destroyed, so records
// of several plug-ins never interleave in the file.
juce::CriticalSection& loadTraceLock()
{
    static auto* lock = new juce::CriticalSection();
    return *lock;
}

/** What every record says of the host and the machine. These never change
    while the process lives, and reading them means reading /proc/cpuinfo
    three times, so they are read once. */
struct MachineFacts
{
    juce::String host, hostPath, os, cpuVendor, cpuModel;
    int cpuSpeedMHz = 0, cpuCores = 0, ramMB = 0;

    static const MachineFacts& get()
    {
        static const MachineFacts facts = []
        {
            MachineFacts f;
            const juce::String description (juce::PluginHostType().getHostDescription());
            f.host = description.isEmpty() ? juce::String ("Unknown") : description;
            f.hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
            f.os = juce::SystemStats::getOperatingSystemName();
            f.cpuVendor = juce::SystemStats::getCpuVendor();
            f.cpuModel = juce::SystemStats::getCpuModel();
            f.cpuSpeedMHz = juce::SystemStats::getCpuSpeedInMegahertz();
            f.cpuCores = juce::SystemStats::getNumCpus();
            f.ramMB = juce::SystemStats::getMemorySizeInMegabytes();
            return f;
        }();
        return facts;
    }
};

juce::File loadTraceFile()
{
    return marivolute::platform::getConfigDirectory().getChildFile ("load_trace.ndjson");
}

/** Past this size the trace moves aside to "load_trace.1.ndjson" (replacing
    the one moved there before) and starts again: the two never hold much
    more than twice this, however long the host runs. */
constexpr juce::int64 maxLoadTraceBytes = 256 * 1024;

void rotateWhenFull (const juce::File& file)
{
    if (file.getSize() < maxLoadTraceBytes)
        return;
    const auto previous = file.getSiblingFile ("load_trace.1.ndjson");
    if (! file.moveFileTo (previous))
        file.deleteFile(); // never let a trace that cannot move grow on
}
} // namespace

void MarivoluteAudioProcessor::appendLoadTrace (const juce::String& event, double elapsedMs, const juce::String& note)
{
    if (event.isEmpty())
        return;

    const juce::ScopedLock sl (loadTraceLock());
    const auto file = loadTraceFile();
    if (file.getParentDirectory().createDirectory().failed())
        return;

    auto* record = new juce::DynamicObject();
    juce::var holder (record);
    const auto& machine = MachineFacts::get();

    record->setProperty ("tsUtc", juce::Time::getCurrentTime().toISO8601 (true));
    record->setProperty ("event", event);
    record->setProperty ("elapsedMs", std::nearbyint (elapsedMs * 1000.0) / 1000.0);
    record->setProperty ("instanceId", (juce::int64) instanceId);
    record->setProperty ("host", machine.host);
    record->setProperty ("hostPath", machine.hostPath);
    record->setProperty ("wrapperType", juce::AudioProcessor::getWrapperTypeDescription (wrapperType));
    record->setProperty ("pluginVersion", "1.0.5");
    record->setProperty ("buildConfig", "release");
    record->setProperty ("os", machine.os);
    record->setProperty ("isOS64Bit", true);
    record->setProperty ("cpuVendor", machine.cpuVendor);
    record->setProperty ("cpuModel", machine.cpuModel);
    record->setProperty ("cpuSpeedMHz", machine.cpuSpeedMHz);
    record->setProperty ("cpuCores", machine.cpuCores);
    record->setProperty ("ramMB", machine.ramMB);
    if (note.isNotEmpty())
        record->setProperty ("notes", note);

    rotateWhenFull (file);
    file.appendText (marivolute::jsontext::toText (holder, marivolute::jsontext::Layout::linesCrLf, 15) + "\n", false, false, nullptr);
}

juce::String MarivoluteAudioProcessor::formatStartupParams (const juce::String& source) const
{
    auto* hq = rawValueTable[(size_t) indexOf (HostParam::hq)];
    const int hqOn = (hq != nullptr && hq->load() >= 0.5f) ? 1 : 0;

    // The tuned values from the tree, in table order.
    juce::String line = source + ",engine=" + juce::String (getActiveEngineIndex()) + ",hq=" + juce::String (hqOn);
    for (const auto& row : hostParamTable)
    {
        if (! row.tuned)
            continue;
        auto* raw = rawValueTable[(size_t) indexOf (row.param)];
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), ",%s=%.4f", row.id,
                       (double) mapToTunedValue (row.param, raw != nullptr ? raw->load() : row.defaultValue));
        line += buffer;
    }
    return line;
}
