// Every form a state may take, decoded into the one StateSnapshot the
// processor applies. Host states are untrusted: each form keeps the checks
// it has always had, so that a state restores as it always did.

#include "StateSnapshot.h"

#include "Presets/DefaultsPersistence.h"
#include "../DSP/ChorusCoreRegistry.h"
#include "../DSP/FactoryDefaultsTable.h"
#include "../Util/UntrustedText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>

namespace
{
namespace fd = marivolute::factorydefaults;

// Numbers held as such: a bool or a numeric text such as "0.5" does not count, so where a caller
// wants a number, either one is treated like a missing field.
bool isNumber (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }

/** Host state is untrusted: its JSON is parsed with a nesting limit. */
juce::var parseStateJson (const juce::String& text)
{
    return marivolute::untrusted::parseJson (text, marivolute::untrusted::maxDocumentDepth);
}

/** Bool-like value of a host state: a bool gives itself, a floating number
    counts from 0.5, an integer when not 0, a text when "true". */
bool readBoolLike (const juce::var& v, bool fallback)
{
    // The type decides, not the look of the value: 0.4 is false, the integer -1 is true, and the
    // text "1" is false because "true" is the one text that counts. A NaN fails the comparison and
    // gives false. The fallback is for what remains, such as a missing property, an object or an
    // array.
    if (v.isBool())
        return (bool) v;
    if (v.isDouble())
        return (double) v >= 0.5;
    if (v.isInt() || v.isInt64())
        return (juce::int64) v != 0;
    if (v.isString())
        return v.toString().equalsIgnoreCase ("true");
    return fallback;
}

/** The leading decimal number of a text; empty when there is none or it
    does not fit a float. */
std::optional<double> leadingNumber (const juce::String& text)
{
    auto t = text.trimStart();
    if (t.isEmpty())
        return std::nullopt;
    // Points into t's own storage, so t has to stay alive and unchanged until strtod has read it.
    const char* start = t.toRawUTF8();
    char* end = nullptr;
    const double d = std::strtod (start, &end);
    // strtod accepts "nan" and "inf" and turns "1e999" into infinity, so success alone is not
    // enough. The 3.0e38 bound lies just under the largest float (about 3.4e38), which lets
    // callers cast the result to float and still have a finite number. Text after the number is
    // ignored: "0.5 x" gives 0.5.
    if (end == start || ! std::isfinite (d) || std::abs (d) > 3.0e38)
        return std::nullopt;
    return d;
}

int leadingInt (const juce::String& text)
{
    // Limited before the cast, because converting a double outside the int range is undefined. The
    // cast cuts towards zero, so "2.9" gives 2. Negative numbers pass through, and text without a
    // number gives 0.
    if (auto d = leadingNumber (text))
        return (int) juce::jlimit (-2147483647.0, 2147483647.0, *d);
    return 0;
}

const juce::RangedAudioParameter* findRanged (const juce::AudioProcessor& processor, const juce::String& id)
{
    // The loop runs to the end, so the last match would win if an id occurred twice. Null when no
    // ranged parameter has the id.
    const juce::RangedAudioParameter* found = nullptr;
    for (auto* candidate : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (candidate); ranged != nullptr && ranged->paramID == id)
            found = ranged;
    return found;
}

/** A state's PARAM values, checked before the tree takes them: a value that
    is no finite number keeps the parameter's present value, and a number
    outside its parameter's range is clamped into it. The tree would hand
    anything else ("nan", "inf", "1e999") to the parameter as it is, and the
    next state and preset would carry it on. */
void sanitiseStateParams (juce::XmlElement& root, const juce::AudioProcessor& processor)
{
    // The tree gives each parameter the first child carrying its id, of any
    // tag; a later one would travel on into states and presets, which hold
    // one PARAM per parameter.
    juce::StringArray seen;
    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        // Taken before the child is looked at, since removeChildElement below deletes it and its
        // link to the next one.
        auto* next = child->getNextElement();
        const auto id = child->getStringAttribute ("id");
        if (findHostParam (id.toRawUTF8()) != nullptr)
        {
            // The first child with a host parameter's id stays and is renamed to PARAM whatever
            // its tag was; later ones are deleted. Children with other ids are left as they are.
            if (seen.contains (id))
                root.removeChildElement (child, true);
            else
                child->setTagName ("PARAM");
            seen.add (id);
        }
        child = next;
    }

