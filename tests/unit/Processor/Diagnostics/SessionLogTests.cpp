/*
 * Checks the session log from the event ring in memory to the crash report on disk. Events enter
 * through log, or through the non-waiting tryLog and tryLogAnomaly, whose queue is emptied into
 * the ring by a later read. A flush writes the ring to a file named after the process id, and the
 * last instance to end replaces that file with a clean-shutdown marker. The first instance of a
 * process looks for files left by dead processes and turns them into a report. The later tests
 * therefore prepare leftovers, or real child processes, before they construct a log.
 */
#include "TestSupport.h"

#include "Platform/CrashMarker.h"
#include "Platform/Platform.h"
#include "Processor/Diagnostics/SessionLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Splits event text into lines without the empty ones, so that the size of the result equals the
// number of events.
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    return lines;
}

/** The message part of a formatted line ("<date> <time> [TYPE] message"). */
juce::String messageOf (const juce::String& line)
{
    return line.fromFirstOccurrenceOf ("] ", false, false);
}

juce::File configFile (const juce::String& name)
{
    return juce::File (SessionLog::getConfigDirectory().getFullPathName() + "/" + name);
}

// Creates the folder first, because most leftovers are written before any log exists. The null
// line ending keeps "\r\n" as given. A failed assertion here leaves only this helper, and the
// calling test goes on.
void writeRaw (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

/** A pid that no longer names a process: a child that has exited and been
    reaped. */
int deadPid()
{
    // The child leaves through _exit, so it runs none of the exit handlers or static destructors
    // it inherited from the test program.
    const pid_t child = fork();
    if (child == 0)
        _exit (0);
    int status = 0;
    // Until it is reaped, an exited child still holds its pid and would look like a live process.
    waitpid (child, &status, 0);
    return (int) child;
}

class SessionLogTest : public ::testing::Test
{
protected:
    // The live count is shared by the whole process. It decides the instance number in the start
    // message and whether a new log does the first instance's crash check, so one left over would
    // upset the test that follows.
    void SetUp() override { ASSERT_EQ (SessionLog::getLiveInstanceCount(), 0) << "another session log is still alive"; }

    // As a fixture member this is built before the test body and destroyed after it, so the
    // folders outlast each log that a test holds as a local.
    testsupport::ScopedUserFolders folders;
};
} // namespace

//==============================================================================
TEST_F (SessionLogTest, RingKeepsTheNewest64EventsOldestFirst)
{
    SessionLog log; // event 1: SESSION_START

    // Adds 64 events to the start event, one more than the ring holds, so exactly the oldest is
    // pushed out and "event 2" becomes the first line.
    for (int i = 2; i <= 65; ++i)
        log.log (SessionLog::EventType::PARAM, "event " + juce::String (i));

    const auto lines = linesOf (log.getEventsAsText());
    ASSERT_EQ (lines.size(), 64);
    EXPECT_EQ (messageOf (lines[0]), "event 2");
    EXPECT_EQ (messageOf (lines[63]), "event 65");

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (messageOf (lines[i]), "event " + juce::String (i + 2));

    log.endSession();
}

TEST_F (SessionLogTest, LinesCarryTimeTypeAndMessage)
{
    SessionLog log;
    log.log (SessionLog::EventType::ENGINE, "Engine -> Blue");

    const auto lines = linesOf (log.getEventsAsText());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (messageOf (lines[0]), "Session started (instance 1)");

    // The pattern covers the entire line, so extra text before the date or after the message would
    // fail as well.
    const std::regex format (R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[ENGINE\] Engine -> Blue$)");
    EXPECT_TRUE (std::regex_match (lines[1].toStdString(), format)) << lines[1];
    log.endSession();
}

