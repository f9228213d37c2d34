#include "SessionLog.h"
#include "../../Util/AtomicFiles.h"
#include "../../Util/UserDocuments.h"

#include "../../Platform/Platform.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

std::atomic<int> SessionLog::liveInstances { 0 };

namespace
{
constexpr const char* typeNames[] = { "SESSION_START", "SESSION_END", "ENGINE",      "HQ_TOGGLE",
                                      "PRESET",        "CORE_SWITCH", "PARAM",       "DSP_ANOMALY",
                                      "ERROR",         "HOST_INFO",   "BUILDER_BETA" };

juce::String pidText() { return juce::String (marivolute::platform::getCurrentProcessId()); }

/** Length in bytes of at most maxChars UTF-8 characters of text, never
    cutting a character in two. */
int utf8PrefixLength (const char* text, int maxChars, int maxBytes) noexcept
{
    int bytes = 0, chars = 0;

    while (text[bytes] != 0)
    {
        const auto lead = (unsigned char) text[bytes];
        const int len = lead < 0x80 ? 1 : (lead >= 0xf0 ? 4 : (lead >= 0xe0 ? 3 : (lead >= 0xc0 ? 2 : 1)));

        if (chars == maxChars || bytes + len > maxBytes)
            break;

        int i = 1;
        while (i < len && text[bytes + i] != 0)
            ++i;

        bytes += i;
        ++chars;
    }

    return bytes;
}
} // namespace

//==============================================================================
SessionLog::SessionLog()
{
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i].sequence.store ((uint64_t) i, std::memory_order_relaxed);

    const int previous = liveInstances.fetch_add (1);

    if (previous == 0)
    {
        crashFound = checkForPreviousCrash();
        getCleanShutdownMarkerFile().deleteFile();
    }

    log (EventType::SESSION_START, "Session started (instance " + juce::String (previous + 1) + ")");
    // On disk from the start: a process killed before the first timed flush
    // (a host that never opens the editor, a crash during load) leaves a log
    // without a marker, which the next start reports.
    if (previous == 0)
        flush();
    startTimer (flushIntervalMs);
}

SessionLog::~SessionLog()
{
    stopTimer();

    // An owner that never ended the session must not leave the process-wide
    // count raised, or no later instance would ever be the first or last.
    if (! sessionEnded)
        liveInstances.fetch_sub (1);
}

//==============================================================================
const char* SessionLog::getTypeName (int type) noexcept
{
    return type >= 0 && type < (int) std::size (typeNames) ? typeNames[type] : "UNKNOWN";
}

void SessionLog::log (EventType type, const juce::String& message)
{
    log ((int) type, message);
}

void SessionLog::log (int type, const juce::String& message)
{
    const std::lock_guard<std::mutex> lock (mutex);
    drainPendingLocked();
    appendEvent (type, juce::Time::currentTimeMillis(), message);
}

void SessionLog::appendEvent (int type, int64_t time, const juce::String& message)
{
    auto& e = ring[(size_t) nextSlot];
    e.time = time;
    e.type = type;
    e.message = message.substring (0, maxMessageLength);
    nextSlot = (nextSlot + 1) % ringSize;
    ++eventCount;
}

//==============================================================================
bool SessionLog::tryLog (EventType type, const char* message) noexcept
{
    return tryLog ((int) type, message);
}

bool SessionLog::tryLog (int type, const char* message) noexcept
{
    if (message == nullptr)
        message = "";

    return enqueue (type, message, utf8PrefixLength (message, maxMessageLength, (int) sizeof (PendingRecord::text) - 1));
}

int SessionLog::formatTwoDecimals (float value, char* dest, int destSize) noexcept
{
    if (destSize <= 0)
        return 0;

    const auto result = std::to_chars (dest, dest + destSize - 1, (double) value, std::chars_format::fixed, 2);

    if (result.ec != std::errc())
    {
        dest[0] = 0;
        return 0;
    }

    *result.ptr = 0;
    return (int) (result.ptr - dest);
}

