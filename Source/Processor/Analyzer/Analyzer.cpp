/*
 * Turns the processor's audio and live settings into pictures for the editor: waves, spectra,
 * levels, modulation curves and a transfer curve. For each block the audio thread calls
 * captureInput and then captureOutput, which fill three rings, the wet one solved from the other
 * two. A worker's pass reads the newest window of each ring, builds on the previous picture,
 * stores the result in the back slot and flips the front index. Worker and analyzer own the Shared
 * state jointly, so a pass may outlast the analyzer; passMutex orders passes and resets, and
 * processorGate cuts off the processor.
 */
#include "Analyzer.h"

#include "../PluginProcessor.h"
#include "../../DSP/ChorusDspEngine.h"
#include "../../DSP/Stages/DryWetMixer.h"
#include "../../Util/ThemePreloadOwner.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <system_error>

static_assert (sizeof (AnalyzerSnapshot) == 19248, "the analyzer picture has a fixed layout");
// PublishedSnapshot copies the picture in and out as raw words, which is only defined for a
// trivially copyable type.
static_assert (std::is_trivially_copyable_v<AnalyzerSnapshot>);

namespace
{
// Turns a running sample count into a ring position with one AND, which works only while ringSize
// is a power of two.
constexpr int ringMask = MarivoluteAnalyzer::ringSize - 1;
constexpr float levelFloorDb = -100.0f;

float clampf (float v, float lo, float hi) noexcept { return std::min (std::max (v, lo), hi); }

// The louder channel's peak in dB. The 0.000001 keeps log10 away from zero, and the floor then
// lifts silence to -100; a peak of 0.5 gives about -6.
float peakLevelDb (const float* l, const float* r, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::max (std::abs (l[i]), std::abs (r[i])));
    return std::max (20.0f * std::log10 (std::max (peak, 0.000001f)), levelFloorDb);
}
} // namespace

//==============================================================================
struct MarivoluteAnalyzer::PassResources
{
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) windowSize, juce::dsp::WindowingFunction<float>::hann, true };
    // Twice the window, because the frequency-only transform works in place and needs room for two
    // times its size.
    std::vector<float> work = std::vector<float> ((size_t) windowSize * 2);
    // input, wet and output: left and right each
    std::array<std::vector<float>, 6> samples;
    // Kept here so that a pass reuses them and doesn't put two pictures of 19248 bytes on its
    // stack.
    AnalyzerSnapshot previous, next;

    PassResources()
    {
        for (auto& s : samples)
            s.assign ((size_t) windowSize, 0.0f);
    }
};

/** One published picture, kept as atomic words under a sequence count: one
    writer at a time (a pass, or a reset), readers that never block. A read
    that overlaps a write sees the count move and is not used. */
class PublishedSnapshot
{
public:
    static_assert (sizeof (AnalyzerSnapshot) % sizeof (uint64_t) == 0);
    // 19248 / 8 = 2406 words. The assertion above makes sure no trailing bytes are left out.
    static constexpr size_t numWords = sizeof (AnalyzerSnapshot) / sizeof (uint64_t);

    PublishedSnapshot() { store (AnalyzerSnapshot()); }

    // The count is odd while the words are being written and even once they are whole: 0, 1, then
    // 2 for the first store. It is raised by a plain load and store, so two writers at once would
    // break it; passMutex keeps them apart.
    void store (const AnalyzerSnapshot& source) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (&source);
        const auto count = sequence.load (std::memory_order_relaxed);
        sequence.store (count + 1, std::memory_order_relaxed);
        // Keeps the word stores below from becoming visible ahead of the odd count. Without it a
        // reader could take new words under the old even count.
        std::atomic_thread_fence (std::memory_order_release);
        for (size_t i = 0; i < numWords; ++i)
        {
            uint64_t word;
            // Copied by memcpy because reading the picture through a uint64_t pointer would break
            // the aliasing rules.
            std::memcpy (&word, bytes + i * sizeof (uint64_t), sizeof (uint64_t));
            words[i].store (word, std::memory_order_relaxed);
        }
        sequence.store (count + 2, std::memory_order_release);
    }

    /** False when a write overlapped the read. */
    bool tryLoad (AnalyzerSnapshot& dest) const noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);
        // Odd: a write is under way.
        if ((before & 1) != 0)
            return false;
        auto* bytes = reinterpret_cast<unsigned char*> (&dest);
        for (size_t i = 0; i < numWords; ++i)
        {
            const uint64_t word = words[i].load (std::memory_order_relaxed);
            std::memcpy (bytes + i * sizeof (uint64_t), &word, sizeof (uint64_t));
        }
        // Keeps the word loads above from moving past the second look at the count. When the
        // counts differ, dest may hold a mix of two pictures, so callers must try again before
        // using it.
        std::atomic_thread_fence (std::memory_order_acquire);
        return sequence.load (std::memory_order_relaxed) == before;
    }

