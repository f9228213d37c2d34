/*
 * Exercises the platform layer against the real operating system: folder lookup, private
 * directories, process queries, lock files, appending and URL opening. Tests that touch files
 * first create a ScopedUserFolders and work under its folders; ScopedEnv then overrides single
 * variables on top of it and, being declared later, is undone first. Where a second process
 * matters, a forked child leaves through _exit, so it never runs the rest of the test program, and
 * the parent collects it with waitpid. The URL opener is shared state that outlasts a test, so
 * tests that need the default put it back with a null opener.
 */
#include "Platform/Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace marivolute::platform;

namespace
{
/** Sets or unsets one environment variable for the lifetime of the object. */
class ScopedEnv
{
public:
    // An absent value unsets the variable while an empty string sets it to nothing; the folder
    // tests need both as separate cases.
    ScopedEnv (const char* nameIn, std::optional<std::string> value) : name (nameIn)
    {
        // The old value is copied into a string before the change, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv (name))
            previous = old;

        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    ~ScopedEnv()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name;
    // Stays empty if the variable was not set before, which makes the destructor unset it instead
    // of leaving an empty value behind.
    std::optional<std::string> previous;
};
} // namespace

//==============================================================================
TEST (PlatformFolders, ConfigHomeFromEnvironmentWhenAbsolute)
{
    testsupport::ScopedUserFolders folders;

    EXPECT_EQ (getUserApplicationDataDirectory(), folders.configHome());
    EXPECT_EQ (getConfigDirectory(), folders.configHome().getChildFile ("Marivolute"));
    // The library does not sit inside the config directory: it has its own path two levels below
    // the config home.
    EXPECT_EQ (getLibraryDirectory().getFullPathName(),
               folders.configHome().getFullPathName() + "/Dorvan DSP/Marivolute");
}

TEST (PlatformFolders, ConfigHomeFallsBackToHomeDotConfig)
{
    testsupport::ScopedUserFolders folders;
    const auto expected = folders.home().getChildFile (".config");

    // Unset, empty and relative values must all lead to the same fallback; only an absolute path
    // is taken from the variable.
    for (const auto& value : { std::optional<std::string>(), std::optional<std::string> (""),
                               std::optional<std::string> ("relative/config") })
    {
        // Living inside the loop body, the override is undone at the end of each round, before the
        // next value is set.
        ScopedEnv xdg ("XDG_CONFIG_HOME", value);
        EXPECT_EQ (getUserApplicationDataDirectory(), expected) << (value ? *value : "<unset>");
        EXPECT_EQ (getConfigDirectory(), expected.getChildFile ("Marivolute"));
    }
}

TEST (PlatformFolders, TemporaryFolderFollowsTmpdir)
{
    testsupport::ScopedUserFolders folders;
    EXPECT_EQ (getTemporaryDirectory(), folders.tmp());

    for (const auto& value : { std::optional<std::string>(), std::optional<std::string> (""),
                               std::optional<std::string> ("tmp-relative") })
    {
        ScopedEnv tmp ("TMPDIR", value);
        EXPECT_EQ (getTemporaryDirectory(), juce::File ("/tmp")) << (value ? *value : "<unset>");
    }
}

TEST (PlatformFolders, CommonDataIsJucesFolder)
{
    EXPECT_EQ (getCommonApplicationDataDirectory(),
               juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));
}

