/*
 * Builds the text of the bundle's Turtle documents in memory and returns each as a string. Each
 * document starts with the same prefix table, and names, URIs and numbers go through small helpers
 * so that they come out as valid Turtle. The ranges and defaults of the plug-in's parameter ports
 * are read from the processor passed in, in the units the ports use. The manifest and the preset
 * document number the presets by their place in the vector, so both must be given the same presets
 * in the same order, or a preset's URI leads to another one's data.
 */
#include "BundleTurtle.h"

#include "Uris.h"

#include "Processor/PluginProcessor.h"

#include <charconv>
#include <sstream>

namespace marivolute::lv2
{
namespace
{
// Turtle prefixes hold only within the document that declares them, so each text repeats this
// whole table. A short name used below must be declared here, otherwise the document does not
// parse. The blank line at the end separates the table from the first subject.
const char* const prefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// Nothing is escaped here, so the text must already be a valid IRI, without spaces or angle
// brackets. A bare file name works too: it is read relative to the document that holds it, which
// is how the bundle's own files are named.
std::string uri (const std::string& text) { return "<" + text + ">"; }

std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        // A quote would end the Turtle string early and a backslash would start an escape, so both
        // get a backslash in front: 5" tape becomes 5\" tape. Other characters pass unchanged,
        // which means the text must hold no line breaks.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Gives the prefixed unit name, or null for choices and switches, whose numbers measure nothing.
// The caller leaves out the unit line on null. The switch has no default, so a compiler that warns
// about unhandled enumerators points here when a unit is added.
const char* unitOf (PortUnit unit)
{
    switch (unit)
    {
        case PortUnit::hertz:   return "units:hz";
        case PortUnit::percent: return "units:pc";
        case PortUnit::degree:  return "units:degree";
        case PortUnit::decibel: return "units:db";
        case PortUnit::choice:
        case PortUnit::toggle:
            break;
    }
    return nullptr;
}

// Writes one port as a bracketed node, with no separator before or after it: the caller places the
// commas. The default has to be in the port's own units, as portValuesOf gives it, to fit the
// minimum and maximum written beside it.
void writeParameterPort (std::ostream& os, const MarivoluteAudioProcessor& processor, const ParameterPort& port, float defaultValue)
{
    const auto& row = rowOf (port.param);
    const auto range = portRangeOf (processor, port.param);
    os << "\t[\n"
       << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
       << "\t\tlv2:index " << portIndexOf (port.param) << " ;\n"
       << "\t\tlv2:symbol " << quoted (port.symbol) << " ;\n"
       << "\t\tlv2:name " << quoted (row.name) << " ;\n"
       << "\t\tlv2:default " << turtleNumber (defaultValue) << " ;\n"
       << "\t\tlv2:minimum " << turtleNumber (range.minimum) << " ;\n"
       << "\t\tlv2:maximum " << turtleNumber (range.maximum) << " ;\n";
    if (const char* unit = unitOf (port.unit))
        os << "\t\tunits:unit " << unit << " ;\n";
    switch (port.unit)
    {
        case PortUnit::hertz:
            // The knob and the host's lane travel evenly in octaves.
            os << "\t\tlv2:portProperty pprop:logarithmic ;\n";
            break;
        // Each engine choice becomes a scale point whose value is its index in engineChoiceNames,
        // so the order of that array is what the port's numbers mean. The points form one
        // comma-separated list after lv2:scalePoint, which needs at least one entry to be valid.
        case PortUnit::choice:
            os << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\tlv2:scalePoint";
            for (int i = 0; i < numEngineChoices; ++i)
                os << (i == 0 ? " [\n" : " , [\n") << "\t\t\trdfs:label " << quoted (engineChoiceNames[i]) << " ;\n"
                   << "\t\t\trdf:value " << i << "\n\t\t]";
            os << " ;\n";
            break;
        case PortUnit::toggle:
            os << "\t\tlv2:portProperty lv2:toggled ;\n";
            break;
        case PortUnit::percent:
        case PortUnit::degree:
        case PortUnit::decibel:
            break;
    }
    // The line before this ends in a semicolon, which Turtle accepts in front of a closing
    // bracket. That lets the optional lines above be present or absent without any care for which
    // comes last.
    os << "\t]";
}
} // namespace

std::string turtleNumber (float value)
{
    char buffer[64];
    // The shortest form that reads back to the same float: 0.1f gives 0.1, not 0.100000001.
    // to_chars ignores the locale, so the decimal sign stays a point, and it writes no terminating
    // zero, hence the string built from the end pointer. The value must be finite, as Turtle has
    // no bare number for infinity or NaN.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return std::string (buffer, result.ptr);
}

// Converts each parameter from the processor's 0 to 1 scale to the port's units. The array is
// indexed by indexOf, not by the place in parameterPorts, and readers must index it the same way.
// A parameter the processor does not have keeps the value 0.
std::array<float, numHostParams> portValuesOf (const MarivoluteAudioProcessor& processor)
{
    std::array<float, numHostParams> values {};
    for (const auto& port : parameterPorts)
        if (const auto* p = processor.getParameter (port.param))
            values[(size_t) indexOf (port.param)] = portFromNormalised (processor, port.param, p->getValue());
    return values;
}

// Holds just what a host needs to discover the plug-in, its UI and the presets; the rest is behind
// the rdfs:seeAlso links. The documents must therefore be stored as dsp.ttl, ui.ttl and
// presets.ttl. Plug-in and UI name the same binary, since one module exports both descriptors.
std::string manifestTurtle (const BundleFiles& files, const std::vector<PresetRecord>& presets)
{
    std::ostringstream os;
    os << prefixes
       << uri (uris::plugin) << "\n\ta lv2:Plugin ;\n\tlv2:binary " << uri (files.binary) << " ;\n\trdfs:seeAlso <dsp.ttl> .\n\n"
       << uri (uris::ui) << "\n\ta ui:X11UI ;\n\tlv2:binary " << uri (files.binary) << " ;\n\trdfs:seeAlso <ui.ttl> .\n";
    for (size_t i = 0; i < presets.size(); ++i)
        os << "\n" << uri (uris::preset ((int) i)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uri (uris::plugin) << " ;\n"
           << "\trdfs:label " << quoted (presets[i].name) << " ;\n\trdfs:seeAlso <presets.ttl> .\n";
    return os.str();
}

std::string pluginTurtle (const MarivoluteAudioProcessor& fresh, const Maker& maker, const BundleFiles& files)
{
    // Splits the version at its points: 2.5.1 gives minor 5 and micro 1. Once the text has run
    // out, getline leaves its string untouched, so 2.5 keeps micro at 0. The major part is read
    // only to step past it. Minor and micro are written below as bare numbers and so must be
    // digits.
    std::string major = "1", minor = "0", micro = "0";
    {
        std::istringstream version (files.version);
        std::getline (version, major, '.');
        std::getline (version, minor, '.');
        std::getline (version, micro, '.');
    }
    const auto defaults = portValuesOf (fresh);
    const std::string group = std::string (uris::plugin) + "#";

    std::ostringstream os;
    // The port groups and the state property are complete subjects of their own, each closed with
    // a full stop. The plug-in's subject comes after them and stays open: its lv2:port list runs
    // on through the loops and the last block below, where the final full stop closes it.
    os << prefixes
       << uri (group + "in") << "\n\ta pg:InputGroup , pg:StereoGroup ;\n\tlv2:symbol \"in\" ;\n\trdfs:label \"Input\" .\n\n"
       << uri (group + "out") << "\n\ta pg:OutputGroup , pg:StereoGroup ;\n\tlv2:symbol \"out\" ;\n\trdfs:label \"Output\" .\n\n"
       << uri (uris::state) << "\n\ta rdf:Property ;\n\trdfs:label \"state\" ;\n"
       << "\trdfs:comment \"The processor's own state: its values, the engines' profiles and cores, the engine in use.\" ;\n"
       << "\trdfs:range atom:Chunk .\n\n"
       << uri (uris::plugin) << "\n"
       << "\ta lv2:Plugin , lv2:ChorusPlugin , doap:Project ;\n"
       << "\tdoap:name \"Marivolute\" ;\n"
       << "\trdfs:comment \"A stereo chorus: five colour engines, in normal and high quality, over seventeen delay-line cores.\" ;\n"
       << "\tdoap:homepage " << uri (maker.homepage) << " ;\n"
       << "\tdoap:license " << uri (files.licence) << " ;\n"
       << "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name " << quoted (maker.name) << " ;\n"
       << "\t\tfoaf:homepage " << uri (maker.site) << " ;\n\t\tfoaf:mbox " << uri ("mailto:" + maker.email) << "\n\t] ;\n"
       << "\tdoap:release [\n\t\tdoap:revision " << quoted (files.version) << "\n\t] ;\n"
       << "\tlv2:minorVersion " << minor << " ;\n\tlv2:microVersion " << micro << " ;\n"
       << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufs:boundedBlockLength , state:threadSafeRestore ;\n"
       << "\tlv2:extensionData state:interface ;\n"
       << "\topts:supportedOption bufs:maxBlockLength ;\n"
       << "\tui:ui " << uri (uris::ui) << " ;\n"
       << "\tpg:mainInput " << uri (group + "in") << " ;\n"
       << "\tpg:mainOutput " << uri (group + "out") << " ;\n"
       << "\tlv2:port";

    const char* const channelNames[2] = { "Left", "Right" };
    const char* const designations[2] = { "pg:left", "pg:right" };
    // Ports 0 and 1 are the inputs, 2 and 3 the outputs, left before right. For i = 2, input is
    // false and ch is 0, which gives the symbol audio_out_1 and the name Out Left.
    for (uint32_t i = 0; i < 4; ++i)
    {
        const bool input = i < 2;
        const auto ch = i % 2;
        os << (i == 0 ? " [\n" : " , [\n")
           << "\t\ta lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
           << "\t\tlv2:index " << i << " ;\n"
           << "\t\tlv2:symbol \"audio_" << (input ? "in_" : "out_") << ch + 1 << "\" ;\n"
           << "\t\tlv2:name \"" << (input ? "In " : "Out ") << channelNames[ch] << "\" ;\n"
           << "\t\tpg:group " << uri (group + (input ? "in" : "out")) << " ;\n"
           << "\t\tlv2:designation " << designations[ch] << "\n\t]";
    }
    // The audio ports have already opened the list, so a comma goes before every parameter port.
    // The index written comes from portIndexOf, not from the order of this loop.
    for (const auto& port : parameterPorts)
    {
        os << " ,\n";
        writeParameterPort (os, fresh, port, defaults[(size_t) indexOf (port.param)]);
    }
    // The fixed ports close the list. Their indices come from the shared constants, so the
    // description follows when those change. Enabled starts at 1 and free-wheeling at 0, the
    // normal running state, and all of them are optional to connect, so a host may leave them
    // without a buffer.
    os << " , [\n"
       << "\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << enabledPort << " ;\n"
       << "\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n\t\tlv2:designation lv2:enabled ;\n"
       << "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
       << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI\n\t] , [\n"
       << "\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << freeWheelingPort << " ;\n"
       << "\t\tlv2:symbol \"freeWheeling\" ;\n\t\tlv2:name \"Free Wheeling\" ;\n\t\tlv2:designation lv2:freeWheeling ;\n"
       << "\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
       << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI\n\t] , [\n"
       << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " << latencyPort << " ;\n"
       << "\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n\t\tlv2:designation lv2:latency ;\n"
       << "\t\tunits:unit units:frame ;\n"
       << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI\n\t] , [\n"
       << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " << tailPort << " ;\n"
       << "\t\tlv2:symbol \"tail\" ;\n\t\tlv2:name \"Tail\" ;\n"
       << "\t\trdfs:comment \"How long the sound rings on after the input stops, with room for every core's tuning.\" ;\n"
       << "\t\tlv2:default " << turtleNumber ((float) fresh.getTailLengthSeconds()) << " ;\n"
       << "\t\tunits:unit units:s ;\n"
       << "\t\tlv2:portProperty lv2:connectionOptional , pprop:notOnGUI\n\t] , [\n"
       << "\t\ta lv2:InputPort , atom:AtomPort ;\n\t\tlv2:index " << eventsPort << " ;\n"
       << "\t\tlv2:symbol \"control\" ;\n\t\tlv2:name \"Control\" ;\n"
       << "\t\tatom:bufferType atom:Sequence ;\n\t\tatom:supports time:Position , patch:Message ;\n"
       << "\t\tlv2:designation lv2:control ;\n"
       << "\t\tlv2:portProperty lv2:connectionOptional\n\t] .\n";
    return os.str();
}

std::string uiTurtle()
{
    std::ostringstream os;
    // Instance access is written as a full URI because the prefix table has no short name for it.
    // It is required because the editor works directly on the plug-in instance. The extension data
    // named here must match what the UI's extension function answers to.
    os << prefixes << uri (uris::ui) << "\n"
       << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
       << "\tlv2:optionalFeature ui:resize , opts:options , urid:map ;\n"
       << "\tlv2:extensionData ui:idleInterface , ui:resize ;\n"
       << "\topts:supportedOption ui:scaleFactor .\n";
    return os.str();
}

std::string presetsTurtle (const std::vector<PresetRecord>& presets)
{
    std::ostringstream os;
    os << prefixes;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        os << uri (uris::preset ((int) i)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uri (uris::plugin) << " ;\n"
           << "\trdfs:label " << quoted (preset.name) << " ;\n\tlv2:port";
        // The entry with index 0 opens the list and the others put a comma first, so
        // parameterPorts has to start with that parameter. Ports are matched by symbol here, so
        // the symbols must equal those in the plug-in's description.
        for (const auto& port : parameterPorts)
            os << (indexOf (port.param) == 0 ? " [\n" : " , [\n") << "\t\tlv2:symbol " << quoted (port.symbol) << " ;\n"
               << "\t\tpset:value " << turtleNumber (preset.portValues[(size_t) indexOf (port.param)]) << "\n\t]";
        // The state is binary, so it travels as Base64 typed xsd:base64Binary, from which a host
        // gets the bytes back. That alphabet has no quotes or backslashes, so the text needs no
        // escaping.
        os << " ;\n\tstate:state [\n\t\t" << uri (uris::state) << " \""
           << juce::Base64::toBase64 (preset.state.data(), preset.state.size()) << "\"^^xsd:base64Binary\n\t] .\n\n";
    }
    return os.str();
}
} // namespace marivolute::lv2
