#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Every test runs with its user folders in a temporary place, even one
    // that forgets its own fixture: the real home folder is never touched.
    testsupport::ScopedUserFolders processWideFolders;
    testsupport::prepareBareXDisplay();
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
