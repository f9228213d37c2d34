#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class MarivoluteAudioProcessor;

// Interim analyzer: the calls the processor makes. The capture rings, the
// worker thread and the snapshots replace this body.
class MarivoluteAnalyzer
{
public:
    explicit MarivoluteAnalyzer (MarivoluteAudioProcessor& p) : processor (p) {}
    /** Audio thread: whether the block should be captured at all. */
    bool isCaptureEnabled() const noexcept { return false; }
    /** Message thread: size and clear the buffers for blocks up to maxBlock. */
    void prepare (int /*maxBlock*/) {}
    void startWorker() {}
    void stopWorker() {}
    /** Audio thread: dry input, before processing. */
    void captureInput (const juce::AudioBuffer<float>&, int /*numSamples*/) noexcept {}
    /** Audio thread: processed output, after processing. */
    void captureOutput (const juce::AudioBuffer<float>&, int /*numSamples*/) noexcept {}
private:
    MarivoluteAudioProcessor& processor;
};
