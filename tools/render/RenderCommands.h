#pragma once

#include <juce_core/juce_core.h>

namespace marivolute::render
{
/** One subcommand: its name, its usage line and what runs it with the
    arguments after the name. Returns the process exit code. */
struct Command
{
    const char* name;
    const char* usage;
    int (*run) (const juce::StringArray& args);
};

int runKit (const juce::StringArray& args);
int runRateSync (const juce::StringArray& args);
int runHeader (const juce::StringArray& args);
int runDrawer (const juce::StringArray& args);
int runReadout (const juce::StringArray& args);
int runHelpCard (const juce::StringArray& args);
int runBugCard (const juce::StringArray& args);
int runEditor (const juce::StringArray& args);
int runCreateSound (const juce::StringArray& args);
int runWorkspaceCards (const juce::StringArray& args);
int runWorkspace (const juce::StringArray& args);
int runCreateKit (const juce::StringArray& args);
int runSurface (const juce::StringArray& args);
int runCreateOverlay (const juce::StringArray& args);
int runCreatePanel (const juce::StringArray& args);
int runStagePictures (const juce::StringArray& args);
int runStageDetail (const juce::StringArray& args);
/** create-panel for the appearance, behavior and value text pages and the colour picker. */
int runInspectorPanel (const juce::StringArray& args);
int runCreateDock (const juce::StringArray& args);
int runAssetForms (const juce::StringArray& args);
int runCoreCards (const juce::StringArray& args);
/** Mean absolute difference per channel of two renders. */
int runCompare (const juce::StringArray& args);
} // namespace marivolute::render