private:
    std::atomic<uint64_t> sequence { 0 };
    std::unique_ptr<std::atomic<uint64_t>[]> words { new std::atomic<uint64_t>[numWords]() };
};

/** The processor's values a pass draws its modulation curves from. */
struct ProcessorReading
{
    double sampleRate = 0.0;
    int blockSize = 0;
    // Tuned values, not the raw host ones; offset is in radians.
    float rate = 0.0f, depth = 0.0f, offset = 0.0f;
    // The two limits are filled in only when redNq is set and stay 0 otherwise.
    float centre = 0.0f, modDepth = 0.0f, delayMin = 0.0f, delayMax = 0.0f;
    bool redNq = false;
};

struct MarivoluteAnalyzer::Shared
{
    // The audio thread writes these and a pass reads them, with no lock between the two.
    RingPair inputRing, wetRing, outputRing;
    // Two, so that a pass writes the one readers were not sent to.
    std::array<PublishedSnapshot, 2> snapshots;
    // The slot readers load from. A pass writes the other one and then swaps them.
    std::atomic<int> frontIndex { 0 };
    std::atomic<int64_t> passCounter { 0 };

    std::atomic<bool> modulationView { true }, spectrumView { true }, transferView { true }, levelsView { true };
    std::atomic<int> analysisRate { defaultAnalysisRate };
    std::atomic<int> editorViewers { 0 };
    std::atomic<bool> liveViewsRequested { false };

    /** Held by each pass: one pass at a time, and a reset waits for it. */
    std::mutex passMutex;
    /** The processor, null once it goes; read only under the gate. */
    std::mutex processorGate;
    MarivoluteAudioProcessor* processor = nullptr;
    /** Wakes a waiting worker early (to stop). */
    std::mutex wakeMutex;
    std::condition_variable wake;

    bool isShown() const noexcept
    {
        return editorViewers.load (std::memory_order_relaxed) > 0 || liveViewsRequested.load (std::memory_order_relaxed);
    }
    bool isAnyViewVisible() const noexcept
    {
        return modulationView.load (std::memory_order_relaxed) || spectrumView.load (std::memory_order_relaxed)
               || transferView.load (std::memory_order_relaxed) || levelsView.load (std::memory_order_relaxed);
    }
    // The pause between passes, added to the time a pass itself takes. A rate of 30 waits 33 ms;
    // 100 is taken as 60 and waits 16 ms; with no view visible it only looks again every 120 ms.
    int waitMilliseconds() const noexcept
    {
        if (! isAnyViewVisible())
            return 120;
        return std::max (8, 1000 / juce::jlimit (5, 60, analysisRate.load (std::memory_order_relaxed)));
    }
    void wakeWorkers()
    {
        {
            // Taken and dropped on purpose. A worker holds this mutex from testing its flag until
            // it sleeps, so the notice can't fall between the two and be missed. The flag must be
            // raised before this call.
            const std::lock_guard<std::mutex> lock (wakeMutex);
        }
        wake.notify_all();
    }

