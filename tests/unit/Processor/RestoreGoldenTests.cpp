// Every stored state, program and preset restores as it always has: each form
// a host or the preset folder may hold, applied to a fresh processor and to
// one in the middle of a session (a program tweaked, another engine, HQ, the
// modular cores and a custom engine running), gives what it gave when these
// goldens were recorded. What is compared: the nine values, the program, the
// engine, quality, cores and custom engine, the five engine profiles, the
// current preset, the snapshot the audio thread receives, the live tuning and
// the state saved right afterwards.
//
// MARIVOLUTE_PRINT_GOLDENS=1 prints each case's observation and hash.

#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/Presets/PresetManager.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace
{
// 32 hex digits, the form juce::Uuid::toString gives, so the id is well formed and the cases using
// it exercise a missing engine and not a malformed id.
const juce::String missingEngineId ("0123456789abcdef0123456789abcdef");

// The state a processor of this project writes, with each value given.
juce::String currentForm (const juce::String& rootAttributes, const juce::String& params)
{
    // Both parts are pasted in as raw XML, so callers must escape whatever they put inside
    // attribute values.
    return "<Marivolute " + rootAttributes + ">" + params + "</Marivolute>";
}

// Many rows share these nine values, so that the differences between their results come from the
// root attributes alone.
const juce::String allParams =
    "<PARAM id=\"color\" value=\"0.31\"/><PARAM id=\"depth\" value=\"0.62\"/><PARAM id=\"engineColor\" value=\"2.0\"/>"
    "<PARAM id=\"hq\" value=\"1.0\"/><PARAM id=\"mix\" value=\"0.44\"/><PARAM id=\"offset\" value=\"127.0\"/>"
    "<PARAM id=\"outputTrim\" value=\"-2.5\"/><PARAM id=\"rate\" value=\"3.17\"/><PARAM id=\"width\" value=\"1.38\"/>";

// The JSON sits inside a double-quoted attribute, hence the &quot; entities; the XML parser turns
// them back into quotes before the JSON is read. Green names both of its slots and red only one,
// so the goldens also record what happens to slots that are not named.
const juce::String cores = "coreAssignmentsJson=\"{&quot;green&quot;:{&quot;nq&quot;:&quot;tape&quot;,&quot;hq&quot;:&quot;bbd&quot;},"
                           "&quot;red&quot;:{&quot;hq&quot;:&quot;orbit&quot;}}\"";

// Green and red carry full, valid profiles. Black is marked invalid and holds a rate that
// overflows a double, and blue and purple are absent, so one string covers the present, the
// invalid and the missing profile.
const juce::String profiles = "engineParamProfilesJson=\"{&quot;green&quot;:{&quot;valid&quot;:true,&quot;rate&quot;:1.5,&quot;depth&quot;:0.25,"
                              "&quot;offset&quot;:40,&quot;width&quot;:0.5,&quot;mix&quot;:0.6,&quot;color&quot;:0.1},"
                              "&quot;red&quot;:{&quot;valid&quot;:true,&quot;rate&quot;:7.5,&quot;depth&quot;:0.9,"
                              "&quot;offset&quot;:170,&quot;width&quot;:1.9,&quot;mix&quot;:0.35,&quot;color&quot;:0.8},"
                              "&quot;black&quot;:{&quot;valid&quot;:false,&quot;rate&quot;:1e999}}\"";

// All five profiles are complete and marked valid, so the flag alone does not tell them from a
// good set. Four share rate 10, depth 1, offset 180 and width 2; blue alone holds middling values.
const juce::String knownBadProfiles =
    "engineParamProfilesJson=\"{&quot;green&quot;:{&quot;valid&quot;:true,&quot;rate&quot;:10,&quot;depth&quot;:1,&quot;offset&quot;:180,&quot;width&quot;:2,&quot;mix&quot;:1,&quot;color&quot;:0.99},"
    "&quot;blue&quot;:{&quot;valid&quot;:true,&quot;rate&quot;:2.26,&quot;depth&quot;:0.56,&quot;offset&quot;:55,&quot;width&quot;:1.13,&quot;mix&quot;:0.5,&quot;color&quot;:0},"
    "&quot;red&quot;:{&quot;valid&quot;:true,&quot;rate&quot;:10,&quot;depth&quot;:1,&quot;offset&quot;:180,&quot;width&quot;:2,&quot;mix&quot;:1,&quot;color&quot;:0.44},"
    "&quot;purple&quot;:{&quot;valid&quot;:true,&quot;rate&quot;:10,&quot;depth&quot;:1,&quot;offset&quot;:180,&quot;width&quot;:2,&quot;mix&quot;:0.5,&quot;color&quot;:1},"
    "&quot;black&quot;:{&quot;valid&quot;:true,&quot;rate&quot;:10,&quot;depth&quot;:1,&quot;offset&quot;:180,&quot;width&quot;:2,&quot;mix&quot;:0.5,&quot;color&quot;:1}}\"";

// One way of bringing a state into the processor. The kind decides which field counts: bytes, xml
// and userPreset use text, while program and factoryPreset use index.
struct Case
{
    // Also the first half of the key into goldens(), so renaming a case means renaming both of its
    // rows there.
    const char* name;
    // The kinds bytes and xml both end in setStateInformation, but bytes are handed over raw,
    // while xml is first wrapped in the binary form JUCE uses for plug-in state.
    enum class Kind { bytes, xml, program, factoryPreset, userPreset } kind;
    juce::String text; // the state ("$ENGINE" stands for the installed engine's id), or a preset file
    int index = 0;     // the program or preset
};

std::vector<Case> cases()
{
    using K = Case::Kind;
    // Each row runs twice, fresh and in a session, so a new row needs two goldens. The hostile row
    // puts a depth under an element that is not a PARAM ahead of the real one, gives rate twice
    // ("nan", then "9"), leaves mix without a value, and uses an overflow, an infinity, a number
    // with letters behind it, an engineColor between two whole numbers and an hq just under one
    // half.
    return {
        // The current form.
        { "current, every value and attribute", K::xml, currentForm ("currentProgram=\"3\" modularCoresEnabled=\"1\" " + cores + " " + profiles, allParams) },
        { "current, two values and nothing else", K::xml, currentForm ("", "<PARAM id=\"rate\" value=\"6.5\"/><PARAM id=\"engineColor\" value=\"3\"/>") },
        { "current, hostile values", K::xml, currentForm ("currentProgram=\"1\"",
              "<X id=\"depth\" value=\"0.9\"/><PARAM id=\"depth\" value=\"0.1\"/><PARAM id=\"rate\" value=\"nan\"/>"
              "<PARAM id=\"offset\" value=\"1e999\"/><PARAM id=\"width\" value=\"-5\"/><PARAM id=\"color\" value=\"0.7abc\"/>"
              "<PARAM id=\"mix\"/><PARAM id=\"engineColor\" value=\"2.6\"/><PARAM id=\"hq\" value=\"0.4\"/>"
              "<PARAM id=\"outputTrim\" value=\"inf\"/><PARAM id=\"rate\" value=\"9\"/>") },
        { "current, the older cores attribute alone", K::xml, currentForm ("coreAssignments=\"{&quot;blue&quot;:{&quot;hq&quot;:&quot;granular&quot;}}\"", allParams) },
        { "current, both cores attributes", K::xml, currentForm (cores + " coreAssignments=\"{&quot;purple_nq&quot;:&quot;formant&quot;}\"", allParams) },
        { "current, cores that do not parse", K::xml, currentForm ("coreAssignmentsJson=\"{nope\" modularCoresEnabled=\"true\"", allParams) },
        { "current, cores naming nothing known", K::xml, currentForm ("coreAssignmentsJson=\"{&quot;red&quot;:{&quot;nq&quot;:&quot;none&quot;}}\" modularCoresEnabled=\"yes\"", allParams) },
        { "current, modular as a fraction", K::xml, currentForm ("modularCoresEnabled=\"0.7\"", allParams) },
        { "current, program 0003", K::xml, currentForm ("currentProgram=\"0003\"", allParams) },
        { "current, program -1", K::xml, currentForm ("currentProgram=\"-1\"", allParams) },
        { "current, program 99", K::xml, currentForm ("currentProgram=\"99\"", allParams) },
        { "current, program two", K::xml, currentForm ("currentProgram=\"two\"", allParams) },
        { "current, an installed custom engine", K::xml, currentForm ("customEngineId=\" $ENGINE \" modularCoresEnabled=\"1\" " + cores, allParams) },
        { "current, a missing custom engine", K::xml, currentForm ("customEngineId=\"" + missingEngineId + "\"", allParams) },
        { "current, a custom engine id that is none", K::xml, currentForm ("customEngineId=\"not-an-id\"", allParams) },
        { "current, profiles only in part", K::xml, currentForm ("engineParamProfilesJson=\"{&quot;purple&quot;:{&quot;valid&quot;:1,&quot;depth&quot;:7}}\"", allParams) },
        { "current, profiles that do not parse", K::xml, currentForm ("engineParamProfilesJson=\"[1,2\"", allParams) },
        { "current, the known bad profiles", K::xml, currentForm (knownBadProfiles, allParams) },
        { "current, unknown attributes and children travel on", K::xml, currentForm ("futureThing=\"42\"", allParams + "<EXTRA id=\"later\" value=\"1\"/>") },
        { "current, another plug-in's root", K::xml, "<Other><PARAM id=\"rate\" value=\"2\"/></Other>" },
        // The JSON snapshot of earlier versions.
        { "json, every key", K::bytes, "{\"version\":3,\"rate\":4.4,\"depth\":0.35,\"offset\":66,\"width\":0.75,\"color\":0.9,\"mix\":0.2,"
              "\"engineColorIndex\":4,\"hqEnabled\":true,\"modularCoresEnabled\":true,"
              "\"coreAssignments\":{\"black\":{\"nq\":\"cubic\"},\"green_hq\":\"tape\"},\"customEngineDisplayName\":\"X\","
              "\"customEngineAccentColorIndex\":2}" },
        { "json, empty", K::bytes, "{}" },
        { "json, an installed custom engine", K::bytes, "{\"rate\":2.2,\"customEngineId\":\"$ENGINE\",\"engineColorIndex\":1}" },
        { "json, a missing custom engine", K::bytes, "{\"rate\":2.2,\"customEngineId\":\"" + missingEngineId + "\"}" },
        { "json, out of range", K::bytes, "{\"depth\":1.5}" },
        { "json, text where numbers go", K::bytes, "{\"rate\":\"3\",\"engineColorIndex\":2.9,\"hqEnabled\":0.49,\"modularCoresEnabled\":\"TRUE\"}" },
        // The "VALUETREE" form of earlier versions.
        { "valuetree, every value", K::xml, "<VALUETREE customEngineDisplayName=\"Old\"><PARAM id=\"rate\" value=\"1.25\"/><PARAM id=\"depth\" value=\"0.8\"/>"
              "<PARAM id=\"offset\" value=\"20\"/><PARAM id=\"width\" value=\"1.9\"/><PARAM id=\"color\" value=\"0.05\"/>"
              "<PARAM id=\"mix\" value=\"0.95\"/><PARAM id=\"engineColor\" value=\"1.5\"/><PARAM id=\"hq\" value=\"1\"/>"
              "<PARAM id=\"outputTrim\" value=\"6\"/><PARAM id=\"modularCoresEnabled\" value=\"True\"/>"
              "<PARAM id=\"coreAssignmentsJson\" value='{\"blue\":{\"nq\":\"stochastic\"}}'/></VALUETREE>" },
        { "valuetree, a missing custom engine", K::xml, "<VALUETREE customEngineId=\"" + missingEngineId + "\"><PARAM id=\"mix\" value=\"0.1\"/></VALUETREE>" },
        { "valuetree, an installed custom engine", K::xml, "<VALUETREE customEngineId=\"$ENGINE\"><PARAM id=\"mix\" value=\"0.1\"/></VALUETREE>" },
        { "valuetree, refused", K::xml, "<VALUETREE customEngineKnobStyleIndex=\"-2\"><PARAM id=\"rate\" value=\"2\"/></VALUETREE>" },
        // Bytes that are no state.
        { "nothing", K::bytes, "" },
        { "text", K::bytes, "hello" },
        // Factory programs, as the host's program list and the preset menu choose them.
        { "program 0", K::program, {}, 0 },
        { "program 2", K::program, {}, 2 },
        { "program 4", K::program, {}, 4 },
        { "program 6", K::program, {}, 6 },
        { "program 7, none", K::program, {}, 7 },
        { "program -1, none", K::program, {}, -1 },
        { "factory preset 1", K::factoryPreset, {}, 1 },
        { "factory preset 5", K::factoryPreset, {}, 5 },
        // A user preset file.
        { "user preset", K::userPreset, currentForm ("modularCoresEnabled=\"1\" " + cores, allParams) },
        { "user preset naming a missing engine", K::userPreset, currentForm ("customEngineId=\"" + missingEngineId + "\"", allParams) },
    };
}

// Reduces an observation to 16 hex digits: each byte is xored in and the result multiplied, with
// unsigned 64-bit overflow wrapping as intended. The goldens depend on both constants and on this
// order of the two steps; changing any of them invalidates the whole table.
std::string fnvHex (const juce::String& text)
{
    uint64_t h = 1469598103934665603ull;
    // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and flip the upper bits of h, giving other hashes than on platforms where char
    // is unsigned.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        h = (h ^ (uint8_t) *p) * 1099511628211ull;
    // 16 digits and the terminating zero. The format pads with leading zeros, so a hash such as
    // 0cc2a431cbeb52aa keeps its full width and matches the table as text.
    char out[17];
    std::snprintf (out, sizeof (out), "%016llx", (unsigned long long) h);
    return out;
}

// Writes down what a restore left behind as one text, which is then hashed. The order of the
// parts, the separators and the number of decimals are therefore part of the goldens: a change to
// the layout alters the hashes even when the restore behaves the same.
juce::String observe (MarivoluteAudioProcessor& p, const juce::String& engineId)
{
    juce::String o;
    // These are the normalised values from 0 to 1, cut to six decimals, so smaller differences do
    // not reach the hash. The rows come in the order of hostParamTable, which makes that order
    // part of the goldens too.
    for (const auto& row : hostParamTable)
        o << row.id << "=" << juce::String (p.getParameter (row.param)->getValue(), 6) << " ";
    o << "\nprogram=" << p.getCurrentProgram() << " engine=" << p.getActiveEngineIndex() << " hq=" << (int) p.isHqEnabled()
      << " modular=" << (int) p.getModularCoresEnabled() << " cores=";
    for (auto c : p.getCoreAssignments())
        o << (int) c << ",";
    o << " custom=" << p.getCustomEngineId().toString() << " unresolved=" << p.getUnresolvedCustomEngineId()
      << " preset=" << p.getPresetManager()->getCurrentIndex() << ":" << p.getPresetManager()->getCurrentPresetName() << "\n";
    for (int e = 0; e < 5; ++e)
    {
        const auto& profile = p.getEngineParamProfile (e);
        o << "profile" << e << "=" << (int) profile.valid;
        // profileValue is a pointer to a member of the profile. It is null for values that a
        // profile does not hold, and those must be skipped, since applying a null member pointer
        // is undefined.
        for (const auto& row : hostParamTable)
            if (row.profileValue != nullptr)
                o << "," << juce::String (profile.*row.profileValue, 5);
        o << " ";
    }
    // The test takes the audio thread's place as reader here; nothing in it runs the audio
    // callback. tryRead comes before getCurrent so that what the restore published is what gets
    // recorded. Its result is not checked, because a restore that publishes nothing is also an
    // outcome to record.
    auto& mailbox = p.getParameterMailbox();
    mailbox.tryRead();
    const auto& playing = mailbox.getCurrent();
    o << "\nplaying engine=" << playing.engineIndex << " hq=" << (int) playing.hq << " modular=" << (int) playing.modularCoresEnabled << " cores=";
    for (auto c : playing.coreAssignments)
        o << (int) c << ",";
    for (const auto& row : hostParamTable)
        if (row.value != nullptr)
            o << " " << row.id << "=" << juce::String (playing.*row.value, 5);
    // The tuning fields go into a hash of their own, which keeps the printed observation short. A
    // difference shows that the tuning changed but not in which field; to find that, print this
    // string.
    juce::String tuning;
    const auto& live = p.getDspEngine().getTuning().getLive();
    for (int i = 0; i < EngineInternals::numFields; ++i)
        tuning << juce::String (live.get (i), 5) << ",";
    o << "\nlive tuning " << fnvHex (tuning) << "\n";

    // The state is saved last, after everything else has been read, so nothing that saving might
    // do can colour the lines above.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // getXmlFromBinary returns null for a block that is not in JUCE's binary XML form; that is
    // recorded as "no state" instead of being dereferenced.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    o << (xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String ("no state"));
    // The engine's id is replaced wherever it occurs, in the custom engine line as well as in the
    // saved state, so the hash does not depend on which id the test engine was given.
    return engineId.isEmpty() ? o : o.replace (engineId, "ENGINE");
}

/** A processor in the middle of a session: a preset chosen from the menu
    and tweaked, another engine, HQ, modular cores with a changed slot and a
    custom engine running. */
void bringIntoASession (MarivoluteAudioProcessor& p, const juce::Uuid& engine)
{
    // Takes values in the parameter's own units, as in 3.0 for engineColor, and converts them
    // because setValueNotifyingHost expects 0 to 1. Going through that call also notifies
    // listeners, as a change from the host or the editor would.
    auto set = [&p] (HostParam id, float value)
    {
        auto* param = p.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    };
    // The preset has to come first: loaded later, it would overwrite the tweaks below. The whole
    // sequence is part of the recorded "in a session" results, so reordering or changing a step
    // alters those goldens.
    p.getPresetManager()->loadPreset (5);
    set (HostParam::depth, 0.27f);
    set (HostParam::outputTrim, -3.0f);
    set (HostParam::engineColor, 3.0f);
    set (HostParam::hq, 1.0f);
    p.setModularCoresEnabled (true);
    p.setCoreAssignment (1, true, 14);
    p.activateCustomEngine (engine);
    // Set after the custom engine has been activated, so this one tweak is made while that engine
    // is running.
    set (HostParam::rate, 2.2f);
}

// Brings the case in by the route its kind stands for. The ASSERT macros need a void function and
// return from this one only, so after a failure here the caller still goes on to observe and
// compare.
void apply (MarivoluteAudioProcessor& p, const Case& c, const juce::String& engineId)
{
    // The id is known only once the test engine has been installed, so the table holds a
    // placeholder that is filled in here.
    const auto text = c.text.replace ("$ENGINE", engineId);
    switch (c.kind)
    {
        case Case::Kind::bytes:
            // The size leaves out the terminating zero, so the processor receives the bytes of the
            // text and nothing after them.
            p.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
            break;
        case Case::Kind::xml:
        {
            auto xml = juce::parseXML (text);
            // A failure here means that the row's own XML is malformed, not that the restore went
            // wrong.
            ASSERT_NE (xml, nullptr) << c.name;
            juce::MemoryBlock block;
            // Wraps the XML in the same binary form that observe unpacks with getXmlFromBinary.
            // Without it the state would arrive as plain text, which is what the bytes kind is
            // for.
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            p.setStateInformation (block.getData(), (int) block.getSize());
            break;
        }
        case Case::Kind::program:
            p.setCurrentProgram (c.index);
            break;
        case Case::Kind::factoryPreset:
            p.getPresetManager()->loadPreset (c.index);
            break;
        case Case::Kind::userPreset:
        {
            auto& presets = *p.getPresetManager();
            // The file's base name is the preset name looked up below, so the two must stay the
            // same.
            const auto file = presets.getPresetFolder().getChildFile ("Golden.xml");
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithText (text));
            // The file was written behind the manager's back, so the list has to be read again
            // before the new name can be found.
            presets.rescan();
            // The index is looked up by name, since the position of a user preset depends on what
            // else is in the list.
            presets.loadPreset (presets.getAllPresetNames().indexOf ("Golden"));
            break;
        }
    }
}

