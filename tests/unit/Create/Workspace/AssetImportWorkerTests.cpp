#include "Create/Workspace/AssetImportWorker.h"
#include "UI/WindowTestKit.h"
#include "Assets/UserAssetStore.h"
#include "Create/Model/CreateSession.h"
#include "Util/PacedPictureWork.h"
#include "ImageFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using marivolute::ThemePreloadOwner;
using marivolute::create::AssetImportWorker;

namespace
{
/** A job that stands for a decode which never asks whether it is still
    wanted: it blocks until the test opens its latch (or a generous safety
    time runs out), then runs to its end and records what it saw. */
struct StubbornJob
{
    juce::WaitableEvent entered, latch { true };
    std::atomic<bool> ranOnMessageThread { false }, finished { false }, wantedAtEnd { true }, answered { false };
    std::vector<int> scratch; // touched by the job after the owner has gone

    AssetImportWorker::Job job()
    {
        return [this] (const AssetImportWorker::StillWanted& stillWanted) -> std::function<void()>
        {
            ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            entered.signal();
            latch.wait (5000);
            scratch.assign (1000, 7);
            wantedAtEnd = stillWanted();
            finished = true;
            return [this] { answered = true; };
        };
    }

    bool waitForThreads() const
    {
        return uitest::pumpUntil ([] { return AssetImportWorker::getJobsInFlight() == 0; }, 20000);
    }
};

double millisecondsToRun (const std::function<void()>& f)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    f();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

class AssetImportWorkerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        AssetImportWorker::setHoldForTesting ({});
        owner.cancelAndJoinAll();
        uitest::pumpPending();
    }

    ThemePreloadOwner owner;
};

TEST_F (AssetImportWorkerTest, AJobRunsOffTheMessageThreadOneAtATimeAndAnswersOnIt)
{
    AssetImportWorker worker (owner);
    int changes = 0;
    worker.onRunningChanged = [&] { ++changes; };
    StubbornJob job;
    std::atomic<bool> answerOnMessageThread { false };

    ASSERT_TRUE (worker.start ("Importing a.png...", [&job, &answerOnMessageThread] (const AssetImportWorker::StillWanted& w) {
        auto answer = job.job() (w);
        return std::function<void()> ([answer, &answerOnMessageThread] {
            answerOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            answer();
        });
    }));
    ASSERT_TRUE (job.entered.wait (10000));
    EXPECT_FALSE (job.ranOnMessageThread.load());
    EXPECT_TRUE (worker.isRunning());
    EXPECT_EQ (worker.getStatus(), "Importing a.png...");
    EXPECT_EQ (changes, 1);

    // A second job while one is pending is refused, and never runs.
    std::atomic<bool> secondRan { false };
    EXPECT_FALSE (worker.start ("Importing b.png...", [&secondRan] (const AssetImportWorker::StillWanted&) {
        secondRan = true;
        return std::function<void()>();
    }));
    EXPECT_EQ (worker.getStatus(), "Importing a.png...");

    job.latch.signal();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return ! worker.isRunning(); }, 20000));
    EXPECT_TRUE (job.answered.load());
    EXPECT_TRUE (answerOnMessageThread.load());
    EXPECT_TRUE (job.wantedAtEnd.load());
    EXPECT_EQ (worker.getStatus(), "");
    EXPECT_EQ (changes, 2);
    EXPECT_FALSE (secondRan.load());
    EXPECT_TRUE (job.waitForThreads());
}

TEST_F (AssetImportWorkerTest, GoingAwayDuringAJobThatNeverAsksReturnsAtOnceAndTheJobEndsInTheBackground)
{
    StubbornJob job;
    auto worker = std::make_unique<AssetImportWorker> (owner);
    ASSERT_TRUE (worker->start ("Importing big.png...", job.job()));
    ASSERT_TRUE (job.entered.wait (10000));

    // Generous: waiting for the job took seconds, and a job still running
    // when the wait gave up had its thread killed.
    EXPECT_LT (millisecondsToRun ([&] { worker.reset(); }), 100.0);
    EXPECT_FALSE (job.finished.load()) << "nothing waited for the job";

    // The job runs to its end on a thread nobody stopped; its answer is dropped.
    job.latch.signal();
    ASSERT_TRUE (job.waitForThreads());
    uitest::pumpPending();
    EXPECT_TRUE (job.finished.load());
    EXPECT_EQ (job.scratch.size(), 1000u);
    EXPECT_FALSE (job.wantedAtEnd.load()) << "a job asks, and learns its owner has gone";
    EXPECT_FALSE (job.answered.load());
}

TEST_F (AssetImportWorkerTest, AnAnswerQueuedWhenTheOwnerGoesIsDropped)
{
    // The job has posted its answer; the owner goes before the message loop runs it.
    StubbornJob job;
    auto worker = std::make_unique<AssetImportWorker> (owner);
    ASSERT_TRUE (worker->start ("Importing a.png...", job.job()));
    job.latch.signal();
    // Waited for without running the message loop: the answer stays queued.
    for (int i = 0; i < 4000 && AssetImportWorker::getJobsInFlight() > 0; ++i)
        juce::Thread::sleep (5);
    ASSERT_EQ (AssetImportWorker::getJobsInFlight(), 0);
    EXPECT_TRUE (job.wantedAtEnd.load());
    EXPECT_TRUE (worker->isRunning());
    worker.reset();
    uitest::pumpPending();
    EXPECT_FALSE (job.answered.load());
}