    for (auto* child : root.getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        const auto* row = findHostParam (id.toRawUTF8());
        if (row == nullptr)
            continue;
        const auto* p = findRanged (processor, id);
        const auto d = leadingNumber (child->getStringAttribute ("value"));
        // Three sources in order: the readable number, the parameter's present value in its own
        // units (getValue is normalised, hence convertFrom0to1), and the table's default when the
        // processor has no such parameter.
        double value = d ? *d : (p != nullptr ? (double) p->convertFrom0to1 (p->getValue()) : (double) row->defaultValue);
        if (! std::isfinite (value))
            value = row->defaultValue;
        value = juce::jlimit ((double) row->start, (double) row->end, value);
        // The attribute is rewritten just when the text was unreadable or the clamp moved the
        // number. In a range of 0 to 1, "1.7" becomes 1 while "0.25" keeps its original text.
        if (! d || value != *d)
            child->setAttribute ("value", value);
    }
}

juce::XmlElement* findChildWithId (const juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

/** The current form: the processor's own tree, root named as the parameters'. */
StateSnapshot decodeTreeForm (juce::XmlElement& xml, const juce::AudioProcessor& processor, int numPrograms)
{
    // Has to come first: both the ValueTree made below and the values read back from the XML are
    // taken from the cleaned elements.
    sanitiseStateParams (xml, processor);

    // Bad fields are dropped or defaulted one by one, so this form yields a snapshot for any tree,
    // where the other two can refuse the whole state.
    StateSnapshot s;
    s.source = StateSnapshot::Source::tree;
    s.tree = juce::ValueTree::fromXml (xml);
    const auto& tree = s.tree;

    // The tree gives the parameters its values; each is set from its child
    // again, so that the parameter objects (which the audio path reads)
    // agree at once.
    for (const auto& row : hostParamTable)
        if (const auto* p = findRanged (processor, row.id))
            if (auto* child = xml.getChildByAttribute ("id", row.id))
                if (const auto v = (float) child->getDoubleAttribute ("value", p->convertFrom0to1 (p->getDefaultValue())); std::isfinite (v))
                    s.values[(size_t) indexOf (row.param)] = v;

    if (tree.hasProperty ("engineParamProfilesJson"))
        s.profiles = parseStateJson (tree.getProperty ("engineParamProfilesJson").toString());

    if (tree.hasProperty ("modularCoresEnabled"))
    {
        // ValueTree::fromXml keeps ordinary attributes as text, so a tree read from XML arrives at
        // the last branch, where "true" in any case and exactly "1" mean on.
        const auto modular = tree.getProperty ("modularCoresEnabled");
        if (modular.isBool())
            s.modularCoresEnabled = (bool) modular;
        else if (isNumber (modular))
            s.modularCoresEnabled = (double) modular >= 0.5;
        else
            s.modularCoresEnabled = modular.toString().equalsIgnoreCase ("true") || modular.toString() == "1";
    }

    // The older "coreAssignments" decides every slot when it parses; an
    // unparsable text counts as absent.
    bool anySlot = false;
    // The order of the keys matters. parseCoreAssignments resets all ten slots before it reads,
    // and anySlot is assigned rather than accumulated, so the second key, when it parses, wipes
    // what the first one set even if it names no known core itself.
    for (const char* key : { "coreAssignmentsJson", "coreAssignments" })
        if (tree.hasProperty (key))
            if (auto parsed = parseStateJson (tree.getProperty (key).toString()); ! parsed.isVoid())
                anySlot = parseCoreAssignments (parsed, s.coreAssignments);
    if (! anySlot)
        s.coreAssignments = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

    // States of earlier versions carry no program: the current one stays.
    if (tree.hasProperty ("currentProgram"))
    {
        const auto text = tree.getProperty ("currentProgram").toString().trim();
        // Six digits at most keep getIntValue from overflowing, and the digits-only test turns
        // away "-1" and "1.5". With 8 programs "7" is taken and "8" is not; whatever is refused
        // leaves s.program untouched.
        if (text.isNotEmpty() && text.length() <= 6 && text.containsOnly ("0123456789") && text.getIntValue() < numPrograms)
            s.program = text.getIntValue();
    }

    if (tree.hasProperty ("customEngineId"))
        s.customEngineId = tree.getProperty ("customEngineId").toString().toStdString();
    // A missing property reads as empty text, which gives no number, so rateSyncBeats then keeps
    // its initial value.
    if (const auto sync = leadingNumber (tree.getProperty ("rateSyncBeats").toString()))
        s.rateSyncBeats = *sync;
    return s;
}

std::optional<StateSnapshot> decodeValueTreeForm (const juce::XmlElement& root)
{
    // Parameters and core settings come from the children's "value" attributes, the custom engine
    // fields from attributes of the root itself. Numbers are not clamped to their ranges here as
    // in the tree form: one value out of range makes the validation below refuse the state.
    StateSnapshot s;
    auto value = [&] (const char* id) -> juce::String
    {
        if (auto* child = findChildWithId (root, id))
            return child->getStringAttribute ("value");
        return {};
    };

    // The values a state carries, each in its PARAM child.
    for (const auto& row : hostParamTable)
    {
        if (row.stateKey == nullptr)
            continue;
        const auto d = leadingNumber (value (row.id));
        if (! d)
            continue;
        switch (row.kind)
        {
            case HostParamKind::value:        s.*row.value = (float) *d; break;
            // Rounded, so "1.6" means choice 2 before the limit to the existing choices, whereas
            // the JSON form cuts it to 1. The inner limit keeps the cast to int defined for huge
            // numbers.
            case HostParamKind::engineChoice: s.engineIndex = juce::jlimit (0, numEngineChoices - 1, (int) juce::jlimit (-1.0e6, 1.0e6, std::round (*d))); break;
            case HostParamKind::toggle:       s.hq = *d >= 0.5; break;
        }
    }
    const auto modular = value ("modularCoresEnabled");
    s.modularCoresEnabled = modular == "1" || modular.equalsIgnoreCase ("true");
    const auto coresText = value ("coreAssignmentsJson");
    // The result can be ignored: slots that are not named, or all of them when the text does not
    // parse, are left at their own default index.
    if (coresText.isNotEmpty())
        parseCoreAssignments (parseStateJson (coresText), s.coreAssignments);

    s.customEngineId = root.getStringAttribute ("customEngineId").toStdString();
    s.customEngineDisplayName = root.getStringAttribute ("customEngineDisplayName").toStdString();
    s.customEngineAccentColorIndex = leadingInt (root.getStringAttribute ("customEngineAccentColorIndex"));
    s.customEngineKnobStyleIndex = leadingInt (root.getStringAttribute ("customEngineKnobStyleIndex"));
    s.customEngineBackgroundTextureIndex = leadingInt (root.getStringAttribute ("customEngineBackgroundTextureIndex"));

    // A negative index read by leadingInt above is refused here, not raised to 0 as in the JSON
    // form.
    if (! validateStateSnapshot (s))
        return std::nullopt;
    s.carryHostValues();
    return s;
}
} // namespace

