/*
 * Colours a block in place with one of two tone filters, green (a one-pole low-pass) or blue (a
 * high-pass, a low-pass and a presence filter in series), and separately saturates it. prepare
 * sizes the per-slot states, after which processColour clamps its settings, turns the colour into
 * a strength G, and blends the filtered signal with the input. While the colour is held, the
 * coefficients are kept under a key and the filter runs either as one BlockFilter or sample by
 * sample; while it moves, they follow it from sample to sample. The slots' memories change roles
 * through startPending and promote, so one signal's filters carry on while another's start from
 * silence.
 */
#include "ColourStages.h"
#include "Saturation.h"
#include "../FastMath.h"

#include <cmath>
#include <limits>

// Clears the memories and marks what was worked out as stale. The BlockFilter designs and their
// own keys are left as they are: they depend on coefficients alone, not on the signal, so a design
// whose key still matches stays good.
void ColourStages::State::reset (int numChannels)
{
    const auto n = (size_t) std::max (0, numChannels);
    greenLow.assign (n, 0.0f);
    blueHighIntegrator.assign (n, 0.0f);
    blueLow.assign (n, 0.0f);
    presence.assign (n, std::array<float, 4> { 0.0f, 0.0f, 0.0f, 0.0f });
    blueFast.assign (n, std::array<float, 4> { 0.0f, 0.0f, 0.0f, 0.0f });
    blueFastLive = false;
    carries.assign (n, BlockFilter::Carry {});
    heldKey.fill (std::numeric_limits<float>::quiet_NaN()); // matches no key
    // With b0 at one and the rest at zero the presence filter passes its input through until
    // setColour designs it.
    b0 = 1.0f;
    b1 = b2 = a1 = a2 = 0.0f;
    // These lie outside what setColour can produce (frequency at least 20, Q at least 0.1, gain at
    // least 0), so its tolerance test fails against them and the first audible colour forces a
    // design.
    cachedFreq = -1.0f;
    cachedQ = -1.0f;
    cachedGainDb = -1000.0f;
}

void ColourStages::prepare (double sr, int numChannels)
{
    sampleRate = sr;
    for (auto& s : states)
        s.reset (numChannels);
}

// Takes the channel count from the first slot and gives it to the others, which relies on prepare
// having sized them alike.
void ColourStages::reset() noexcept
{
    const int numChannels = states[0].numChannels();
    for (auto& s : states)
        s.reset (numChannels);
}

void ColourStages::startPending() noexcept
{
    states[pendingSlot].reset (states[pendingSlot].numChannels());
}

// Rotates the three slots without copying signal memory by hand: with (previous, active, pending)
// holding (P, A, N), the first swap gives (A, P, N) and the second (A, N, P). P is then cleared
// and becomes the new pending slot. Swapping in the other order would put N in the previous slot.
void ColourStages::promote() noexcept
{
    std::swap (states[previousSlot], states[activeSlot]);
    std::swap (states[activeSlot], states[pendingSlot]);
    states[pendingSlot].reset (states[activeSlot].numChannels());
}

// Moves the blue filters' memory between the sample-by-sample layout and the one blueForm runs on,
// and does nothing if the wanted one is already live. It must run before the presence coefficients
// are redesigned, because the sums mean the same as the remembered samples under the coefficients
// that produced them.
void ColourStages::useBlueMemory (State& state, int numChannels, bool fast) noexcept
{
    if (state.blueFastLive == fast)
        return;
    state.blueFastLive = fast;
    // The direct form remembers the presence filter's last two inputs and
    // outputs, the transposed form two sums of them: either gives the other
    // with the coefficients as they stand.
    const float b1 = state.b1, b2 = state.b2, a1 = state.a1, a2 = state.a2;
    for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
    {
        auto& p = state.presence[ch];
        auto& f = state.blueFast[ch];
        if (fast)
        {
            // The order here is the state order of the fourth-order design: integrator, low-pass,
            // then the two sums. The first sum is what past samples add to the next output; the
            // second is the part of it that waits one sample longer.
            f = { state.blueHighIntegrator[ch], state.blueLow[ch], b1 * p[0] + b2 * p[1] - a1 * p[2] - a2 * p[3], b2 * p[0] - a2 * p[2] };
            continue;
        }
        state.blueHighIntegrator[ch] = f[0];
        state.blueLow[ch] = f[1];
        // Two sums cannot fix four remembered samples, so both inputs are taken to be the
        // low-pass's last output. The two outputs are then solved from the sums, f[3] giving p[2]
        // and then f[2] giving p[3], so the next outputs come out as the sums would have made
        // them.
        p[0] = p[1] = f[1];
        if (std::abs (a2) > 1.0e-6f)
        {
            p[2] = (b2 * p[0] - f[3]) / a2;
            p[3] = (b1 * p[0] + b2 * p[1] - a1 * p[2] - f[2]) / a2;
        }
        else
        {
            // Dividing by an a2 this close to zero would give huge values, so the remembered
            // outputs restart from zero.
            p[2] = p[3] = 0.0f;
        }
    }
}

