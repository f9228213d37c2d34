#include "Platform.h"
#include <unistd.h>
#include <signal.h>
#include <cerrno>

// Interim bodies; the complete layer replaces them.
namespace marivolute::platform
{
juce::File getUserApplicationDataDirectory() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }
juce::File getCommonApplicationDataDirectory() { return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory); }
juce::File getConfigDirectory() { return getUserApplicationDataDirectory().getChildFile ("Marivolute"); }
juce::File getLibraryDirectory() { return getUserApplicationDataDirectory().getChildFile ("Dorvan DSP").getChildFile ("Marivolute"); }
juce::File getTemporaryDirectory() { return juce::File ("/tmp"); }
juce::File createExclusiveDirectory (const juce::File&, const juce::String&) { return {}; }
int getCurrentProcessId() noexcept { return (int) getpid(); }
bool isProcessAlive (int pid) noexcept { return kill (pid, 0) == 0 || errno == EPERM; }
ExclusiveLockFile::ExclusiveLockFile (const juce::File&) {}
ExclusiveLockFile::~ExclusiveLockFile() {}
void setUrlOpener (UrlOpener) {}
bool openUrl (const juce::String&) { return false; }
}