//==============================================================================
void StateSnapshot::carryHostValues() noexcept
{
    // Copies the snapshot's named fields into the values array, one slot per parameter. It must
    // run after the fields have their final values, since later changes to them do not reach the
    // array. Rows without a stateKey keep what their slot already holds.
    for (const auto& row : hostParamTable)
    {
        if (row.stateKey == nullptr)
            continue;
        auto& slot = values[(size_t) indexOf (row.param)];
        switch (row.kind)
        {
            case HostParamKind::value:        slot = this->*row.value; break;
            case HostParamKind::engineChoice: slot = (float) juce::jlimit (0, numEngineChoices - 1, (int) engineIndex); break;
            case HostParamKind::toggle:       slot = hq ? 1.0f : 0.0f; break;
        }
    }
}

int parseCoreAssignmentSlot (const juce::String& text)
{
    // Gives the index of the core whose id equals the text, or -1 for empty or unknown text. Only
    // the typed side is lowered, and only A to Z, so a core id has to be lower case itself to be
    // found.
    const auto t = text.trim();
    if (t.isEmpty())
        return -1;
    const auto bytes = t.toStdString();
    for (int id = 0; id < numChorusCores; ++id)
    {
        const std::string candidate (getChorusCoreInfo (id).id);
        // Besides being quick, equal lengths are what keep candidate[i] within bounds in the loop
        // below.
        if (candidate.size() != bytes.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < bytes.size() && same; ++i)
        {
            char c = bytes[i];
            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');
            same = c == candidate[i];
        }
        if (same)
            return id;
    }
    return -1;
}

