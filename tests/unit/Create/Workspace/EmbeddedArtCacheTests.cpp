// The embedded pictures' cache shared by the message thread and a worker:
// each name decodes once however many ask, its entry stays where it is while
// others are added, and the worker's pass leaves nothing for a page's paint
// to decode.

#include "Create/Workspace/EmbeddedArtCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using marivolute::create::EmbeddedArtCache;

namespace
{
std::atomic<int> decodes { 0 };

/** A picture per name: 40 x 30, opaque inside a two-pixel clear border;
    "bad" gives no picture. */
juce::Image decodeTestPicture (const char* name)
{
    ++decodes;
    juce::Thread::sleep (2); // long enough for askers to overlap
    if (juce::String (name) == "bad")
        return {};
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    g.fillRect (2, 2, 36, 26);
    return image;
}

const char* const names[] = { "a", "b", "c", "d", "e", "f", "g", "h" };

TEST (EmbeddedArtCache, EachNameDecodesOnceWithItsContentBox)
{
    decodes = 0;
    EmbeddedArtCache cache (decodeTestPicture);
    const auto& first = cache.get ("a");
    ASSERT_TRUE (first.image.isValid());
    EXPECT_EQ (&cache.get ("a"), &first);
    EXPECT_EQ (decodes.load(), 1);
    // The visible box grown by its small margin, inside the picture.
    EXPECT_TRUE (first.content.contains (juce::Rectangle<int> (2, 2, 36, 26)));
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 40, 30).contains (first.content));

    EXPECT_FALSE (cache.get ("bad").image.isValid());
    EXPECT_FALSE (cache.get ("bad").image.isValid());
    EXPECT_EQ (decodes.load(), 2); // a miss is kept too
    EXPECT_FALSE (cache.get (nullptr).image.isValid());
    EXPECT_EQ (decodes.load(), 2);
}

TEST (EmbeddedArtCache, ThreadsAskingAtOnceShareOneEntryPerName)
{
    EmbeddedArtCache cache (decodeTestPicture);
    std::vector<std::vector<const EmbeddedArtCache::Entry*>> seen (4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back ([&cache, &seen, t] {
            for (const char* name : names)
                seen[t].push_back (&cache.get (name));
        });
    for (auto& thread : threads)
        thread.join();

    for (size_t t = 1; t < seen.size(); ++t)
        EXPECT_EQ (seen[t], seen[0]);
    std::set<const EmbeddedArtCache::Entry*> distinct (seen[0].begin(), seen[0].end());
    EXPECT_EQ (distinct.size(), std::size (names));
    for (const auto* entry : seen[0])
        EXPECT_TRUE (entry->image.isValid());
}

TEST (EmbeddedArtCache, TheWorkersPassLeavesNothingToDecode)
{
    decodes = 0;
    EmbeddedArtCache cache (decodeTestPicture);
    cache.decodeOnWorker ({ std::begin (names), std::end (names) });
    cache.decodeOnWorker ({ std::begin (names), std::end (names) }); // once per cache

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (decodes.load() < (int) std::size (names) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    juce::Thread::sleep (200); // the last picture is kept just after its decode
    ASSERT_EQ (decodes.load(), (int) std::size (names));

    for (const char* name : names)
        EXPECT_TRUE (cache.get (name).image.isValid());
    EXPECT_EQ (decodes.load(), (int) std::size (names));
}
} // namespace
