#pragma once

// The faceplate layout values as data: every key of the "layout" object with
// its built-in value and its factory value, in field order. The editor's
// layout record and the build-time generator of the factory defaults both
// read this one table. Standard library only (the generator is built before
// the plug-in).

#include <string>
#include <vector>

namespace marivolute::editorlayout
{
constexpr int numFields = 825;

/** Engine colour names in engine order, as layout keys append them. */
extern const char* const colourNames[5];

struct Field
{
    std::string key;
    int builtIn;  // the value without any defaults document
    int factory;  // the value of the embedded factory document
};

/** All 825 fields, index = field number. */
const std::vector<Field>& getFields();

/** Field numbers in the order the factory "layout" object lists its keys
    (0-226, then 251-304, then 227-250, then the readout rows). */
const std::vector<int>& getFactoryKeyOrder();

/** Field number of a key, or -1. */
int findField (const std::string& key);

// Start of the blocks the editor addresses by position.
constexpr int sliderBlockStart = 36;        // five base keys, then five per colour
constexpr int hqSwitchOffsetXIndex = 204;   // base; colours at 206..210
constexpr int hqSwitchOffsetYIndex = 205;   // base; colours at 211..215
constexpr int mainValueFlipStart = 227;
constexpr int colorValueFlipStart = 235;
constexpr int mixValueFlipStart = 243;
constexpr int valueFxStart = 251;
constexpr int colorValueFxStart = 269;
constexpr int mixValueFxStart = 287;
constexpr int rowsStart = 305;
constexpr int rowLength = 26;
constexpr int numEffectValues = 18;
constexpr int numFlipValues = 8;
} // namespace marivolute::editorlayout
