#include "HostLib.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    marivolute::host::prepareDisplayForHosting();

    // The hosted plug-in's notices reach the host through this thread's
    // message loop, which the host library runs while it waits.
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
