#include "Assets/PreviewFrames.h"
#include "HeldDecodeWorkers.h"
#include "ImageFixtures.h"
#include "PackFixture.h"
#include "TestSupport.h"
#include "UI/WindowTestKit.h"
#include "Util/PngImage.h"
#include "Util/ThemePreloadOwner.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace marivolute;
using namespace testsupport;

namespace
{
constexpr int frameSide = 60, padding = 6, columns = 4, frameCount = 8;

juce::Rectangle<int> frameBounds (int k)
{
    return { padding + (k % columns) * (frameSide + padding), padding + (k / columns) * (frameSide + padding), frameSide, frameSide };
}

/** A sheet of 4 x 2 frames of 60 with padding 6; frame k is a disc whose
    grey level tells k, with a hand at an angle of its own. */
juce::Image makeSheet()
{
    juce::Image sheet (juce::Image::ARGB, padding + columns * (frameSide + padding), padding + 2 * (frameSide + padding), true,
                       juce::SoftwareImageType());
    juce::Graphics g (sheet);
    for (int k = 0; k < frameCount; ++k)
    {
        const auto f = frameBounds (k).toFloat();
        g.setColour (juce::Colour::greyLevel ((float) (k + 1) / (float) (frameCount + 1)));
        g.fillEllipse (f.reduced (2.0f));
        g.setColour (juce::Colours::orange);
        g.drawLine (f.getCentreX(), f.getCentreY(), f.getCentreX() + 24.0f * std::sin ((float) k), f.getCentreY() - 24.0f * std::cos ((float) k), 3.0f);
    }
    return sheet;
}

PreviewFrames::Request frameRequest (int k, int side = 0, const juce::String& path = "sheet.png")
{
    return { path, "frame" + juce::String (k), [k] (int, int) { return frameBounds (k); }, side };
}

bool samePreviewPixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

struct PreviewFramesTest : ::testing::Test
{
    void SetUp() override
    {
        pack.add ("sheet.png", pngOf (sheet)).add ("still.png", pngOf (makeSheet().rescaled (200, 100)));
        pack.writeManifest();
    }

    /** Frame k as a whole decode of the sheet shows it. */
    juce::Image expectedFrame (int k) const
    {
        const auto bytes = pngOf (sheet);
        return decodePngImage (bytes.getData(), bytes.getSize(), 4096).getClippedImage (frameBounds (k));
    }

    ScopedUserFolders folders;
    juce::File base = folders.root().getChildFile ("pack");
    PackFixture pack { base };
    ScopedPackDir env { base };
    juce::Image sheet = makeSheet();
    AssetRepository repo;
};

struct ArrivalCounter : PreviewFrames::Listener
{
    void previewFramesArrived() override { ++arrivals; }
    int arrivals = 0;
};
} // namespace

//==============================================================================
// One shared answer per preview

TEST_F (PreviewFramesTest, ManyAskersAtOnceShareOneMakeAndTheSheetIsNeverDecodedWhole)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::run);
    PreviewFrames previews (repo);

    std::vector<std::thread> threads;
    std::vector<juce::Image> got (16);
    std::atomic<bool> go { false };
    for (int t = 0; t < 16; ++t)
        threads.emplace_back ([&, t] {
            while (! go.load())
                std::this_thread::yield();
            // Half ask without waiting first, as a painter does, then wait.
            if (t % 2 == 1)
                previews.findOrRequest (frameRequest (5));
            got[(size_t) t] = previews.get (frameRequest (5));
        });
    go.store (true);
    for (auto& t : threads)
        t.join();
    workers.join();

    EXPECT_EQ (previews.getMakeCount(), 1);
    EXPECT_EQ (repo.getDecodeCount(), 0) << "no whole decode of the sheet";
    EXPECT_EQ (repo.getMemoryUse().fileBytes, 0u) << "the file's bytes are not kept";
    for (int t = 0; t < 16; ++t)
    {
        ASSERT_TRUE (got[(size_t) t].isValid()) << t;
        EXPECT_EQ (got[(size_t) t].getPixelData(), got[0].getPixelData()) << t;
    }
    EXPECT_TRUE (samePreviewPixels (got[0], expectedFrame (5)));
    EXPECT_FALSE (samePreviewPixels (got[0], expectedFrame (4))) << "the fixture's frames differ";
}