const std::map<std::string, std::string>& goldens()
{
    // Equal hashes are informative. The two empty or plain text inputs, the foreign root, the JSON
    // with a depth of 1.5, the refused VALUETREE, programs 7 and -1 and the user preset naming a
    // missing engine share one pair, so each ends in the same observation as bytes that are no
    // state. A missing engine named in the current form has hashes of its own, so that route
    // treats it differently from the preset file. Program numbers -1, 99 and "two" in a state also
    // agree with one another.
    static const std::map<std::string, std::string> table {
        { "current, every value and attribute / fresh", "f54fe20edbee2316" },
        { "current, every value and attribute / in a session", "5aff09cba440af8e" },
        { "current, two values and nothing else / fresh", "f4fd18b4effc463d" },
        { "current, two values and nothing else / in a session", "8db046a35ddde3b3" },
        { "current, hostile values / fresh", "9df06104f1fca4ec" },
        { "current, hostile values / in a session", "7ec0d590f1f4db81" },
        { "current, the older cores attribute alone / fresh", "2be4e835abb81ca9" },
        { "current, the older cores attribute alone / in a session", "55fbec1c91871f25" },
        { "current, both cores attributes / fresh", "4193c8767dd032aa" },
        { "current, both cores attributes / in a session", "71da05decace303a" },
        { "current, cores that do not parse / fresh", "0ededa000544e4a9" },
        { "current, cores that do not parse / in a session", "8ac904c8ed32e575" },
        { "current, cores naming nothing known / fresh", "abd0a512bc20f850" },
        { "current, cores naming nothing known / in a session", "a0ff89b5a3806c9e" },
        { "current, modular as a fraction / fresh", "f0925b1e3475aa90" },
        { "current, modular as a fraction / in a session", "c0fc474ce80bff42" },
        { "current, program 0003 / fresh", "e50b6d0af400ce4c" },
        { "current, program 0003 / in a session", "faa32eba1676da0e" },
        { "current, program -1 / fresh", "f19f9ceecabfb804" },
        { "current, program -1 / in a session", "b600688d44be48f2" },
        { "current, program 99 / fresh", "f19f9ceecabfb804" },
        { "current, program 99 / in a session", "b600688d44be48f2" },
        { "current, program two / fresh", "f19f9ceecabfb804" },
        { "current, program two / in a session", "b600688d44be48f2" },
        { "current, an installed custom engine / fresh", "847a41297d22222d" },
        { "current, an installed custom engine / in a session", "6b183009bc4f9d3d" },
        { "current, a missing custom engine / fresh", "e87a02fc0911622f" },
        { "current, a missing custom engine / in a session", "966555a6eb9a4f75" },
        { "current, a custom engine id that is none / fresh", "86db4110ce030eeb" },
        { "current, a custom engine id that is none / in a session", "6894e251d0276b1f" },
        { "current, profiles only in part / fresh", "fccd6852620b22b6" },
        { "current, profiles only in part / in a session", "146f602f3da7bf4e" },
        { "current, profiles that do not parse / fresh", "a30f116e1d912d96" },
        { "current, profiles that do not parse / in a session", "bbcef1059650a154" },
        { "current, the known bad profiles / fresh", "9613bcf70d46be02" },
        { "current, the known bad profiles / in a session", "d0f19dfb0b2f4ec2" },
        { "current, unknown attributes and children travel on / fresh", "2563e6c17748f1dc" },
        { "current, unknown attributes and children travel on / in a session", "3f27d133b0d60024" },
        { "current, another plug-in's root / fresh", "2f1542b3be456d25" },
        { "current, another plug-in's root / in a session", "f30685704e2acc40" },
        { "json, every key / fresh", "9d4b402bbbfae3e7" },
        { "json, every key / in a session", "31875f31ddd22ea9" },
        { "json, empty / fresh", "7ae246bf1ea4cb74" },
        { "json, empty / in a session", "0cc2a431cbeb52aa" },
        { "json, an installed custom engine / fresh", "2b4a688edb65be08" },
        { "json, an installed custom engine / in a session", "3676432691f65208" },
        { "json, a missing custom engine / fresh", "fa199fe719ad0860" },
        { "json, a missing custom engine / in a session", "388997b274f3ac0e" },
        { "json, out of range / fresh", "2f1542b3be456d25" },
        { "json, out of range / in a session", "f30685704e2acc40" },
        { "json, text where numbers go / fresh", "3c445804a91bc866" },
        { "json, text where numbers go / in a session", "2c299dd3e70c86fe" },
        { "valuetree, every value / fresh", "65d0207c07704547" },
        { "valuetree, every value / in a session", "a5140d5998a48251" },
        { "valuetree, a missing custom engine / fresh", "b4b6356aa724ba27" },
        { "valuetree, a missing custom engine / in a session", "c358f8031f01d83f" },
        { "valuetree, an installed custom engine / fresh", "f6510470db06f1e9" },
        { "valuetree, an installed custom engine / in a session", "7d1bbee8568c2ce5" },
        { "valuetree, refused / fresh", "2f1542b3be456d25" },
        { "valuetree, refused / in a session", "f30685704e2acc40" },
        { "nothing / fresh", "2f1542b3be456d25" },
        { "nothing / in a session", "f30685704e2acc40" },
        { "text / fresh", "2f1542b3be456d25" },
        { "text / in a session", "f30685704e2acc40" },
        { "program 0 / fresh", "0a22b1d4c2cbe14b" },
        { "program 0 / in a session", "383735ff5434d6bb" },
        { "program 2 / fresh", "a4e528eb48c7b5b2" },
        { "program 2 / in a session", "17c5f52b033e0aa6" },
        { "program 4 / fresh", "30c2d4641151637e" },
        { "program 4 / in a session", "71b6211734714c76" },
        { "program 6 / fresh", "89dd6439d5e636f7" },
        { "program 6 / in a session", "87f1c3f9eea64bef" },
        { "program 7, none / fresh", "2f1542b3be456d25" },
        { "program 7, none / in a session", "f30685704e2acc40" },
        { "program -1, none / fresh", "2f1542b3be456d25" },
        { "program -1, none / in a session", "f30685704e2acc40" },
        { "factory preset 1 / fresh", "6ab041604ab424fb" },
        { "factory preset 1 / in a session", "39c18f44391aa549" },
        { "factory preset 5 / fresh", "78d0b13bc10a4720" },
        { "factory preset 5 / in a session", "3a66066c730fc874" },
        { "user preset / fresh", "3a2ff7e8a600b15f" },
        { "user preset / in a session", "c307c1463d6b1c3b" },
        { "user preset naming a missing engine / fresh", "2f1542b3be456d25" },
        { "user preset naming a missing engine / in a session", "f30685704e2acc40" },
    };
    return table;
}
} // namespace