//==============================================================================
TEST (ExclusiveDirectory, CreatesPrivateFreshFolders)
{
    testsupport::ScopedUserFolders folders;
    const auto parent = folders.tmp().getChildFile ("staging-parent"); // created on demand

    // A set drops duplicates, so a final size of 20 proves that all 20 names differed.
    std::set<juce::String> names;

    for (int i = 0; i < 20; ++i)
    {
        const auto dir = createExclusiveDirectory (parent, "mrvl-stage-");
        ASSERT_TRUE (dir.isDirectory());
        EXPECT_EQ (dir.getParentDirectory(), parent);
        EXPECT_TRUE (dir.getFileName().startsWith ("mrvl-stage-"));
        // The prefix is followed by exactly 32 characters, here 11 + 32 = 43.
        EXPECT_EQ (dir.getFileName().length(), juce::String ("mrvl-stage-").length() + 32);
        EXPECT_TRUE (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0);

        struct stat st {};
        ASSERT_EQ (::stat (dir.getFullPathName().toRawUTF8(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: full access for the owner,
        // none for group or others.
        EXPECT_EQ (st.st_mode & 0777, 0700u);

        names.insert (dir.getFileName());
    }

    EXPECT_EQ (names.size(), 20u);
}

TEST (ExclusiveDirectory, RefusesPrefixesThatLeaveTheParent)
{
    testsupport::ScopedUserFolders folders;

    // Each prefix holds a slash or a double dot, and an empty File reports the refusal.
    for (const auto* prefix : { "../escape-", "sub/dir-", "/abs-", ".." })
        EXPECT_EQ (createExclusiveDirectory (folders.tmp(), prefix), juce::File()) << prefix;

    EXPECT_FALSE (folders.root().getChildFile ("escape-").exists());
    EXPECT_EQ (createExclusiveDirectory (juce::File(), "x-"), juce::File());
}

TEST (ExclusiveDirectory, FailsWhenParentCannotHoldIt)
{
    testsupport::ScopedUserFolders folders;
    const auto notAFolder = folders.tmp().getChildFile ("plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    EXPECT_EQ (createExclusiveDirectory (notAFolder, "stage-"), juce::File());
}

//==============================================================================
TEST (ProcessQueries, CurrentProcessIsAliveAndReapedChildIsNot)
{
    EXPECT_EQ (getCurrentProcessId(), (int) ::getpid());
    EXPECT_TRUE (isProcessAlive (getCurrentProcessId()));
    EXPECT_TRUE (isProcessAlive (1)); // init: alive even though not ours (EPERM)

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
        ::_exit (0);

    int status = 0;
    // An exited child keeps its process id as a zombie until it is reaped, so the query is made
    // only after waitpid has returned.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_FALSE (isProcessAlive ((int) child));
}

TEST (ProcessQueries, NonPositiveIdsAreNeverAlive)
{
    // To kill(), zero and negative ids mean process groups, so a bare probe with 0 would succeed
    // without naming any single process.
    for (int pid : { 0, -1, -12345 })
        EXPECT_FALSE (isProcessAlive (pid)) << pid;
}

//==============================================================================
TEST (ExclusiveLockFile, SecondHandleInSameProcessIsRefused)
{
    testsupport::ScopedUserFolders folders;
    const auto lockPath = folders.configHome().getChildFile ("Engines/.locks/abc.lock");

    {
        ExclusiveLockFile first (lockPath);
        ASSERT_TRUE (first.isLocked());
        EXPECT_TRUE (lockPath.existsAsFile()); // parent folders were created

        // flock ties a lock to the open file description, so a second open conflicts even within
        // one process.
        ExclusiveLockFile second (lockPath);
        EXPECT_FALSE (second.isLocked());

        ExclusiveLockFile other (lockPath.getSiblingFile ("def.lock"));
        EXPECT_TRUE (other.isLocked());
    }

    // The locks went with their objects at the closing brace above, so the same path can be locked
    // anew.
    ExclusiveLockFile afterRelease (lockPath);
    EXPECT_TRUE (afterRelease.isLocked());
}

TEST (ExclusiveLockFile, ExcludesOtherProcesses)
{
    testsupport::ScopedUserFolders folders;
    const auto lockPath = folders.tmp().getChildFile ("shared.lock");

    ExclusiveLockFile held (lockPath);
    ASSERT_TRUE (held.isLocked());

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // flock locks are not inherited as ownership by a fresh open.
        ExclusiveLockFile inChild (lockPath);
        ::_exit (inChild.isLocked() ? 1 : 0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // The exit code means something only after a normal exit; a child killed by a signal must not
    // pass for a refused lock.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "child took a lock the parent holds";
}

TEST (ExclusiveLockFile, UnopenablePathIsNotLocked)
{
    testsupport::ScopedUserFolders folders;
    const auto blocker = folders.tmp().getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    ExclusiveLockFile underFile (blocker.getChildFile ("x.lock"));
    EXPECT_FALSE (underFile.isLocked());

    ExclusiveLockFile onFolder (folders.tmp()); // a directory cannot be opened for writing
    EXPECT_FALSE (onFolder.isLocked());
}

//==============================================================================
TEST (AppendToFile, AppendsWholeLinesToRegularFilesOnly)
{
    testsupport::ScopedUserFolders folders;
    const auto file = folders.tmp().getChildFile ("logs/a.txt"); // the folder is made too
    ASSERT_TRUE (appendToFile (file, "one\n"));
    ASSERT_TRUE (appendToFile (file, juce::CharPointer_UTF8 ("zw\xc3\xb6lf\n")));
    EXPECT_EQ (file.loadFileAsString(), juce::CharPointer_UTF8 ("one\nzw\xc3\xb6lf\n"));
    // The size is in bytes: 4 for the first line and 7 for the second, whose umlaut takes two.
    EXPECT_EQ (file.getSize(), 11);

    // None of these may block, follow a link or write through it.
    const auto fifo = folders.tmp().getChildFile ("fifo");
    // Nobody reads this FIFO, so a plain blocking open for writing would hang the test here.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folders.tmp().getChildFile ("link");
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    const auto blocker = folders.tmp().getChildFile ("plain");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    struct Case
    {
        const char* what;
        juce::File target;
    } const cases[] = {
        { "a FIFO", fifo },
        { "a symbolic link", link },
        { "a folder", folders.tmp() },
        { "under a file", blocker.getChildFile ("a.txt") },
        { "no file", juce::File() },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (appendToFile (c.target, "x\n")) << c.what;
    EXPECT_EQ (file.getSize(), 11) << "written through the link";
}

//==============================================================================
TEST (UrlOpener, ReplacementReceivesUrlAndDefaultComesBack)
{
    juce::StringArray seen;
    // The lambda refers to a local, so it has to be replaced before the test returns; the next
    // setUrlOpener call does that.
    setUrlOpener ([&seen] (const juce::String& url) { seen.add (url); return true; });

    EXPECT_TRUE (openUrl ("https://example.com/help?a=1&b=2"));
    EXPECT_TRUE (openUrl ("mailto:support@example.com"));
    EXPECT_EQ (seen, juce::StringArray ({ "https://example.com/help?a=1&b=2", "mailto:support@example.com" }));

    setUrlOpener ([] (const juce::String&) { return false; });
    EXPECT_FALSE (openUrl ("https://example.com"));

    // Restoring the default is checked only with URLs it refuses before
    // starting anything, so no browser is ever launched here.
    setUrlOpener (nullptr);
    EXPECT_FALSE (openUrl (""));
    EXPECT_FALSE (openUrl ("--help"));
}

TEST (UrlOpener, DefaultRunsXdgOpenWithUrlAsOneArgument)
{
    // A stand-in xdg-open on PATH records its arguments; nothing real runs.
    testsupport::ScopedUserFolders folders;
    const auto bin = folders.root().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto record = folders.root().getChildFile ("args.txt");
    const auto script = bin.getChildFile ("xdg-open");
    // The script writes one argument per line to a .part file and renames it when done, so the
    // record appears only once it is complete. Plain line feeds are requested because a carriage
    // return after /bin/sh would become part of the interpreter's name.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                             + record.getFullPathName() + ".part'\nmv '"
                                             + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_EQ (::chmod (script.getFullPathName().toRawUTF8(), 0755), 0);

    ScopedEnv path ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toStdString());
    setUrlOpener (nullptr);

    // If a shell parsed this URL, it would split at the space and run touch after the semicolon,
    // leaving a file that the last check looks for.
    const juce::String url ("https://example.com/a b;touch " + folders.root().getFullPathName() + "/pwned");
    ASSERT_TRUE (openUrl (url));

    // The launcher does not wait for xdg-open; give it a moment.
    for (int i = 0; i < 200 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    // The wait above ends after at most 200 rounds of 10 ms, about two seconds.
    ASSERT_TRUE (record.existsAsFile());
    // One line equal to the whole URL shows that it arrived as a single argument; a split would
    // have given several lines.
    EXPECT_EQ (record.loadFileAsString(), url + "\n");
    EXPECT_FALSE (folders.root().getChildFile ("pwned").exists());
}

TEST (UrlOpener, DefaultFailsWithoutXdgOpen)
{
    testsupport::ScopedUserFolders folders;
    // This folder is never created, so the search path holds no program at all and the failed
    // launch must show in the return value.
    ScopedEnv path ("PATH", folders.root().getChildFile ("empty-bin").getFullPathName().toStdString());
    setUrlOpener (nullptr);
    EXPECT_FALSE (openUrl ("https://example.com"));
}
