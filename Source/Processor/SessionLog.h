#pragma once

#include <juce_core/juce_core.h>

// Interim session log: the interface the processor uses; the full log with
// its ring, flush timer and crash check replaces this body.
class SessionLog
{
public:
    enum class EventType { SESSION_START, SESSION_END, ENGINE, HQ_TOGGLE, PRESET, CORE_SWITCH, PARAM, DSP_ANOMALY, ERROR, HOST_INFO, BUILDER_BETA };

    SessionLog() = default;
    void log (EventType, const juce::String&) {}
    /** Never waits and never allocates: usable from the audio thread. */
    bool tryLog (EventType, const char*) noexcept { return true; }
    /** Audio thread: "NaN in output", "Inf in output" or the hard-clip line
        with both magnitudes; never waits, never allocates. */
    bool tryLogAnomaly (const char* /*kind*/, float /*outL*/, float /*outR*/) noexcept { return true; }
    void endSession() {}
    static juce::File getCleanShutdownMarkerFile() { return {}; }
};
