// Golden renders of the whole engine: every default slot, every core by
// modular assignment, switch sequences, parameter sweeps, changed tuning and
// mono, at 44.1 and 48 kHz.
//
// Each scenario renders twice. Once with the exact forms (library sines and
// tanh, the full pitch search: fastmath::ScopedExactForms): its float bits
// are hashed and compared with the table below, so any change to what the
// engine computes shows here, however small. Once as the product runs, with
// the fast forms: that render may differ from the exact one, but by no more
// than -90 dB (RMS of the difference against the exact render's RMS) and
// with no difference above -80 dBFS; anything a listener could hear would
// show far above that.
//
// The renders only use the engine's public setters, prepare() and process(),
// start from a freshly built engine and feed irregular host block sizes, so
// they stay valid while the insides are rearranged.
//
// Tools for a change that must move bits (write down why in the commit):
//   MARIVOLUTE_PRINT_GOLDENS=1    prints every render's row in table form,
//       and how far the fast form lies from the exact one;
//   MARIVOLUTE_GOLDEN_DUMP_DIR=d  writes each fast-form render as raw floats to d
//       (each exact-form render in its place with MARIVOLUTE_GOLDEN_DUMP_EXACT=1,
//       so a faster form can be held to the exact form of an older build);
//   MARIVOLUTE_GOLDEN_COMPARE_DIR=d compares each fast-form render with the
//       render dumped earlier to d (say by an older build) within the same
//       dB bounds, in place of the hashes.

#include "DspTestKit.h"
#include "DSP/Cores/FacelessTuning.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int renderLength = 48000; // about one LFO period at the standard rate
constexpr uint64_t randomCoreSeed = 20261214; // granular and stochastic repeat exactly

/** Host block sizes cycled through: odd sizes, one sample, more than a sub-block. */
constexpr std::array<int, 12> hostBlocks { 64, 128, 37, 512, 1, 256, 960, 64, 3, 2048, 480, 200 };

using Action = std::function<void (ChorusDspEngine&)>;

struct Event
{
    int atSample;
    Action action;
};

struct Scenario
{
    Scenario (std::string n, Action s, std::vector<Event> e = {}) : name (std::move (n)), setup (std::move (s)), events (std::move (e)) {}

    std::string name;
    Action setup;                // after the standard parameters, before the first block
    std::vector<Event> events;   // each fires before the first block starting at or after atSample
    int channels = 2;
    std::function<void (int startSample, ChorusDspEngine&)> everyBlock;
};

/** Program material: two tones per side, noise from an integer generator and
    an envelope with silence at both ends (start-up and tails are in the hash). */
dsptest::Buffer goldenInput (double sampleRate, int channels)
{
    dsptest::Buffer b (channels, renderLength);
    uint32_t state = 0x9E3779B9u;
    for (int ch = 0; ch < channels; ++ch)
    {
        const double f1 = ch == 0 ? 220.0 : 330.0, f2 = ch == 0 ? 1375.5 : 2750.25;
        for (int i = 0; i < renderLength; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const double noise = ((double) (state >> 8) / 8388608.0) - 1.0;
            const double t = i / sampleRate;
            double env = 0.0;
            if (i >= 200 && i < renderLength - 4000)
                env = 0.6 + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t);
            const double x = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * f1 * t)
                           + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * f2 * t) + 0.1 * noise;
            b.setSample (ch, i, (float) (env * x));
        }
    }
    return b;
}

void applyStandardParameters (ChorusDspEngine& e)
{
    e.setRate (0.8f);
    e.setDepth (0.6f);
    e.setOffset (90.0f);
    e.setWidth (1.2f);
    e.setColor (0.6f);
    e.setMix (0.5f);
    e.setOutputTrimDb (-1.5f);
}

void assignAll (ChorusDspEngine& e, int coreId)
{
    std::array<uint8_t, 10> ids;
    ids.fill ((uint8_t) coreId);
    e.setCoreAssignments (ids.data());
    e.setModularCoresEnabled (true);
}

Action selectSlot (int engine, bool hq)
{
    return [=] (ChorusDspEngine& e) { e.setModularCoresEnabled (false); e.setEngineIndex (engine); e.setHqEnabled (hq); };
}

Action selectCore (int coreId)
{
    return [=] (ChorusDspEngine& e) { assignAll (e, coreId); };
}