TEST (RestoreGoldens, EveryFormRestoresAsRecorded)
{
    // Only the presence of the variable counts, not its value. Printing does not switch off the
    // comparison, so a run that prints new goldens can still fail against the old ones.
    const bool print = std::getenv ("MARIVOLUTE_PRINT_GOLDENS") != nullptr;
    for (const auto& c : cases())
        for (const bool inSession : { false, true })
        {
            // Declared before the processor, so it is in place when the processor and its managers
            // are built and is destroyed after them. Both are made anew for each case and start,
            // so no case sees what an earlier one left behind.
            testsupport::ScopedUserFolders folders;
            MarivoluteAudioProcessor p;
            // Installed for the fresh start too, because the rows with $ENGINE need an engine to
            // find; only the session start also activates it.
            const auto engine = makeTestUserEngine (*p.getCustomEngineManager());
            const auto engineId = engine.toString();
            if (inSession)
                bringIntoASession (p, engine);
            apply (p, c, engineId);
            const auto observed = observe (p, engineId);
            const auto key = std::string (c.name) + (inSession ? " / in a session" : " / fresh");
            const auto hash = fnvHex (observed);
            // The first printed line has the form of a row in goldens(), ready to be pasted in,
            // and the full observation follows so that a changed hash can be traced to what
            // changed.
            if (print)
                std::printf ("        { \"%s\", \"%s\" },\n%s\n", key.c_str(), hash.c_str(), observed.toRawUTF8());
            const auto it = goldens().find (key);
            // A key without a golden is a failure and not a silent pass, and the message carries
            // the hash to record. Like the EXPECT below, it does not stop the loop, so one run
            // reports each case that differs.
            if (it == goldens().end())
                ADD_FAILURE() << key << ": no golden; observed " << hash << "\n" << observed;
            else
                EXPECT_EQ (hash, it->second) << key << "\n" << observed;
        }
}
