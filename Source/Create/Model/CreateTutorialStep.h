#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace marivolute::create
{
/** One step of the guided tour: what the card says and which action,
    requirement and highlight it stands for. The action kind selects the
    workspace's tour services; kinds do not follow the tour order. */
struct CreateTutorialStep
{
    juce::String id;
    int actionKind = 0;
    juce::String title;
    juce::String body;
    juce::String actionCaption;
    bool hasAction = false;

    /** The twelve steps in tour order. Built once (thread-safe first use),
        never changed, kept until the process ends. */
    static const std::vector<CreateTutorialStep>& getSteps();

    /** Index of the first step whose id is exactly this one, -1 for none. */
    static int findIndex (const juce::String& id);

    /** index + 1 and index - 1, clamped to the table (-1 for an empty table):
        the last step's next and the first step's previous are themselves. */
    static int nextIndex (int index);
    static int previousIndex (int index);

    /** The step kinds the tour knows: each names an action, a requirement
        and a highlight of the workspace. */
    enum Kind
    {
        newEngine = 0,
        coreCount = 1,
        panelSize = 2,
        panelImport = 3,
        visualParts = 4,
        coreChoice = 5,
        coreLibraryPick = 6,
        coreStages = 7,
        soundChain = 8,
        details = 9,
        reviewSave = 10,
        savedEngine = 11
    };
};
} // namespace marivolute::create
