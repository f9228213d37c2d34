#pragma once

// Create's hosting built on a real processor, session and dock, in a fake
// editor: a component with the faceplate's size and seven controls on it
// that is the hosting's faceplate port and records what the hosting asks of
// it, under a real header bar.

#include "Editor/PluginEditorFixture.h"

#include "Editor/CreateHosting/CreateHosting.h"
#include "Editor/EngineSelectorMenu.h"
#include "Processor/Presets/PresetManager.h"
#include "UI/TopHeaderBar.h"

#include <array>
#include <memory>
#include <vector>

namespace hostingtest
{
/** The faceplate as the editor has it at scale 1: 638 x 330 below a
    56-pixel header. */
inline constexpr int baseWidth = 638, baseHeight = 386, headerHeight = 56;

class FakeEditor : public juce::Component, public marivolute::createhost::FaceplatePort
{
public:
    FakeEditor()
    {
        for (size_t i = 0; i < controls.size(); ++i)
        {
            addAndMakeVisible (controls[i]);
            controls[i].setBounds (20 + 80 * (int) i, 100, 60, 60);
            addAndMakeVisible (readouts[i]);
            readouts[i].setBounds (20 + 80 * (int) i, 170, 60, 16);
        }
        setSize (baseWidth, baseHeight);
    }

    // The editor's own layout pass, as far as Create takes part in it.
    void resized() override
    {
        if (hosting == nullptr)
            return;
        hosting->followEditorWidth();
        hosting->refreshCreateOverlayTargets();
        hosting->layoutCreateWorkspace();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (hosting != nullptr)
            hosting->editorClicked (e.getPosition());
    }

    //==============================================================================
    // Showing a visual lays the faceplate out again, as the editor does.
    void showVisual (const marivolute::CustomEngineVisual& visual) override
    {
        shown = visual;
        visualsShown.push_back (visual);
        resized();
    }

    void restoreEngineVisual() override { ++engineVisualsRestored; }
    marivolute::CustomEngineVisual shownVisual() const override { return shown; }

    marivolute::createhost::FaceplateBounds faceplateBounds() const override
    {
        return { { 0, headerHeight, baseWidth, baseHeight - headerHeight }, baseWidth, baseHeight, headerHeight, 1.0f };
    }

    marivolute::createhost::FaceplateTargets selectionTargets() override
    {
        ++targetQueries;
        static const char* const ids[] = { "rate", "depth", "offset", "width", "color", "mix", "hq" };
        marivolute::createhost::FaceplateTargets found;
        for (size_t i = 0; i < controls.size(); ++i)
        {
            found.targets.emplace_back (ids[i], juce::String (ids[i]) + " control", ids[i], i == 6 ? 5 : 3, &controls[i]);
            found.parts.push_back ({ ids[i], &controls[i] });
            found.parts.push_back ({ ids[i], &readouts[i] });
        }
        CreateSelectionTarget background ("background", "Background", {}, 2, nullptr);
        background.boundsGetter = [this] { return faceplateBounds().drawn; };
        found.targets.push_back (std::move (background));
        return found;
    }

    juce::String readoutText (const juce::String& parameterId) override { return "readout of " + parameterId; }

    void setDockedWidth (int dockWidth) override
    {
        dockedWidths.push_back (dockWidth);
        setSize (baseWidth + dockWidth, baseHeight);
    }

    void libraryChanged() override { ++libraryChanges; }

    //==============================================================================
    marivolute::createhost::CreateHosting* hosting = nullptr;
    std::array<juce::Component, 7> controls, readouts;
    marivolute::CustomEngineVisual shown;
    std::vector<marivolute::CustomEngineVisual> visualsShown;
    std::vector<int> dockedWidths;
    int engineVisualsRestored = 0, targetQueries = 0, libraryChanges = 0;
};

/** The fake editor with a real header bar, engine selector and drawer, and
    the hosting over a real processor, built on demand. */
class HostingTest : public editortest::EditorTest
{
protected:
    /** Builds the hosting (again, after the last one went). */
    marivolute::createhost::CreateHosting& build (bool withHeader = true)
    {
        fake.hosting = nullptr;
        hosting.reset();
        fake.setSize (baseWidth, baseHeight);
        if (withHeader && header == nullptr)
        {
            header = std::make_unique<marivolute::ui::TopHeaderBar> (*processor, *processor->getPresetManager());
            fake.addAndMakeVisible (*header, -1);
            header->setBounds (0, 0, baseWidth, headerHeight);
            header->attachEngineSelector (&selector);
            header->refreshEngineMenu (processor->getCustomEngineManager());
        }
        // The selector names the engine that plays, as the editor's does.
        selector.setSelectedId (factoryEngineSelectorId (processor->getCustomEngineManager(), processor->getActiveEngineIndex()),
                                juce::dontSendNotification);
        if (drawer.getParentComponent() == nullptr)
            fake.addAndMakeVisible (drawer, -1);

        marivolute::createhost::EditorChrome chrome;
        chrome.header = header.get();
        chrome.engineSelector = &selector;
        chrome.inFront = { header.get(), &drawer };
        if (withHeader)
            chrome.makeWindowHeader = [this]
            { return std::make_unique<marivolute::ui::TopHeaderBar> (*processor, *processor->getPresetManager()); };
        hosting = std::make_unique<marivolute::createhost::CreateHosting> (fake, fake, processor->getCreateHost(), chrome);
        fake.hosting = hosting.get();
        return *hosting;
    }

    void TearDown() override
    {
        fake.hosting = nullptr;
        hosting.reset();
        if (header != nullptr)
            header->attachEngineSelector (nullptr);
        header.reset();
        editortest::EditorTest::TearDown();
    }

    FakeEditor fake;
    EngineSelectorComboBox selector;
    juce::Component drawer;
    std::unique_ptr<marivolute::ui::TopHeaderBar> header;
    std::unique_ptr<marivolute::createhost::CreateHosting> hosting;
};
} // namespace hostingtest
