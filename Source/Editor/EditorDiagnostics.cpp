// Diagnostics text for the bug report: fixed header lines, the surface in
// use and the session log's recent events.

#include "EditorDiagnostics.h"

#include "../Processor/Diagnostics/SessionLog.h"

// The first two answers to a missing log and an empty log stay apart: the caller passes no value
// for the former, text for the latter, and both still follow the same fixed header lines.
juce::String buildDiagnosticsText (DiagnosticsSurface surface, const std::optional<juce::String>& sessionEvents)
{
    juce::StringArray lines;
    lines.add ("Engine Builder Beta diagnostics");
    lines.add ("Beta enabled: yes");
    lines.add ("Status: Build a custom engine and save it to your library.");
    lines.add ("Stable product: five factory engines");

    // Docked is the last choice and has no test of its own, so a surface added to the enum would
    // be reported as docked until it is given a branch here.
    const char* surfaceText = surface == DiagnosticsSurface::mainPlugin       ? "main plugin"
                              : surface == DiagnosticsSurface::createDetached ? "engine builder beta detached"
                                                                              : "engine builder beta docked";
    lines.add (juce::String ("Current surface: ") + surfaceText);
    // An empty entry turns into a blank line when the lines are joined.
    lines.add ({});
    lines.add ("Recent local session events:");

    if (! sessionEvents.has_value())
    {
        lines.add ("Session log unavailable.");
    }
    else
    {
        // Trimming drops a line break at the end of the log text, so the result ends without one;
        // a log of nothing but whitespace counts as empty.
        const auto events = sessionEvents->trim();
        lines.add (events.isEmpty() ? juce::String ("No session events recorded yet.") : events);
    }

    return lines.joinIntoString ("\n");
}

juce::String buildDiagnosticsText (DiagnosticsSurface surface, SessionLog* log)
{
    return buildDiagnosticsText (surface, log != nullptr ? std::optional<juce::String> (log->getEventsAsText()) : std::nullopt);
}
