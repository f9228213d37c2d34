// Colour reaches the faceless cores through the engine's colour buffer.

#include "DSP/DspTestKit.h"
#include "DSP/Cores/ChorusCoreBarberPole.h"
#include "DSP/Cores/ChorusCoreGranular.h"
#include "DSP/Cores/ChorusCoreStochastic.h"
#include "DSP/Cores/FacelessTuning.h"

#include <gtest/gtest.h>

using namespace dsptest;

namespace
{
// Renders three of the faceless cores inside a whole engine and checks that the colour parameter
// steers each one. The helper publishes any tuning first, then applies colour and mix, selects the
// core and lets the engine settle, so a test starts measuring on a core that is already running.
// Each test then casts the active core to its class and reads its internal state while silence is
// rendered, so no result depends on the audio.
std::unique_ptr<EngineRenderer> runningCore (int coreId, float colour, const std::function<void (EngineInternals&)>& tune = {})
{
    auto r = std::make_unique<EngineRenderer> (48000.0, 64);
    if (tune)
    {
        // The engine takes tuning through a snapshot, as the processor hands it over.
        tune (r->engine().getTuning().getLive());
        r->engine().getTuning().applySnapshot (r->engine().getTuning().makeSnapshot());
    }
    r->params.color = colour;
    r->params.mix = 1.0f;
    r->applyParams();
    r->selectModularCore (coreId);
    r->settle (1.0);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the renderer.
    EXPECT_EQ (r->engine().getSwitcher().getActiveCoreId(), coreId);
    return r;
}
} // namespace

TEST (FacelessColour, BarberPoleDirectionFollowsTheColourHalfway)
{
    struct Case { float colour; double direction; };
    // 0.49 and 0.5 pin the switch point: exactly one half already counts as upwards.
    const Case cases[] = { { 0.5f, 1.0 }, { 0.49f, -1.0 }, { 0.0f, -1.0 }, { 1.0f, 1.0 } };
    for (const auto& c : cases)
    {
        auto r = runningCore (13, c.colour, [] (EngineInternals& in) { in.set (EngineInternals::facelessBarberRateHz, 1.0f); });
        auto* core = dynamic_cast<ChorusCoreBarberPole*> (r->engine().getSwitcher().getActiveCore());
        ASSERT_NE (core, nullptr);
        const double before = core->getPhase (0);
        r->renderSilence (4800); // a tenth of a ramp cycle at 1 Hz
        // Takes the shorter way round the unit circle, so a wrap does not spoil the difference.
        // From 0.95 to 0.05 the raw change is -0.9; adding 0.5 gives -0.4, which wraps to 0.6, and
        // taking 0.5 off leaves 0.1.
        const double moved = faceless::wrapInto (core->getPhase (0) - before + 0.5, 1.0) - 0.5;
        EXPECT_NEAR (moved, 0.1 * c.direction, 1e-6) << "colour " << c.colour;
    }
}

TEST (FacelessColour, StochasticWanderUsesTheFastBoundsAtFullColour)
{
    struct Case { float colour; int lo, hi; };
    // Slow 100..200 ms, fast 20..40 ms.
    const Case cases[] = { { 1.0f, 960, 1920 }, { 0.0f, 4800, 9600 } };
    for (const auto& c : cases)
    {
        auto r = runningCore (15, c.colour, [] (EngineInternals& in)
        {
            in.set (EngineInternals::facelessStochasticWanderMinMs, 100.0f);
            in.set (EngineInternals::facelessStochasticWanderMaxMs, 200.0f);
            in.set (EngineInternals::facelessStochasticWanderMinFastMs, 20.0f);
            in.set (EngineInternals::facelessStochasticWanderMaxFastMs, 40.0f);
        });
        auto* core = dynamic_cast<ChorusCoreStochastic*> (r->engine().getSwitcher().getActiveCore());
        ASSERT_NE (core, nullptr);
        int seen = 0;
        r->renderSilence (48000, [&] (int, int, ChorusDspEngine&)
        {
            const auto& s = core->getSegment (0);
            if (s.length != 14400) // past the flat start
            {
                EXPECT_GE (s.length, c.lo) << "colour " << c.colour;
                EXPECT_LE (s.length, c.hi) << "colour " << c.colour;
                ++seen;
            }
        });
        // Without this the test would pass if the core never left its first segment.
        EXPECT_GT (seen, 0);
    }
}

TEST (FacelessColour, GranularDensityMovesWithColour)
{
    // Density 10 grains per second at colour 0, 40 at colour 1: count the
    // spawns over one second through grain slots turning active.
    struct Case { float colour; int grains; };
    const Case cases[] = { { 0.0f, 10 }, { 1.0f, 40 } };
    for (const auto& c : cases)
    {
        auto r = runningCore (10, c.colour, [] (EngineInternals& in)
        {
            in.set (EngineInternals::facelessGranularDensityBase, 10.0f);
            in.set (EngineInternals::facelessGranularDensityHigh, 40.0f);
            // 10 ms is 480 samples: longer than the 64-sample block, shorter than the 1200 samples
            // between grains at 40 per second.
            in.set (EngineInternals::facelessGranularGrainSizeMs, 10.0f); // outlives a block, ends before the next grain
        });
        auto* core = dynamic_cast<ChorusCoreGranular*> (r->engine().getSwitcher().getActiveCore());
        ASSERT_NE (core, nullptr);
        int spawns = 0;
        std::array<int, ChorusCoreGranular::maxGrains> lastRemaining {};
        r->renderSilence (48000, [&] (int, int, ChorusDspEngine&)
        {
            for (int s = 0; s < ChorusCoreGranular::maxGrains; ++s)
            {
                const auto& g = core->getGrain (s);
                // A grain's remaining count falls as it plays, so a rise means a new grain in that
                // slot. Idle slots are stored as 0, so the next grain there counts too.
                if (g.active && g.remaining > lastRemaining[(size_t) s])
                    ++spawns;
                lastRemaining[(size_t) s] = g.active ? g.remaining : 0;
            }
        });
        // One grain of slack, as the second may begin anywhere between two spawns.
        EXPECT_NEAR (spawns, c.grains, 1) << "colour " << c.colour;
    }
}
