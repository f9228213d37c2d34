#pragma once

#include "Create/Dock/CreateSoundChainPanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSessionFixture.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <memory>

/** A sound chain panel on a real session with a factory-engine draft, sized
    and given the Create look-and-feel as the dock gives it. */
class SoundChainPanelTest : public CreateSessionTest
{
protected:
    using Panel = marivolute::create::CreateSoundChainPanel;
    using View = marivolute::create::SoundChainView;

    void SetUp() override
    {
        CreateSessionTest::SetUp();
        session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
        makePanel (900, 640);
        resetCounts();
    }

    void TearDown() override
    {
        panel.reset();
        CreateSessionTest::TearDown();
    }

    void makePanel (int w, int h)
    {
        panel.reset();
        panel = std::make_unique<Panel> (*session);
        panel->setLookAndFeel (&look);
        panel->setBounds (0, 0, w, h);
    }

    /** Puts the panel in a window of the Xvfb display. */
    bool showOnDesktop()
    {
        panel->addToDesktop (0);
        panel->setVisible (true);
        return uitest::pumpUntil ([this] { return panel->isShowing(); });
    }

    /** The dock's reaction to a change notice. */
    void followSession()
    {
        session->onChanged = [this] { ++notices; panel->refreshFromSession(); };
    }

    EngineDraft& draft() { return *session->getActiveDraft(); }

    const LaneComponent* component (int lane, const juce::String& id)
    {
        for (const auto& c : draft().lanes[(size_t) lane].components)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    /** The component id of the shown lane's module of a stage. */
    juce::String componentOfStage (const juce::String& stage)
    {
        const auto lanes = buildSoundChainModel (draft(), session->getSelection());
        for (const auto& m : lanes[session->getHqAudition() ? 1 : 0].modules)
            if (m.stageName == stage)
                return m.componentId;
        return {};
    }

    void select (const juce::String& componentId, View view)
    {
        panel->selectComponent (componentId);
        panel->getViewButton (view).onClick();
    }

    marivolute::create::CreatePanelLookAndFeel look;
    std::unique_ptr<Panel> panel;
};
