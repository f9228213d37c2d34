#pragma once

// The diagnostics text that the bug report dialog is pre-filled with: which
// surface is showing and the recent session events.

#include <juce_core/juce_core.h>
#include <optional>

class SessionLog;

enum class DiagnosticsSurface
{
    mainPlugin,    // Create closed
    createDocked,
    createDetached
};

/** The text, lines joined by "\n" with none after the last. sessionEvents
    is the session log's formatted events, or nothing without a session log. */
juce::String buildDiagnosticsText (DiagnosticsSurface surface, const std::optional<juce::String>& sessionEvents);

/** The same, reading the events of log (null: no session log). */
juce::String buildDiagnosticsText (DiagnosticsSurface surface, SessionLog* log);
