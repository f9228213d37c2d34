#include "TestSupport.h"

#include <gtest/gtest.h>
#include <csignal>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Every test runs with its user folders in a temporary place, even one
    // that forgets its own fixture: the real home folder is never touched.
    // Test processes share the display and run the message loop's socket pair
    // from several threads: a write to a peer that has gone must come back as
    // an error, not end the process silently with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);

    testsupport::ScopedUserFolders processWideFolders;
    testsupport::prepareBareXDisplay();
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