bool parseCoreAssignments (const juce::var& value, std::array<uint8_t, 10>& slots)
{
    // Done before the input is checked, so a refused value still leaves a usable assignment: slot
    // i holds core i.
    for (int i = 0; i < 10; ++i)
        slots[(size_t) i] = (uint8_t) i;
    if (value.getDynamicObject() == nullptr || value.isArray())
        return false;

    bool any = false;
    for (int e = 0; e < 5; ++e)
    {
        const juce::String key (fd::getEngineKeys()[(size_t) e]);
        const auto& engineEntry = value.getProperty (juce::Identifier (key), {});
        for (int q = 0; q < 2; ++q)
        {
            const char* quality = q == 0 ? "nq" : "hq";
            juce::String text;
            // Two layouts are read: an object per engine with "nq" and "hq", and, if that gives no
            // text, a flat key such as the engine key followed by "_nq". An unknown core name in
            // the first layout does not fall through to the flat key; the slot keeps its default.
            if (engineEntry.getDynamicObject() != nullptr && ! engineEntry.isArray())
                text = engineEntry.getProperty (quality, {}).toString().trim();
            if (text.isEmpty())
                text = value.getProperty (juce::Identifier (key + "_" + quality), {}).toString().trim();
            if (text.isEmpty())
                continue;
            const int id = parseCoreAssignmentSlot (text);
            if (id >= 0)
            {
                // Slots go in pairs per engine, normal index first: engine 3 with "hq" is slot 2 *
                // 3 + 1 = 7.
                slots[(size_t) (2 * e + q)] = (uint8_t) id;
                any = true;
            }
        }
    }
    return any;
}

juce::var coreAssignmentsToVar (const std::array<uint8_t, 10>& ids)
{
    // Writes the nested layout that parseCoreAssignments reads. DynamicObject is reference
    // counted, and wrapping each one in a var hands over its ownership, so nothing is deleted
    // here.
    auto* root = new juce::DynamicObject();
    for (int e = 0; e < 5; ++e)
    {
        auto* o = new juce::DynamicObject();
        for (int q = 0; q < 2; ++q)
        {
            const int id = ids[(size_t) (2 * e + q)];
            o->setProperty (q == 0 ? "nq" : "hq", juce::String (getChorusCoreInfo (id).id));
        }
        root->setProperty (fd::getEngineKeys()[(size_t) e], juce::var (o));
    }
    return juce::var (root);
}

bool validateStateSnapshot (const StateSnapshot& s)
{
    // Every value a state carries, finite and within its parameter's range.
    for (const auto& row : hostParamTable)
        if (row.stateKey != nullptr && row.value != nullptr)
            if (const float v = s.*row.value; ! (std::isfinite (v) && v >= row.start && v <= row.end))
                return false;
    // The remaining fields must be usable as indices or counts. The values array, the program and
    // the texts are not checked, so callers fill values from the checked fields afterwards.
    return s.engineIndex >= 0 && s.engineIndex < numEngineChoices && s.version >= 0
        && s.customEngineAccentColorIndex >= 0 && s.customEngineKnobStyleIndex >= 0 && s.customEngineBackgroundTextureIndex >= 0;
}