TEST_F (PreviewFramesTest, ASheetDecodedWholeAlreadyIsCutRatherThanReadAgain)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::run);
    PreviewFrames previews (repo);
    ASSERT_TRUE (repo.getImage ("sheet.png", true).image.isValid());

    EXPECT_TRUE (samePreviewPixels (previews.get (frameRequest (6)), expectedFrame (6)));
    EXPECT_EQ (repo.getDecodeCount(), 1);
    EXPECT_EQ (previews.getMakeCount(), 1);
}

TEST_F (PreviewFramesTest, PreviewsAreResampledToTheSideAskedAndNeverEnlarged)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::run);
    PreviewFrames previews (repo);
    const struct
    {
        PreviewFrames::Request request;
        int w, h;
    } cases[] = {
        { frameRequest (1, 32), 32, 32 },
        { frameRequest (1, 60), 60, 60 },
        { frameRequest (1, 200), 60, 60 },
        { frameRequest (1, 0), 60, 60 },
        { { "still.png", {}, {}, 50 }, 50, 25 },  // the whole picture, aspect kept
        { { "still.png", {}, {}, 0 }, 200, 100 },
    };
    for (const auto& c : cases)
    {
        const auto got = previews.get (c.request);
        EXPECT_EQ (got.getWidth(), c.w) << c.request.path << " side " << c.request.side;
        EXPECT_EQ (got.getHeight(), c.h) << c.request.path << " side " << c.request.side;
    }
    // Frame 1 resampled from its own 60 pixels: its middle keeps frame 1's grey.
    const auto small = previews.get (frameRequest (1, 32));
    EXPECT_NEAR (small.getPixelAt (16, 10).getBrightness(), expectedFrame (1).getPixelAt (30, 18).getBrightness(), 0.05f);
}

TEST_F (PreviewFramesTest, MissingArtAndCutsOutsideThePictureGiveNothingAndAreNotTriedAgain)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::run);
    PreviewFrames previews (repo);
    const PreviewFrames::Request outside { "sheet.png", "far", [] (int w, int h) { return juce::Rectangle<int> (w - 10, h - 10, 60, 60); }, 0 };
    for (const auto& request : { frameRequest (0, 0, "absent.png"), outside })
    {
        EXPECT_FALSE (previews.get (request).isValid()) << request.cutName;
        EXPECT_FALSE (previews.get (request).isValid()) << request.cutName;
        EXPECT_FALSE (previews.findOrRequest (request).isValid()) << request.cutName;
    }
    EXPECT_EQ (previews.getMakeCount(), 2);
    EXPECT_EQ (previews.getMemoryUse().ready, 0);
}

//==============================================================================
// The message thread never waits

TEST_F (PreviewFramesTest, TheMessageThreadAsksWithoutWaitingAndHearsWhenPreviewsArrive)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::hold);
    PreviewFrames previews (repo);
    ArrivalCounter listener;
    previews.addListener (&listener);

    EXPECT_FALSE (previews.findOrRequest (frameRequest (2, 40)).isValid());
    EXPECT_FALSE (previews.findOrRequest (frameRequest (2, 40)).isValid()) << "still on its way";
    EXPECT_FALSE (previews.findOrRequest (frameRequest (3, 40)).isValid());
    EXPECT_EQ (previews.getMemoryUse().waiting, 2) << "one job per preview, however often it is asked for";
    EXPECT_EQ (previews.getMakeCount(), 0);

    workers.release();
    EXPECT_TRUE (previews.waitUntilIdle (60000));
    EXPECT_TRUE (uitest::pumpUntil ([&] { return listener.arrivals > 0; }, 60000));
    // Both arrivals are heard in one message when they come together, at most one each.
    EXPECT_LE (listener.arrivals, 2);

    const auto frame = previews.findOrRequest (frameRequest (2, 40));
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getWidth(), 40);
    EXPECT_EQ (previews.getMakeCount(), 2);
    previews.removeListener (&listener);
}

TEST_F (PreviewFramesTest, ASmallerReadyPreviewStandsInWhileTheLargerOneIsMade)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::hold);
    PreviewFrames previews (repo);
    ASSERT_EQ (previews.get (frameRequest (4, 24)).getWidth(), 24);
    ASSERT_EQ (previews.get (frameRequest (4, 32)).getWidth(), 32);

    EXPECT_EQ (previews.findOrRequest (frameRequest (4, 48)).getWidth(), 32) << "the largest ready one stands in";
    EXPECT_FALSE (previews.findOrRequest (frameRequest (5, 48)).isValid()) << "another frame's previews never stand in";
    workers.release();
    EXPECT_TRUE (previews.waitUntilIdle (60000));
    EXPECT_EQ (previews.findOrRequest (frameRequest (4, 48)).getWidth(), 48);
}

