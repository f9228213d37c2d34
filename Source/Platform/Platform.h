#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** The few operating-system services the plug-in needs, in one place. */
namespace marivolute::platform
{
/** $XDG_CONFIG_HOME when set and absolute, else ~/.config. */
juce::File getUserApplicationDataDirectory();
/** Common application data (shared by all users). */
juce::File getCommonApplicationDataDirectory();
/** <user data>/Marivolute */
juce::File getConfigDirectory();
/** <user data>/Dorvan DSP/Marivolute */
juce::File getLibraryDirectory();
/** $TMPDIR when set, else /tmp. */
juce::File getTemporaryDirectory();
/** Creates a fresh directory (mode 0700) under parent; fails when the name
    exists. Returns an invalid File on failure. */
juce::File createExclusiveDirectory (const juce::File& parent, const juce::String& prefix);

int getCurrentProcessId() noexcept;
bool isProcessAlive (int pid) noexcept;

/** An exclusive advisory lock on a lock file (open O_RDWR|O_CREAT|O_CLOEXEC
    0644 + flock(LOCK_EX|LOCK_NB)), held until destruction. flock locks
    belong to the open file description, so two plug-in instances in one
    host process exclude each other. */
class ExclusiveLockFile
{
public:
    /** Tries once, never waits; creates parent folders. */
    explicit ExclusiveLockFile (const juce::File& lockFile);
    ~ExclusiveLockFile();
    ExclusiveLockFile (const ExclusiveLockFile&) = delete;
    ExclusiveLockFile& operator= (const ExclusiveLockFile&) = delete;
    bool isLocked() const noexcept { return fd >= 0; }

private:
    int fd = -1;
};

/** Replaceable URL opener (default: xdg-open with an argument vector). */
using UrlOpener = std::function<bool (const juce::String& url)>;
void setUrlOpener (UrlOpener opener);
bool openUrl (const juce::String& url);
} // namespace marivolute::platform
