#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CustomEngineManager;

namespace marivolute::ui
{
/** Item ids of the engine menu besides the engines (engine at library
    position i has id i + 1). The divider texts are keys that the selector's
    popup draws as divider rows. */
namespace engineMenuIds
{
constexpr int create = 900001;
constexpr int factoryCustomDivider = 900002;
constexpr int customEngineDivider = 900003;
} // namespace engineMenuIds

/** Refills box from the engine library: the factory engines in library
    order, a disabled divider, "Create", a second disabled divider, then the
    user engines except those named "test" or "white" (trimmed, any case).
    Ids follow library positions, so a left-out engine leaves a gap.
    Selects requestedId when an engine with that id was added, else the first
    engine added, else nothing; never notifies. A null library leaves the box
    empty. */
void populateEngineMenu (juce::ComboBox& box, const CustomEngineManager* library, int requestedId);
} // namespace marivolute::ui