dsptest::Buffer renderScenario (const Scenario& s, double sampleRate)
{
    faceless::setProcessWideTestSeed (randomCoreSeed);
    ChorusDspEngine engine;
    engine.prepare ({ sampleRate, 4096, (juce::uint32) s.channels });
    faceless::setProcessWideTestSeed (0);

    applyStandardParameters (engine);
    if (s.setup)
        s.setup (engine);

    auto events = s.events;
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.atSample < b.atSample; });
    auto buffer = goldenInput (sampleRate, s.channels);
    size_t nextEvent = 0, blockIndex = 0;
    for (int start = 0; start < renderLength; ++blockIndex)
    {
        while (nextEvent < events.size() && events[nextEvent].atSample <= start)
            events[nextEvent++].action (engine);
        if (s.everyBlock)
            s.everyBlock (start, engine);
        const int len = std::min (hostBlocks[blockIndex % hostBlocks.size()], renderLength - start);
        engine.process (buffer.getArrayOfWritePointers(), s.channels, start, len);
        start += len;
    }
    return buffer;
}

/** FNV-1a over each channel's float bits in turn; -0 counts as +0 and every
    NaN as one pattern, so only audible differences move the hash. */
uint64_t hashRender (const dsptest::Buffer& b)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            float v = b.getSample (ch, i);
            if (v == 0.0f)
                v = 0.0f;
            uint32_t bits = 0;
            std::memcpy (&bits, &v, sizeof (bits));
            if (std::isnan (v))
                bits = 0x7fc00000u;
            for (int k = 0; k < 4; ++k)
            {
                h ^= (bits >> (8 * k)) & 0xffu;
                h *= 0x100000001b3ull;
            }
        }
    return h;
}

//==============================================================================
std::vector<Scenario> slotScenarios()
{
    std::vector<Scenario> list;
    for (int engine = 0; engine < CoreSwitcher::numEngines; ++engine)
        for (bool hq : { false, true })
            list.push_back ({ "slot-e" + std::to_string (engine) + (hq ? "-hq" : "-nq"), selectSlot (engine, hq), {} });
    return list;
}

std::vector<Scenario> coreScenarios()
{
    std::vector<Scenario> list;
    for (int id = 0; id < CoreSwitcher::numCoreIds; ++id)
        list.push_back ({ "core-" + std::to_string (id), selectCore (id), {} });
    // A mixed assignment table read through another engine and quality.
    list.push_back ({ "core-table-e3-hq", [] (ChorusDspEngine& e)
                      {
                          const std::array<uint8_t, 10> ids { 3, 7, 11, 16, 0, 14, 5, 9, 12, 4 };
                          e.setCoreAssignments (ids.data());
                          e.setModularCoresEnabled (true);
                          e.setEngineIndex (3);
                          e.setHqEnabled (true);
                      }, {} });
    return list;
}

std::vector<Scenario> switchScenarios()
{
    std::vector<Scenario> list;

    // Default slots in turn, with a request landing in the pre-roll of the last.
    Scenario tour { "switch-slot-tour", selectSlot (0, false), {} };
    const std::array<std::pair<int, bool>, 8> slots { { { 1, false }, { 1, true }, { 4, true }, { 2, false }, { 3, true }, { 0, true }, { 3, false }, { 2, true } } };
    for (size_t k = 0; k < slots.size(); ++k)
        tour.events.push_back ({ 2000 + 2400 * (int) k, selectSlot (slots[k].first, slots[k].second) });
    tour.events.push_back ({ 2000 + 2400 * (int) slots.size() - 2200, selectSlot (4, false) });
    list.push_back (tour);

    // Every core in turn (the wet latency changes at 11 and 16), plus a
    // request that lands in a running switch.
    Scenario storm { "switch-core-storm", selectCore (0), {} };
    for (int id = 1; id < CoreSwitcher::numCoreIds; ++id)
        storm.events.push_back ({ 1300 * id, selectCore (id) });
    storm.events.push_back ({ 1300 * 11 + 150, selectCore (2) });
    list.push_back (storm);

    // Modular on and off, the engine and quality changing under an assignment table.
    Scenario mixed { "switch-modular-mixed", [] (ChorusDspEngine& e)
                     {
                         const std::array<uint8_t, 10> ids { 3, 7, 11, 16, 0, 14, 5, 9, 12, 4 };
                         e.setCoreAssignments (ids.data());
                     }, {} };
    mixed.events = { { 1500, [] (ChorusDspEngine& e) { e.setModularCoresEnabled (true); } },
                     { 4000, [] (ChorusDspEngine& e) { e.setEngineIndex (2); } },
                     { 6500, [] (ChorusDspEngine& e) { e.setHqEnabled (true); } },
                     { 6600, [] (ChorusDspEngine& e) { e.setEngineIndex (4); } },
                     { 9500, [] (ChorusDspEngine& e) { e.setModularCoresEnabled (false); } },
                     { 12500, [] (ChorusDspEngine& e) { e.setModularCoresEnabled (true); e.setEngineIndex (1); } },
                     { 15500, [] (ChorusDspEngine& e)
                       {
                           const std::array<uint8_t, 10> ids { 10, 13, 15, 6, 8, 1, 2, 16, 11, 12 };
                           e.setCoreAssignments (ids.data());
                       } },
                     { 18500, [] (ChorusDspEngine& e) { e.setHqEnabled (false); } } };
    list.push_back (mixed);
    return list;
}