TEST_F (SessionLogTest, TypeNamesAndUnknownTypes)
{
    // The numbers themselves are under test, not just the names. Values on either side of 0 to 10
    // give UNKNOWN, and an event with such a type is still logged.
    const std::pair<int, const char*> cases[] = {
        { 0, "SESSION_START" }, { 1, "SESSION_END" }, { 2, "ENGINE" },      { 3, "HQ_TOGGLE" },
        { 4, "PRESET" },        { 5, "CORE_SWITCH" }, { 6, "PARAM" },       { 7, "DSP_ANOMALY" },
        { 8, "ERROR" },         { 9, "HOST_INFO" },   { 10, "BUILDER_BETA" }, { 11, "UNKNOWN" },
        { -1, "UNKNOWN" },      { 1000, "UNKNOWN" },
    };

    SessionLog log;

    for (const auto& [type, name] : cases)
    {
        EXPECT_STREQ (SessionLog::getTypeName (type), name) << type;
        log.log (type, "t");
        // The ring keeps the events of earlier rounds, so only the last line belongs to this case.
        // The start event and 14 cases stay well below 64.
        const auto lines = linesOf (log.getEventsAsText());
        EXPECT_TRUE (lines[lines.size() - 1].contains (juce::String ("[") + name + "] t")) << lines[lines.size() - 1];
    }

    log.endSession();
}

TEST_F (SessionLogTest, MessagesAreCutTo120Characters)
{
    SessionLog log;
    const auto longText = juce::String::repeatedString ("abcdefghij", 20); // 200 characters
    // The same limit is checked on both ways in: log takes a JUCE string, tryLog raw UTF-8.
    log.log (SessionLog::EventType::ERROR, longText);
    log.tryLog (SessionLog::EventType::ERROR, longText.toRawUTF8());

    // Multi-byte characters are counted as characters and never cut in two.
    const auto wide = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 200);
    // Each of the 200 characters takes two bytes, so the kept 120 characters are 240 bytes. A
    // limit counted in bytes would keep only 60 of them.
    log.tryLog (SessionLog::EventType::ERROR, wide.toRawUTF8());

    const auto lines = linesOf (log.getEventsAsText());
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (messageOf (lines[1]), longText.substring (0, 120));
    EXPECT_EQ (messageOf (lines[2]), longText.substring (0, 120));
    EXPECT_EQ (messageOf (lines[3]), wide.substring (0, 120));
    log.endSession();
}

//==============================================================================
TEST_F (SessionLogTest, NonWaitingPathQueuesUntilTheNextRead)
{
    SessionLog log;
    EXPECT_TRUE (log.tryLog (SessionLog::EventType::DSP_ANOMALY, "first"));
    EXPECT_TRUE (log.tryLog (SessionLog::EventType::DSP_ANOMALY, "second"));
    log.log (SessionLog::EventType::HOST_INFO, "after");

    // The two queued events come before the one logged directly after them, so the order of the
    // calls survives although they took different paths. With the start event that makes four
    // lines.
    const auto lines = linesOf (log.getEventsAsText());
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (lines[1].endsWith ("[DSP_ANOMALY] first"));
    EXPECT_TRUE (lines[2].endsWith ("[DSP_ANOMALY] second"));
    EXPECT_TRUE (lines[3].endsWith ("[HOST_INFO] after"));
    log.endSession();
}

TEST_F (SessionLogTest, AFullQueueDropsEventsAndRecoversAfterADrain)
{
    SessionLog log;
    int accepted = 0;

    // Offers five events more than the queue can take, with no read in between to empty it.
    for (int i = 0; i < SessionLog::pendingQueueSize + 5; ++i)
        if (log.tryLog (SessionLog::EventType::PARAM, ("q" + juce::String (i)).toRawUTF8()))
            ++accepted;

    EXPECT_EQ (accepted, SessionLog::pendingQueueSize);

    auto lines = linesOf (log.getEventsAsText());
    // The start event and the whole queue must fit in the ring of 64 for this count to hold, so a
    // pendingQueueSize above 63 would break the check.
    ASSERT_EQ (lines.size(), 1 + SessionLog::pendingQueueSize);
    // The last line is the last accepted event: a full queue refuses new events and does not
    // overwrite waiting ones.
    EXPECT_EQ (messageOf (lines[lines.size() - 1]), "q" + juce::String (SessionLog::pendingQueueSize - 1));

    // The read above emptied the queue, so there is room again.
    EXPECT_TRUE (log.tryLog (SessionLog::EventType::PARAM, "again"));
    lines = linesOf (log.getEventsAsText());
    EXPECT_EQ (messageOf (lines[lines.size() - 1]), "again");
    log.endSession();
}

