// Writes the description of the LV2 bundle into the bundle's folder: the
// manifest, the plug-in and its ports (ranges and defaults as a processor
// starts), the UI, the factory presets (each program loaded into a processor
// of its own) and the licence text.
//
//   marivolute-lv2-bundle <bundle folder> <module file name> <version> <licence file>
//
// Run in a home of its own (the build sets HOME, XDG_CONFIG_HOME and TMPDIR):
// a processor reads the user's defaults.

#include "Formats/LV2/BundleTurtle.h"

#include "Processor/PluginProcessor.h"
#include "UI/InfoDialogs.h"

#include <fstream>
#include <iostream>

namespace
{
bool writeFile (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (! out)
        std::cerr << "marivolute-lv2-bundle: cannot write " << path << "\n";
    return static_cast<bool> (out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: marivolute-lv2-bundle <bundle folder> <module file name> <version> <licence file>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const juce::ScopedJuceInitialiser_GUI juce;
    namespace lv2 = marivolute::lv2;

    const lv2::BundleFiles files { argv[2], "EULA.md", argv[3] };
    const lv2::Maker maker { JucePlugin_Manufacturer, marivolute::ui::getDocumentationHost().toStdString(),
                             marivolute::ui::getDocumentationUrl().toStdString(), marivolute::ui::getSupportAddress().toStdString() };

    std::vector<lv2::PresetRecord> presets;
    std::string plugin;
    {
        MarivoluteAudioProcessor fresh;
        plugin = lv2::pluginTurtle (fresh, maker, files);
        for (int i = 0; i < fresh.getNumPrograms(); ++i)
        {
            MarivoluteAudioProcessor loaded;
            loaded.setCurrentProgram (i);
            lv2::PresetRecord preset { loaded.getProgramName (i).toStdString(), lv2::portValuesOf (loaded), {} };
            juce::MemoryBlock state;
            loaded.getStateInformation (state);
            preset.state.assign (static_cast<const char*> (state.getData()), static_cast<const char*> (state.getData()) + state.getSize());
            presets.push_back (std::move (preset));
        }
    }

    const auto licence = juce::File (argv[4]).loadFileAsString();
    if (licence.isEmpty())
    {
        std::cerr << "marivolute-lv2-bundle: cannot read " << argv[4] << "\n";
        return 1;
    }
    const bool written = writeFile (folder + "/manifest.ttl", lv2::manifestTurtle (files, presets))
                         && writeFile (folder + "/dsp.ttl", plugin)
                         && writeFile (folder + "/ui.ttl", lv2::uiTurtle())
                         && writeFile (folder + "/presets.ttl", lv2::presetsTurtle (presets))
                         && writeFile (folder + "/" + files.licence, licence.toStdString());
    return written ? 0 : 1;
}