    /** False once the processor has gone. */
    bool readProcessor (ProcessorReading& r)
    {
        // Held for the whole read, so releaseProcessor() can't return while the processor is still
        // in use here.
        const std::lock_guard<std::mutex> lock (processorGate);
        if (processor == nullptr)
            return false;
        auto& p = *processor;
        r.sampleRate = p.getSampleRate();
        r.blockSize = p.getBlockSize();

        auto& params = p.getParameters();
        // Reads the host's value and maps it to the tuned range; an unknown parameter is mapped
        // from 0.
        auto tuned = [&] (HostParam param)
        {
            auto* raw = params.getRawParameterValue (rowOf (param).id);
            return p.mapToTunedValue (param, raw != nullptr ? raw->load() : 0.0f);
        };
        r.rate = tuned (HostParam::rate);
        r.depth = tuned (HostParam::depth);
        // Degrees to radians: 90 becomes about 1.5708.
        r.offset = tuned (HostParam::offset) * 0.017453292f;

        const auto& internals = p.getDspEngine().getTuning().getLive();
        // Engine index 2 with HQ off takes its delay figures from the bbd values, with limits;
        // every other case uses the centre delay values, without.
        r.redNq = p.getActiveEngineIndex() == 2 && ! p.isHqEnabled();
        if (r.redNq)
        {
            r.centre = internals.get (EngineInternals::bbdCentreBaseMs) + internals.get (EngineInternals::bbdCentreScale) * r.depth;
            r.modDepth = std::max (internals.get (EngineInternals::bbdDepthMs) * r.depth, 0.02f);
            r.delayMin = internals.get (EngineInternals::bbdDelayMinMs);
            r.delayMax = internals.get (EngineInternals::bbdDelayMaxMs);
        }
        else
        {
            r.centre = internals.get (EngineInternals::centreDelayBaseMs) + internals.get (EngineInternals::centreDelayScale) * r.depth;
            // The swing is a quarter of what depth adds to the centre. With a scale of 8 and a
            // depth of 0.5 the centre moves up by 4 and the swing is 1; it never goes below 0.02.
            r.modDepth = std::max (internals.get (EngineInternals::centreDelayScale) * r.depth * 0.25f, 0.02f);
        }
        return true;
    }

    // The caller must hold passMutex, since this writes both slots. Clearing both leaves the next
    // pass nothing to carry over from older audio.
    void resetSnapshots() noexcept
    {
        snapshots[0].store (AnalyzerSnapshot());
        snapshots[1].store (AnalyzerSnapshot());
        frontIndex.store (0, std::memory_order_release);
        passCounter.store (0);
    }

    /** The front picture; a read that met a write reads the new front. */
    void copyFront (AnalyzerSnapshot& dest) const noexcept
    {
        // The index is read again on each try. A read fails when one pass has flipped the index
        // after it was loaded and the next pass is already writing the slot being copied.
        while (! snapshots[(size_t) juce::jlimit (0, 1, frontIndex.load (std::memory_order_acquire))].tryLoad (dest))
        {
        }
    }

    /** One pass; false (nothing published) once the processor has gone. */
    bool analyse (PassResources& resources);
};

namespace
{
/** The worker's loop: passes while something shows the analyzer, until its
    flag rises. It holds the shared state, never the analyzer. */
void runWorker (const std::shared_ptr<MarivoluteAnalyzer::Shared>& shared, const std::shared_ptr<std::atomic<bool>>& stop)
{
    juce::Thread::setCurrentThreadName ("MarivoluteAnalyzer");
    // Created on the first pass of this thread and reused after.
    std::unique_ptr<MarivoluteAnalyzer::PassResources> resources;

    // The flag belongs to this thread alone, so a new worker can start while an old one is still
    // finishing.
    while (! stop->load())
    {
        if (shared->isShown() && shared->isAnyViewVisible())
        {
            if (resources == nullptr)
                resources = std::make_unique<MarivoluteAnalyzer::PassResources>();
            // Let go at the end of this block, before the wait, so a reset or a caller's own pass
            // can get in between.
            const std::lock_guard<std::mutex> pass (shared->passMutex);
            // A stop (or a reset) may have come while this waited.
            if (stop->load() || ! shared->analyse (*resources))
                return;
        }

        std::unique_lock<std::mutex> lock (shared->wakeMutex);
        // The flag is tested under wakeMutex, and a spurious wake goes back to waiting. A view
        // shown meanwhile is picked up when the wait runs out.
        shared->wake.wait_for (lock, std::chrono::milliseconds (shared->waitMilliseconds()), [&stop] { return stop->load(); });
    }
}
} // namespace

//==============================================================================
void MarivoluteAnalyzer::RingPair::reset() noexcept
{
    // Must not run alongside write(), which would store its own older count back over the zero.
    for (int i = 0; i < ringSize; ++i)
    {
        left[(size_t) i].store (0.0f, std::memory_order_relaxed);
        right[(size_t) i].store (0.0f, std::memory_order_relaxed);
    }
    count.store (0, std::memory_order_release);
}