TEST_F (SessionLogTest, AnomalyTexts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { const char* kind; float l, r; const char* text; };
    // NaN and Inf texts carry no channel values, whichever side holds the bad one. Hard clip
    // prints both with two decimals: the float nearest to 12.345 lies slightly above it, so it
    // becomes 12.35.
    const Case cases[] = {
        { "NaN in output", nan, 0.5f, "NaN in output" },
        { "NaN in output", 0.1f, nan, "NaN in output" },
        { "Inf in output", -inf, 0.5f, "Inf in output" },
        { "Hard clip", 2.01f, 0.5f, "Hard clip: L=2.01 R=0.50" },
        { "Hard clip", 0.0f, 12.345f, "Hard clip: L=0.00 R=12.35" },
        { "Hard clip", 3.0e38f, 2.5f, nullptr }, // checked against JUCE's own two-decimal text
    };

    SessionLog log;

    for (const auto& c : cases)
    {
        ASSERT_TRUE (log.tryLogAnomaly (c.kind, c.l, c.r));
        const auto lines = linesOf (log.getEventsAsText());
        // The null case, 3.0e38, has 39 digits before the point. Its expected text is built at run
        // time, which tests that a very long number is neither cut nor printed differently from
        // JUCE.
        const auto expected = c.text != nullptr ? juce::String (c.text)
                                                : "Hard clip: L=" + juce::String (c.l, 2) + " R=" + juce::String (c.r, 2);
        EXPECT_TRUE (lines[lines.size() - 1].endsWith ("[DSP_ANOMALY] " + expected.substring (0, 120))) << lines[lines.size() - 1];
    }

    log.endSession();
}

TEST_F (SessionLogTest, NonWaitingPathsNeitherAllocateNorLock)
{
    SessionLog log;
    long allocations = 0, locks = 0;
    {
        // Counts allocations and locks while it is in scope. Only literals and plain floats are
        // passed here, since building a juce::String for an argument could allocate and be counted
        // too.
        testsupport::AudioThreadGuard guard;
        log.tryLog (SessionLog::EventType::DSP_ANOMALY, "NaN in output");
        log.tryLog (SessionLog::EventType::PARAM, "anything at all");
        log.tryLogAnomaly ("Hard clip", 2.5f, 3.25f);
        log.tryLogAnomaly ("Inf in output", std::numeric_limits<float>::infinity(), 0.0f);
        // Twice the queue's size makes sure that both outcomes, accepting an event and dropping
        // it, run under the guard.
        for (int i = 0; i < SessionLog::pendingQueueSize * 2; ++i)
            log.tryLog (SessionLog::EventType::PARAM, "fills the queue and then drops");
        // The counts are copied out before the guard goes, so that the checks, which may allocate
        // when they fail, run outside it.
        allocations = guard.allocations();
        locks = guard.locks();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);

    // Busy ring: a holder of the ring's lock never delays the audio thread.
    log.getEventsAsText();
    // The read just before has emptied the queue that the loop filled, so this event is accepted.
    EXPECT_TRUE (log.tryLog (SessionLog::EventType::PARAM, "still queued"));
    log.endSession();
}

