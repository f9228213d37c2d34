/*
 * Gives processor tests a fresh processor in temporary user folders, with short ways to set and
 * read parameters in their own units, and a helper that stores a user engine in a library.
 */
#pragma once

#include "Processor/PluginProcessor.h"
#include "Engines/CustomEngineManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

/** A user engine in the library: its own cores (12 and 13), tuning and
    values. */
inline juce::Uuid makeTestUserEngine (CustomEngineManager& library)
{
    const auto id = library.createEngine ("Test Engine");
    auto* def = library.findEngine (id);
    /* The edits go through the library's own definition, so saveEngine has to come after the last
       of them. */
    def->nqCore = 12;
    def->hqCore = 13;
    def->nqTuning->set (EngineInternals::hpfCutoffHz, 55.0f);
    def->hqTuning->set (EngineInternals::hpfCutoffHz, 65.0f);
    def->defaultPreset.hasDefaults = true;
    def->defaultPreset.depth = 0.8f;
    def->defaultPreset.mix = 0.3f;
    def->defaultPreset.hq = false;
    library.saveEngine (id);
    return id;
}

/** A processor living in temporary user folders. */
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { processor = std::make_unique<MarivoluteAudioProcessor>(); }
    void TearDown() override { processor.reset(); }

    void setParam (const char* id, float value)
    {
        auto* p = processor->getParameters().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        /* The host call takes a normalised value, hence the conversion from parameter units. */
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float param (const char* id) { return processor->getCurrentParameterValue (id); }

    /* Exists before SetUp builds the processor and outlives it. */
    testsupport::ScopedUserFolders folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
};
