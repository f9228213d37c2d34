#pragma once

// The names the LV2 layer gives hosts. The plug-in's URI, its UI's and its
// presets' are what sessions and presets store: never change one. The
// earlier names are those the first LV2 bundles (JUCE's LV2 client) used;
// states and messages that carry them are still read.

#include "Processor/HostParameterTable.h"

#include <string>

#ifndef MARIVOLUTE_LV2_URI
 #error "MARIVOLUTE_LV2_URI names the plug-in: the build sets it"
#endif

namespace marivolute::lv2::uris
{
inline constexpr const char* plugin = MARIVOLUTE_LV2_URI;
inline constexpr const char* ui = MARIVOLUTE_LV2_URI ":UI";
/** The processor's state, as bytes (atom:Chunk). */
inline constexpr const char* state = MARIVOLUTE_LV2_URI "#state";

/** The state as earlier bundles stored it: JUCE's MemoryBlock text. */
inline constexpr const char* earlierState = MARIVOLUTE_LV2_URI ":StateString";
/** Earlier bundles' factory presets: a program number. */
inline constexpr const char* earlierProgram = MARIVOLUTE_LV2_URI ":Program";

/** Earlier bundles' parameter, in the parameter's own units. */
inline std::string earlierParameter (HostParam param) { return std::string (plugin) + ":" + rowOf (param).id; }

/** Factory preset index (from 0), named as earlier bundles named it. */
inline std::string preset (int index) { return std::string (plugin) + ":preset" + std::to_string (index + 1); }
} // namespace marivolute::lv2::uris