// Four threads write while this one reads. Dropped events are allowed, so results of tryLog are
// ignored and no total is checked; what counts is that each line that arrives is one whole
// message.
TEST_F (SessionLogTest, ConcurrentProducersNeverTearARecord)
{
    SessionLog log;
    std::atomic<bool> go { false };
    std::vector<std::thread> producers;

    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&log, &go, t]
        {
            // Spins until the flag is set, so that the producers start close together and really
            // compete for the queue.
            while (! go.load()) {}
            char text[32];
            for (int i = 0; i < 2000; ++i)
            {
                // The longest text, such as "producer 3 item 1999", has 20 characters and fits the
                // buffer. The fixed width of the number lets the pattern below notice a lost or
                // extra digit.
                std::snprintf (text, sizeof (text), "producer %d item %04d", t, i);
                log.tryLog (SessionLog::EventType::PARAM, text);
            }
        });

    go = true;
    const std::regex item (R"(^producer [0-3] item \d{4}$)");

    // Reads while the producers are running, which drains the queue again and again and lets new
    // events in during the reads.
    for (int round = 0; round < 200; ++round)
        for (const auto& line : linesOf (log.getEventsAsText()))
            if (line.contains ("[PARAM]"))
            {
                EXPECT_TRUE (std::regex_match (messageOf (line).toStdString(), item)) << line;
            }

    // The threads hold a reference to the log, so they must end before it does. After the join,
    // the last read sees whatever was still queued.
    for (auto& p : producers)
        p.join();

    for (const auto& line : linesOf (log.getEventsAsText()))
    {
        if (line.contains ("[PARAM]"))
        {
            EXPECT_TRUE (std::regex_match (messageOf (line).toStdString(), item)) << line;
        }
    }

    log.endSession();
}

//==============================================================================
TEST_F (SessionLogTest, FlushWritesTheRingWithCrLfLines)
{
    SessionLog log;
    log.log (SessionLog::EventType::HOST_INFO, "host");
    log.flush();

    const auto file = SessionLog::getSessionLogFile();
    EXPECT_EQ (file.getFileName(), "session_log_" + juce::String (marivolute::platform::getCurrentProcessId()) + ".json");
    EXPECT_EQ (file.getParentDirectory(), folders.configHome().getChildFile ("Marivolute"));
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto raw = bytes.toString();
    EXPECT_TRUE (raw.endsWith ("[HOST_INFO] host\r\n"));
    // The file differs from the text in memory only by its carriage returns: events are joined
    // with a plain newline there and with CR LF on disk.
    EXPECT_EQ (raw.removeCharacters ("\r"), log.getEventsAsText());
    EXPECT_EQ (raw.length() - raw.removeCharacters ("\r").length(), 2); // one CR per line
    // Makes sure there is a first byte to look at before it is indexed.
    ASSERT_GE (bytes.getSize(), 3u);
    EXPECT_NE ((unsigned char) bytes[0], 0xef); // no byte-order mark

    log.endSession();
}

TEST_F (SessionLogTest, LastInstanceWritesTheCleanMarkerAndRemovesItsLog)
{
    // Held by pointer so that the test can pick the moment each instance is destroyed, apart from
    // the moment its session ends.
    auto first = std::make_unique<SessionLog>();
    auto second = std::make_unique<SessionLog>();

    // Each instance has a ring of its own: the first line here is the second instance's start, not
    // the first one's.
    EXPECT_TRUE (linesOf (second->getEventsAsText())[0].endsWith ("Session started (instance 2)"));

    const auto marker = SessionLog::getCleanShutdownMarkerFile();
    EXPECT_EQ (marker.getFileName(), ".clean_shutdown_" + juce::String (marivolute::platform::getCurrentProcessId()));

    // One instance is still live, so this flushes the log with its end event but writes no marker.
    // A crash of the other instance can still be reported.
    first->endSession();
    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (SessionLog::getSessionLogFile().existsAsFile()); // flushed, not yet clean
    EXPECT_TRUE (SessionLog::getSessionLogFile().loadFileAsString().contains ("[SESSION_END] Session ended"));

    // Now no session is left: the marker appears and the log is deleted, so the next process finds
    // nothing to recover.
    second->endSession();
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_EQ (marker.loadFileAsString(), "ok");
    EXPECT_FALSE (SessionLog::getSessionLogFile().exists());

    // Both sessions have already ended, so destroying the objects must not lower the live count a
    // second time.
    second.reset();
    first.reset();
    EXPECT_EQ (SessionLog::getLiveInstanceCount(), 0);

    // The next first instance of this process removes the old marker.
    SessionLog next;
    EXPECT_FALSE (marker.exists());
    next.endSession();
}

