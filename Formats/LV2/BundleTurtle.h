#pragma once

// The bundle's description (Turtle) as hosts read it: the manifest, the
// plug-in with its ports, the UI and the factory presets. The port ranges
// and defaults are read from a processor as it starts (what a fresh
// instance plays), the presets from processors that loaded each program.

#include "ParameterPorts.h"

#include <array>
#include <string>
#include <vector>

class MarivoluteAudioProcessor;

namespace marivolute::lv2
{
/** Who makes the plug-in and where its pages are: one place for all. */
struct Maker
{
    std::string name;     // "Dorvan DSP"
    std::string site;     // the maker's web site
    std::string homepage; // the plug-in's documentation page
    std::string email;    // the support address
};

struct BundleFiles
{
    std::string binary;  // the module's file name in the bundle
    std::string licence; // the licence text's file name in the bundle
    std::string version; // "major.minor.micro"
};

/** A factory preset: its name, its port values and the processor's state
    after loading it (what the ports do not hold: the engines' profiles, the
    cores). */
struct PresetRecord
{
    std::string name;
    std::array<float, numHostParams> portValues {};
    std::vector<char> state;
};

std::string manifestTurtle (const BundleFiles& files, const std::vector<PresetRecord>& presets);
std::string pluginTurtle (const MarivoluteAudioProcessor& fresh, const Maker& maker, const BundleFiles& files);
std::string uiTurtle();
std::string presetsTurtle (const std::vector<PresetRecord>& presets);

/** Each parameter's value as its port shows it. */
std::array<float, numHostParams> portValuesOf (const MarivoluteAudioProcessor& processor);

/** A number as Turtle reads it back exactly (shortest form, no locale). */
std::string turtleNumber (float value);
} // namespace marivolute::lv2
