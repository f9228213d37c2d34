/*
 * Filters audio blocks in place with second-order sections whose channels share one coefficient
 * object, and glides that object to a new design over 20 ms. BiquadBank::process() unpacks the
 * coefficients through taps() and picks one of four loops: double precision, block form, or the
 * short or direct sample loop. The three float loops work on the same state, so the choice may
 * change between calls. While its counter runs, RampedBiquad rewrites the shared coefficients
 * before each sample and steps the bank through processSample(), then hands the rest of the block
 * to the bank. prepare() must come first, since it supplies the coefficients and sizes the state.
 */
#include "Biquad.h"

#include "../DspMath.h"
#include "../FastMath.h"

#include <cmath>

// Holds a reference to the caller's coefficient object, so later writes to that object reach the
// filter without another call. Both state sets are sized whichever precision is in use, which lets
// setPrecise() switch without allocating. A negative channel count is taken as 0.
void BiquadBank::prepare (BiquadCoefficients::Ptr coefs, int numChannels)
{
    coefficients = coefs;
    state.assign ((size_t) std::max (0, numChannels), std::array<float, 2> { 0.0f, 0.0f });
    preciseState.assign ((size_t) std::max (0, numChannels), std::array<double, 2> { 0.0, 0.0 });
    carries.assign ((size_t) std::max (0, numChannels), BlockFilter::Carry {});
}

// Clears the float and the double state whichever one is running, and puts every channel back to
// the start of a group.
void BiquadBank::reset() noexcept
{
    for (auto& s : state)
        s = { 0.0f, 0.0f };
    for (auto& s : preciseState)
        s = { 0.0, 0.0 };
    for (auto& c : carries)
        c.reset();
}

void BiquadBank::setPrecise (bool runPrecise, float snapStateBelow) noexcept
{
    // Set before the early return, so a new threshold takes effect even when the precision stays
    // the same.
    snapBelow = snapStateBelow;
    if (runPrecise == precise)
        return;
    precise = runPrecise;
    const size_t n = std::min (state.size(), preciseState.size());
    for (size_t ch = 0; ch < n; ++ch)
        for (size_t k = 0; k < 2; ++k)
        {
            // The set being switched to still holds values from its last use, so it is overwritten
            // from the one that was running. Going to double is exact; going back to float rounds.
            if (precise)
                preciseState[ch][k] = state[ch][k];
            else
                state[ch][k] = (float) preciseState[ch][k];
        }
}

// Works from the coefficient object at each call, so a design written there since the last block
// is picked up. On false, t keeps the values it came with. Example of the form choice: a1 = -1.0,
// a2 = 0.5 sum with 1 to 0.5 and may take the short form, while a1 = -1.99, a2 = 0.9901 leave
// about 0.0001 and take the direct one.
bool BiquadBank::taps (BiquadTaps& t) const noexcept
{
    if (coefficients == nullptr || coefficients->coefficients.size() < 5)
        return false;
    const float* c = coefficients->coefficients.getRawDataPointer();
    t.b0 = c[0];
    t.b1 = c[1];
    t.b2 = c[2];
    t.a1 = c[3];
    t.a2 = c[4];
    // Away from z = 1 (1 + a1 + a2 is the denominator at DC) rounding
    // differences are not amplified much by the recursion, and the shorter
    // form stays within about 3e-6 of the direct one (checked up to Q 50).
    t.shortChain = allowShortChain && 1.0f + t.a1 + t.a2 >= 0.1f;
    // Formed in double: they cancel.
    t.c1 = (float) ((double) t.b1 - (double) t.b0 * t.a1);
    t.c2 = (float) ((double) t.b2 - (double) t.b0 * t.a2);
    return true;
}

void BiquadBank::process (const juce::dsp::AudioBlock<float>& block, bool snapAfter) noexcept
{
    BiquadTaps t;
    if (! taps (t))
        return;
    // Precision is tested first because a precise bank keeps its history in preciseState; the
    // float loops below would run on stale state.
    if (precise)
        runPrecise (block, t, snapAfter);
    else if (t.shortChain && ! fastmath::useExactForms())
        runBlockForm (block, t, snapAfter);
    else if (t.shortChain)
        run<true> (block, t, snapAfter);
    else
        run<false> (block, t, snapAfter);
}