//==============================================================================
// Crash detection: leftover logs of other processes, found by the first
// instance of a process.

TEST_F (SessionLogTest, LeftoverLogOfADeadProcessBecomesAReport)
{
    const int pid = deadPid();
    const auto leftover = configFile ("session_log_" + juce::String (pid) + ".json");
    // Written as a flushed log would be, with CR LF, because the report is compared character for
    // character below.
    writeRaw (leftover, "2026-03-01 09:15:02 [SESSION_START] Session started (instance 1)\r\n");

    EXPECT_FALSE (SessionLog::hasPendingCrashReport());
    {
        // The constructor does the crash check; ending the session at once is enough for the test.
        SessionLog log;
        log.endSession();
    }

    EXPECT_FALSE (leftover.exists());
    ASSERT_TRUE (SessionLog::hasPendingCrashReport());
    // The log is copied unchanged under the header. Its last line brings its own CR LF and the
    // report adds one more, hence the two at the end.
    EXPECT_EQ (SessionLog::readPendingCrashReport(),
               "=== Marivolute Crash Report (PID " + juce::String (pid) + ") ===\r\n"
               "Previous session did not shut down cleanly.\r\n"
               "Recovered session log follows:\r\n\r\n"
               "2026-03-01 09:15:02 [SESSION_START] Session started (instance 1)\r\n\r\n");
}

TEST_F (SessionLogTest, LeftoverLogOfALiveProcessIsLeftAlone)
{
    int fds[2];
    ASSERT_EQ (pipe (fds), 0);
    const pid_t child = fork();

    if (child == 0)
    {
        // The child must close its copy of the write end. Otherwise it would hold the pipe open
        // itself and its read would not return when the parent closes.
        close (fds[1]);
        char c;
        (void) ! read (fds[0], &c, 1); // alive until the parent closes the pipe
        _exit (0);
    }

    close (fds[0]);
    const auto leftover = configFile ("session_log_" + juce::String ((int) child) + ".json");
    writeRaw (leftover, "still running\r\n");
    {
        SessionLog log;
        log.endSession();
    }

    // Has to come before waitpid: closing the last write end gives the child end of file, and only
    // then does it exit. In the other order both would wait for each other.
    close (fds[1]);
    int status = 0;
    waitpid (child, &status, 0);

    EXPECT_TRUE (leftover.existsAsFile());
    EXPECT_FALSE (SessionLog::hasPendingCrashReport());
}

TEST_F (SessionLogTest, LeftoverWithItsCleanMarkerIsRemovedWithoutReport)
{
    const int pid = deadPid();
    const auto leftover = configFile ("session_log_" + juce::String (pid) + ".json");
    const auto marker = configFile (".clean_shutdown_" + juce::String (pid));
    writeRaw (leftover, "something\r\n");
    // Written after the log, so the marker is not older than it. The order matters, because a
    // marker older than the log does not count as a clean end.
    writeRaw (marker, "ok");
    // A marker of another process that has gone, without a session file, goes too.
    const auto otherMarker = configFile (".clean_shutdown_" + juce::String (deadPid()));
    writeRaw (otherMarker, "ok");
    {
        SessionLog log;
        log.endSession();
    }

    EXPECT_FALSE (leftover.exists());
    EXPECT_FALSE (marker.exists());
    EXPECT_FALSE (otherMarker.exists());
    EXPECT_FALSE (SessionLog::hasPendingCrashReport());
}