TEST_F (PreviewFramesTest, AnAskerThatWaitsTakesItsPreviewFromTheQueueRatherThanWaitBehindIt)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::hold);
    PreviewFrames previews (repo);
    for (int k = 0; k < 4; ++k)
        previews.findOrRequest (frameRequest (k, 30));

    // The workers are all held: a get that waited for them would never return.
    EXPECT_TRUE (previews.get (frameRequest (3, 30)).isValid());
    EXPECT_TRUE (previews.get (frameRequest (0, 30)).isValid());
    EXPECT_EQ (previews.getMakeCount(), 2);
    EXPECT_EQ (previews.getMemoryUse().waiting, 2);

    workers.release();
    EXPECT_TRUE (previews.waitUntilIdle (60000));
    EXPECT_EQ (previews.getMakeCount(), 4);
    EXPECT_EQ (previews.getMemoryUse().ready, 4);
}

//==============================================================================
// Bounded memory

TEST_F (PreviewFramesTest, FinishedPreviewsStayWithinTheBudgetLeastRecentlyUsedFirstOut)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::run);
    const size_t oneFrame = (size_t) frameSide * frameSide * 4;
    PreviewFrames previews (repo, 3 * oneFrame);

    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE (previews.get (frameRequest (k)).isValid());
    EXPECT_EQ (previews.getMemoryUse().pixelBytes, 3 * oneFrame);
    EXPECT_TRUE (previews.findOrRequest (frameRequest (0)).isValid()); // frame 0 used again: frame 1 is the oldest

    ASSERT_TRUE (previews.get (frameRequest (3)).isValid());
    EXPECT_EQ (previews.getMemoryUse().ready, 3);
    EXPECT_LE (previews.getMemoryUse().pixelBytes, 3 * oneFrame);
    EXPECT_TRUE (previews.findOrRequest (frameRequest (0)).isValid());
    EXPECT_TRUE (previews.findOrRequest (frameRequest (2)).isValid());
    EXPECT_EQ (previews.getMakeCount(), 4);

    // The dropped one is made again when asked for.
    EXPECT_FALSE (previews.findOrRequest (frameRequest (1)).isValid());
    EXPECT_TRUE (previews.waitUntilIdle (60000));
    EXPECT_TRUE (previews.findOrRequest (frameRequest (1)).isValid());
    EXPECT_EQ (previews.getMakeCount(), 5);
    EXPECT_LE (previews.getMemoryUse().pixelBytes, 3 * oneFrame);

    // Over twelve pages' worth of frames the budget holds.
    for (int round = 0; round < 12; ++round)
        for (int k = 0; k < frameCount; ++k)
            previews.get (frameRequest (k, 16 + round * 4));
    EXPECT_LE (previews.getMemoryUse().pixelBytes, 3 * oneFrame);
}

TEST_F (PreviewFramesTest, PreviewsTheWorkersGaveUpAreMadeByTheirNextAsker)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::hold);
    PreviewFrames previews (repo);
    for (int k = 0; k < 3; ++k)
        previews.findOrRequest (frameRequest (k, 30));

    // The plug-in going away: the workers drop what waits.
    workers.release (true);
    workers.join();
    EXPECT_TRUE (previews.waitUntilIdle (1000));
    EXPECT_EQ (previews.getMemoryUse().waiting, 0);
    EXPECT_EQ (previews.getMakeCount(), 0);

    EXPECT_EQ (previews.get (frameRequest (0, 30)).getWidth(), 30);
    EXPECT_FALSE (previews.findOrRequest (frameRequest (1, 30)).isValid()) << "asked anew";
    EXPECT_EQ (previews.getMemoryUse().waiting, 1);
    workers.release();
    EXPECT_TRUE (previews.waitUntilIdle (60000));
    EXPECT_TRUE (previews.findOrRequest (frameRequest (1, 30)).isValid());
}

