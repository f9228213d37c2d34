#pragma once

#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Look/CreatePixelProbe.h"
#include "Create/Model/CreateSessionFixture.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Stages/CoreDetailView.h"
#include "Assets/UserAssetStore.h"
#include "ImageFixtures.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <memory>

/** A real engine workspace panel over a real session, refreshed
    synchronously after every change notice the way the dock wires it; the
    notices are counted. Its clock and pointer are the test's own once
    useTestClock() and useTestPointer() hand them over. Open alert windows
    are closed before the panel goes. */
class EnginePanelTest : public CreateSessionTest
{
protected:
    void TearDown() override
    {
        uitest::closeModals<juce::AlertWindow>();
        dropPanel();
        CreateSessionTest::TearDown();
    }

    /** A new panel of that size, styled and following the session. */
    void makePanel (int width, int height)
    {
        panel = std::make_unique<marivolute::create::CreateEnginePanel> (*session, marivolute::create::makeCoreDetailView);
        panel->setLookAndFeel (&lookAndFeel);
        panel->setSize (width, height);
        session->onChanged = [this] {
            ++notices;
            if (panel != nullptr)
                panel->refreshFromSession();
        };
    }

    void dropPanel()
    {
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);
        panel.reset();
    }

    /** The panel's animations read `clock` from now on. */
    void useTestClock() { panel->getContext().nowMs = [this] { return clock; }; }

    /** The panel's hover reads `pointer` from now on. */
    void useTestPointer() { panel->getContext().mousePosition = [this] { return pointer; }; }

    /** The panel's own painting (children left out) on a transparent image. */
    juce::Image paintPanel()
    {
        return createprobe::paint (panel->getWidth(), panel->getHeight(), [this] (juce::Graphics& g) { panel->paint (g); });
    }

    /** A user image of one colour imported for that role. */
    marivolute::EngineAssetRef storeArt (const juce::String& role, juce::Colour colour, int size = 16)
    {
        marivolute::EngineAssetRef ref;
        ref.role = role;
        const auto file = imagefixtures::write (folders.home().getChildFile ("Art/" + role + colour.toString() + ".png"),
                                                imagefixtures::png (size, size, colour));
        EXPECT_TRUE (marivolute::importUserAsset (file, ref).wasOk());
        return ref;
    }

    marivolute::create::CreatePanelLookAndFeel lookAndFeel;
    std::unique_ptr<marivolute::create::CreateEnginePanel> panel;
    double clock = 1000.0;
    juce::Point<int> pointer { -1, -1 };
};