// The form is a template argument, so the choice is settled at compile time and costs nothing per
// sample.
template <bool ShortChain>
void BiquadBank::run (const juce::dsp::AudioBlock<float>& block, const BiquadTaps& t, bool snapAfter) noexcept
{
    const auto step = [&t] (float in, float& s1, float& s2) noexcept
    { return ShortChain ? t.shortForm (in, s1, s2) : t.direct (in, s1, s2); };
    const int n = (int) block.getNumSamples();
    const int numCh = std::min ((int) block.getNumChannels(), (int) state.size());

    int ch = 0;
    // With three channels, 0 and 1 run here and 2 runs alone below. The state sits in locals
    // during the loop and is stored back once at the end.
    for (; ch + 1 < numCh; ch += 2)
    {
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        float s1a = state[(size_t) ch][0], s2a = state[(size_t) ch][1];
        float s1b = state[(size_t) ch + 1][0], s2b = state[(size_t) ch + 1][1];
        for (int i = 0; i < n; ++i)
        {
            xa[i] = step (xa[i], s1a, s2a);
            xb[i] = step (xb[i], s1b, s2b);
        }
        if (snapAfter)
        {
            BiquadTaps::snap (s1a, snapBelow); BiquadTaps::snap (s2a, snapBelow); BiquadTaps::snap (s1b, snapBelow); BiquadTaps::snap (s2b, snapBelow);
        }
        state[(size_t) ch] = { s1a, s2a };
        state[(size_t) ch + 1] = { s1b, s2b };
    }
    for (; ch < numCh; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        float s1 = state[(size_t) ch][0], s2 = state[(size_t) ch][1];
        for (int i = 0; i < n; ++i)
            x[i] = step (x[i], s1, s2);
        if (snapAfter)
        {
            BiquadTaps::snap (s1, snapBelow); BiquadTaps::snap (s2, snapBelow);
        }
        state[(size_t) ch] = { s1, s2 };
    }
    // These loops do not use the groups, but the samples still count towards them, so a later
    // switch to the block form finds each channel at the right place.
    for (int c = 0; c < numCh; ++c)
        skipped (c, n);
}

void BiquadBank::runBlockForm (const juce::dsp::AudioBlock<float>& block, const BiquadTaps& t, bool snapAfter) noexcept
{
    // The short form's state (s1, s2) is the state-space one: y = s1 + b0 x,
    // s1' = -a1 s1 + s2 + c1 x, s2' = -a2 s1 + c2 x.
    // Compared as the coefficient object holds them (the same values as t's):
    // t was just written field by field, and reading it back as a vector
    // would wait for those stores.
    const float* c = coefficients->coefficients.getRawDataPointer();
    // The design is rebuilt when the taps differ from the last ones used. Comparing values catches
    // a ramp or setDesign() that wrote into the shared object in place, which an unchanged pointer
    // would not show.
    const std::array<float, 5> taps { c[0], c[1], c[2], c[3], c[4] };
    if (blockForm.getOrder() != 2 || taps != blockFormTaps)
    {
        blockFormTaps = taps;
        // A group begun with other taps is finished one sample at a time.
        for (auto& c : carries)
            c.skip (0);
        // The input weights are formed again in double instead of taken from t.c1 and t.c2, which
        // are already rounded to float, because setDesign() multiplies them by powers of the
        // matrix.
        const double b0 = t.b0, a1 = t.a1, a2 = t.a2;
        blockForm.setDesign (2, { { { -a1, 1.0, 0.0, 0.0 }, { -a2, 0.0, 0.0, 0.0 } } },
                             { (double) t.b1 - b0 * a1, (double) t.b2 - b0 * a2, 0.0, 0.0 }, { 1.0, 0.0, 0.0, 0.0 }, b0);
    }
    const int n = (int) block.getNumSamples();
    // The carries are indexed too, so their count also limits the channels.
    const int numCh = std::min ({ (int) block.getNumChannels(), (int) state.size(), (int) carries.size() });
    int ch = 0;
    for (; ch + 1 < numCh; ch += 2)
        blockForm.run (block.getChannelPointer ((size_t) ch), block.getChannelPointer ((size_t) ch + 1), state[(size_t) ch].data(),
                       state[(size_t) ch + 1].data(), carries[(size_t) ch], carries[(size_t) ch + 1], n);
    for (; ch < numCh; ++ch)
        blockForm.run (block.getChannelPointer ((size_t) ch), state[(size_t) ch].data(), carries[(size_t) ch], n);
    if (snapAfter)
        for (int c = 0; c < numCh; ++c)
        {
            // If this changes the state in the middle of a group, BlockFilter::finishGroup() sees
            // the difference and ends that group sample by sample.
            BiquadTaps::snap (state[(size_t) c][0], snapBelow);
            BiquadTaps::snap (state[(size_t) c][1], snapBelow);
        }
}

