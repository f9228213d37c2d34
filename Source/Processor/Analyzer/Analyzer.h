#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>
#include <mutex>

class MarivoluteAudioProcessor;

/** One picture of the analyzer: levels, waveforms, spectra, modulation and
    transfer curves. Plain data, copied whole by readers. */
struct AnalyzerSnapshot
{
    static constexpr int waveSize = 256;
    static constexpr int numBins = 1024;
    static constexpr int transferSize = 96;

    bool valid = false;
    int64_t sequence = 0;
    double sampleRate = 0.0;
    int32_t blockSize = 0;
    float centreDelayMs = 0.0f;
    float modDepthMs = 0.0f;
    float inputLevelDb = -100.0f;
    float wetLevelDb = -100.0f;
    float outputLevelDb = -100.0f;
    float inputWave[waveSize] {};
    float wetWave[waveSize] {};
    float outputWave[waveSize] {};
    float lfoLeft[waveSize] {};
    float lfoRight[waveSize] {};
    float delayTrace[waveSize] {};
    float inputSpectrum[numBins] {};
    float wetSpectrum[numBins] {};
    float outputSpectrum[numBins] {};
    float transferX[transferSize] {};
    float transferY[transferSize] {};
};

/** The processor's analyzer: the audio thread copies input, wet estimate and
    output into three ring pairs; a worker thread turns the newest 2048
    samples into the back one of two snapshots and makes it the front one;
    the user interface copies the front snapshot. No locks on the audio
    thread or in the user interface's reads: the rings publish their sample
    counts with release stores, the snapshots flip through one atomic index.

    It works only while something shows it (an open editor, Create's live
    views): otherwise nothing is captured and no worker runs. The worker is
    told to stop and joined, never killed; a pass is short, so the join is
    too. */
class MarivoluteAnalyzer
{
public:
    static constexpr int ringSize = 65536;
    static constexpr int windowSize = 2048;
    static constexpr int fftOrder = 11;
    static constexpr int defaultAnalysisRate = 30;

    /** Two channels of history and the number of samples written since the
        last reset; sample k sits at k modulo ringSize. */
    struct RingPair
    {
        // The worker reads while the audio thread writes: a read may mix two
        // blocks' samples (the views tolerate that), but each sample is an
        // atomic so neither side ever sees a torn or undefined value.
        std::unique_ptr<std::atomic<float>[]> left { new std::atomic<float>[(size_t) ringSize]() };
        std::unique_ptr<std::atomic<float>[]> right { new std::atomic<float>[(size_t) ringSize]() };
        std::atomic<uint64_t> count { 0 };

        void reset() noexcept;
        void write (const float* l, const float* r, int n) noexcept;
        /** The newest min(n, ringSize) samples, oldest first; zeros in front
            when fewer have been written. */
        void read (int n, float* destLeft, float* destRight) const noexcept;
    };

    explicit MarivoluteAnalyzer (MarivoluteAudioProcessor& p);
    ~MarivoluteAnalyzer();

    //==============================================================================
    // Audio thread
    /** Whether this block should be captured: something shows the analyzer,
        a view that needs audio is on and the capture scratch exists. */
    bool isCaptureEnabled() const noexcept;
    /** Dry input, before processing. */
    void captureInput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** Processed output, after processing; also derives the wet estimate. */
    void captureOutput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    //==============================================================================
    // Message thread
    /** Stops the worker, sizes the capture scratch for blocks of up to
        capacity samples, clears rings and snapshots. */
    void prepare (int capacity);
    /** Audio may run (prepared) or not: the worker runs while audio may run
        and something shows the analyzer. */
    void setAudioPrepared (bool prepared);
    /** An editor opened or closed; counted, so that a second one (a host
        asking whether there is an editor) changes nothing. */
    void addViewer();
    void removeViewer();
    /** Create's live views asked for the analyzer or withdrew. */
    void setLiveViewsRequested (bool requested);
    /** An editor is open or Create's live views asked for the analyzer. */
    bool isShown() const noexcept { return editorViewers.load (std::memory_order_relaxed) > 0 || liveViewsRequested.load (std::memory_order_relaxed); }
    /** Starts the worker whatever shows (tests, offline use). */
    void startWorker();
    /** Tells the worker to stop and joins it (and any thread a closing
        editor told to stop), without a time-out. */
    void stopWorker();
    /** Tells the worker to stop after its pass and returns at once. */
    void askWorkerToStop();
    bool isWorkerRunning() const;

    //==============================================================================
    // Any thread
    /** Copies the front snapshot; returns its valid flag. */
    bool copyAnalyzerSnapshot (AnalyzerSnapshot& dest) const noexcept;
    /** The four view flags, in the order modulation, spectrum, transfer, levels. */
    void setAnalyzerViewsVisible (bool modulation, bool spectrum, bool transfer, bool levels) noexcept;
    bool isModulationViewVisible() const noexcept { return modulationView.load (std::memory_order_relaxed); }
    bool isSpectrumViewVisible() const noexcept { return spectrumView.load (std::memory_order_relaxed); }
    bool isTransferViewVisible() const noexcept { return transferView.load (std::memory_order_relaxed); }
    bool isLevelsViewVisible() const noexcept { return levelsView.load (std::memory_order_relaxed); }
    bool isAnyViewVisible() const noexcept;
    void setAnalysisRate (int passesPerSecond) noexcept { analysisRate.store (passesPerSecond, std::memory_order_relaxed); }
    int getAnalysisRate() const noexcept { return analysisRate.load (std::memory_order_relaxed); }
    /** The worker's wait between passes in milliseconds. */
    int getWaitMilliseconds() const noexcept;

    int getCaptureCapacity() const noexcept { return captureCapacity; }
    const RingPair& getInputRing() const noexcept { return inputRing; }
    const RingPair& getWetRing() const noexcept { return wetRing; }
    const RingPair& getOutputRing() const noexcept { return outputRing; }

    /** Runs one analysis pass on the calling thread with its own FFT state.
        For callers that do not run the worker (tests, offline use); never
        while the worker runs. */
    void runAnalysisPass();

    class AnalyzerWorker;
    /** FFT, window and work buffers of one analysing thread. */
    struct PassResources;

private:
    void analyse (PassResources& resources);
    void resetSnapshots() noexcept;
    /** Runs the worker exactly while audio may run and something shows. */
    void updateWorker (bool waitForStop = true);

    MarivoluteAudioProcessor& processor;
    std::atomic<float>* mixRaw = nullptr;

    std::atomic<bool> modulationView { true }, spectrumView { true }, transferView { true }, levelsView { true };
    std::atomic<int> analysisRate { defaultAnalysisRate };

    RingPair inputRing, wetRing, outputRing;
    juce::AudioBuffer<float> inputScratch, wetScratch;
    int captureCapacity = 0;

    std::array<AnalyzerSnapshot, 2> snapshots;
    std::atomic<int> frontIndex { 0 };
    std::atomic<int64_t> passCounter { 0 };

    std::atomic<int> editorViewers { 0 };
    std::atomic<bool> liveViewsRequested { false }, audioPrepared { false };
    /** Starts and stops of the worker, from the message and host threads. */
    std::mutex workerMutex;
    std::unique_ptr<AnalyzerWorker> worker;
    /** Told to stop without waiting, joined by stopWorker. */
    std::vector<std::unique_ptr<AnalyzerWorker>> retiredWorkers;
    std::unique_ptr<PassResources> callerResources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarivoluteAnalyzer)
};