/** Every parameter moves along its own triangle, past both ends of its range. */
void sweepParameters (int startSample, ChorusDspEngine& e)
{
    const auto tri = [startSample] (double periodSamples, double lo, double hi)
    {
        const double p = std::fmod ((double) startSample / periodSamples, 1.0);
        return (float) (lo + (hi - lo) * (p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p));
    };
    e.setRate (tri (9000.0, -0.5, 11.0));
    e.setDepth (tri (7000.0, -0.1, 1.1));
    e.setOffset (tri (11000.0, -10.0, 190.0));
    e.setWidth (tri (5000.0, -0.2, 2.2));
    e.setColor (tri (6000.0, -0.1, 1.1));
    e.setMix (tri (8000.0, -0.1, 1.1));
    e.setOutputTrimDb (tri (13000.0, -14.0, 8.0));
}

std::vector<Scenario> sweepScenarios()
{
    std::vector<Scenario> list;
    const auto sweep = [] (std::string name, Action setup)
    {
        Scenario s { std::move (name), std::move (setup), {} };
        s.everyBlock = sweepParameters;
        return s;
    };
    list.push_back (sweep ("sweep-slot-e0-nq", selectSlot (0, false)));
    list.push_back (sweep ("sweep-slot-e2-hq", selectSlot (2, true)));
    for (int id : { 4, 5, 11, 16 })
        list.push_back (sweep ("sweep-core-" + std::to_string (id), selectCore (id)));
    return list;
}

/** Tuning values away from their defaults, some applied again mid-render. */
void applyTuning (ChorusDspEngine& e, float factor)
{
    auto& live = e.getTuning().getLive();
    for (int field : { EngineInternals::centreDelayBaseMs, EngineInternals::hpfCutoffHz, EngineInternals::preEmphasisGain,
                       EngineInternals::saturationDriveScale, EngineInternals::greenBloomGain, EngineInternals::tapeWowDepthBase,
                       EngineInternals::facelessGranularGrainSizeMs, EngineInternals::facelessMultiRateDepthMs,
                       EngineInternals::facelessBarberFeedback })
    {
        const float d = EngineInternals::getDefault (field);
        live.set (field, d != 0.0f ? d * factor : 0.1f * factor);
    }
    e.getTuning().applySnapshot (e.getTuning().makeSnapshot());
}

std::vector<Scenario> otherScenarios()
{
    std::vector<Scenario> list;
    for (int id : { 0, 4, 5, 10, 12, 13 })
    {
        Scenario s { "tuned-core-" + std::to_string (id), [id] (ChorusDspEngine& e) { assignAll (e, id); applyTuning (e, 1.3f); }, {} };
        s.events = { { 12000, [] (ChorusDspEngine& e) { applyTuning (e, 0.8f); } } };
        list.push_back (s);
    }
    Scenario monoSlot { "mono-slot-e1-hq", selectSlot (1, true), {} };
    monoSlot.channels = 1;
    list.push_back (monoSlot);
    Scenario monoCore { "mono-core-4", selectCore (4), {} };
    monoCore.channels = 1;
    list.push_back (monoCore);
    return list;
}

