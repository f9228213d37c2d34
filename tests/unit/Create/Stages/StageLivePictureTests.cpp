// The live views fed the way the sound chain feeds them: the real processor
// processes a test signal, and the real Create session copies the analysis.

#include "StagePaintTestKit.h"

#include "Create/Model/CreateSessionFixture.h"
#include "Create/Stages/BloomResponse.h"
#include "Create/Stages/StageLiveViews.h"
#include "Create/Stages/StageVisual.h"
#include "Processor/Analyzer/Analyzer.h"

using namespace marivolute::create;

namespace
{
class StageLivePictureTest : public CreateSessionTest
{
protected:
    /** A snapshot copied through the session after the processor played
        a chord at the given level (0 gives silence). */
    CreateLiveAnalysis analyse (float level)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
        session->setLiveAnalysisEnabled (true);
        processor->getAnalyzer().stopWorker();
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int b = 0, n = 0; b < 32; ++b)
        {
            for (int i = 0; i < block; ++i, ++n)
            {
                const float t = (float) n / (float) rate;
                const float x = level * (0.6f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * t)
                                         + 0.4f * std::sin (juce::MathConstants<float>::twoPi * 2900.0f * t));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor->processBlock (buffer, midi);
        }
        processor->getAnalyzer().runAnalysisPass();
        CreateLiveAnalysis live;
        EXPECT_TRUE (session->getAnalyzerSnapshot (live));
        session->setLiveAnalysisEnabled (false);
        processor->releaseResources();
        return live;
    }

    static juce::Image view (const SoundChainModule& m, const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live,
                             float phase)
    {
        return stagetest::paint (480, 260, [&] (juce::Graphics& g) { paintStageVisual (g, { 0, 0, 480, 260 }, m, params, live, phase); });
    }

    static SoundChainModule generic (const char* key)
    {
        SoundChainModule m;
        m.stageName = "Movement";
        m.visualizerKey = key;
        return m;
    }
};
} // namespace

TEST_F (StageLivePictureTest, ViewsFollowTheProcessedAudio)
{
    const auto live = analyse (0.5f);
    ASSERT_TRUE (live.valid);
    EXPECT_GT (live.outputLevelDb, -59.0f);
    EXPECT_TRUE (hasLiveSpectrum (live));

    const CreateLiveAnalysis idle;
    for (const auto* key : { "motion_curve", "delay_voice", "blend_meter" })
    {
        const auto m = generic (key);
        EXPECT_EQ (stagetest::differingPixels (view (m, {}, live, 0.0f), view (m, {}, live, 2.0f)), 0) << key << ": drawn from the data";
        EXPECT_GT (stagetest::differingPixels (view (m, {}, live, 0.0f), view (m, {}, idle, 0.0f)), 0) << key;
    }

    // The bloom graph shows the output spectrum behind its curve.
    SoundChainModule bloom;
    bloom.moduleId = "character.bloom";
    bloom.stageName = "Character";
    EXPECT_GT (stagetest::differingPixels (view (bloom, {}, live, 0.0f), view (bloom, {}, idle, 0.0f)), 500);
}

TEST_F (StageLivePictureTest, SilenceKeepsTheAnimatedLevels)
{
    const auto live = analyse (0.0f);
    ASSERT_TRUE (live.valid);
    EXPECT_FALSE (hasLiveSpectrum (live));

    // Silent output is below -59 dB: the blend meter animates as with no data.
    const CreateLiveAnalysis idle;
    const auto blend = generic ("blend_meter");
    EXPECT_EQ (stagetest::differingPixels (view (blend, {}, live, 0.8f), view (blend, {}, idle, 0.8f)), 0);
    EXPECT_GT (stagetest::differingPixels (view (blend, {}, live, 0.8f), view (blend, {}, live, 1.8f)), 0);
}