// For one writer only: the count is loaded and stored, not added to atomically. The count never
// wraps to the ring size; only positions do.
void MarivoluteAnalyzer::RingPair::write (const float* l, const float* r, int n) noexcept
{
    const uint64_t written = count.load (std::memory_order_relaxed);
    const int start = (int) (written & (uint64_t) ringMask);
    int done = 0;

    while (done < n)
    {
        // The copy splits where the ring ends. In a ring of 8 with 6 written, 5 samples go to
        // positions 6 and 7, then 0, 1 and 2.
        const int pos = (start + done) & ringMask;
        const int chunk = std::min (n - done, ringSize - pos);
        for (int i = 0; i < chunk; ++i)
        {
            left[(size_t) (pos + i)].store (l[done + i], std::memory_order_relaxed);
            right[(size_t) (pos + i)].store (r[done + i], std::memory_order_relaxed);
        }
        done += chunk;
    }

    // Stored last, with release, so a reader that sees the new count also sees the samples it
    // covers.
    count.store (written + (uint64_t) n, std::memory_order_release);
}

// Gives the newest n samples, oldest first, with zeros in front when fewer were written: asking
// for 4 after two samples a and b gives 0, 0, a, b.
void MarivoluteAnalyzer::RingPair::read (int n, float* destLeft, float* destRight) const noexcept
{
    // A larger request is cut to the ring's size, and the rest of the destination is left as it
    // was.
    n = juce::jlimit (0, ringSize, n);
    const uint64_t written = count.load (std::memory_order_acquire);
    const int available = (int) std::min<uint64_t> (written, (uint64_t) n);
    const int zeros = n - available;

    std::fill (destLeft, destLeft + zeros, 0.0f);
    std::fill (destRight, destRight + zeros, 0.0f);

    for (int i = 0; i < available; ++i)
    {
        const int pos = (int) ((written - (uint64_t) available + (uint64_t) i) & (uint64_t) ringMask);
        destLeft[zeros + i] = left[(size_t) pos].load (std::memory_order_relaxed);
        destRight[zeros + i] = right[(size_t) pos].load (std::memory_order_relaxed);
    }
}

//==============================================================================
MarivoluteAnalyzer::MarivoluteAnalyzer (MarivoluteAudioProcessor& p)
    : processor (p), shared (std::make_shared<Shared>())
{
    shared->processor = &p;
    // Looked up once here, so the audio thread reads the value without a search.
    mixRaw = processor.getParameters().getRawParameterValue (rowOf (HostParam::mix).id);
}

MarivoluteAnalyzer::~MarivoluteAnalyzer()
{
    // Doesn't wait for the worker to end: its thread holds the shared state by itself and finds
    // the processor gone.
    releaseProcessor();
}

// Waits at most for a processor read under way, not for a whole pass. Once it returns, no pass
// touches the processor or publishes. Calling it again, as the destructor does, is harmless.
void MarivoluteAnalyzer::releaseProcessor()
{
    askWorkerToStop();
    const std::lock_guard<std::mutex> lock (shared->processorGate);
    shared->processor = nullptr;
}

bool MarivoluteAnalyzer::isShown() const noexcept { return shared->isShown(); }
bool MarivoluteAnalyzer::isModulationViewVisible() const noexcept { return shared->modulationView.load (std::memory_order_relaxed); }
bool MarivoluteAnalyzer::isSpectrumViewVisible() const noexcept { return shared->spectrumView.load (std::memory_order_relaxed); }
bool MarivoluteAnalyzer::isTransferViewVisible() const noexcept { return shared->transferView.load (std::memory_order_relaxed); }
bool MarivoluteAnalyzer::isLevelsViewVisible() const noexcept { return shared->levelsView.load (std::memory_order_relaxed); }
bool MarivoluteAnalyzer::isAnyViewVisible() const noexcept { return shared->isAnyViewVisible(); }
// Stored as given; the limits of 5 and 60 are applied only where the wait is worked out.
void MarivoluteAnalyzer::setAnalysisRate (int passesPerSecond) noexcept { shared->analysisRate.store (passesPerSecond, std::memory_order_relaxed); }
int MarivoluteAnalyzer::getAnalysisRate() const noexcept { return shared->analysisRate.load (std::memory_order_relaxed); }
const MarivoluteAnalyzer::RingPair& MarivoluteAnalyzer::getInputRing() const noexcept { return shared->inputRing; }
const MarivoluteAnalyzer::RingPair& MarivoluteAnalyzer::getWetRing() const noexcept { return shared->wetRing; }
const MarivoluteAnalyzer::RingPair& MarivoluteAnalyzer::getOutputRing() const noexcept { return shared->outputRing; }

