#pragma once

#include "Create/Model/CreateSession.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/Analyzer/Analyzer.h"
#include "Processor/ProcessorFixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

/** A CreateSession on a real processor with its real engine library,
    counting the session's notices. */
class CreateSessionTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        warmedUp = false;
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        session->onChanged = [this] { ++notices; };
        session->onVisualChanged = [this] (const marivolute::CustomEngineVisual&) { ++visuals; };
    }

    void TearDown() override
    {
        session.reset();
        ProcessorTest::TearDown();
    }

    CustomEngineManager& library() { return *processor->getCustomEngineManager(); }

    void resetCounts() { notices = visuals = 0; }

    /** A saved user engine with its own cores and tuning. */
    juce::Uuid makeUserEngine (const juce::String& name, uint8_t nq = 3, uint8_t hq = 8)
    {
        const auto id = library().createEngine (name);
        auto* record = library().findEngine (id);
        record->nqCore = nq;
        record->hqCore = hq;
        record->nqTuning->set (EngineInternals::hpfCutoffHz, 45.0f);
        record->hqTuning->set (EngineInternals::hpfCutoffHz, 60.0f);
        record->defaultPreset = { true, 0.8f, 0.6f, 90.0f, 1.0f, 0.5f, 0.7f, false };
        library().saveEngine (id);
        return id;
    }

    /** The first component of a lane of the active draft that carries key. */
    juce::String componentWithKey (int lane, const juce::String& key) const
    {
        for (const auto& component : session->getActiveDraft()->lanes[(size_t) lane].components)
            for (const auto& param : component.tuning)
                if (param.key == key)
                    return component.id;
        return {};
    }

    /** The output of a fixed two-tone input from a freshly reset engine
        playing the processor's current state: equal states give equal
        renders. beforeBlock, when set, runs before each block is processed,
        as host automation lands between blocks. */
    std::vector<float> render (int blocks = 24, const std::function<void (int block)>& beforeBlock = {})
    {
        // The very first run after construction differs from every later
        // one of the same state; later runs repeat to the bit.
        if (! warmedUp)
        {
            warmedUp = true;
            render (blocks);
        }
        constexpr int blockSize = 512;
        processor->prepareToPlay (48000.0, blockSize);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int n = 0;
        for (int b = 0; b < blocks; ++b)
        {
            if (beforeBlock)
                beforeBlock (b);
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                const float t = (float) n / 48000.0f;
                const float x = 0.3f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * t)
                              + 0.2f * std::sin (juce::MathConstants<float>::twoPi * 3100.0f * t);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }
        processor->releaseResources();
        return out;
    }

    /** Eight blocks of a sine through the processor at 44.1 kHz, as a host
        plays them, then one analysis pass on this thread (the analyzer's
        worker is stopped). The processor stays prepared. */
    void playAnalysedSine()
    {
        processor->setRateAndBufferSizeDetails (44100.0, 512);
        processor->prepareToPlay (44100.0, 512);
        processor->getAnalyzer().stopWorker();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.1f * (float) (block * 512 + i)));
            processor->processBlock (buffer, midi);
        }
        processor->getAnalyzer().runAnalysisPass();
    }

    static float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float worst = a.size() == b.size() ? 0.0f : 1.0e9f;
        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        return worst;
    }

    static bool allFinite (const std::vector<float>& v)
    {
        for (auto x : v)
            if (! std::isfinite (x))
                return false;
        return true;
    }

    std::unique_ptr<CreateSession> session;
    int notices = 0, visuals = 0;
    bool warmedUp = false;
};