TEST_F (PreviewFramesTest, AsksBeyondTheWaitingLimitGiveUpTheOldestAndNobodyWaitsForever)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::hold);
    PreviewFrames previews (repo);
    const int asks = PreviewFrames::maxWaiting + 5;
    for (int i = 0; i < asks; ++i)
        previews.findOrRequest (frameRequest (i % frameCount, 8 + i));
    EXPECT_EQ (previews.getMemoryUse().waiting, PreviewFrames::maxWaiting);

    // The oldest ask was given up: a waiting asker makes it.
    EXPECT_EQ (previews.get (frameRequest (0, 8)).getWidth(), 8);
    workers.release();
    EXPECT_TRUE (previews.waitUntilIdle (60000));
    EXPECT_TRUE (previews.findOrRequest (frameRequest ((asks - 1) % frameCount, 8 + asks - 1)).isValid());
    EXPECT_EQ (previews.getMakeCount(), PreviewFrames::maxWaiting + 1);
}

//==============================================================================
// A user's own pictures, read from their files

namespace
{
/** A picture of w x h split in a left and a right colour. */
juce::Image twoColours (int w, int h, juce::Colour left, juce::Colour right)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    image.clear ({ 0, 0, w / 2, h }, left);
    image.clear ({ w / 2, 0, w - w / 2, h }, right);
    return image;
}

PreviewFrames::Request fileRequest (const juce::File& file, int side = 0)
{
    return { file.getFullPathName(), {}, {}, side, true };
}

/** Writes bytes over a file and moves its modification time on, as an
    edit made later would (the clock may not tick between two writes). */
void rewrite (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const auto before = juce::jmax (file.getLastModificationTime(), juce::Time::getCurrentTime());
    if (bytes.isEmpty()) // replaceWithData would delete the file
        ASSERT_TRUE (file.deleteFile() && file.create().wasOk());
    else
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (file.setLastModificationTime (before + juce::RelativeTime::seconds (5.0)));
}
} // namespace

TEST_F (PreviewFramesTest, AUserFileIsPreviewedAtTheSideAskedAndAnEditedFileIsMadeAgain)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::run);
    PreviewFrames previews (repo);
    const auto file = folders.tmp().getChildFile ("panel.png");
    rewrite (file, pngOf (twoColours (400, 300, juce::Colours::red, juce::Colours::blue)));

    const auto first = previews.get (fileRequest (file, 64));
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 64, 48));
    EXPECT_EQ (first.getPixelAt (8, 24), juce::Colours::red);
    EXPECT_EQ (first.getPixelAt (56, 24), juce::Colours::blue);
    EXPECT_EQ (previews.get (fileRequest (file, 64)).getPixelData(), first.getPixelData()) << "kept, not made again";
    EXPECT_EQ (previews.getMakeCount(), 1);
    EXPECT_EQ (repo.getDecodeCount(), 0) << "nothing goes through the pack's decodes";

    // The same path with other contents: the next ask makes it again, and
    // the old picture never stands in for the new one.
    rewrite (file, pngOf (twoColours (400, 300, juce::Colours::green, juce::Colours::yellow)));
    bool answered = true;
    EXPECT_FALSE (previews.findOrRequest (fileRequest (file, 64), &answered).isValid());
    EXPECT_FALSE (answered);
    ASSERT_TRUE (previews.waitUntilIdle (60000));
    const auto edited = previews.findOrRequest (fileRequest (file, 64), &answered);
    EXPECT_TRUE (answered);
    ASSERT_TRUE (edited.isValid());
    EXPECT_EQ (edited.getPixelAt (8, 24), juce::Colours::green);
    EXPECT_EQ (edited.getPixelAt (56, 24), juce::Colours::yellow);
    EXPECT_EQ (previews.getMakeCount(), 2);

    // A cut of the file (one cell of a user's sheet) follows the file too.
    const PreviewFrames::Request rightHalf { file.getFullPathName(), "right", [] (int w, int h) { return juce::Rectangle<int> (w / 2, 0, w / 2, h); }, 0, true };
    EXPECT_EQ (previews.get (rightHalf).getBounds(), juce::Rectangle<int> (0, 0, 200, 300));
    EXPECT_EQ (previews.get (rightHalf).getPixelAt (10, 10), juce::Colours::yellow);
}