void BiquadBank::runPrecise (const juce::dsp::AudioBlock<float>& block, const BiquadTaps& t, bool snapAfter) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numCh = std::min ((int) block.getNumChannels(), (int) preciseState.size());
    int ch = 0;
    for (; ch + 1 < numCh; ch += 2)
    {
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        // These bindings name a copy of the channel's pair, not the stored one, so the write-back
        // after the loop is what keeps the state.
        auto [s1a, s2a] = preciseState[(size_t) ch];
        auto [s1b, s2b] = preciseState[(size_t) ch + 1];
        for (int i = 0; i < n; ++i)
        {
            xa[i] = preciseBiquadStep (t, xa[i], s1a, s2a);
            xb[i] = preciseBiquadStep (t, xb[i], s1b, s2b);
        }
        if (snapAfter)
        {
            snapPrecise (s1a, snapBelow); snapPrecise (s2a, snapBelow); snapPrecise (s1b, snapBelow); snapPrecise (s2b, snapBelow);
        }
        preciseState[(size_t) ch] = { s1a, s2a };
        preciseState[(size_t) ch + 1] = { s1b, s2b };
    }
    for (; ch < numCh; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        auto [s1, s2] = preciseState[(size_t) ch];
        for (int i = 0; i < n; ++i)
            x[i] = preciseBiquadStep (t, x[i], s1, s2);
        if (snapAfter)
        {
            snapPrecise (s1, snapBelow); snapPrecise (s2, snapBelow);
        }
        preciseState[(size_t) ch] = { s1, s2 };
    }
    for (int c = 0; c < numCh; ++c)
        skipped (c, n);
}

// Expects a valid channel and at least five coefficients; RampedBiquad::process() checks both
// before its loop. The coefficients are read again for each sample because a ramp moves them
// between calls.
float BiquadBank::processSample (int channel, float in) noexcept
{
    skipped (channel, 1);
    if (precise)
    {
        BiquadTaps t;
        taps (t);
        auto& s = preciseState[(size_t) channel];
        const float out = preciseBiquadStep (t, in, s[0], s[1]);
        snapPrecise (s[0], snapBelow);
        snapPrecise (s[1], snapBelow);
        return out;
    }
    const float* c = coefficients->coefficients.getRawDataPointer();
    auto& s = state[(size_t) channel];
    const float out = in * c[0] + s[0];
    // The order matters: s[0] takes the old s[1], which the next line overwrites.
    s[0] = (in * c[1]) - (out * c[3]) + s[1];
    s[1] = (in * c[2]) - (out * c[4]);
    BiquadTaps::snap (s[0], snapBelow);
    BiquadTaps::snap (s[1], snapBelow);
    return out;
}