void MarivoluteAnalyzer::setAnalyzerViewsVisible (bool modulation, bool spectrum, bool transfer, bool levels) noexcept
{
    // Four separate stores: a pass starting in between may see some of the new flags, and the next
    // one sees the rest.
    shared->modulationView.store (modulation, std::memory_order_relaxed);
    shared->spectrumView.store (spectrum, std::memory_order_relaxed);
    shared->transferView.store (transfer, std::memory_order_relaxed);
    shared->levelsView.store (levels, std::memory_order_relaxed);
}

int MarivoluteAnalyzer::getWaitMilliseconds() const noexcept
{
    return shared->waitMilliseconds();
}

//==============================================================================
bool MarivoluteAnalyzer::isCaptureEnabled() const noexcept
{
    // The modulation view isn't counted, because its curves come from the settings and need no
    // audio. A capacity of 0 means prepare() has not made the scratch buffers yet.
    return captureCapacity > 0 && isShown() && (isSpectrumViewVisible() || isTransferViewVisible() || isLevelsViewVisible());
}

// Leaves its copy in inputScratch, where captureOutput looks for the dry signal of the same block.
void MarivoluteAnalyzer::captureInput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int n = std::min (std::min (numSamples, buffer.getNumSamples()), captureCapacity);
    if (n <= 0)
        return;

    const int channels = std::min (processor.getTotalNumInputChannels(), buffer.getNumChannels());
    float* l = inputScratch.getWritePointer (0);
    float* r = inputScratch.getWritePointer (1);

    // With no input the ring still gets silence, so it moves on together with the output ring.
    if (channels <= 0)
    {
        std::fill (l, l + n, 0.0f);
        std::fill (r, r + n, 0.0f);
    }
    else
    {
        std::memcpy (l, buffer.getReadPointer (0), sizeof (float) * (size_t) n);
        // A mono input is copied to both sides.
        std::memcpy (r, buffer.getReadPointer (channels >= 2 ? 1 : 0), sizeof (float) * (size_t) n);
    }

    shared->inputRing.write (l, r, n);
}

// Needs captureInput to have run for this block with the same number of samples; otherwise the wet
// part is solved against older input.
void MarivoluteAnalyzer::captureOutput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int n = std::min (std::min (numSamples, buffer.getNumSamples()), captureCapacity);
    const int channels = std::min (processor.getTotalNumOutputChannels(), buffer.getNumChannels());
    if (n <= 0 || channels <= 0)
        return;

    const float* outL = buffer.getReadPointer (0);
    const float* outR = buffer.getReadPointer (channels >= 2 ? 1 : 0);
    shared->outputRing.write (outL, outR, n);

    // The output is roughly D x input + W x wet; solve for the wet part.
    const float m = mixRaw != nullptr ? clampf (processor.mapToTunedValue (HostParam::mix, mixRaw->load (std::memory_order_relaxed)), 0.0f, 1.0f)
                                      : 0.5f;
    // One mix value serves the whole block, so while the mix is moving the result is approximate.
    const auto gains = mixLawGains (m);
    const float wetGain = gains.wet;
    const float dryGain = gains.dry;
    float* wetL = wetScratch.getWritePointer (0);
    float* wetR = wetScratch.getWritePointer (1);

    // Dividing by a gain close to zero would blow up, so an almost dry mix records a silent wet
    // signal.
    if (wetGain > 0.00001f)
    {
        const float* inL = inputScratch.getReadPointer (0);
        const float* inR = inputScratch.getReadPointer (1);

        for (int i = 0; i < n; ++i)
        {
            // With both gains at 0.5, an output of 0.3 and an input of 0.4 give (0.3 - 0.2) / 0.5
            // = 0.2. The limit of 2 holds back what a small wet gain magnifies.
            wetL[i] = clampf ((outL[i] - dryGain * inL[i]) / wetGain, -2.0f, 2.0f);
            wetR[i] = clampf ((outR[i] - dryGain * inR[i]) / wetGain, -2.0f, 2.0f);
        }
    }
    else
    {
        std::fill (wetL, wetL + n, 0.0f);
        std::fill (wetR, wetR + n, 0.0f);
    }

    shared->wetRing.write (wetL, wetR, n);
}

