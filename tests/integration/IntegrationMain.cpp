#include "HostLib.h"

#include <gtest/gtest.h>
#include <csignal>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Test processes share the display and run the message loop's socket pair
    // from several threads: a write to a peer that has gone must come back as
    // an error, not end the process silently with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);

    marivolute::host::prepareDisplayForHosting();

    // The hosted plug-in's notices reach the host through this thread's
    // message loop, which the host library runs while it waits.
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
