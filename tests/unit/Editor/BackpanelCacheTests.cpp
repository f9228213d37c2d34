#include "Editor/BackpanelCache.h"
#include "Assets/FactoryArt.h"
#include "Assets/PackFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using marivolute::BackpanelCache;

namespace
{
juce::Image solid (juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, 4, 2, true);
    image.clear (image.getBounds(), c);
    return image;
}
} // namespace

TEST (BackpanelCache, DecodesOnlyTheSetAskedForAndOnlyOnce)
{
    std::vector<int> calls;
    BackpanelCache cache ([&calls] (int index)
                          {
                              calls.push_back (index);
                              return BackpanelPair { solid (juce::Colours::red), solid (juce::Colours::blue) };
                          });

    const auto first = cache.get (2);
    const auto again = cache.get (2);
    EXPECT_EQ (calls, std::vector<int> { 2 });
    EXPECT_TRUE (first.first == again.first);   // same pixels, not a second decode
    EXPECT_TRUE (first.second == again.second);
    for (int i = 0; i < numBackpanelSets; ++i)
        EXPECT_EQ (cache.isLoaded (i), i == 2) << i;

    // Indices outside the table take its ends.
    cache.get (-3);
    cache.get (99);
    cache.get (5);
    EXPECT_EQ (calls, (std::vector<int> { 2, 0, 5 }));
}

TEST (BackpanelCache, AMissingPairIsRememberedAsMissing)
{
    int calls = 0;
    BackpanelCache cache ([&calls] (int) { ++calls; return BackpanelPair(); });
    EXPECT_FALSE (cache.get (1).first.isValid());
    EXPECT_FALSE (cache.get (1).second.isValid());
    EXPECT_EQ (calls, 1);
}

TEST (BackpanelCache, ThreadsRacingForOneSetAllGetTheFirstStoredPair)
{
    constexpr int numThreads = 6;
    std::atomic<int> inside { 0 };
    BackpanelCache cache ([&inside] (int)
                          {
                              // Every thread decodes before any stores: the race the lock must settle.
                              ++inside;
                              while (inside.load() < numThreads)
                                  std::this_thread::yield();
                              return BackpanelPair { solid (juce::Colours::green), solid (juce::Colours::white) };
                          });

    std::vector<BackpanelPair> results ((size_t) numThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&cache, &results, t] { results[(size_t) t] = cache.get (3); });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (inside.load(), numThreads);
    for (const auto& r : results)
    {
        EXPECT_TRUE (r.first == results.front().first);
        EXPECT_TRUE (r.second == results.front().second);
    }
    EXPECT_TRUE (cache.get (3).first == results.front().first);
}

TEST (BackpanelCache, FactoryPairsComeFromThePack)
{
    testsupport::ScopedUserFolders folders;
    testsupport::PackFixture pack (folders.tmp().getChildFile ("pack"));
    namespace fa = marivolute::factoryart;
    pack.add (fa::backpanelArtPath (2, false), testsupport::makePng (14, 7, juce::Colours::red))
        .add (fa::backpanelArtPath (2, true), testsupport::makePng (14, 7, juce::Colours::orange))
        .add (fa::backpanelArtPath (5, false), testsupport::makePng (14, 7, juce::Colours::white))
        .writeManifest();
    testsupport::ScopedPackDir dir (pack.root);
    AssetRepository::getInstance().resetForTests();

    const auto red = loadFactoryBackpanelImages (2);
    ASSERT_TRUE (red.first.isValid());
    ASSERT_TRUE (red.second.isValid());
    EXPECT_EQ (red.first.getPixelAt (3, 3), juce::Colours::red);
    EXPECT_EQ (red.second.getPixelAt (3, 3), juce::Colours::orange);

    // The white set clamps from above; its missing "on" picture stays null.
    const auto white = loadFactoryBackpanelImages (17);
    EXPECT_EQ (white.first.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_FALSE (white.second.isValid());

    EXPECT_FALSE (loadFactoryBackpanelImages (0).first.isValid()); // not in this pack
    AssetRepository::getInstance().resetForTests();
}
