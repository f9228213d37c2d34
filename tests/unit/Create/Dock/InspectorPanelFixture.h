#pragma once

#include "Create/Dock/CreateTopologyPanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSessionFixture.h"
#include "Create/Model/EngineDraftJson.h"
#include "ImageFixtures.h"
#include "UI/UiTestKit.h"

#include <memory>

/** An inspector panel of the dock on a real session with a factory-engine
    draft, sized and given the Create look-and-feel as the dock gives it.
    select() plays the faceplate click and the dock's hand-over. */
template <typename PanelType>
class InspectorPanelTest : public CreateSessionTest
{
protected:
    using Kind = marivolute::create::CreateElementKind;
    using Target = marivolute::create::CreateSelectedTarget;

    void SetUp() override
    {
        CreateSessionTest::SetUp();
        session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
        panel = std::make_unique<PanelType> (*session);
        panel->setLookAndFeel (&look);
        panel->setBounds (0, 0, 360, 620);
        resetCounts();
    }

    void TearDown() override
    {
        panel.reset();
        CreateSessionTest::TearDown();
    }

    /** The faceplate element id as the editor reports it; empty: none. */
    static Target target (const juce::String& id)
    {
        for (int i = 0; i < marivolute::create::topologyElementCount; ++i)
            if (id == marivolute::create::topologyElements()[(size_t) i].id)
                return marivolute::create::makeTopologyElementTarget (i);
        return {};
    }

    /** A faceplate click on id (empty: nothing), then the dock's hand-over. */
    void select (const juce::String& id, bool core2 = false)
    {
        if (id.isEmpty())
            session->clearSelection();
        else
            session->setSelectedTarget (target (id));
        session->setHqAudition (core2);
        panel->setTarget (session->getSelection());
        resetCounts();
    }

    /** The dock's reaction to every change notice. */
    void followSession()
    {
        session->onChanged = [this]
        {
            ++notices;
            panel->setTarget (session->getSelection());
        };
    }

    EngineDraft& draft() { return *session->getActiveDraft(); }

    juce::String draftText() { return draftJsonText (draft()); }

    juce::File put (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return imagefixtures::write (folders.home().getChildFile ("Art/" + name), bytes);
    }

    marivolute::create::CreatePanelLookAndFeel look;
    std::unique_ptr<PanelType> panel;
};