//==============================================================================
// Hashes of the exact-form renders ("<rate>/<scenario>").
const std::map<std::string, uint64_t>& goldenHashes()
{
    static const std::map<std::string, uint64_t> table {
        { "44100/slot-e0-nq", 0x91ce6cfa84e163c4ull },
        { "44100/slot-e0-hq", 0x79cc7f8509e3d693ull },
        { "44100/slot-e1-nq", 0xf9b05e6dd1ddb375ull },
        { "44100/slot-e1-hq", 0xdb41badede71782bull },
        { "44100/slot-e2-nq", 0xaa0b7ba1d45396c4ull },
        { "44100/slot-e2-hq", 0x589e3f52fb0e015aull },
        { "44100/slot-e3-nq", 0x8e96ca1a7d4b4d84ull },
        { "44100/slot-e3-hq", 0x5f11309608662d10ull },
        { "44100/slot-e4-nq", 0x9e8813746ee958daull },
        { "44100/slot-e4-hq", 0x888684715d4ea221ull },
        { "48000/slot-e0-nq", 0xdf5906d7943fbfd2ull },
        { "48000/slot-e0-hq", 0x05273ee0b2de9fd4ull },
        { "48000/slot-e1-nq", 0x6675ad0352e84cbcull },
        { "48000/slot-e1-hq", 0xa85aa099f6d6445full },
        { "48000/slot-e2-nq", 0x38026f2aa2698623ull },
        { "48000/slot-e2-hq", 0x0f30e683a538c029ull },
        { "48000/slot-e3-nq", 0x67f6a30f704dcee8ull },
        { "48000/slot-e3-hq", 0xcc6f04e3a21d97b1ull },
        { "48000/slot-e4-nq", 0x1d76e2a743f48c38ull },
        { "48000/slot-e4-hq", 0x432c513f4c7e50b7ull },
        { "44100/core-0", 0xd2e1722ca14e6986ull },
        { "44100/core-1", 0x79cc7f8509e3d693ull },
        { "44100/core-2", 0xf9b05e6dd1ddb375ull },
        { "44100/core-3", 0xdb41badede71782bull },
        { "44100/core-4", 0xaa0b7ba1d45396c4ull },
        { "44100/core-5", 0x589e3f52fb0e015aull },
        { "44100/core-6", 0x8e96ca1a7d4b4d84ull },
        { "44100/core-7", 0x5f11309608662d10ull },
        { "44100/core-8", 0x9e8813746ee958daull },
        { "44100/core-9", 0x888684715d4ea221ull },
        { "44100/core-10", 0x70fbf6ac980d92e3ull },
        { "44100/core-11", 0xb609f151bf4062afull },
        { "44100/core-12", 0x5db6bca02b9630c2ull },
        { "44100/core-13", 0x631053b352b1e250ull },
        { "44100/core-14", 0x1725b3f472f9e07aull },
        { "44100/core-15", 0xf8da3d6e472764acull },
        { "44100/core-16", 0xf890501ae2bffe35ull },
        { "44100/core-table-e3-hq", 0x888684715d4ea221ull },
        { "48000/core-0", 0x618a25ff463aae45ull },
        { "48000/core-1", 0x05273ee0b2de9fd4ull },
        { "48000/core-2", 0x6675ad0352e84cbcull },
        { "48000/core-3", 0xa85aa099f6d6445full },
        { "48000/core-4", 0x38026f2aa2698623ull },
        { "48000/core-5", 0x0f30e683a538c029ull },
        { "48000/core-6", 0x67f6a30f704dcee8ull },
        { "48000/core-7", 0xcc6f04e3a21d97b1ull },
        { "48000/core-8", 0x1d76e2a743f48c38ull },
        { "48000/core-9", 0x432c513f4c7e50b7ull },
        { "48000/core-10", 0x4a77873b9c4fdc38ull },
        { "48000/core-11", 0xdec2d078e494ef81ull },
        { "48000/core-12", 0xd748351372d84c57ull },
        { "48000/core-13", 0x48f297f7c3f83df4ull },
        { "48000/core-14", 0xe71a331d9a54890full },
        { "48000/core-15", 0xdced4957d5e0d13aull },
        { "48000/core-16", 0x1ed33da53da3320bull },
        { "48000/core-table-e3-hq", 0x432c513f4c7e50b7ull },
        { "44100/switch-slot-tour", 0xc33be5385a27f3c0ull },
        { "44100/switch-core-storm", 0x81344c4dc1f521fbull },
        { "44100/switch-modular-mixed", 0xdf3f82be068bab5aull },
        { "48000/switch-slot-tour", 0x7b30e0d48705cdb7ull },
        { "48000/switch-core-storm", 0xb943148275ebec6bull },
        { "48000/switch-modular-mixed", 0xb2f3bb01d59d72deull },
        { "44100/sweep-slot-e0-nq", 0x5918d81dfced8689ull },
        { "44100/sweep-slot-e2-hq", 0x2509c6f6702d4f3full },
        { "44100/sweep-core-4", 0xd37d43dc3a58d5f0ull },
        { "44100/sweep-core-5", 0x2509c6f6702d4f3full },
        { "44100/sweep-core-11", 0xfc933e66ba80d099ull },
        { "44100/sweep-core-16", 0x316232d4d57c7cedull },
        { "48000/sweep-slot-e0-nq", 0x215adf0d451fbc9aull },
        { "48000/sweep-slot-e2-hq", 0x29b6b54a069efee7ull },
        { "48000/sweep-core-4", 0x14734bf691378fb3ull },
        { "48000/sweep-core-5", 0x29b6b54a069efee7ull },
        { "48000/sweep-core-11", 0xcfe0c9c996923c19ull },
        { "48000/sweep-core-16", 0x7c90b70ac7be5be3ull },
        { "44100/tuned-core-0", 0x2074cddaa377d792ull },
        { "44100/tuned-core-4", 0x8dd244aba1101411ull },
        { "44100/tuned-core-5", 0xa21ff420483aa0f3ull },
        { "44100/tuned-core-10", 0x3914d52c9c8ce0e3ull },
        { "44100/tuned-core-12", 0xe35157697d50ae5dull },
        { "44100/tuned-core-13", 0x42dead1a54c2f6b9ull },
        { "44100/mono-slot-e1-hq", 0x851ffd16737b97eeull },
        { "44100/mono-core-4", 0xefd1f0493be31b38ull },
        { "48000/tuned-core-0", 0x102dda74442954a2ull },
        { "48000/tuned-core-4", 0x4dc6dfa43f235008ull },
        { "48000/tuned-core-5", 0xce12a65e3a97dedeull },
        { "48000/tuned-core-10", 0x5d8b9c98f78fe89full },
        { "48000/tuned-core-12", 0xd34454e6ab651adeull },
        { "48000/tuned-core-13", 0xc279d57a33dfab3aull },
        { "48000/mono-slot-e1-hq", 0x3c867436f4ff922dull },
        { "48000/mono-core-4", 0x98f00df74df851bcull },
    };
    return table;
}