TEST_F (AssetImportWorkerTest, TheLastProcessorGoingStopsAskingJobsWithoutWaitingForThem)
{
    auto processor = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    StubbornJob job;
    AssetImportWorker worker (owner);

    std::atomic<bool> sawUnwanted { false }, entered { false };
    AssetImportWorker::setHoldForTesting ([&] (const AssetImportWorker::StillWanted& stillWanted) {
        entered = true;
        // A decode that checks between its rows.
        for (int row = 0; row < 4000 && stillWanted(); ++row)
            juce::Thread::sleep (5);
        sawUnwanted = ! stillWanted();
    });
    ASSERT_TRUE (worker.start ("Importing a.png...", job.job()));
    job.latch.signal();
    // The job runs (one still queued would be dropped unrun).
    ASSERT_TRUE (uitest::pumpUntil ([&] { return entered.load(); }, 20000));

    // The plug-in's end: the job is told to stop and ends on its own.
    processor.reset();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return job.finished.load(); }, 20000));
    EXPECT_TRUE (sawUnwanted.load());
    owner.cancelAndJoinAll();
    EXPECT_EQ (owner.getNumThreads(), 0);
    EXPECT_TRUE (job.waitForThreads());

    // Nothing is posted once the last processor has gone: the framework may
    // be ending then, deleting the message queue a post would reach. (In a
    // plug-in the editor that owns the worker has gone before.)
    uitest::pumpPending();
    EXPECT_FALSE (job.answered.load());
    EXPECT_TRUE (worker.isRunning()) << "a message reached the message thread after the last processor went";
}

// A job dropped unrun when the last processor goes is not answered either.
TEST_F (AssetImportWorkerTest, AJobDroppedByTheLastProcessorGoingPostsNothing)
{
    auto processor = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    StubbornJob first, second;
    AssetImportWorker running (owner), queued (owner);
    ASSERT_TRUE (running.start ("Importing a.png...", first.job()));
    ASSERT_TRUE (first.entered.wait (10000));
    ASSERT_TRUE (queued.start ("Importing b.png...", second.job()));

    processor.reset();
    first.latch.signal();
    ASSERT_TRUE (first.waitForThreads());
    owner.cancelAndJoinAll();
    uitest::pumpPending();
    EXPECT_FALSE (second.finished.load()) << "the queued job never ran";
    EXPECT_FALSE (first.answered.load());
    EXPECT_TRUE (running.isRunning());
    EXPECT_TRUE (queued.isRunning()) << "a message reached the message thread after the last processor went";
}

// A job stopped by the release is told apart from one left to finish the
// whole picture by the pieces of work that run after the release, not by
// time, which a loaded machine or a sanitizer stretches: the piece under way
// may finish and one more may start, where finishing would run the dozens
// left (seconds in the decode, over half a second in the encode).
constexpr int piecesARelease = 2;

TEST_F (AssetImportWorkerTest, TheLastProcessorGoingStopsAnImportWithinAPieceInItsDecodeOrItsEncode)
{
    testsupport::ScopedUserFolders folders;
    imagefixtures::JpegStyle style;
    style.gradient = true;
    const auto photo = imagefixtures::write (folders.home().getChildFile ("photo.jpg"), imagefixtures::libjpeg (1200, 900, style));

    for (const auto piece : { marivolute::PicturePiece::decode, marivolute::PicturePiece::encode })
    {
        SCOPED_TRACE (piece == marivolute::PicturePiece::decode ? "held in the decode" : "held in the encode");
        // 20 ms a piece: the decode takes seconds, and so does the encode.
        testsupport::PacedPictureWork paced (20);
        auto processor = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
        AssetImportWorker worker (owner);
        std::atomic<bool> jobEnded { false };
        ASSERT_TRUE (worker.start ("Importing photo.jpg...", [&] (const AssetImportWorker::StillWanted& stillWanted) {
            marivolute::EngineAssetRef ref;
            ref.role = "library_asset";
            ref.layout = "single";
            CreateSession::storeAssetFile (photo, ref, stillWanted);
            jobEnded = true;
            return std::function<void()>();
        }));
        ASSERT_TRUE (paced.waitForPieces (piece, 3));

        // A host closing its project: the processor's destructor, on its
        // thread, tells the job to stop and goes on; the job ends on its own.
        const int before = paced.decodePieces.load() + paced.encodePieces.load();
        const auto ms = millisecondsToRun ([&] { processor.reset(); });
        RecordProperty (piece == marivolute::PicturePiece::decode ? "releaseMsInDecode" : "releaseMsInEncode", juce::String (ms, 1).toStdString());
        ASSERT_TRUE (uitest::pumpUntil ([&] { return jobEnded.load(); }, 20000)) << "no thread was left running or killed";
        EXPECT_LE (paced.decodePieces.load() + paced.encodePieces.load() - before, piecesARelease);
        owner.cancelAndJoinAll();
        EXPECT_EQ (owner.getNumThreads(), 0);
        EXPECT_TRUE (marivolute::listUserAssets().empty()) << "an import stopped part-way stores nothing";
        EXPECT_EQ (marivolute::getUserAssetsFolder().findChildFiles (juce::File::findFiles, false).size(), 0)
            << "not even a staged file is left";
        uitest::pumpPending();
    }
}
