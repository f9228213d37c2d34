#pragma once

#include "Create/Dock/CreateTopologyPanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSessionFixture.h"

#include <memory>

/** A real session on a real processor, with the Create look-and-feel the
    dock gives its panels and a way to select an element by id as the
    overlay or the map would. */
class DockPanelTest : public CreateSessionTest
{
protected:
    void startFactoryDraft() { session->startDraft ((int) EngineDraftOrigin::factoryEngine, {}); }

    /** Selects one of "background", "rate" ... "hq"; an empty id clears. */
    void select (const juce::String& id)
    {
        for (int i = 0; i < marivolute::create::topologyElementCount; ++i)
            if (id == marivolute::create::topologyElements()[(size_t) i].id)
                return session->setSelectedTarget (marivolute::create::makeTopologyElementTarget (i));
        session->clearSelection();
    }

    marivolute::CustomEngineVisual& visual() { return session->getActiveDraft()->visual; }

    marivolute::create::CreatePanelLookAndFeel look;
};