TEST_F (PreviewFramesTest, BrokenUserFilesAnswerWithNothingAndAFileThatIsNotThereAtOnce)
{
    testsupport::DecodeWorkers workers (repo, testsupport::DecodeWorkers::Mode::hold);
    PreviewFrames previews (repo);
    const auto good = pngOf (twoColours (64, 64, juce::Colours::red, juce::Colours::blue));
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "truncated.png", truncated },
        { "jpeg.png", imagefixtures::jpeg (64, 64) },
        { "text.png", juce::MemoryBlock ("not a picture", 13) },
        { "empty.png", {} },
        { "huge.png", imagefixtures::withPngSize (good, 9000, 9000) },
    };

    // A file that is not there is answered without a make, without waiting
    // (the workers are held), and so is one that is not even a path.
    for (const auto& request : { fileRequest (folders.tmp().getChildFile ("absent.png"), 64),
                                 PreviewFrames::Request { "relative/panel.png", {}, {}, 64, true },
                                 PreviewFrames::Request { "", {}, {}, 64, true } })
    {
        bool answered = false;
        EXPECT_FALSE (previews.findOrRequest (request, &answered).isValid()) << request.path;
        EXPECT_TRUE (answered) << request.path;
        EXPECT_FALSE (previews.get (request).isValid()) << request.path;
    }
    EXPECT_EQ (previews.getMemoryUse().waiting, 0);
    EXPECT_EQ (previews.getMakeCount(), 0);

    for (const auto& c : cases)
    {
        const auto file = folders.tmp().getChildFile (c.name);
        rewrite (file, c.bytes);
        bool answered = true;
        EXPECT_FALSE (previews.findOrRequest (fileRequest (file, 64), &answered).isValid()) << c.name;
        EXPECT_FALSE (answered) << c.name << ": made on a worker, never on the asking thread";
    }
    workers.release();
    ASSERT_TRUE (previews.waitUntilIdle (60000));
    for (const auto& c : cases)
    {
        bool answered = false;
        EXPECT_FALSE (previews.findOrRequest (fileRequest (folders.tmp().getChildFile (c.name), 64), &answered).isValid()) << c.name;
        EXPECT_TRUE (answered) << c.name << ": the miss is remembered";
    }
    EXPECT_EQ (previews.getMakeCount(), (int) std::size (cases));

    // The file mended under the same name is shown.
    const auto mended = folders.tmp().getChildFile (cases[0].name);
    rewrite (mended, good);
    EXPECT_EQ (previews.get (fileRequest (mended, 64)).getPixelAt (40, 10), juce::Colours::blue);
}

//==============================================================================
// Posts at the plug-in's end

// The last processor going tells the decode workers to stop, and the
// framework may end right after it, deleting its message queue while a
// worker posts into it. A preview made by a worker told to stop is kept,
// but nothing is posted for it; one made while the plug-in lives is heard.
TEST_F (PreviewFramesTest, AWorkerToldToStopPostsNoArrival)
{
    for (const bool stoppedMidMake : { false, true })
    {
        SCOPED_TRACE (stoppedMidMake ? "the plug-in ends while the preview is made" : "the plug-in lives on");
        ThemePreloadOwner owner;
        std::shared_ptr<std::atomic<bool>> workerFlag;
        std::mutex flagMutex;
        // The repository's own way of starting a worker, through an owner of
        // the test's: the flag it hands is the one the last release raises.
        repo.setWorkerStarter ([&] (std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> job) {
            {
                const std::lock_guard<std::mutex> lock (flagMutex);
                workerFlag = cancel;
            }
            owner.start (std::move (cancel), std::move (job));
        });
        PreviewFrames previews (repo);
        ArrivalCounter listener;
        previews.addListener (&listener);

        auto request = frameRequest (2, 40);
        request.cut = [&] (int, int) {
            if (stoppedMidMake)
            {
                const std::lock_guard<std::mutex> lock (flagMutex);
                ThemePreloadOwner::cancel (workerFlag);
            }
            return frameBounds (2);
        };
        EXPECT_FALSE (previews.findOrRequest (request).isValid());
        ASSERT_TRUE (previews.waitUntilIdle (60000));
        if (! stoppedMidMake)
            EXPECT_TRUE (uitest::pumpUntil ([&] { return listener.arrivals > 0; }, 60000));
        // The worker has ended (its post, if any, made) before the queue is read.
        owner.cancelAndJoinAll();
        uitest::pumpPending();

        EXPECT_EQ (listener.arrivals, stoppedMidMake ? 0 : 1);
        EXPECT_EQ (previews.getMakeCount(), 1);
        previews.removeListener (&listener);
        repo.setWorkerStarter (nullptr);
    }
}
