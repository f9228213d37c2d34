/*
 * Holds the fixed list of tutorial steps and the arithmetic for moving through it. A position is
 * an index into that list: findIndex turns an id into one, and nextIndex and previousIndex move it
 * by one while staying inside the list, so neither end wraps round.
 */
#include "CreateTutorialStep.h"

namespace marivolute::create
{
// The order of the rows is the order of the tutorial, since the index methods step through them
// one by one. The reference stays valid for later calls because the list is static and const.
const std::vector<CreateTutorialStep>& CreateTutorialStep::getSteps()
{
    // A function-local static: C++ guards its first initialisation.
    static const std::vector<CreateTutorialStep> steps {
        { "home_new_engine", newEngine, "Start a new engine",
          "Click New Engine to begin from the saved-engine library.", "New Engine", true },
        { "panels_mode", coreCount, "How many cores?",
          "Pick one core for a single panel state, or two cores for a switchable light-off/light-on engine.",
          "Pick One or Two", false },
        { "sound_core_choice", coreChoice, "Open the core picker",
          "Choose a recipe from each required core dropdown. Preview selects the sound lane; Inspect shows its "
          "stages; Modify creates an editable factory copy.",
          "Choose core", true },
        { "core_library_pick", coreLibraryPick, "Select a core recipe",
          "Pick a factory or user core. Selecting a card applies that recipe to the draft and opens its component "
          "chain.",
          "Select core", false },
        { "core_recipe_components", coreStages, "Inspect the sound stages",
          "Each core is a safe recipe made of Movement, Voice, Character, Tone, and Output stages. Click any stage "
          "to see its inner DSP.",
          "Inspect stages", false },
        { "dsp_sound_chain", soundChain, "Open the sound chain",
          "View the selected core as signal flow, then tune only the safe parameters exposed by its recipe.",
          "Open Sound Chain", false },
        { "panels_size", panelSize, "Set the panel size",
          "Pick the pixel size for the panel art. The default is fine if it matches your artwork.", "Choose size",
          false },
        { "base_panel_import", panelImport, "Choose the core panel",
          "Keep the supplied panel or import a PNG at the selected pixel size. For two cores, this is the "
          "light-off panel for core 1.",
          "Choose panel", false },
        { "assets_required", visualParts, "Choose the visual parts",
          "Open a visual group, choose the part you want, then press SELECT to use it in this engine.",
          "Choose visuals", false },
        { "profile_fields", details, "Add the engine details",
          "Add a thumbnail, clear name, short description, and searchable tags.", "Add details", false },
        { "review_save", reviewSave, "Review and save",
          "Resolve blockers, check polish notes, then save into the engine library.", "Save engine", true },
        { "engine_profile_edit", savedEngine, "Your engine is saved",
          "Edit the sounds, visual parts, panel art, and details any time from this page.", "Open edit tools",
          false },
    };
    return steps;
}

// The match is exact: "panels_mode" gives 1, an unknown id gives -1. Passing that -1 to nextIndex
// yields 0, the first step.
int CreateTutorialStep::findIndex (const juce::String& id)
{
    const auto& steps = getSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].id == id)
            return (int) i;
    return -1;
}

// Stops at the last step: with 12 steps, 10 gives 11 and 11 gives 11 again. An index far outside
// the list is brought back too, so -5 gives 0.
int CreateTutorialStep::nextIndex (int index)
{
    const int count = (int) getSteps().size();
    // Tested first because an empty list would make the upper limit -1, below the lower limit of
    // 0.
    if (count == 0)
        return -1;
    // Computed in 64 bits so that INT_MAX + 1 cannot wrap.
    return (int) juce::jlimit<juce::int64> (0, count - 1, (juce::int64) index + 1);
}

// The mirror of nextIndex: 0 stays 0, and 40 lands on 11, the last step. The subtraction is done
// in 64 bits as well, so INT_MIN - 1 cannot overflow.
int CreateTutorialStep::previousIndex (int index)
{
    const int count = (int) getSteps().size();
    if (count == 0)
        return -1;
    return (int) juce::jlimit<juce::int64> (0, count - 1, (juce::int64) index - 1);
}
} // namespace marivolute::create