const char* env (const char* name)
{
    const char* v = std::getenv (name);
    return v != nullptr && *v != 0 ? v : nullptr;
}

void writeRaw (const std::string& path, const dsptest::Buffer& b)
{
    if (FILE* f = std::fopen (path.c_str(), "wb"))
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            std::fwrite (b.getReadPointer (ch), sizeof (float), (size_t) b.getNumSamples(), f);
        std::fclose (f);
    }
}

std::vector<float> readRaw (const std::string& path)
{
    std::vector<float> data;
    if (FILE* f = std::fopen (path.c_str(), "rb"))
    {
        float chunk[1024];
        size_t n = 0;
        while ((n = std::fread (chunk, sizeof (float), 1024, f)) > 0)
            data.insert (data.end(), chunk, chunk + n);
        std::fclose (f);
    }
    return data;
}

constexpr double maxRmsDifferenceDb = -90.0;  // against the reference render's RMS
constexpr double maxPeakDifferenceDbfs = -80.0;

struct Difference
{
    double rmsDb = -400.0;   // RMS of the difference over the reference's RMS
    double peakDbfs = -400.0; // largest single difference
};

double toDb (double ratio) { return ratio > 0.0 ? 20.0 * std::log10 (ratio) : -400.0; }

/** How far b lies from a reference laid out channel after channel. */
Difference differenceFrom (const float* ref, size_t refSize, const dsptest::Buffer& b)
{
    EXPECT_EQ (refSize, (size_t) (b.getNumChannels() * b.getNumSamples()));
    double refSquares = 0.0, diffSquares = 0.0, worst = 0.0;
    size_t n = 0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i, ++n)
        {
            if (n >= refSize)
                return { 0.0, 0.0 };
            const double r = ref[n], d = (double) b.getSample (ch, i) - r;
            refSquares += r * r;
            diffSquares += d * d;
            worst = std::max (worst, std::abs (d));
        }
    return { refSquares > 0.0 ? toDb (std::sqrt (diffSquares / refSquares)) : (diffSquares > 0.0 ? 0.0 : -400.0), toDb (worst) };
}

