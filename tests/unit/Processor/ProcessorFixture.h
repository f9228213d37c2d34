#pragma once

#include "Processor/PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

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
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float param (const char* id) { return processor->getCurrentParameterValue (id); }

    testsupport::ScopedUserFolders folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
};