//==============================================================================
void MarivoluteAnalyzer::prepare (int capacity)
{
    // The worker reads the rings and snapshots reset here.
    stopWorker();
    // Held to the end, so a pass asked for by runAnalysisPass() can't read rings that are half
    // cleared. It is taken after stopWorker(), which locks the same mutex itself.
    const std::lock_guard<std::mutex> pass (shared->passMutex);

    // Zero until the scratch buffers have their new size, since the captures use it as their
    // limit.
    captureCapacity = 0;
    const int size = std::max (capacity, 1);
    inputScratch.setSize (2, size, false, true, false);
    wetScratch.setSize (2, size, false, true, false);
    inputScratch.clear();
    wetScratch.clear();

    shared->inputRing.reset();
    shared->wetRing.reset();
    shared->outputRing.reset();
    shared->resetSnapshots();
    // The worker stays stopped; a later updateWorker(), as from setAudioPrepared(), starts it
    // again.
    captureCapacity = size;
}

// Does nothing while a worker is running, so it can be called on every change of state.
void MarivoluteAnalyzer::startWorker()
{
    const std::lock_guard<std::mutex> lock (workerMutex);
    if (workerStop != nullptr && ! workerStop->load())
        return;
    // A new flag for each worker: lowering the old one again could revive a thread that was told
    // to end.
    auto stop = std::make_shared<std::atomic<bool>> (false);
    try
    {
        // Joined by the owner's reaper once it has ended, never here.
        marivolute::ThemePreloadOwner::getInstance().start (stop, [s = shared, stop] { runWorker (s, stop); });
        // Set only after the thread has started, so a failed start leaves no worker on record and
        // a later call tries again.
        workerStop = std::move (stop);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the views stay still.
        workerStop.reset();
    }
}

// Returns without waiting. Dropping the flag here lets startWorker() start a new worker at once;
// the old one keeps its own reference.
void MarivoluteAnalyzer::askWorkerToStop()
{
    {
        const std::lock_guard<std::mutex> lock (workerMutex);
        if (workerStop == nullptr)
            return;
        // Ends after the pass under way, on its own.
        workerStop->store (true);
        workerStop.reset();
    }
    // Called with workerMutex already released and the flag already raised, so a sleeping worker
    // wakes and sees it.
    shared->wakeWorkers();
}

// On return the old worker is in no pass and will start none, though its thread may still be
// ending. Never call it with passMutex held: the mutex isn't recursive and the call would
// deadlock.
void MarivoluteAnalyzer::stopWorker()
{
    askWorkerToStop();
    // A pass under way finishes; any later one sees its flag raised.
    const std::lock_guard<std::mutex> pass (shared->passMutex);
}

// The one place that decides: a worker runs while audio is prepared and something shows the
// analyzer.
void MarivoluteAnalyzer::updateWorker (bool waitForStop)
{
    if (audioPrepared.load() && isShown())
        startWorker();
    else if (waitForStop)
        stopWorker();
    else
        askWorkerToStop();
}

void MarivoluteAnalyzer::setAudioPrepared (bool prepared)
{
    audioPrepared.store (prepared);
    updateWorker();
}

void MarivoluteAnalyzer::addViewer()
{
    // Counted before updateWorker(), which reads the count through isShown().
    shared->editorViewers.fetch_add (1);
    updateWorker();
}

void MarivoluteAnalyzer::removeViewer()
{
    // fetch_sub returns the count from before, so 1 or less means nobody is left. A removal
    // without a viewer would leave -1, and this puts it back to 0.
    if (shared->editorViewers.fetch_sub (1) <= 1)
        shared->editorViewers.store (0);
    // A closing editor never waits for the pass under way.
    updateWorker (false);
}

void MarivoluteAnalyzer::setLiveViewsRequested (bool requested)
{
    // Repeating the same request does nothing. The argument also serves as waitForStop, so
    // switching the live views off doesn't wait for a pass.
    if (shared->liveViewsRequested.exchange (requested) != requested)
        updateWorker (requested);
}