std::vector<float> channelAfterChannel (const dsptest::Buffer& b)
{
    std::vector<float> v;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        v.insert (v.end(), b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples());
    return v;
}

void expectWithinBounds (const std::string& key, const Difference& d)
{
    EXPECT_LE (d.rmsDb, maxRmsDifferenceDb) << key << ": the fast forms moved the render by " << d.rmsDb << " dB RMS";
    EXPECT_LE (d.peakDbfs, maxPeakDifferenceDbfs) << key << ": the largest difference is " << d.peakDbfs << " dBFS";
}

void checkGoldens (const std::vector<Scenario>& scenarios)
{
    const bool print = env ("MARIVOLUTE_PRINT_GOLDENS") != nullptr;
    const char* dumpDir = env ("MARIVOLUTE_GOLDEN_DUMP_DIR");
    const bool dumpExact = env ("MARIVOLUTE_GOLDEN_DUMP_EXACT") != nullptr;
    const char* compareDir = env ("MARIVOLUTE_GOLDEN_COMPARE_DIR");

    for (double rate : { 44100.0, 48000.0 })
        for (const auto& s : scenarios)
        {
            const std::string key = std::to_string ((int) rate) + "/" + s.name;
            const std::string fileName = std::to_string ((int) rate) + "-" + s.name + ".f32";
            const auto out = renderScenario (s, rate);
            ASSERT_TRUE (dsptest::allFinite (out)) << key;
            EXPECT_GT (dsptest::peak (out, 0), 0.05) << key << ": the engine is silent";
            if (dumpDir != nullptr && ! dumpExact)
                writeRaw (std::string (dumpDir) + "/" + fileName, out);

            if (compareDir != nullptr)
            {
                const auto ref = readRaw (std::string (compareDir) + "/" + fileName);
                ASSERT_FALSE (ref.empty()) << key << ": no reference render in " << compareDir;
                const auto d = differenceFrom (ref.data(), ref.size(), out);
                if (print)
                    std::printf ("%-32s %8.1f dB RMS %8.1f dBFS peak\n", key.c_str(), d.rmsDb, d.peakDbfs);
                expectWithinBounds (key, d);
                continue;
            }

            dsptest::Buffer exact (1, 1);
            {
                const fastmath::ScopedExactForms exactForms;
                exact = renderScenario (s, rate);
            }
            if (dumpDir != nullptr && dumpExact)
                writeRaw (std::string (dumpDir) + "/" + fileName, exact);
            const uint64_t h = hashRender (exact);
            const auto exactSamples = channelAfterChannel (exact);
            const auto d = differenceFrom (exactSamples.data(), exactSamples.size(), out);
            if (print)
                std::printf ("        { \"%s\", 0x%016llxull }, // fast form %.1f dB RMS, %.1f dBFS peak\n",
                             key.c_str(), (unsigned long long) h, d.rmsDb, d.peakDbfs);
            expectWithinBounds (key, d);

            const auto& table = goldenHashes();
            const auto it = table.find (key);
            if (it == table.end())
            {
                ADD_FAILURE() << key << ": no golden hash; this render hashes to 0x" << std::hex << h;
                continue;
            }
            EXPECT_EQ (it->second, h) << key << ": the exact render changed (peak " << dsptest::peak (exact, 0) << ")";
        }
}
} // namespace

TEST (DspGoldenRenders, EveryDefaultSlot) { checkGoldens (slotScenarios()); }
TEST (DspGoldenRenders, EveryCoreByModularAssignment) { checkGoldens (coreScenarios()); }
TEST (DspGoldenRenders, CoreAndSlotSwitches) { checkGoldens (switchScenarios()); }
TEST (DspGoldenRenders, ParameterSweeps) { checkGoldens (sweepScenarios()); }
TEST (DspGoldenRenders, ChangedTuningAndMono) { checkGoldens (otherScenarios()); }

TEST (DspGoldenRenders, RepeatedRenderIsIdentical)
{
    // A fresh engine must render the same bits twice in one process (no state
    // left over in statics, no uninitialised memory); otherwise the hashes above
    // could not hold.
    for (const auto& s : switchScenarios())
        EXPECT_EQ (hashRender (renderScenario (s, 48000.0)), hashRender (renderScenario (s, 48000.0))) << s.name;
}
