#pragma once

#include "HostLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

// What every integration test shares: the built bundle, fresh user folders
// and a loaded instance.
namespace marivolute::host::testing
{

/** The plug-in's own state inside what the host keeps: JUCE's VST3 hosting
    wraps the component's block, in base64, in an XML document of its own. */
inline std::unique_ptr<juce::XmlElement> pluginState (const juce::MemoryBlock& hostState)
{
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText()))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

/** A host state holding another plug-in state in place of its own. */
inline juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& plugin)
{
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (plugin, component);
    wrapper->getChildByName ("IComponent")->deleteAllTextElements();
    wrapper->getChildByName ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, edited);
    return edited;
}

inline const juce::File bundleFile { juce::File (MARIVOLUTE_VST3_BUNDLE).getLinkedTarget() };

/** Points XDG_CONFIG_HOME, HOME and TMPDIR at a fresh folder before the
    plug-in is loaded; the plug-in writes its logs and defaults there. */
class FreshUserFolders
{
public:
    FreshUserFolders()
    {
        const char* base = std::getenv ("TMPDIR");
        auto pattern = juce::File (base != nullptr && base[0] == '/' ? base : "/tmp")
                           .getChildFile ("marivolute-it-XXXXXX").getFullPathName().toStdString();
        root = juce::File (juce::String (::mkdtemp (pattern.data())));

        for (const auto& [name, folder] : { std::pair { "XDG_CONFIG_HOME", "config" },
                                           std::pair { "HOME", "home" }, std::pair { "TMPDIR", "tmp" } })
        {
            const auto dir = root.getChildFile (folder);
            dir.createDirectory();

            if (const char* old = std::getenv (name))
                saved[name] = old;

            ::setenv (name, dir.getFullPathName().toRawUTF8(), 1);
        }
    }

    ~FreshUserFolders()
    {
        for (const char* name : { "XDG_CONFIG_HOME", "HOME", "TMPDIR" })
        {
            if (auto it = saved.find (name); it != saved.end())
                ::setenv (name, it->second.c_str(), 1);
            else
                ::unsetenv (name);
        }

        root.deleteRecursively();
    }

    juce::File root;

private:
    std::map<std::string, std::string> saved;
};

class MarivoluteVst3 : public ::testing::Test
{
protected:
    std::unique_ptr<PluginHost> loadPlugin()
    {
        juce::String error;
        auto host = PluginHost::load (bundleFile, error);
        EXPECT_NE (host, nullptr) << error;
        return host;
    }

    void SetUp() override
    {
        ASSERT_TRUE (bundleFile.isDirectory()) << bundleFile.getFullPathName();
        host = loadPlugin();
        ASSERT_NE (host, nullptr);
    }

    void TearDown() override { host.reset(); }

    /** The plug-in's own parameters, without the ones the VST3 client adds. */
    std::vector<ParameterInfo> ownParameters() const
    {
        std::vector<ParameterInfo> result;

        for (const auto& p : host->getParameters())
            if (! p.addedByWrapper)
                result.push_back (p);

        return result;
    }

    float value (PluginHost& h, const char* id) const
    {
        auto* p = h.findParameter (id);
        return p != nullptr ? p->getValue() : -1.0f;
    }

    /** Runs a little audio so queued parameter changes reach the plug-in. */
    static void processSome (PluginHost& h, int blocks = 4)
    {
        h.prepare (48000.0, 512);
        juce::AudioBuffer<float> buffer (juce::jmax (2, h.getInstance().getTotalNumOutputChannels()), 512 * blocks);
        generateSignal ({}, 0.25f, 48000.0, buffer);
        h.process (buffer, 512);
    }

    FreshUserFolders folders; // before the plug-in exists, gone after it
    std::unique_ptr<PluginHost> host;
};

inline const char* const expectedIds[] = { "rate", "depth", "offset", "width", "color",
                                    "engineColor", "hq", "mix", "outputTrim" };
} // namespace marivolute::host::testing
