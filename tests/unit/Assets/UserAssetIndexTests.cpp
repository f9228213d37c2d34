/*
 * Checks that the shared index over the user asset folder keeps up with imports, renames,
 * deletions and files written straight to disk, and that an unchanged folder yields the very same
 * listing object. The store's free functions or plain file writes change the folder, then the test
 * asks the index for a listing and compares names and stored identities. The second test fills the
 * folder first, registers a listener, starts the background scan and pumps the message queue by
 * hand until the listener has been called.
 */
#include "Assets/UserAssetIndex.h"
#include "Assets/UserAssetStore.h"
#include "ImageFixtures.h"
#include "LargeLibraryFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace juce
{
// Declared by hand so that the test can pump JUCE's message queue without a running dispatch loop.
// The namespace and parameter list must match JUCE's definition or the link fails.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace marivolute;

namespace
{
class UserAssetIndexTest : public ::testing::Test
{
protected:
    // Must stay ahead of the index: members are built in declaration order and destroyed in
    // reverse, so the folders outlive the index.
    testsupport::ScopedUserFolders folders;
    juce::SharedResourcePointer<UserAssetIndex> index;

    // Each call overwrites the same in.png, so two imports both carry the name "in" and differ
    // only in colour, hence in content and id.
    EngineAssetRef imported (juce::Colour colour)
    {
        const auto source = imagefixtures::write (folders.home().getChildFile ("in.png"), imagefixtures::png (6, 5, colour));
        EngineAssetRef ref;
        EXPECT_TRUE (importUserAsset (source, ref).wasOk());
        return ref;
    }

    // Sorted with case respected, so expectations do not depend on listing order and "Crimson"
    // comes before "in".
    static juce::StringArray names (const UserAssetIndex::Listing& listing)
    {
        juce::StringArray out;
        for (const auto& r : listing.records)
            out.add (r.name);
        out.sort (false);
        return out;
    }
};

struct IndexedListener : UserAssetIndex::Listener
{
    // A plain int is enough only while the callback arrives through the queue that the test itself
    // pumps.
    int calls = 0;
    void userAssetsIndexed() override { ++calls; }
};
} // namespace

TEST_F (UserAssetIndexTest, TheListingFollowsEveryChangeAndReadsNothingWhenNothingChanged)
{
    auto red = imported (juce::Colours::red);
    const auto blue = imported (juce::Colours::blue);
    // Holding this listing keeps it alive, so the pointer comparison below cannot match a new
    // object placed at a freed address.
    const auto first = index->listing();
    EXPECT_TRUE (first->complete);
    EXPECT_EQ (names (*first), juce::StringArray ("in", "in"));
    EXPECT_TRUE (first->isStored (red));

    // Unchanged folder: the very same listing, nothing read again.
    EXPECT_EQ (index->listing().get(), first.get());

    ASSERT_TRUE (renameUserAsset (red, "Crimson").wasOk());
    EXPECT_EQ (names (*index->listing()), juce::StringArray ("Crimson", "in"));

    ASSERT_TRUE (deleteUserAsset (blue).wasOk());
    const auto afterDelete = index->listing();
    EXPECT_EQ (names (*afterDelete), juce::StringArray ("Crimson"));
    EXPECT_FALSE (afterDelete->isStored (blue));

    // A picture and sidecar another process wrote straight into the folder.
    const auto hex = juce::String::repeatedString ("ab", 32);
    // These bytes do not hash to the made-up name, yet the picture is listed: identity comes from
    // the file name.
    const auto bytes = imagefixtures::png (3, 3);
    ASSERT_TRUE (getUserAssetsFolder().getChildFile (hex + ".png").replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (getUserAssetsFolder().getChildFile (hex + ".json").replaceWithText ("{\"name\": \"Theirs\", \"role\": \"mix_knob\"}"));
    const auto withTheirs = index->listing();
    EXPECT_EQ (names (*withTheirs), juce::StringArray ("Crimson", "Theirs"));
    red.id = "sha256:" + hex;
    EXPECT_TRUE (withTheirs->isStored (red));

    // A sidecar rewritten to a text of the same size is read again.
    const auto sidecar = getUserAssetsFolder().getChildFile (hex + ".json");
    // Swapping two letters keeps the length, so comparing file sizes alone would miss the change.
    ASSERT_TRUE (sidecar.replaceWithText ("{\"name\": \"Thiers\", \"role\": \"mix_knob\"}"));
    EXPECT_EQ (names (*index->listing()), juce::StringArray ("Crimson", "Thiers"));
}

TEST_F (UserAssetIndexTest, TheFirstReadRunsOffTheMessageThreadAndTellsWhenDone)
{
    ASSERT_TRUE (testsupport::writeLargeLibrary ({ 0, 1200, 0, 0 }));
    IndexedListener listener;
    index->addListener (&listener);
    index->startBackgroundScan();

    // Whatever the read has reached is shown; an unread picture is not
    // taken for a missing one.
    const auto early = index->listing();
    EngineAssetRef last;
    last.source = "user";
    // Pictures are numbered from 0, so 1199 is the last of the 1200.
    last.id = "sha256:" + testsupport::fixturePictureHash (1199);
    EXPECT_TRUE (early->isStored (last));

    // Gives up after 60 seconds, so a scan that never reports fails the count check instead of
    // hanging the run.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (listener.calls == 0 && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    EXPECT_EQ (listener.calls, 1);

    const auto done = index->listing();
    EXPECT_TRUE (done->complete);
    EXPECT_EQ (done->records.size(), 1200u);
    EXPECT_EQ (done->records.front().name, "Picture 0");
    EXPECT_EQ (done->records.front().role, "rate_knob");
    // One past the last picture: once the listing is complete, an unknown id does count as
    // missing.
    last.id = "sha256:" + testsupport::fixturePictureHash (1200);
    EXPECT_FALSE (done->isStored (last));
    // The listener is a local, so it must be taken off before it goes out of scope. The checks
    // since it was added are non-fatal, so this line is reached even when one fails.
    index->removeListener (&listener);
}