bool SessionLog::tryLogAnomaly (const char* kind, float outL, float outR) noexcept
{
    const bool isNan = std::isnan (outL) || std::isnan (outR);
    const bool isInf = std::isinf (outL) || std::isinf (outR);

    if (isNan)
        return tryLog (EventType::DSP_ANOMALY, "NaN in output");
    if (isInf)
        return tryLog (EventType::DSP_ANOMALY, "Inf in output");
    if (kind == nullptr)
        return false;

    // Finite magnitudes: "Hard clip: L=2.01 R=0.50". A float has at most 39
    // integer digits, so the buffer always holds both values.
    char text[160];
    static constexpr char prefix[] = "Hard clip: L=";
    static constexpr char middle[] = " R=";
    int pos = 0;

    std::memcpy (text, prefix, sizeof (prefix) - 1);
    pos += (int) sizeof (prefix) - 1;
    pos += formatTwoDecimals (outL, text + pos, (int) sizeof (text) - pos);
    std::memcpy (text + pos, middle, sizeof (middle) - 1);
    pos += (int) sizeof (middle) - 1;
    pos += formatTwoDecimals (outR, text + pos, (int) sizeof (text) - pos);
    text[pos] = 0;

    return tryLog (EventType::DSP_ANOMALY, text);
}

