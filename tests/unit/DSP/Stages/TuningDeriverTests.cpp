// The tuning deriver on its own, over the stages whose smoothing times and
// filter designs it sets: what a snapshot with bad values leaves running,
// that only changed fields reach the stages, and what a prepare derives.

#include "../../../../Source/DSP/Stages/Biquad.h"
#include "../../../../Source/DSP/Stages/ModulationSource.h"
#include "../../../../Source/DSP/Stages/OutputStage.h"
#include "../../../../Source/DSP/Stages/PreEmphasis.h"
#include "../../../../Source/DSP/Stages/TuningDeriver.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
using F = EngineInternals;
using AC = juce::dsp::IIR::ArrayCoefficients<float>;

/** The four stages the tuning drives, prepared, and a deriver over them. */
struct DeriverRig
{
    ModulationSource modulation;
    OutputStage output;
    RampedBiquad inputHighPass;
    PreEmphasis preEmphasis;
    TuningDeriver tuning { { &modulation, &output, &inputHighPass, &preEmphasis } };

    explicit DeriverRig (double sr = 48000.0)
    {
        prepareStages (sr);
    }

    void prepareStages (double sr)
    {
        const juce::dsp::ProcessSpec spec { sr, 64, 2 };
        modulation.prepare (sr, 64);
        output.prepare (spec, 0, new BiquadCoefficients (AC::makeLowPass (sr, 20000.0f, 0.707f)), false);
        inputHighPass.prepare (sr, new BiquadCoefficients (AC::makeHighPass (sr, 30.0f, 0.707f)), 2, false);
        preEmphasis.prepare (sr, 2, 64);
    }

    void prepare (double sr)
    {
        prepareStages (sr);
        tuning.prepare (sr);
    }
};
} // namespace

TEST (TuningDeriver, SnapshotValuesThatAreNotFiniteKeepTheRunningOnes)
{
    DeriverRig rig;
    rig.tuning.prepare (48000.0);
    rig.tuning.getLive().set (F::depthRateLimit, 7.0f);
    auto s = rig.tuning.makeSnapshot();
    rig.tuning.applySnapshot (s);
    ASSERT_EQ (rig.tuning.getDerived (F::depthRateLimit), 7.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : { nan, inf, -inf })
    {
        s.values[F::depthRateLimit] = bad;
        rig.tuning.applySnapshot (s);
        EXPECT_EQ (rig.tuning.getDerived (F::depthRateLimit), 7.0f) << bad;
        EXPECT_EQ (rig.modulation.getDepthRateLimit(), 7.0f) << bad;
    }

    // Faceless fields come through held to their ranges; NaN reads as the default.
    const int barber = F::facelessBarberFeedback - F::numDocumentFields;
    const int formant = F::facelessFormantFallbackHz - F::numDocumentFields;
    s.faceless[(size_t) barber] = 7.0f;
    s.faceless[(size_t) formant] = nan;
    rig.tuning.applySnapshot (s);
    EXPECT_EQ (rig.tuning.facelessValues()[barber], 0.95f);
    EXPECT_EQ (rig.tuning.facelessValues()[formant], 100.0f);
}

TEST (TuningDeriver, OnlyChangedFieldsReachTheStages)
{
    DeriverRig rig;
    rig.tuning.prepare (48000.0);
    EXPECT_EQ (rig.modulation.getDepthRateLimit(), 2.0f) << "prepare sets every group";

    // A stage value the tuning did not change is left as the stage has it.
    rig.modulation.setDepthRateLimit (5.0f);
    rig.tuning.applySnapshot (rig.tuning.makeSnapshot());
    EXPECT_EQ (rig.modulation.getDepthRateLimit(), 5.0f);
    rig.tuning.deriveFromLive();
    EXPECT_EQ (rig.modulation.getDepthRateLimit(), 5.0f);

    rig.tuning.getLive().set (F::depthRateLimit, 9.0f);
    rig.tuning.applySnapshot (rig.tuning.makeSnapshot());
    EXPECT_EQ (rig.modulation.getDepthRateLimit(), 9.0f);

    // A changed cutoff ramps when applied and is taken at once when derived.
    rig.tuning.getLive().set (F::lpfCutoffHz, 5000.0f);
    rig.tuning.applySnapshot (rig.tuning.makeSnapshot());
    EXPECT_EQ (rig.output.getLowPassRampRemaining(), 960);
    EXPECT_EQ (rig.inputHighPass.getRampRemaining(), 0);
    rig.tuning.getLive().set (F::lpfCutoffHz, 6000.0f);
    rig.tuning.deriveFromLive();
    EXPECT_EQ (rig.output.getLowPassRampRemaining(), 0);
}

TEST (TuningDeriver, PrepareDerivesAgainAtTheNewRate)
{
    DeriverRig rig;
    rig.tuning.getLive().set (F::lpfCutoffHz, 30000.0f);
    rig.tuning.getLive().set (F::bbdStages, 5000.0f);

    // Unprepared: nothing is derived and the snapshot carries no filter designs.
    rig.tuning.deriveFromLive();
    EXPECT_EQ (rig.tuning.getDerived (F::lpfCutoffHz), 20000.0f);
    const auto unprepared = rig.tuning.makeSnapshot();
    EXPECT_EQ (unprepared.lowPassValid, 0);
    EXPECT_EQ (unprepared.get (F::lpfCutoffHz), 20000.0f);

    rig.prepare (48000.0);
    EXPECT_FLOAT_EQ (rig.tuning.getDerived (F::lpfCutoffHz), 0.999f * 24000.0f);
    EXPECT_EQ (rig.tuning.getDerived (F::bbdStages), 2048.0f);
    EXPECT_EQ (rig.output.getLowPassRampRemaining(), 0);

    rig.prepare (96000.0);
    EXPECT_EQ (rig.tuning.getDerived (F::lpfCutoffHz), 30000.0f);
    EXPECT_EQ (rig.output.getLowPassRampRemaining(), 0);
    const auto s = rig.tuning.makeSnapshot();
    EXPECT_EQ (s.lowPassValid, 1);
    EXPECT_EQ (s.lowPass, (std::array<float, 6>) AC::makeLowPass (96000.0, 30000.0f, 0.707f));
}

TEST (TuningDeriver, TheFirstSnapshotIsTakenAtOnce)
{
    // Snapshots made by a prepared deriver, applied to one that never derived.
    DeriverRig maker;
    maker.tuning.prepare (48000.0);
    maker.tuning.getLive().set (F::hpfCutoffHz, 120.0f);
    const auto first = maker.tuning.makeSnapshot();
    maker.tuning.getLive().set (F::hpfCutoffHz, 240.0f);
    const auto second = maker.tuning.makeSnapshot();

    DeriverRig rig;
    rig.tuning.applySnapshot (first);
    EXPECT_EQ (rig.inputHighPass.getRampRemaining(), 0);
    EXPECT_EQ (rig.tuning.getDerived (F::hpfCutoffHz), 120.0f);
    rig.tuning.applySnapshot (second);
    EXPECT_EQ (rig.inputHighPass.getRampRemaining(), 960);
}
