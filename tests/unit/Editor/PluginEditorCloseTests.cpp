// Closing the editor and removing the plug-in on the host's thread while the
// library's first read is under way and a worker holds JUCE's process-wide
// string-pool lock (every juce::Identifier made from text takes it: JSON
// properties, component colours and properties). Whatever the close and the
// destructor need must not wait for that lock, nor for a worker stuck behind
// it holding a lock of ours.

#include "PluginEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Engines/CustomEngineManager.h"
#include "LargeLibraryFixture.h"
#include "Util/ThemePreloadOwner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// JUCE keeps the pool's lock private. An explicit instantiation may name a
// private member, and hands its address out through a friend.
struct PoolLockTag
{
    using type = juce::CriticalSection juce::StringPool::*;
    friend type poolLockOf (PoolLockTag);
};
template <typename Tag, typename Tag::type member>
struct ExposeMember
{
    friend typename Tag::type poolLockOf (Tag) { return member; }
};
template struct ExposeMember<PoolLockTag, &juce::StringPool::lock>;

/** Holds the global string pool's lock on a thread of its own until let
    go, or for at most holdLimit (so a host thread stuck on it fails the
    test instead of hanging it). */
class PoolLockHolder
{
public:
    static constexpr auto holdLimit = std::chrono::seconds (20);

    PoolLockHolder()
        : thread ([this]
          {
              auto& lock = juce::StringPool::getGlobalPool().*poolLockOf (PoolLockTag {});
              lock.enter();
              std::unique_lock<std::mutex> l (mutex);
              held = true;
              changed.notify_all();
              changed.wait_for (l, holdLimit, [this] { return letGo; });
              lock.exit();
              released = true;
          })
    {
        std::unique_lock<std::mutex> l (mutex);
        changed.wait (l, [this] { return held; });
    }

    ~PoolLockHolder()
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            letGo = true;
        }
        changed.notify_all();
        thread.join();
    }

    /** The lock has been let go (the holder gave up waiting). */
    bool hasReleased() const { return released.load(); }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, letGo = false;
    std::atomic<bool> released { false };
    std::thread thread;
};

enum class Opened
{
    nothing,
    editor,
    createDocked,
};

struct CloseCase
{
    const char* name;
    Opened opened;
};

constexpr testsupport::LargeLibrarySize librarySize { 300, 1500, 150, 5 };

class CloseWhileThePoolIsHeld : public editortest::EditorTest, public ::testing::WithParamInterface<CloseCase>
{
protected:
    void SetUp() override
    {
        processor.reset();
        ASSERT_TRUE (testsupport::writeLargeLibrary (librarySize));
        processor = std::make_unique<MarivoluteAudioProcessor>();
    }

    void TearDown() override
    {
        // The workers the pool held up finish on their own.
        editortest::pumpUntil ([] { return marivolute::ThemePreloadOwner::getInstance().getNumRunning() == 0; });
        editortest::EditorTest::TearDown();
    }
};
} // namespace

TEST_P (CloseWhileThePoolIsHeld, TheEditorsCloseAndTheProcessorsDestructorReturnOnTheHostsThread)
{
    const auto opened = GetParam().opened;
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        processor->processBlock (buffer, midi);
    }
    if (opened != Opened::nothing)
    {
        auto& e = openEditor();
        if (opened == Opened::createDocked)
        {
            e.finishLoadingScreen();
            e.toggleCreate();
            ASSERT_TRUE (e.getCreateHosting().isCreateOpen());
        }
    }
    // The library's readers are on their workers as the host removes the
    // plug-in: they meet the held lock and wait behind it.
    EXPECT_TRUE (processor->getCustomEngineManager()->isLoading());

    bool returnedWhileHeld = false;
    {
        const PoolLockHolder holder;
        editor.reset();
        processor.reset();
        returnedWhileHeld = ! holder.hasReleased();
    }
    EXPECT_TRUE (returnedWhileHeld);
}

INSTANTIATE_TEST_SUITE_P (Opened, CloseWhileThePoolIsHeld,
                          ::testing::Values (CloseCase { "nothing", Opened::nothing }, CloseCase { "editor", Opened::editor },
                                             CloseCase { "createDocked", Opened::createDocked }),
                          [] (const auto& info) { return std::string (info.param.name); });