bool SessionLog::enqueue (int type, const char* text, int textLength) noexcept
{
    uint64_t position = enqueuePosition.load (std::memory_order_relaxed);
    PendingRecord* record = nullptr;

    for (;;)
    {
        record = &pending[(size_t) (position % pendingQueueSize)];
        const uint64_t sequence = record->sequence.load (std::memory_order_acquire);
        const auto diff = (int64_t) (sequence - position);

        if (diff == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (diff < 0)
        {
            return false; // full: the event is dropped
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }

    record->time = juce::Time::currentTimeMillis();
    record->type = type;
    std::memcpy (record->text, text, (size_t) textLength);
    record->text[textLength] = 0;
    record->sequence.store (position + 1, std::memory_order_release);
    return true;
}

void SessionLog::drainPendingLocked()
{
    // Only ever called with the mutex held, so there is one consumer.
    for (;;)
    {
        const uint64_t position = dequeuePosition.load (std::memory_order_relaxed);
        auto& record = pending[(size_t) (position % pendingQueueSize)];

        if (record.sequence.load (std::memory_order_acquire) != position + 1)
            return; // empty, or the producer of this slot has not finished yet

        appendEvent (record.type, record.time, juce::String (juce::CharPointer_UTF8 (record.text)));
        dequeuePosition.store (position + 1, std::memory_order_relaxed);
        record.sequence.store (position + pendingQueueSize, std::memory_order_release);
    }
}

//==============================================================================
juce::String SessionLog::formatEvents (const Event* events, int numEvents)
{
    juce::String text;

    for (int i = 0; i < numEvents; ++i)
    {
        const auto& e = events[i];
        text << juce::Time (e.time).formatted ("%Y-%m-%d %H:%M:%S") << " [" << getTypeName (e.type) << "] " << e.message << "\n";
    }

    return text;
}

juce::String SessionLog::formatRingLocked() const
{
    const int n = juce::jmin (eventCount, ringSize);
    const int first = eventCount < ringSize ? 0 : nextSlot;
    std::array<Event, ringSize> ordered;

    for (int i = 0; i < n; ++i)
        ordered[(size_t) i] = ring[(size_t) ((first + i) % ringSize)];

    return formatEvents (ordered.data(), n);
}

juce::String SessionLog::getEventsAsText()
{
    const std::lock_guard<std::mutex> lock (mutex);
    drainPendingLocked();
    return formatRingLocked();
}

void SessionLog::flush()
{
    const auto text = getEventsAsText();
    const auto file = getSessionLogFile();
    file.getParentDirectory().createDirectory();
    marivolute::writeDiagnosticTextAtomically (file, text.replace ("\r\n", "\n").replace ("\n", "\r\n"));
}

void SessionLog::timerCallback()
{
    flush();
}

void SessionLog::endSession()
{
    if (sessionEnded)
        return;

    stopTimer();
    log (EventType::SESSION_END, "Session ended");
    sessionEnded = true;

    const int previous = liveInstances.fetch_sub (1);

    // The last one's log is removed with the marker written: not written first.
    if (previous <= 1)
        markCleanShutdown();
    else
        flush();
}

//==============================================================================
juce::File SessionLog::getConfigDirectory()
{
    return marivolute::platform::getConfigDirectory();
}

juce::File SessionLog::getSessionLogFile()
{
    return juce::File (getConfigDirectory().getFullPathName() + "/session_log_" + pidText() + ".json");
}

juce::File SessionLog::getCleanShutdownMarkerFile()
{
    return juce::File (getConfigDirectory().getFullPathName() + "/.clean_shutdown_" + pidText());
}

juce::File SessionLog::getPendingCrashReportFile()
{
    return juce::File (getConfigDirectory().getFullPathName() + "/crash_report_pending.txt");
}

bool SessionLog::hasPendingCrashReport()
{
    return getPendingCrashReportFile().existsAsFile();
}

juce::String SessionLog::readPendingCrashReport()
{
    const auto file = getPendingCrashReportFile();
    return marivolute::userdocs::readText (file).text;
}

void SessionLog::markCleanShutdown()
{
    const auto marker = getCleanShutdownMarkerFile();
    marker.getParentDirectory().createDirectory();
    marivolute::writeDiagnosticTextAtomically (marker, "ok");
    getSessionLogFile().deleteFile();
}

bool SessionLog::checkForPreviousCrash()
{
    const auto folder = getConfigDirectory();
    bool reported = false;

    if (! folder.isDirectory())
        return reported;

    const auto ownPid = pidText();
    const auto sessionFiles = folder.findChildFiles (juce::File::findFiles, false, "session_log_*.json");

    for (const auto& file : sessionFiles)
    {
        const auto pid = file.getFileNameWithoutExtension().fromLastOccurrenceOf ("_", false, false);
        const juce::File marker (folder.getFullPathName() + "/.clean_shutdown_" + pid);

        if (marker.existsAsFile())
        {
            // The last session of a process writes its marker after its last
            // flush. A marker older than the log was left by an earlier
            // process with the same id and says nothing about this log.
            const bool markerIsForThisLog = marker.getLastModificationTime() >= file.getLastModificationTime();
            marker.deleteFile();

            if (markerIsForThisLog)
            {
                file.deleteFile();
                continue;
            }
        }

        if (pid == ownPid)
            continue;

        // A pid text that is not a positive number counts as a dead process.
        const auto pidValue = pid.getLargeIntValue();

        if (pidValue > 0 && pidValue <= std::numeric_limits<int>::max()
            && marivolute::platform::isProcessAlive ((int) pidValue))
            continue;

        // Only a regular file of a log's size is copied; anything else
        // under a log's name is removed like a log without content.
        const auto content = marivolute::userdocs::readText (file).text;

        if (content.isNotEmpty())
        {
            const juce::String report = "=== Marivolute Crash Report (PID " + pid + ") ===\n"
                                        + "Previous session did not shut down cleanly.\n"
                                        + "Recovered session log follows:\n\n"
                                        + content + "\n";
            folder.createDirectory();
            getPendingCrashReportFile().appendText (report, false, false, "\r\n");
            reported = true;
        }

        file.deleteFile();
    }

    // A clean shutdown leaves its marker and no log; once its process has
    // gone the marker says nothing more. Without this sweep every host
    // process ever run would leave one behind.
    for (const auto& marker : folder.findChildFiles (juce::File::findFiles, false, ".clean_shutdown_*"))
    {
        const auto pid = marker.getFileName().fromLastOccurrenceOf ("_", false, false);
        if (pid == ownPid || folder.getChildFile ("session_log_" + pid + ".json").exists())
            continue;
        const auto pidValue = pid.getLargeIntValue();
        if (pid.containsOnly ("0123456789") && pidValue > 0 && pidValue <= std::numeric_limits<int>::max()
            && marivolute::platform::isProcessAlive ((int) pidValue))
            continue;
        marker.deleteFile();
    }
    return reported;
}