// The input holds a0 at index 3, while the stored form drops it and keeps five values. For example
// { 2, 0, 0, 2, 1, 0.5 } is stored as { 1, 0, 0, 0.5, 0.25 }. All checks come before the first
// write, so a refused design leaves no mixture behind.
void writeBiquadCoefficients (BiquadCoefficients& coefs, const std::array<float, 6>& a) noexcept
{
    for (auto v : a)
        if (! std::isfinite (v))
            return;
    if (dspmath::approximatelyEqual (a[3], 0.0f) || coefs.coefficients.size() < 5)
        return; // not a usable design: keep the running filter
    float* c = coefs.coefficients.getRawDataPointer();
    const float inv = 1.0f / a[3];
    c[0] = a[0] * inv;
    c[1] = a[1] * inv;
    c[2] = a[2] * inv;
    c[3] = a[4] * inv;
    c[4] = a[5] * inv;
}

//==============================================================================
void RampedBiquad::prepare (double newSampleRate, BiquadCoefficients::Ptr initial, int numChannels, bool allowShortChain)
{
    sampleRate = newSampleRate;
    bank.prepare (initial, numChannels);
    bank.allowShortChain = allowShortChain;
    counter = 0;
}

void RampedBiquad::setDesign (const std::array<float, 6>& design) noexcept
{
    if (bank.coefficients == nullptr)
        return;
    writeBiquadCoefficients (*bank.coefficients, design);
    counter = 0;
}

// Starts from the coefficients as they stand, so a new target given halfway through a ramp
// continues from the point reached, without a jump.
void RampedBiquad::rampTo (const std::array<float, 6>& a, bool firstTime) noexcept
{
    auto* coefs = bank.coefficients.get();
    if (coefs == nullptr || coefs->coefficients.size() < 5)
        return;
    for (auto v : a)
        if (! std::isfinite (v))
            return;
    if (dspmath::approximatelyEqual (a[3], 0.0f))
        return;

    if (firstTime)
    {
        writeBiquadCoefficients (*coefs, a);
        counter = 0;
        return;
    }

    const float inv = 1.0f / a[3];
    const std::array<float, 5> fresh { a[0] * inv, a[1] * inv, a[2] * inv, a[4] * inv, a[5] * inv };
    // A caller may repeat the same design for every block; without this test each call would
    // restart the 20 ms and the target would be approached but not reached.
    if (counter > 0 && fresh == target)
        return;

    const float* c = coefs->coefficients.getRawDataPointer();
    for (int k = 0; k < 5; ++k)
        start[(size_t) k] = c[k];
    target = fresh;
    // At 48000 Hz this is 960 samples. When the coefficients already equal the target no ramp is
    // needed, and 0 lets the bank run at full speed.
    counter = start != target ? std::max (1, (int) (sampleRate * 0.02)) : 0;
}

void RampedBiquad::process (const juce::dsp::AudioBlock<float>& block, bool snapAfter) noexcept
{
    if (bank.coefficients == nullptr)
        return;
    if (counter <= 0)
    {
        bank.process (block, snapAfter);
        return;
    }

    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), bank.numChannels());
    if (bank.coefficients->coefficients.size() < 5)
        return;
    const float rampLength = (float) std::max (1, (int) std::floor (sampleRate * 0.02));
    float* coefs = bank.coefficients->coefficients.getRawDataPointer();

    int i = 0;
    for (; i < n && counter > 0; ++i)
    {
        // With 960 samples the first step has counter 960 and progress 1/960, so it already moves;
        // the last has counter 1 and progress 1. A block of 512 leaves 448 for the next call.
        const float progress = 1.0f - (float) (counter - 1) / rampLength;
        for (int k = 0; k < 5; ++k)
            coefs[k] = start[(size_t) k] + (target[(size_t) k] - start[(size_t) k]) * progress;
        --counter;
        // All channels take sample i before the coefficients move on, because they share one set.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            x[i] = bank.processSample (ch, x[i]);
        }
    }
    // The ramp ends at the same sample whatever the calls: the bank's own
    // form takes over there, not at the next call.
    if (i < n)
        bank.process (block.getSubBlock ((size_t) i, (size_t) (n - i)), snapAfter);
}
