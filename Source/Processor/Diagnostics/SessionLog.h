#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

/** The last 64 events of a plug-in instance, flushed every 30 seconds to
    "session_log_<pid>.json" in the config folder. The first instance of a
    process turns leftover logs of processes that died without a clean
    shutdown into "crash_report_pending.txt"; the last instance to end writes
    ".clean_shutdown_<pid>".

    Two ways in:
    - log() waits for the ring's mutex; for the message thread and the
      parameter listener.
    - tryLog() / tryLogAnomaly() never allocate and never touch a mutex, not
      even with a try-lock: the event goes into a small fixed lock-free queue
      that the next log(), flush() or read moves into the ring. A full queue
      drops the event. */
class SessionLog : private juce::Timer
{
public:
    enum class EventType : int32_t
    {
        SESSION_START = 0,
        SESSION_END = 1,
        ENGINE = 2,
        HQ_TOGGLE = 3,
        PRESET = 4,
        CORE_SWITCH = 5,
        PARAM = 6,
        DSP_ANOMALY = 7,
        ERROR = 8,
        HOST_INFO = 9,
        BUILDER_BETA = 10
    };

    struct Event
    {
        int64_t time = 0;       // ms since 1970
        int32_t type = 0;       // an EventType value (others print as "UNKNOWN")
        juce::String message;   // at most maxMessageLength characters
    };

    static constexpr int ringSize = 64;
    static constexpr int maxMessageLength = 120;
    static constexpr int flushIntervalMs = 30000;
    static constexpr int pendingQueueSize = 16;

    SessionLog();
    ~SessionLog() override;

    /** Waits for the ring and appends (first moving in any queued events). */
    void log (EventType type, const juce::String& message);
    void log (int type, const juce::String& message);

    /** Any thread, audio thread included: queues the event without waiting,
        locking or allocating; false when the queue was full and the event was
        dropped. */
    bool tryLog (EventType type, const char* message) noexcept;
    bool tryLog (int type, const char* message) noexcept;

    /** Audio thread: DSP_ANOMALY with "NaN in output", "Inf in output" or
        "Hard clip: L=<outL> R=<outR>" (two decimals, independent of the
        process locale); kind is the classification the caller made. */
    bool tryLogAnomaly (const char* kind, float outL, float outR) noexcept;

    /** The ring as text lines, oldest first. */
    juce::String getEventsAsText();

    /** Writes the ring to this process's session file. */
    void flush();

    /** Ends this instance's session: SESSION_END, flush, and for the last
        instance of the process the clean-shutdown marker. */
    void endSession();

    static juce::File getConfigDirectory();
    static juce::File getSessionLogFile();
    static juce::File getCleanShutdownMarkerFile();
    static juce::File getPendingCrashReportFile();
    static bool hasPendingCrashReport();
    /** True when this log, starting as the process's first, found a process
        that died without a clean shutdown and kept its log in the pending
        report. */
    bool foundCrashAtStart() const noexcept { return crashFound; }
    static juce::String readPendingCrashReport();
    /** Writes "ok" into this process's marker and removes its session file. */
    static void markCleanShutdown();

    static const char* getTypeName (int type) noexcept;
    /** The formatted line text of events, oldest first. */
    static juce::String formatEvents (const Event* events, int numEvents);
    /** Writes value with two decimals into dest (locale-free, no allocation);
        returns the number of characters written. */
    static int formatTwoDecimals (float value, char* dest, int destSize) noexcept;

    static int getLiveInstanceCount() noexcept { return liveInstances.load(); }

private:
    struct PendingRecord
    {
        std::atomic<uint64_t> sequence { 0 };
        int64_t time = 0;
        int32_t type = 0;
        char text[maxMessageLength * 4 + 4] {};
    };

    void timerCallback() override;
    void appendEvent (int type, int64_t time, const juce::String& message);
    void drainPendingLocked();
    juce::String formatRingLocked() const;
    bool enqueue (int type, const char* text, int textLength) noexcept;
    /** True when it kept a report of a process that died. */
    static bool checkForPreviousCrash();

    std::array<Event, ringSize> ring;
    int nextSlot = 0;
    int eventCount = 0;
    std::mutex mutex;

    // Bounded multi-producer queue (per-slot sequence numbers): producers
    // claim a slot with one compare-exchange, the consumer runs under mutex.
    std::array<PendingRecord, pendingQueueSize> pending;
    std::atomic<uint64_t> enqueuePosition { 0 };
    std::atomic<uint64_t> dequeuePosition { 0 };

    bool sessionEnded = false;
    bool crashFound = false;

    static std::atomic<int> liveInstances;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionLog)
};
