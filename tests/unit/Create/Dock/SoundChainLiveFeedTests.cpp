/*
 * Checks when the live feed asks the analyzer for data and when it holds a copy of the session's
 * picture. The feed is active while the dock's choice (setRequested) and the showing state are
 * both on; tick, showingChanged and setRequested each bring the request up to date. The tests read
 * the result from the processor's analyzer, whose view flags are shared state that other users can
 * set too. The animation phase runs on with each tick, independent of all this.
 */
#include "Create/Dock/SoundChainLiveFeed.h"
#include "Create/Model/CreateSessionFixture.h"
#include "Processor/Analyzer/Analyzer.h"

using marivolute::create::SoundChainLiveFeed;

namespace
{
class SoundChainLiveFeedTest : public CreateSessionTest
{
protected:
    MarivoluteAnalyzer& analyzer() { return processor->getAnalyzer(); }

    /** Runs audio with the analyzer on so that the session has a valid picture. */
    void analyseSomeAudio()
    {
        playAnalysedSine();
        processor->releaseResources();
    }

    // Dropping a picture must reset it to these start values, not just clear the valid flag. Exact
    // float comparison works because the values are set, not calculated.
    static bool isEmptyPicture (const CreateLiveAnalysis& p)
    {
        if (p.valid || p.sequence != 0 || p.sampleRate != 44100.0f || p.inputLevelDb != -100.0f
            || p.wetLevelDb != -100.0f || p.outputLevelDb != -100.0f || p.delayCentre != 0.0f)
            return false;
        for (int i = 0; i < CreateLiveAnalysis::spectrumSize; ++i)
            if (p.spectrum[i] != 0.0f)
                return false;
        return true;
    }
};
} // namespace

TEST_F (SoundChainLiveFeedTest, TheRequestFollowsShowingAndTheDocksChoice)
{
    // Start with no view requested, so that a visible view further on comes from the feed.
    analyzer().setAnalyzerViewsVisible (false, false, false, false);
    {
        // The inner scope ends the feed's life before the last check, which covers the request
        // being withdrawn on destruction.
        SoundChainLiveFeed feed (*session);
        EXPECT_TRUE (feed.isRequested());
        EXPECT_FALSE (feed.isActive());
        EXPECT_FALSE (analyzer().isAnyViewVisible()) << "constructed hidden: no request";

        // tick returns whether the feed is active after it has taken in the showing state.
        EXPECT_TRUE (feed.tick (true));
        EXPECT_TRUE (feed.isActive());
        EXPECT_TRUE (analyzer().isSpectrumViewVisible());

        EXPECT_FALSE (feed.tick (false)) << "hidden (or minimised) stops at the next tick";
        EXPECT_FALSE (analyzer().isAnyViewVisible());
        // showingChanged acts at once; no tick is needed before the views are requested again.
        feed.showingChanged (true);
        EXPECT_TRUE (analyzer().isAnyViewVisible());

        // The first argument is the dock's choice, the second whether the panel is showing. The
        // return value tells whether the choice changed, not whether the feed became active.
        EXPECT_TRUE (feed.setRequested (false, true));
        EXPECT_FALSE (feed.isActive());
        EXPECT_FALSE (analyzer().isAnyViewVisible()) << "switching off withdraws at once";
        EXPECT_FALSE (feed.tick (true)) << "not requested: showing alone does not start it";

        // A second switch-off is no change and does not reach the session:
        // a request made elsewhere meanwhile stays.
        analyzer().setAnalyzerViewsVisible (true, true, true, true);
        EXPECT_FALSE (feed.setRequested (false, true));
        EXPECT_TRUE (analyzer().isAnyViewVisible());
        analyzer().setAnalyzerViewsVisible (false, false, false, false);

        EXPECT_TRUE (feed.setRequested (true, false));
        EXPECT_FALSE (feed.isActive()) << "on while hidden waits for showing";
        EXPECT_TRUE (feed.setRequested (false, false));
        EXPECT_TRUE (feed.setRequested (true, true));
        EXPECT_TRUE (analyzer().isAnyViewVisible());
    }
    EXPECT_FALSE (analyzer().isAnyViewVisible()) << "destroyed while on: the request goes";
}

TEST_F (SoundChainLiveFeedTest, CopiesThePictureWhileActiveAndDropsItWhenSwitchedOff)
{
    SoundChainLiveFeed feed (*session);
    feed.tick (true);
    analyseSomeAudio();

    // A tick after the audio is needed: it refreshes the copy that getPicture returns.
    ASSERT_TRUE (feed.tick (true));
    EXPECT_TRUE (feed.getPicture().valid);
    EXPECT_GT (feed.getPicture().outputLevelDb, -100.0f);

    feed.setRequested (false, true);
    EXPECT_TRUE (isEmptyPicture (feed.getPicture()));

    feed.setRequested (true, true);
    // No audio is played in between, so the valid picture comes from the session; switching off
    // cleared just the feed's own copy.
    feed.tick (true);
    EXPECT_TRUE (feed.getPicture().valid);
    feed.showingChanged (false);
    EXPECT_TRUE (isEmptyPicture (feed.getPicture())) << "hiding drops the picture";
}

TEST_F (SoundChainLiveFeedTest, PhaseAdvancesAndWraps)
{
    SoundChainLiveFeed feed (*session);
    feed.setRequested (false, false);
    float previous = feed.getPhase();
    bool wrapped = false;
    // Starting from zero, a wrap within 200 ticks needs a phaseStep above about 2 pi / 200 =
    // 0.031; a smaller step needs more rounds here.
    for (int i = 0; i < 200; ++i)
    {
        feed.tick (false); // the phase moves whether or not the picture is live
        const float phase = feed.getPhase();
        EXPECT_GE (phase, 0.0f);
        EXPECT_LE (phase, juce::MathConstants<float>::twoPi);
        // A falling phase counts as the wrap. The difference is then not one step, so the step
        // check is left out for that tick.
        if (phase < previous)
            wrapped = true;
        else
            EXPECT_NEAR (phase - previous, SoundChainLiveFeed::phaseStep, 1.0e-4f);
        previous = phase;
    }
    EXPECT_TRUE (wrapped);
}
