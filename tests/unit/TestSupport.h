#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdlib>

namespace testsupport
{
/** Points XDG_CONFIG_HOME, HOME and TMPDIR at a fresh temporary folder for the
    lifetime of the object, so no test touches the real home folder. */
class ScopedUserFolders
{
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    juce::File root() const { return rootDir; }
    juce::File configHome() const { return rootDir.getChildFile ("config"); }
    juce::File home() const { return rootDir.getChildFile ("home"); }
    juce::File tmp() const { return rootDir.getChildFile ("tmp"); }

private:
    juce::File rootDir;
    juce::String oldXdg, oldHome, oldTmp;
    bool hadXdg = false, hadHome = false, hadTmp = false;
};

/** Counts heap allocations and mutex locks made on the calling thread while
    the guard is alive. Used to check that audio-thread code neither
    allocates nor takes a lock. */
class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();
    long allocations() const;
    long locks() const;
};
} // namespace testsupport