std::optional<StateSnapshot> decodeHostStateJson (const juce::String& text)
{
    // The root must be a JSON object. Fields that are missing or of the wrong type do not refuse
    // the state, but a parameter value outside its range does.
    const auto parsed = parseStateJson (text);
    if (parsed.getDynamicObject() == nullptr || parsed.isArray())
        return std::nullopt;

    StateSnapshot s;
    // Leaves out untouched when it returns false. d is shared by the calls below, so it may be
    // read only after a true result, or it would hold the previous field's number.
    auto number = [&] (const char* key, double& out)
    {
        const auto& v = parsed.getProperty (key, {});
        if (! isNumber (v))
            return false;
        out = (double) v;
        return true;
    };
    // The limit does not catch NaN, whose cast to int would be undefined, so callers test isfinite
    // first.
    auto truncInt = [] (double d) { return (int) juce::jlimit (-2147483647.0, 2147483647.0, std::trunc (d)); };

    double d = 0;
    if (number ("version", d) && std::isfinite (d))
        s.version = truncInt (d);
    for (const auto& row : hostParamTable)
    {
        if (row.stateKey == nullptr)
            continue;
        switch (row.kind)
        {
            case HostParamKind::value:
                if (number (row.stateKey, d))
                    s.*row.value = (float) d; // non-finite values fail validation below
                break;
            case HostParamKind::engineChoice:
                // Limited rather than refused: an index past the end selects the last choice, a
                // negative one the first.
                if (number (row.stateKey, d) && std::isfinite (d))
                    s.engineIndex = juce::jlimit (0, numEngineChoices - 1, truncInt (d));
                break;
            case HostParamKind::toggle:
                // A missing key reads as false here, whatever the snapshot started with.
                s.hq = readBoolLike (parsed.getProperty (row.stateKey, {}), false);
                break;
        }
    }
    if (parsed.getProperty ("customEngineId", {}).isString())
        s.customEngineId = parsed.getProperty ("customEngineId", {}).toString().toStdString();
    s.modularCoresEnabled = readBoolLike (parsed.getProperty ("modularCoresEnabled", {}), false);
    parseCoreAssignments (parsed.getProperty ("coreAssignments", {}), s.coreAssignments);
    if (parsed.getProperty ("customEngineDisplayName", {}).isString())
        s.customEngineDisplayName = parsed.getProperty ("customEngineDisplayName", {}).toString().toStdString();
    int32_t* indices[3] = { &s.customEngineAccentColorIndex, &s.customEngineKnobStyleIndex, &s.customEngineBackgroundTextureIndex };
    const char* indexKeys[3] = { "customEngineAccentColorIndex", "customEngineKnobStyleIndex", "customEngineBackgroundTextureIndex" };
    // Negative indices become 0, so this form does not fail validation on them.
    for (int i = 0; i < 3; ++i)
        if (number (indexKeys[i], d) && std::isfinite (d))
            *indices[i] = std::max (0, truncInt (d));

    if (! validateStateSnapshot (s))
        return std::nullopt;
    s.carryHostValues();
    return s;
}

std::optional<StateSnapshot> decodeState (const void* data, int sizeInBytes,
                                          const juce::AudioProcessorValueTreeState& parameters, int numPrograms)
{
    if (data == nullptr || sizeInBytes <= 0)
        return std::nullopt;

    auto xml = marivolute::untrusted::xmlFromBinary (data, sizeInBytes, marivolute::untrusted::maxDocumentDepth);
    // The forms are told apart by trial. XML whose root carries the parameter tree's own type is
    // final and no other form is tried; otherwise the bytes are read as JSON, and last as XML with
    // a VALUETREE root.
    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
        return decodeTreeForm (*xml, parameters.processor, numPrograms);

    if (auto s = decodeHostStateJson (juce::String::fromUTF8 (static_cast<const char*> (data), sizeInBytes)))
        return s;
    if (xml != nullptr && xml->hasTagName ("VALUETREE"))
        return decodeValueTreeForm (*xml);
    return std::nullopt;
}

std::optional<StateSnapshot> makeFactoryPresetSnapshot (int index)
{
    const auto preset = DefaultsPersistence::loadFactoryPresetRecord (index);
    if (! preset.valid)
        return std::nullopt;

    StateSnapshot s;
    // Copies just the HostValues part of the record; the other fields keep the snapshot's initial
    // values apart from the source and program set next.
    static_cast<HostValues&> (s) = preset;
    s.source = StateSnapshot::Source::program;
    s.program = index;

    if (! validateStateSnapshot (s))
        return std::nullopt;
    // Needed because the copied fields alone do not fill the per-parameter values array.
    s.carryHostValues();
    return s;
}