TEST_F (SessionLogTest, AStaleMarkerNeverHidesALaterCrash)
{
    // An earlier process with this id ended cleanly; a later one with the
    // same id flushed its log and crashed.
    const int pid = deadPid();
    const auto marker = configFile (".clean_shutdown_" + juce::String (pid));
    const auto leftover = configFile ("session_log_" + juce::String (pid) + ".json");
    writeRaw (marker, "ok");
    // An hour puts the marker clearly before the log, whatever the resolution of the file system's
    // time stamps.
    ASSERT_TRUE (marker.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    writeRaw (leftover, "crashed later\r\n");
    {
        SessionLog log;
        log.endSession();
    }

    EXPECT_FALSE (leftover.exists());
    EXPECT_FALSE (marker.exists());
    // Both files are gone, as after a clean end, so only the report shows that the crash was
    // noticed.
    EXPECT_TRUE (SessionLog::readPendingCrashReport().contains ("(PID " + juce::String (pid) + ") ===\r\n"));
    EXPECT_TRUE (SessionLog::readPendingCrashReport().contains ("crashed later"));
}

TEST_F (SessionLogTest, OddLeftoversAndTwoCrashes)
{
    // A pid text that is no number counts as dead; an empty log gives no
    // report; this process's own log is left to this process.
    const auto letters = configFile ("session_log_abc.json");
    const auto empty = configFile ("session_log_" + juce::String (deadPid()) + ".json");
    const int crashed = deadPid();
    const auto second = configFile ("session_log_" + juce::String (crashed) + ".json");
    // Named after this test process, which is alive, so the check must not treat it as a leftover.
    const auto own = SessionLog::getSessionLogFile();
    writeRaw (letters, "letters log\r\n");
    writeRaw (empty, "");
    writeRaw (second, "second log\r\n");
    writeRaw (own, "own log\r\n");
    {
        SessionLog log;
        // The first instance writes its own log at once, over the one of
        // its process id, which the check leaves alone.
        EXPECT_TRUE (own.loadFileAsString().contains ("[SESSION_START] Session started (instance 1)"));
        log.endSession();
    }

    EXPECT_FALSE (letters.exists());
    EXPECT_FALSE (empty.exists());
    EXPECT_FALSE (second.exists());

    const auto report = SessionLog::readPendingCrashReport();
    EXPECT_EQ (report.indexOf ("=== Marivolute Crash Report"), 0);
    // The PID in the header is the text from the file name, so "abc" appears as it is.
    EXPECT_TRUE (report.contains ("(PID abc) ===\r\nPrevious session did not shut down cleanly.\r\nRecovered session log follows:\r\n\r\nletters log\r\n"));
    EXPECT_TRUE (report.contains ("(PID " + juce::String (crashed) + ") ===\r\n"));
    EXPECT_TRUE (report.contains ("second log\r\n"));
    EXPECT_FALSE (report.contains ("own log"));
    const juce::String header ("=== Marivolute Crash Report");
    // Removing every header shortens the text by 27 characters for each one, so a difference of 54
    // means exactly two reports. The order of the two is not checked.
    EXPECT_EQ (report.length() - report.replace (header, "").length(), 2 * header.length()); // two reports
}

TEST_F (SessionLogTest, ReadingWithoutAReportCreatesNothing)
{
    // Neither the query nor the read may create the report file, which the last line confirms.
    EXPECT_FALSE (SessionLog::hasPendingCrashReport());
    EXPECT_TRUE (SessionLog::readPendingCrashReport().isEmpty());
    EXPECT_FALSE (SessionLog::getPendingCrashReportFile().exists());
}

TEST_F (SessionLogTest, OnlyTheFirstInstanceChecksForCrashes)
{
    SessionLog first;
    const int pid = deadPid();
    const auto leftover = configFile ("session_log_" + juce::String (pid) + ".json");
    // The leftover appears only after the first instance has done its check. The second one is not
    // the first of its process, so it leaves the file for a later start.
    writeRaw (leftover, "late\r\n");
    {
        SessionLog second;
        second.endSession();
    }
    EXPECT_TRUE (leftover.existsAsFile());
    EXPECT_FALSE (SessionLog::hasPendingCrashReport());
    first.endSession();
}

TEST_F (SessionLogTest, ACrashedProcessLosesItsMarkerAndIsReportedNextTime)
{
    // The child plays a session that flushed its log and then crashed while
    // the crash-marker hook was installed.
    SessionLog::getConfigDirectory().createDirectory();

    const pid_t child = fork();

    if (child == 0)
    {
        // The abort below is intended, so a core limit of zero keeps it from leaving a core file.
        struct rlimit noCore { 0, 0 };
        setrlimit (RLIMIT_CORE, &noCore);
        // Both names contain the process id, so they are asked for in the child; from the parent
        // they would name the parent's files.
        const auto ownLog = SessionLog::getSessionLogFile();
        const auto ownMarker = SessionLog::getCleanShutdownMarkerFile();
        const int fd = ::open (ownLog.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // One byte less than the array is written, which leaves out the terminating null.
        const char text[] = "2026-03-01 09:15:02 [ENGINE] Engine -> Red\r\n";
        (void) ! ::write (fd, text, sizeof (text) - 1);
        ::close (fd);
        // The marker is put there on purpose, as if an earlier session of this process had ended
        // cleanly. The hook has to remove it, or the crash would pass for a clean end.
        const int mfd = ::open (ownMarker.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        (void) ! ::write (mfd, "ok", 2);
        ::close (mfd);
        installCrashMarkerFilter (ownMarker);
        ::abort();
    }

    int status = 0;
    waitpid (child, &status, 0);
    // The hook must let the process die of the original signal. A normal exit here would mean that
    // it had swallowed the abort.
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGABRT);

    const auto childLog = configFile ("session_log_" + juce::String ((int) child) + ".json");
    // The crash removes only the marker. The log stays, since the next session builds its report
    // from it.
    EXPECT_TRUE (childLog.existsAsFile());
    EXPECT_FALSE (configFile (".clean_shutdown_" + juce::String ((int) child)).exists());

    {
        SessionLog log;
        log.endSession();
    }

    EXPECT_FALSE (childLog.exists());
    const auto report = SessionLog::readPendingCrashReport();
    EXPECT_TRUE (report.startsWith ("=== Marivolute Crash Report (PID " + juce::String ((int) child) + ") ===\r\n"));
    EXPECT_TRUE (report.contains ("[ENGINE] Engine -> Red\r\n"));
}

TEST_F (SessionLogTest, MarkersOfProcessesThatHaveGoneAreSweptAtTheFirstStart)
{
    SessionLog::getConfigDirectory().createDirectory();
    const pid_t child = fork();
    if (child == 0)
        ::_exit (0);
    int status = 0;
    waitpid (child, &status, 0);

    const auto dead = configFile (".clean_shutdown_" + juce::String ((int) child));
    // "x12" is not a number, so the marker counts as one of a dead process.
    const auto junk = configFile (".clean_shutdown_x12");
    // The parent of the test program is a process that is sure to be another one and is expected
    // to run for as long as the test does.
    const auto live = configFile (".clean_shutdown_" + juce::String ((int) getppid()));
    for (const auto& marker : { dead, junk, live })
        ASSERT_TRUE (marker.replaceWithText ("ok"));

    {
        SessionLog log;
        log.endSession();
    }

    EXPECT_FALSE (dead.exists());
    EXPECT_FALSE (junk.exists());
    EXPECT_TRUE (live.exists()) << "a process still running may start a session again";
    EXPECT_TRUE (SessionLog::getCleanShutdownMarkerFile().existsAsFile()) << "this process's own marker";
    // The two that remain are the parent's marker and this process's own, written when the session
    // above ended.
    EXPECT_EQ (SessionLog::getConfigDirectory().findChildFiles (juce::File::findFiles, false, ".clean_shutdown_*").size(), 2);
}

// The child of the next test: a session started in a process of its own
// (the same test program run with this test alone), killed at once. A fork
// of this many-threaded program could not start a session: the child would
// inherit locks that threads which are gone in it held (JUCE's timer thread's
// among them) and wait for them for ever.
TEST (SessionLogChild, StartsASessionAndIsKilled)
{
    // The value names the parent's configuration folder: this program's
    // start gave the child folders of its own.
    const char* parentConfig = std::getenv ("MARIVOLUTE_SESSION_LOG_CHILD");
    // In an ordinary run of all tests the variable is not set and the test skips itself. It uses
    // no fixture, whose own folders would take the place of the parent's.
    if (parentConfig == nullptr)
        GTEST_SKIP() << "runs only as the child of ASessionKilledBeforeItsFirstTimedFlushIsReportedNextTimeOnce";
    ::setenv ("XDG_CONFIG_HOME", parentConfig, 1);
    // The constructor alone has to write the log. SIGKILL cannot be caught, so no destructor,
    // crash hook or flush runs after it.
    SessionLog log;
    ::kill (::getpid(), SIGKILL);
}

TEST_F (SessionLogTest, ASessionKilledBeforeItsFirstTimedFlushIsReportedNextTimeOnce)
{
    // A host plays a project without showing the editor and is killed
    // within seconds: nothing but the start wrote the log.
    SessionLog::getConfigDirectory().createDirectory();
    // The program starts itself again through the Linux link to the running executable. The
    // strings are not const because argv takes pointers to writable characters.
    std::string program = "/proc/self/exe", filter = "--gtest_filter=SessionLogChild.StartsASessionAndIsKilled";
    char* argv[] = { program.data(), filter.data(), nullptr };
    // The child sets its own XDG_CONFIG_HOME to this value, so its log lands in the folder where
    // the next session looks.
    const char* config = std::getenv ("XDG_CONFIG_HOME");
    ASSERT_NE (config, nullptr);
    std::vector<std::string> ownEnvironment { std::string ("MARIVOLUTE_SESSION_LOG_CHILD=") + config };
    // Without the runner's sharding, which would leave the child's one test
    // out of its share.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "GTEST_", 6) != 0)
            ownEnvironment.emplace_back (*e);
    // The pointers are collected only after the list of strings is complete. Adding a string later
    // could move the others and leave these pointers dangling.
    std::vector<char*> envp;
    for (auto& e : ownEnvironment)
        envp.push_back (e.data());
    // The array has no length, so posix_spawn finds its end by this null.
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Keeps the child's own test output from mixing with that of this run.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Returns the error number directly, with 0 for success. The file actions are destroyed before
    // the assertion, so they are released on failure too.
    const int failed = posix_spawn (&child, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy (&actions);
    ASSERT_EQ (failed, 0);
    int status = 0;
    // Also reaps the child. Left as a zombie its pid would still exist, and the next session would
    // take its log for that of a live process.
    waitpid (child, &status, 0);
    // Catches a child that skipped its test or failed early, which would otherwise show up only as
    // a missing report.
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "the child ended without being killed";

    {
        SessionLog next;
        EXPECT_TRUE (next.foundCrashAtStart());
        next.endSession();
    }
    const auto report = SessionLog::readPendingCrashReport();
    EXPECT_TRUE (report.startsWith ("=== Marivolute Crash Report (PID " + juce::String ((int) child) + ") ===\r\n"));
    EXPECT_TRUE (report.contains ("[SESSION_START] Session started (instance 1)"));

    // The child's log was used up by the previous session, which itself ended cleanly, so there is
    // nothing to find. The stored report is neither extended nor cleared by this start.
    SessionLog again;
    EXPECT_FALSE (again.foundCrashAtStart()) << "reported once";
    again.endSession();
    EXPECT_EQ (SessionLog::readPendingCrashReport(), report);
}
