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
    views): otherwise nothing is captured and no worker runs. What the worker
    touches (rings, snapshots, view flags) lives in a state it shares with
    the analyzer, so a worker told to stop finishes its pass and ends on its
    own, and the process's thread owner joins it: closing an editor or
    removing the plug-in never waits for it. The worker reads the processor's
    values only through a gate the analyzer closes as it goes. */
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
    /** Never waits for the worker (see releaseProcessor). */
    ~MarivoluteAnalyzer();

    /** Tells the worker to stop and closes its way to the processor: a pass
        under way ends without reading the processor again. Waits at most
        for one read of a few of the processor's values, never for a pass.
        The processor calls it first as it goes. */
    void releaseProcessor();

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
    bool isShown() const noexcept;
    /** Starts the worker whatever shows (tests, offline use). */
    void startWorker();
    /** Tells the worker to stop and waits for a pass under way, if any, so
        that no pass runs after it returns (until a worker starts again). */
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
    bool isModulationViewVisible() const noexcept;
    bool isSpectrumViewVisible() const noexcept;
    bool isTransferViewVisible() const noexcept;
    bool isLevelsViewVisible() const noexcept;
    bool isAnyViewVisible() const noexcept;
    void setAnalysisRate (int passesPerSecond) noexcept;
    int getAnalysisRate() const noexcept;
    /** The worker's wait between passes in milliseconds. */
    int getWaitMilliseconds() const noexcept;

    int getCaptureCapacity() const noexcept { return captureCapacity; }
    const RingPair& getInputRing() const noexcept;
    const RingPair& getWetRing() const noexcept;
    const RingPair& getOutputRing() const noexcept;

    /** Runs one analysis pass on the calling thread with its own FFT state.
        For callers that do not run the worker (tests, offline use); never
        while the worker runs. */
    void runAnalysisPass();

    /** FFT, window and work buffers of one analysing thread. */
    struct PassResources;
    /** What a worker shares with the analyzer and keeps alive while it runs. */
    struct Shared;

private:
    /** Runs the worker exactly while audio may run and something shows. */
    void updateWorker (bool waitForStop = true);

    MarivoluteAudioProcessor& processor;
    std::atomic<float>* mixRaw = nullptr;
    std::shared_ptr<Shared> shared;
    std::atomic<bool> audioPrepared { false };

    juce::AudioBuffer<float> inputScratch, wetScratch;
    int captureCapacity = 0;

    /** Starts and stops of the worker, from the message and host threads. */
    mutable std::mutex workerMutex;
    /** The running worker's stop flag; null when none runs. */
    std::shared_ptr<std::atomic<bool>> workerStop;
    std::unique_ptr<PassResources> callerResources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarivoluteAnalyzer)
};
