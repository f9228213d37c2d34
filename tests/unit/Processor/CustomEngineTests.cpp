#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"
#include "Engines/CustomEngineManager.h"
#include "Platform/Platform.h"

TEST_F (ProcessorTest, ActivatingACustomEngineBringsItsCoresTuningAndValues)
{
    auto& library = *processor->getCustomEngineManager();
    const auto id = makeTestUserEngine (library);
    ASSERT_NE (library.findEngine (id), nullptr);

    setParam ("engineColor", 2.0f);
    processor->activateCustomEngine (id);
    EXPECT_EQ (processor->getCustomEngineId(), id);
    EXPECT_TRUE (processor->getModularCoresEnabled());
    EXPECT_EQ (processor->getCoreAssignments()[4], 12);
    EXPECT_EQ (processor->getCoreAssignments()[5], 13);
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (EngineInternals::hpfCutoffHz), 55.0f);
    EXPECT_NEAR (processor->mapToTunedValue ("depth", param ("depth")), 0.8f, 0.01f);
    EXPECT_NEAR (processor->mapToTunedValue ("mix", param ("mix")), 0.3f, 0.01f);

    // HQ selects the engine's other tuning; edits to the live tuning go back
    // into the engine when it is left.
    setParam ("hq", 1.0f);
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (EngineInternals::hpfCutoffHz), 65.0f);
    processor->getDspEngine().getTuning().getLive().set (EngineInternals::hpfCutoffHz, 70.0f);

    processor->clearCustomEngine();
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    EXPECT_TRUE (processor->getModularCoresEnabled()) << "clearing keeps modular mode";
    const std::array<uint8_t, 10> defaults { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    EXPECT_EQ (processor->getCoreAssignments(), defaults);
    EXPECT_FLOAT_EQ (library.findEngine (id)->hqTuning->get (EngineInternals::hpfCutoffHz), 70.0f);
}

TEST_F (ProcessorTest, ACustomEngineSurvivesAStateRoundTrip)
{
    auto& library = *processor->getCustomEngineManager();
    const auto id = makeTestUserEngine (library);
    processor->activateCustomEngine (id);
    setParam ("rate", 3.3f);

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    MarivoluteAudioProcessor fresh; // same user folders: the library has the engine
    fresh.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (fresh.getCustomEngineId(), id);
    EXPECT_EQ (fresh.getCoreAssignments(), processor->getCoreAssignments());
    EXPECT_NEAR (fresh.getCurrentParameterValue ("rate"), 3.3f, 1e-4f) << "a restore keeps the state's values, not the engine's defaults";

    // Restored into the instance that runs the engine (a host's undo or
    // preset recall), the state's cores stand too.
    const auto cores = processor->getCoreAssignments();
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->getCustomEngineId(), id);
    EXPECT_EQ (processor->getCoreAssignments(), cores);
}

TEST_F (ProcessorTest, AProjectNamingAnEngineInstalledLaterActivatesIt)
{
    juce::MemoryBlock block;
    juce::Uuid id;
    juce::String engineDocument;
    {
        // Another machine: the engine exists there and the project names it.
        testsupport::ScopedUserFolders elsewhere;
        MarivoluteAudioProcessor other;
        id = makeTestUserEngine (*other.getCustomEngineManager());
        other.activateCustomEngine (id);
        other.getStateInformation (block);
        engineDocument = marivolute::platform::getLibraryDirectory().getChildFile ("Engines")
                             .getChildFile (id.toString() + ".json").loadFileAsString();
    }
    ASSERT_TRUE (engineDocument.isNotEmpty());

    // Here the engine is missing: nothing is activated, but a re-save keeps
    // naming it.
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    juce::MemoryBlock resaved;
    processor->getStateInformation (resaved);

    // The user installs the engine; the re-saved project brings it back.
    const auto target = marivolute::platform::getLibraryDirectory().getChildFile ("Engines").getChildFile (id.toString() + ".json");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (target.replaceWithText (engineDocument, false, false, "\n"));
    MarivoluteAudioProcessor again;
    again.setStateInformation (resaved.getData(), (int) resaved.getSize());
    EXPECT_EQ (again.getCustomEngineId(), id);
    EXPECT_EQ (again.getCoreAssignments()[0], 12);
}
