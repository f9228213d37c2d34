#include "IntegrationFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A host that plays a project without ever showing the plug-in's window and
// is then killed (kill -9: nothing of the plug-in runs any more) must hear
// of it at the next start, once. Each session is a process of its own: the
// project's host program loading the built VST3.
namespace marivolute::host::testing
{
namespace
{
/** Starts the host program with args, its output thrown away; 0 on failure. */
pid_t spawnHost (const juce::StringArray& args)
{
    std::vector<std::string> owned { MARIVOLUTE_HOST_EXE };
    for (const auto& a : args)
        owned.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& a : owned)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    return failed == 0 ? pid : 0;
}

/** Runs the host program to its end; its output. */
juce::String runHost (const juce::StringArray& args)
{
    juce::ChildProcess child;
    juce::StringArray all { MARIVOLUTE_HOST_EXE };
    all.addArray (args);
    if (! child.start (all))
        return "(not started)";
    auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);
    return text;
}

juce::File configFolder() { return juce::File (juce::String (std::getenv ("XDG_CONFIG_HOME"))).getChildFile ("Marivolute"); }

/** What the start of a session that opens its editor shows: the number of
    recovery notices open while the editor runs. -1 without a display. */
int noticesShownAtStart (const juce::File& png)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        runHost ({ "info", bundleFile.getFullPathName() }); // the start without the window
        return -1;
    }
    const auto text = runHost ({ "editor", bundleFile.getFullPathName(), "--png", png.getFullPathName(), "--ms", "5000",
                                 "--count-windows", "Recovered After the Last Session" });
    const auto line = text.fromFirstOccurrenceOf ("windows \"Recovered After the Last Session\": ", false, false);
    return line.isEmpty() ? -2 : line.getIntValue();
}

int count (const juce::String& text, const juce::String& what)
{
    int n = 0;
    for (int i = text.indexOf (what); i >= 0; i = text.indexOf (i + 1, what))
        ++n;
    return n;
}
} // namespace

TEST (CrashNotice, ASessionThatNeverOpenedTheEditorAndWasKilledIsReportedAtTheNextStartOnce)
{
    FreshUserFolders folders;
    ASSERT_TRUE (bundleFile.isDirectory()) << bundleFile.getFullPathName();

    // A long bounce without the window; killed once the plug-in has loaded.
    const pid_t played = spawnHost ({ "render", bundleFile.getFullPathName(), "--signal", "sine:440", "--seconds", "1200",
                                      "--rate", "8000", "--block", "4096" });
    ASSERT_GT (played, 0);
    const auto trace = configFolder().getChildFile ("load_trace.ndjson");
    for (int i = 0; i < 3000 && ! trace.loadFileAsString().contains ("processor_ctor_total_ms"); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (trace.loadFileAsString().contains ("processor_ctor_total_ms")) << "the plug-in loaded";
    juce::Thread::sleep (300);
    ASSERT_EQ (::kill (played, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ (::waitpid (played, &status, 0), played);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "killed while it played";

    // The next start tells of it...
    const auto pending = configFolder().getChildFile ("crash_report_pending.txt");
    const auto first = noticesShownAtStart (folders.root.getChildFile ("first.png"));
    if (first != -1)
        EXPECT_EQ (first, 1) << "the notice shows in the first editor";
    const auto report = pending.loadFileAsString();
    EXPECT_EQ (count (report, "=== Marivolute Crash Report (PID " + juce::String ((int) played) + ") ==="), 1) << report;
    EXPECT_TRUE (report.contains ("[SESSION_START] Session started")) << report;

    // ... and the one after says nothing more.
    const auto second = noticesShownAtStart (folders.root.getChildFile ("second.png"));
    if (second != -1)
        EXPECT_EQ (second, 0);
    EXPECT_EQ (pending.loadFileAsString(), report) << "reported once";
}
} // namespace marivolute::host::testing