//==============================================================================
namespace
{
/** True when a per-sample control buffer holds one value (or is absent). */
bool isConstant (const float* values, int n) noexcept
{
    if (values == nullptr)
        return true;
    bool same = true;
    // Starts at one, so a buffer of one sample counts as constant and an empty one is not read.
    for (int i = 1; i < n; ++i)
        same &= values[i] == values[0];
    return same;
}
} // namespace

// Runs the colour stage for one slot, with green winning if the core has both flags. Channels
// beyond those the slot has memory for are left as they are. A call with neither flag, no samples
// or no channels returns before the sample grid is touched.
void ColourStages::processColour (const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const bool green = info.has (greenColour);
    const bool blue = ! green && info.has (blueColour);
    if (! green && ! blue)
        return;

    const int n = (int) block.getNumSamples();
    auto& state = states[(size_t) slot];
    const int numChannels = std::min ((int) block.getNumChannels(), state.numChannels());
    if (n <= 0 || numChannels <= 0)
        return;

    const float* colour = context.colourBuffer (n);
    const float fixedColour = juce::jlimit (0.0f, 1.0f, context.subBlockColour);
    const float fs = (float) sampleRate;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // The form follows the whole step's colour, so every call of a step runs
    // the same one wherever the host cut it.
    const bool colourHeld = colour == nullptr || (context.stepLength > 0 ? context.colourHeldOverStep : isConstant (colour, n));

    // Whatever runs these samples, the fast form's groups stay on the slot's
    // own sample count.
    struct MovesTheGrid
    {
        State& state;
        int n;
        // Set once the BlockFilter has run, because its run moves the carries itself and a skip on
        // top would count the samples twice.
        bool byFastForm = false;
        // Being a destructor, this covers each return below, including those that leave the signal
        // dry. A carry at 5 that skips 6 samples lands on (5 + 6) & 7 = 3, with its open group
        // closed.
        ~MovesTheGrid()
        {
            if (! byFastForm)
                for (auto& c : state.carries)
                    c.skip (n);
        }
    } grid { state, n };

    if (green)
    {
        const float exponent = std::max (context.derivedValue (EngineInternals::greenBloomExponent), 0.1f);
        // The upper cutoff is settled first because it bounds the lower one: settings of 10 for
        // the maximum and 50 for the minimum give 20 for both, so the range cannot turn over.
        const float hi = std::max (context.derivedValue (EngineInternals::greenBloomCutoffMaxHz), 20.0f);
        const float lo = juce::jlimit (20.0f, hi, context.derivedValue (EngineInternals::greenBloomCutoffMinHz));
        const float blend = juce::jlimit (0.0f, 1.0f, context.derivedValue (EngineInternals::greenBloomWetBlend));
        const float gain = std::max (context.derivedValue (EngineInternals::greenBloomGain), 0.0f);

        // Colour held over the step (the usual case): one set of
        // coefficients, and two channels' one-poles side by side.
        if (colourHeld)
        {
            const float xc = colour != nullptr ? colour[0] : fixedColour;
            // Green and blue share heldKey and held. The zeros stand where blue's key has
            // frequencies of at least 20, so one colour's key cannot pass for the other's and hand
            // over the wrong coefficients.
            const std::array<float, 12> heldAs { xc, exponent, lo, hi, fs, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
            if (heldAs != state.heldKey)
            {
                state.heldKey = heldAs;
                state.held[0] = std::pow (juce::jlimit (0.0f, 1.0f, xc), exponent);
                // The cutoff slides from lo to hi with G. Colour 0.5 with exponent 2 gives G =
                // 0.25; between 1000 and 5000 Hz that is 2000 Hz, and at 48000 Hz the coefficient
                // is about 0.77.
                state.held[1] = std::exp (-twoPi * (lo + (hi - lo) * state.held[0]) / fs);
            }
            const float G = state.held[0];
            // Below this strength the block stays exactly as it came and the one-pole's memory
            // stands still. Written as a negated test, it also catches a NaN.
            if (! (G > 1.0e-4f))
                return;
            const float a = state.held[1];
            const float wet = blend * G, makeUp = 1.0f + gain * G, dry = 1.0f - a;
            if (! fastmath::useExactForms())
            {
                // The one-pole's state is the filter's: y' = a y + dry x,
                // out = makeUp ((1 - wet) x + wet y').
                const std::array<float, 4> key { a, wet, makeUp, dry };
                if (state.greenForm.getOrder() != 1 || key != state.greenKey)
                {
                    state.greenKey = key;
                    const double ad = a, wd = wet, md = makeUp, dd = dry;
                    // Putting y' into the output gives the state's weight makeUp wet a and the
                    // input's makeUp (1 - wet + wet dry). With a = 0.75, wet = 0.5 and makeUp = 1
                    // these are 0.375 and 0.625; a first input of 1 from silence gives y' = 0.25,
                    // and 1 + 0.5 (0.25 - 1) is also 0.625.
                    state.greenForm.setDesign (1, { { { ad, 0.0, 0.0, 0.0 } } }, { dd, 0.0, 0.0, 0.0 }, { md * wd * ad, 0.0, 0.0, 0.0 },
                                               md * (1.0 - wd + wd * dd));
                }
                if (state.carries.size() < (size_t) numChannels)
                    return;
                int ch = 0;
                // Channels go in pairs and an odd one is left for the loop below: of three, 0 and
                // 1 run together and 2 alone.
                for (; ch + 1 < numChannels; ch += 2)
                    state.greenForm.run (block.getChannelPointer ((size_t) ch), block.getChannelPointer ((size_t) ch + 1), &state.greenLow[(size_t) ch],
                                         &state.greenLow[(size_t) ch + 1], state.carries[(size_t) ch], state.carries[(size_t) ch + 1], n);
                for (; ch < numChannels; ++ch)
                    state.greenForm.run (block.getChannelPointer ((size_t) ch), &state.greenLow[(size_t) ch], state.carries[(size_t) ch], n);
                grid.byFastForm = true;
                return;
            }
            int ch = 0;
            for (; ch + 1 < numChannels; ch += 2)
            {
                float* xa = block.getChannelPointer ((size_t) ch);
                float* xb = block.getChannelPointer ((size_t) ch + 1);
                float ya = state.greenLow[(size_t) ch], yb = state.greenLow[(size_t) ch + 1];
                for (int i = 0; i < n; ++i)
                {
                    const float ia = xa[i], ib = xb[i];
                    // The low-pass is updated before the blend, so the output uses this sample's
                    // y; the design above assumes the same order.
                    ya = dry * ia + a * ya;
                    yb = dry * ib + a * yb;
                    xa[i] = (ia + wet * (ya - ia)) * makeUp;
                    xb[i] = (ib + wet * (yb - ib)) * makeUp;
                }
                state.greenLow[(size_t) ch] = ya;
                state.greenLow[(size_t) ch + 1] = yb;
            }
            for (; ch < numChannels; ++ch)
            {
                float* x = block.getChannelPointer ((size_t) ch);
                float y = state.greenLow[(size_t) ch];
                for (int i = 0; i < n; ++i)
                {
                    const float in = x[i];
                    y = dry * in + a * y;
                    x[i] = (in + wet * (y - in)) * makeUp;
                }
                state.greenLow[(size_t) ch] = y;
            }
            return;
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            float y = state.greenLow[(size_t) ch];
            // No clamped colour gives a lastColour of -1, so the first sample works out G and a,
            // and later ones do so again when the colour changes. Both are local, so held still
            // agrees with its key after a moving step.
            float lastColour = -1.0f, G = 0.0f, a = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                const float xc = colour != nullptr ? colour[i] : fixedColour;
                if (xc != lastColour)
                {
                    lastColour = xc;
                    G = std::pow (juce::jlimit (0.0f, 1.0f, xc), exponent);
                    a = std::exp (-twoPi * (lo + (hi - lo) * G) / fs);
                }
                // The sample stays dry and y keeps its value, so the filter resumes from there
                // when the colour returns.
                if (! (G > 1.0e-4f))
                    continue;
                const float in = x[i];
                y = (1.0f - a) * in + a * y;
                x[i] = (in + blend * G * (y - in)) * (1.0f + gain * G);
            }
            state.greenLow[(size_t) ch] = y;
        }
        return;
    }

    const float exponent = std::max (context.derivedValue (EngineInternals::blueFocusExponent), 0.1f);
    const float hpLo = std::max (context.derivedValue (EngineInternals::blueFocusHpMinHz), 20.0f);
    // For each pair of limits, one end is clamped against the other, so interpolating by G stays
    // inside an ordered range.
    const float hpHi = std::max (context.derivedValue (EngineInternals::blueFocusHpMaxHz), hpLo);
    const float lpHi = std::max (context.derivedValue (EngineInternals::blueFocusLpMaxHz), 20.0f);
    const float lpLo = juce::jlimit (20.0f, lpHi, context.derivedValue (EngineInternals::blueFocusLpMinHz));
    const float pfLo = std::max (context.derivedValue (EngineInternals::bluePresenceFreqMinHz), 20.0f);
    const float pfHi = std::max (context.derivedValue (EngineInternals::bluePresenceFreqMaxHz), pfLo);
    const float qLo = std::max (context.derivedValue (EngineInternals::bluePresenceQMin), 0.1f);
    const float qHi = std::max (context.derivedValue (EngineInternals::bluePresenceQMax), qLo);
    const float gainMax = std::max (context.derivedValue (EngineInternals::bluePresenceGainMaxDb), 0.0f);
    const float blend = juce::jlimit (0.0f, 1.0f, context.derivedValue (EngineInternals::blueFocusWetBlend));
    const float outGain = std::max (context.derivedValue (EngineInternals::blueFocusOutputGain), 0.0f);

    // The blend leaves (1 - blend G) of what the high-pass takes away; a
    // core taking a share s of that cut in dB keeps (1 - blend G)^s, which
    // the high-pass reaches by subtracting k of its integrator.
    const float cutShare = juce::jlimit (0.0f, 1.0f, info.focusLowCutShare);
    const auto lowCutFor = [cutShare, blend, &memo = state.lowCutMemo] (float g) noexcept
    {
        // Solves 1 - wet k = (1 - wet)^share for k. With wet = 0.75 and a share of 0.5, k = (1 -
        // 0.5) / 0.75, about 0.667, which leaves 0.5 of the lows: half the cut in dB of the full
        // 0.25. A full share needs k = 1, and a wet near zero would make the division meaningless.
        const float wet = blend * g;
        if (cutShare == 1.0f || ! (wet > 1.0e-6f))
            return 1.0f;
        // The memo lives in the slot's state and holds the last pair, so a held colour costs no
        // pow on later calls.
        if (memo[0] != wet || memo[1] != cutShare)
            memo = { wet, cutShare, (1.0f - std::pow (1.0f - wet, cutShare)) / wet };
        return memo[2];
    };

    float lastColour = -1.0f, G = 0.0f, aH = 0.0f, aL = 0.0f, lowCut = 1.0f;
    // Sets the one-poles in locals but the presence coefficients in the slot's state, where they
    // outlast the call and serve every channel.
    const auto setColour = [&] (float xc) noexcept
    {
        lastColour = xc;
        G = std::pow (juce::jlimit (0.0f, 1.0f, xc), exponent);
        // The band narrows as G rises: the high-pass corner climbs from hpLo to hpHi while the
        // low-pass falls from lpHi to lpLo. At G = 0.25, ranges of 100 to 500 Hz and 16000 down to
        // 8000 Hz give 200 and 14000 Hz.
        aH = std::exp (-twoPi * (hpLo + (hpHi - hpLo) * G) / fs);
        aL = std::exp (-twoPi * (lpHi + (lpLo - lpHi) * G) / fs);
        lowCut = lowCutFor (G);

        const float f = pfLo + (pfHi - pfLo) * G;
        const float Q = qLo + (qHi - qLo) * G;
        const float g = gainMax * G;
        // The comparison is with the last design, not the last sample, so a slow drift adds up
        // until it passes a tolerance and cannot slip by. The sample rate is not compared;
        // prepare's reset makes the cached values stale instead.
        if (G > 1.0e-4f && (std::abs (f - state.cachedFreq) > 1.0f || std::abs (Q - state.cachedQ) > 0.005f || std::abs (g - state.cachedGainDb) > 0.02f))
        {
            // A is the square root of the peak's gain, as b0 multiplies by it and a0 divides by
            // it: 12 dB gives A of about 2 and a peak of about 4. At 0 dB A is 1, the b and a
            // coefficients match and the filter changes nothing.
            const float A = std::pow (10.0f, g / 40.0f);
            const float w = twoPi * f / fs;
            const float alpha = std::sin (w) / (2.0f * std::max (Q, 0.1f));
            const float a0 = 1.0f + alpha / A;
            state.b0 = (1.0f + alpha * A) / a0;
            state.b1 = state.a1 = -2.0f * std::cos (w) / a0;
            state.b2 = (1.0f - alpha * A) / a0;
            state.a2 = (1.0f - alpha / A) / a0;
            state.cachedFreq = f;
            state.cachedQ = Q;
            state.cachedGainDb = g;
        }
    };

    // While the colour moves, the presence filter's coefficients change from
    // sample to sample, and a transposed form's sums carry the old ones into
    // the new: only the direct form's memory of inputs and outputs follows
    // them as the exact form does, so a moving step runs that form in both.
    const bool fast = ! fastmath::useExactForms() && colourHeld;
    // Comes before any setColour, while the coefficients are still those the memory was made with.
    useBlueMemory (state, numChannels, fast);

    // Colour held over the step (the usual case): one set of
    // coefficients, each channel's filters with their state in registers, and
    // two channels side by side so their recursions overlap (the channels do
    // not interact).
    if (colourHeld)
    {
        // The same colour and settings as last time give the same G, the
        // same one-poles and the presence filter already designed for them.
        const float xc = colour != nullptr ? colour[0] : fixedColour;
        const std::array<float, 12> heldAs { xc, exponent, hpLo, hpHi, lpLo, lpHi, pfLo, pfHi, qLo, qHi, gainMax, fs };
        // The blend, output gain and cut share are not in this key, because wet, makeUp and lowCut
        // are worked out from them on every call.
        if (heldAs != state.heldKey)
        {
            setColour (xc);
            state.heldKey = heldAs;
            state.held = { G, aH, aL };
        }
        G = state.held[0];
        aH = state.held[1];
        aL = state.held[2];
        if (! (G > 1.0e-4f))
            return;
        // Needed even after a key match: setColour did not run then, and lowCut would still be its
        // starting 1.
        lowCut = lowCutFor (G);
        const float b0 = state.b0, b1 = state.b1, b2 = state.b2, a1 = state.a1, a2 = state.a2;
        const float dryH = 1.0f - aH, dryL = 1.0f - aL, wet = blend * G, makeUp = 1.0f + outGain * G;
        if (fast)
        {
            // The three filters as one of fourth order on (integrator,
            // low-pass, the presence filter's two transposed states).
            const std::array<float, 10> key { aH, aL, b0, b1, b2, a1, a2, wet, makeUp, lowCut };
            if (state.blueForm.getOrder() != 4 || key != state.blueKey)
            {
                state.blueKey = key;
                const double ah = aH, al = aL, dh = dryH, dl = dryL, w = wet, m = makeUp, k = lowCut;
                // With y = b0 l' + s1, the sums go on as s1' = b1 l' - a1 y + s2 and s2' = b2 l' -
                // a2 y. Putting y in leaves c1 and c2 as the weights of l' and -a1 and -a2 as
                // those of s1.
                const double p0 = b0, c1 = (double) b1 - p0 * a1, c2 = (double) b2 - p0 * a2;
                // l' = lh h + al l + lu x, the presence filter's input.
                const double lh = -k * dl * ah, lu = dl * (1.0 - k * dh);
                // Rows follow the order of blueFast. The last output weight is zero because the
                // second sum reaches the output through the first, one sample later.
                state.blueForm.setDesign (4,
                                          { { { ah, 0.0, 0.0, 0.0 },
                                              { lh, al, 0.0, 0.0 },
                                              { c1 * lh, c1 * al, -(double) a1, 1.0 },
                                              { c2 * lh, c2 * al, -(double) a2, 0.0 } } },
                                          { dh, lu, c1 * lu, c2 * lu },
                                          { m * w * p0 * lh, m * w * p0 * al, m * w, 0.0 },
                                          m * ((1.0 - w) + w * p0 * lu));
            }
            if (state.carries.size() < (size_t) numChannels)
                return;
            int ch = 0;
            for (; ch + 1 < numChannels; ch += 2)
                state.blueForm.run (block.getChannelPointer ((size_t) ch), block.getChannelPointer ((size_t) ch + 1), state.blueFast[(size_t) ch].data(),
                                    state.blueFast[(size_t) ch + 1].data(), state.carries[(size_t) ch], state.carries[(size_t) ch + 1], n);
            for (; ch < numChannels; ++ch)
                state.blueForm.run (block.getChannelPointer ((size_t) ch), state.blueFast[(size_t) ch].data(), state.carries[(size_t) ch], n);
            grid.byFastForm = true;
            return;
        }
        struct Filters
        {
            // The integrator, the low-pass, the presence filter's last two inputs (newest first)
            // and its last two outputs (newest first).
            float h, l, p0, p1, p2, p3;
        };
        const auto load = [&state] (int ch) noexcept
        {
            const auto& p = state.presence[(size_t) ch];
            return Filters { state.blueHighIntegrator[(size_t) ch], state.blueLow[(size_t) ch], p[0], p[1], p[2], p[3] };
        };
        const auto store = [&state] (int ch, const Filters& f) noexcept
        {
            state.blueHighIntegrator[(size_t) ch] = f.h;
            state.blueLow[(size_t) ch] = f.l;
            state.presence[(size_t) ch] = { f.p0, f.p1, f.p2, f.p3 };
        };
        // The order matters: the low-pass takes the integrator just updated, and the presence
        // filter the low-pass just updated. blueForm's matrices are built on the same order.
        const auto step = [=] (float in, Filters& f) noexcept
        {
            f.h = dryH * in + aH * f.h;
            f.l = dryL * (in - lowCut * f.h) + aL * f.l;
            const float out = b0 * f.l + b1 * f.p0 + b2 * f.p1 - a1 * f.p2 - a2 * f.p3;
            // The older value moves before the newer overwrites it; the other way round both would
            // hold the same sample.
            f.p1 = f.p0;
            f.p0 = f.l;
            f.p3 = f.p2;
            f.p2 = out;
            return (in + wet * (out - in)) * makeUp;
        };
        int ch = 0;
        for (; ch + 1 < numChannels; ch += 2)
        {
            float* xa = block.getChannelPointer ((size_t) ch);
            float* xb = block.getChannelPointer ((size_t) ch + 1);
            Filters fa = load (ch), fb = load (ch + 1);
            for (int i = 0; i < n; ++i)
            {
                xa[i] = step (xa[i], fa);
                xb[i] = step (xb[i], fb);
            }
            // The loop worked on local copies, so without this write the next call would resume
            // from old memory.
            store (ch, fa);
            store (ch + 1, fb);
        }
        for (; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            Filters f = load (ch);
            for (int i = 0; i < n; ++i)
                x[i] = step (x[i], f);
            store (ch, f);
        }
        return;
    }

    // The presence filter follows the moving colour: what was held is gone.
    state.heldKey.fill (std::numeric_limits<float>::quiet_NaN());
    // Samples are the outer loop because the channels share the presence coefficients in the
    // state: each sample's set must serve all of them before the next colour replaces it. The key
    // was cleared for the same reason, as a later held step could otherwise match it and run with
    // coefficients left by the movement.
    for (int i = 0; i < n; ++i)
    {
        const float xc = colour != nullptr ? colour[i] : fixedColour;
        if (xc != lastColour)
            setColour (xc);
        // Skipped samples stay dry, and the filters' memories wait unchanged for the next audible
        // colour.
        if (! (G > 1.0e-4f))
            continue;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            const float in = x[i];
            float& h = state.blueHighIntegrator[(size_t) ch];
            float& l = state.blueLow[(size_t) ch];
            auto& p = state.presence[(size_t) ch];
            h = (1.0f - aH) * in + aH * h;
            l = (1.0f - aL) * (in - lowCut * h) + aL * l;
            const float out = state.b0 * l + state.b1 * p[0] + state.b2 * p[1] - state.a1 * p[2] - state.a2 * p[3];
            p[1] = p[0];
            p[0] = l;
            p[3] = p[2];
            p[2] = out;
            x[i] = (in + blend * G * (out - in)) * (1.0f + outGain * G);
        }
    }
}

// Keeps no memory from call to call, so it needs no slot and covers every channel of the block,
// not just those with filter state.
void ColourStages::saturate (const ChorusCoreInfo& info, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! info.has (saturation))
        return;
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    const float* colour = context.colourBuffer (n);
    const float fixedColour = juce::jlimit (0.0f, 1.0f, context.subBlockColour);
    const float drive = context.derivedValue (EngineInternals::saturationDriveScale);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        // Receives both the colour buffer, which may be null, and the clamped fixed value that
        // stands in for it.
        saturateSamples (coresupport::widestLoops(), x, colour, fixedColour, drive, n);
    }
}
