/*
 * Pins the diagnostics text word for word: a fixed header, the surface it was asked from, then the
 * recent session events. One test passes the events in directly, the other lets them come from a
 * session log.
 */
#include "Editor/EditorDiagnostics.h"
#include "Processor/Diagnostics/SessionLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Ends in a newline, so each expected tail starts directly on its own line.
const juce::String header = "Engine Builder Beta diagnostics\n"
                            "Beta enabled: yes\n"
                            "Status: Build a custom engine and save it to your library.\n"
                            "Stable product: five factory engines\n";
} // namespace

TEST (EditorDiagnostics, TextNamesTheSurfaceAndTheSessionEvents)
{
    // A missing value and an empty one read differently: nullopt gives "unavailable", while empty
    // or blank text gives "none recorded yet". Real events lose their final newline but keep inner
    // ones, so "a [X] b\nc [Y] d\n" ends at "d".
    const struct { DiagnosticsSurface surface; std::optional<juce::String> events; juce::String tail; } cases[] = {
        { DiagnosticsSurface::mainPlugin, std::nullopt, "Current surface: main plugin\n\nRecent local session events:\nSession log unavailable." },
        { DiagnosticsSurface::mainPlugin, juce::String(), "Current surface: main plugin\n\nRecent local session events:\nNo session events recorded yet." },
        { DiagnosticsSurface::mainPlugin, juce::String (" \n\t"), "Current surface: main plugin\n\nRecent local session events:\nNo session events recorded yet." },
        { DiagnosticsSurface::createDocked, juce::String ("a [X] b\nc [Y] d\n"),
          "Current surface: engine builder beta docked\n\nRecent local session events:\na [X] b\nc [Y] d" },
        { DiagnosticsSurface::createDetached, juce::String ("e\n"),
          "Current surface: engine builder beta detached\n\nRecent local session events:\ne" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (buildDiagnosticsText (c.surface, c.events), header + c.tail);
}

TEST (EditorDiagnostics, ReadsTheSessionLogsEvents)
{
    // Declared before the log, so it is in place when the log is constructed and outlives it.
    testsupport::ScopedUserFolders folders;
    SessionLog log;
    log.log (10, "menu: new draft");

    const auto text = buildDiagnosticsText (DiagnosticsSurface::mainPlugin, &log);
    // Only the start, the event and the ending are checked, not the whole line logged.
    EXPECT_TRUE (text.startsWith (header + "Current surface: main plugin\n\nRecent local session events:\n"));
    EXPECT_TRUE (text.contains ("[BUILDER_BETA] menu: new draft")) << text;
    EXPECT_FALSE (text.endsWithChar ('\n'));

    // The cast gives the null a log pointer's type; a null log reads like nullopt above.
    EXPECT_TRUE (buildDiagnosticsText (DiagnosticsSurface::mainPlugin, static_cast<SessionLog*> (nullptr)).endsWith ("Session log unavailable."));
}