bool MarivoluteAnalyzer::isWorkerRunning() const
{
    // A thread told to stop finishes its pass and ends on its own.
    const std::lock_guard<std::mutex> lock (workerMutex);
    return workerStop != nullptr && ! workerStop->load();
}

// dest is filled in either case; the result is the picture's own valid flag, which each pass sets.
bool MarivoluteAnalyzer::copyAnalyzerSnapshot (AnalyzerSnapshot& dest) const noexcept
{
    shared->copyFront (dest);
    return dest.valid;
}

// Makes one pass on the caller's thread, after waiting for any under way. callerResources is
// created before the lock, so calls must come from one thread at a time.
void MarivoluteAnalyzer::runAnalysisPass()
{
    if (callerResources == nullptr)
        callerResources = std::make_unique<PassResources>();
    const std::lock_guard<std::mutex> pass (shared->passMutex);
    shared->analyse (*callerResources);
}

//==============================================================================
bool MarivoluteAnalyzer::Shared::analyse (PassResources& res)
{
    constexpr int N = windowSize;
    constexpr int B = AnalyzerSnapshot::numBins;

    // Read once, so the whole pass works with one set of views even if they change meanwhile. The
    // caller holds passMutex.
    const bool wantModulation = modulationView.load (std::memory_order_relaxed);
    const bool wantSpectrum = spectrumView.load (std::memory_order_relaxed);
    const bool wantTransfer = transferView.load (std::memory_order_relaxed);
    const bool wantLevels = levelsView.load (std::memory_order_relaxed);
    const bool readAudio = wantSpectrum || wantTransfer || wantLevels;

    ProcessorReading reading;
    // Comes before anything is counted or written, so a pass without a processor leaves the
    // published pictures as they are.
    if (! readProcessor (reading))
        return false;

    // Passes are one at a time (passMutex): the front stays put meanwhile.
    const int front = juce::jlimit (0, 1, frontIndex.load (std::memory_order_acquire));
    while (! snapshots[(size_t) front].tryLoad (res.previous))
    {
    }
    const auto& previous = res.previous;
    auto& back = res.next;

    auto& inL = res.samples[0];
    auto& inR = res.samples[1];
    auto& wetL = res.samples[2];
    auto& wetR = res.samples[3];
    auto& outL = res.samples[4];
    auto& outR = res.samples[5];

    if (readAudio)
    {
        for (auto& s : res.samples)
            std::fill (s.begin(), s.end(), 0.0f);
        inputRing.read (N, inL.data(), inR.data());
        wetRing.read (N, wetL.data(), wetR.data());
        outputRing.read (N, outL.data(), outR.data());
    }

    // Starting from the previous picture keeps the parts of hidden views as they last were.
    back = previous;
    back.valid = true;
    // Numbers start at 1 again after a reset.
    back.sequence = passCounter.fetch_add (1) + 1;
    back.sampleRate = reading.sampleRate;
    back.blockSize = reading.blockSize;

    if (readAudio)
    {
        for (int i = 0; i < AnalyzerSnapshot::waveSize; ++i)
        {
            // Spreads the points over the whole window: the first takes sample 0, the last sample
            // N - 1. The samples between them are skipped, not averaged.
            const auto s = (size_t) (i * (N - 1) / (AnalyzerSnapshot::waveSize - 1));
            back.inputWave[i] = (inL[s] + inR[s]) * 0.5f;
            back.wetWave[i] = (wetL[s] + wetR[s]) * 0.5f;
            back.outputWave[i] = (outL[s] + outR[s]) * 0.5f;
        }
    }

    if (wantSpectrum)
    {
        // Sources, destinations and held values share one order: input, wet, output.
        const std::vector<float>* sources[3][2] = { { &inL, &inR }, { &wetL, &wetR }, { &outL, &outR } };
        float* destinations[3] = { back.inputSpectrum, back.wetSpectrum, back.outputSpectrum };
        const float* held[3] = { previous.inputSpectrum, previous.wetSpectrum, previous.outputSpectrum };
        float* work = res.work.data();

        for (int k = 0; k < 3; ++k)
        {
            const auto& l = *sources[k][0];
            const auto& r = *sources[k][1];

            for (int i = 0; i < N; ++i)
                work[i] = (l[(size_t) i] + r[(size_t) i]) * 0.5f;
            // Clears what the previous source's transform left in the second half.
            std::fill (work + N, work + 2 * N, 0.0f);

            res.window.multiplyWithWindowingTable (work, (size_t) N);
            res.fft.performFrequencyOnlyForwardTransform (work);

            for (int j = 0; j < B; ++j)
            {
                // The floor keeps log10 away from zero for an empty bin.
                const float magnitude = std::max (work[j] / (float) N, 0.0000001f);
                const float dB = std::max (20.0f * std::log10 (magnitude), levelFloorDb);
                // Maps -100 to 0 dB onto 0 to 1, so -40 dB becomes 0.6.
                float v = clampf ((dB + 100.0f) * 0.01f, 0.0f, 1.0f);

                if (previous.valid)
                    v = std::max (v, held[k][j] * 0.985f);

                destinations[k][j] = v;
            }
        }
    }

    if (wantLevels)
    {
        // The peak of the whole window, not of the latest block.
        back.inputLevelDb = peakLevelDb (inL.data(), inR.data(), N);
        back.wetLevelDb = peakLevelDb (wetL.data(), wetR.data(), N);
        back.outputLevelDb = peakLevelDb (outL.data(), outR.data(), N);
    }

    // Modulation: the curves the current settings draw, from the live tuning.
    const float rate = reading.rate, depth = reading.depth, offset = reading.offset;
    const bool redNq = reading.redNq;
    const float centre = reading.centre, modDepth = reading.modDepth;
    const float delayMin = reading.delayMin, delayMax = reading.delayMax;

    // The levels view gets these two figures as well, even with the modulation view hidden.
    if (wantModulation || wantLevels)
    {
        back.centreDelayMs = centre;
        back.modDepthMs = modDepth;
    }

    if (wantModulation)
    {
        // Angle covered as i / 255 goes from 0 to 1, which is one second of the modulation: a rate
        // of 2 reaches 4 pi at i = 255, two full cycles.
        const float w = clampf (rate, 0.05f, 10.0f) * 6.2831855f;

        for (int i = 0; i < AnalyzerSnapshot::waveSize; ++i)
        {
            const float p = (float) i / 255.0f * w;
            back.lfoLeft[i] = std::sin (p) * depth;
            back.lfoRight[i] = std::sin (p + offset) * depth;
            // Follows the left curve only. With a depth of 0.5, a swing of 1 and a centre of 10
            // the trace runs between 9.5 and 10.5.
            float delay = back.lfoLeft[i] * modDepth + centre;

            // The limits are 0 in the other case, and applying them there would flatten the trace
            // to 0.
            if (redNq)
                delay = std::min (std::max (delay, delayMin), delayMax);

            back.delayTrace[i] = delay;
        }
    }

    if (wantTransfer)
    {
        constexpr int T = AnalyzerSnapshot::transferSize;
        // Collects, for each input level, the mean output level seen with it over the window.
        std::array<double, T> sums {};
        std::array<int, T> counts {};

        for (int i = 0; i < N; ++i)
        {
            const float x = clampf ((inL[(size_t) i] + inR[(size_t) i]) * 0.5f, -1.0f, 1.0f);
            const float y = clampf ((outL[(size_t) i] + outR[(size_t) i]) * 0.5f, -1.0f, 1.0f);
            // An input of -1 falls in bin 0, 0 in the middle and 1 in bin T - 1.
            const int bin = juce::jlimit (0, T - 1, juce::roundToInt ((x + 1.0f) * 0.5f * (float) (T - 1)));
            sums[(size_t) bin] += y;
            ++counts[(size_t) bin];
        }

        for (int k = 0; k < T; ++k)
        {
            back.transferX[k] = 2.0f * (float) k / (float) (T - 1) - 1.0f;

            // A level not met in this window keeps its last value, fading towards 0 by half a
            // percent per pass (0.8 to 0.796). Before the first valid picture it gets the straight
            // line where output equals input.
            if (counts[(size_t) k] > 0)
                back.transferY[k] = (float) (sums[(size_t) k] / counts[(size_t) k]);
            else if (previous.valid)
                back.transferY[k] = previous.transferY[k] * 0.995f;
            else
                back.transferY[k] = back.transferX[k];
        }
    }

    // The picture goes whole into the back slot before the index moves. Flipping first would send
    // readers to a slot still being written.
    snapshots[(size_t) (1 - front)].store (back);
    frontIndex.store (1 - front, std::memory_order_release);
    return true;
}
