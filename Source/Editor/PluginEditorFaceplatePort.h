#pragma once

// Create in the editor: the one part that holds its hosting, and the
// faceplate as the port the hosting reaches it by.

#include "PluginEditor.h"
#include "CreateHosting/CreateHosting.h"

struct MarivolutePluginEditor::Create final : marivolute::createhost::FaceplatePort
{
    explicit Create (MarivolutePluginEditor& editor);

    /** What the editor lends Create: its header and selector, the header and
        drawer kept above Create's parts, the loading screen, the tooltips,
        and headers for a detached window when it has presets. */
    static marivolute::createhost::EditorChrome chromeOf (MarivolutePluginEditor& editor);

    void showVisual (const marivolute::CustomEngineVisual& visual) override;
    void restoreEngineVisual() override;
    marivolute::CustomEngineVisual shownVisual() const override;
    marivolute::createhost::FaceplateBounds faceplateBounds() const override;
    marivolute::createhost::FaceplateTargets selectionTargets() override;
    juce::String readoutText (const juce::String& parameterId) override;
    void setDockedWidth (int dockWidth) override;
    void libraryChanged() override;

    MarivolutePluginEditor& editor;
    marivolute::createhost::CreateHosting hosting;
};
