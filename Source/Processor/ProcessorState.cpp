#include "PluginProcessor.h"

#include "Presets/PresetManager.h"
#include "../Util/JsonText.h"
#include "../Util/UntrustedText.h"
#include "Presets/DefaultsPersistence.h"
#include "../DSP/ChorusDspEngine.h"
#include "../DSP/ChorusCoreRegistry.h"
#include "../Engines/CustomEngineManager.h"

#include <cmath>

namespace
{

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
    const char* start = t.toRawUTF8();
    char* end = nullptr;
    const double d = std::strtod (start, &end);
    if (end == start || ! std::isfinite (d) || std::abs (d) > 3.0e38)
        return std::nullopt;
    return d;
}

int leadingInt (const juce::String& text)
{
    if (auto d = leadingNumber (text))
        return (int) juce::jlimit (-2147483647.0, 2147483647.0, *d);
    return 0;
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
        auto* next = child->getNextElement();
        const auto id = child->getStringAttribute ("id");
        if (findHostParam (id.toRawUTF8()) != nullptr)
        {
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
        const juce::RangedAudioParameter* p = nullptr;
        for (auto* candidate : processor.getParameters())
            if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (candidate); ranged != nullptr && ranged->paramID == id)
                p = ranged;
        const auto d = leadingNumber (child->getStringAttribute ("value"));
        double value = d ? *d : (p != nullptr ? (double) p->convertFrom0to1 (p->getValue()) : (double) row->defaultValue);
        if (! std::isfinite (value))
            value = row->defaultValue;
        value = juce::jlimit ((double) row->start, (double) row->end, value);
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

juce::var makeProfilesObject (const std::array<EngineParamProfile, 5>& profiles)
{
    auto* root = new juce::DynamicObject();
    for (int e = 0; e < 5; ++e)
    {
        const auto& p = profiles[(size_t) e];
        auto* o = new juce::DynamicObject();
        o->setProperty ("valid", p.valid);
        for (const auto& row : hostParamTable)
            if (row.profileValue != nullptr)
                o->setProperty (row.id, p.*row.profileValue);
        root->setProperty (MarivoluteAudioProcessor::engineKeys[e], juce::var (o));
    }
    return juce::var (root);
}
} // namespace

//==============================================================================
int parseCoreAssignmentSlot (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return -1;
    const auto bytes = t.toStdString();
    for (int id = 0; id < numChorusCores; ++id)
    {
        const std::string candidate (getChorusCoreInfo (id).id);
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
    for (int i = 0; i < 10; ++i)
        slots[(size_t) i] = (uint8_t) i;
    if (value.getDynamicObject() == nullptr || value.isArray())
        return false;

    bool any = false;
    for (int e = 0; e < 5; ++e)
    {
        const juce::String key (MarivoluteAudioProcessor::engineKeys[e]);
        const auto& engineEntry = value.getProperty (juce::Identifier (key), {});
        for (int q = 0; q < 2; ++q)
        {
            const char* quality = q == 0 ? "nq" : "hq";
            juce::String text;
            if (engineEntry.getDynamicObject() != nullptr && ! engineEntry.isArray())
                text = engineEntry.getProperty (quality, {}).toString().trim();
            if (text.isEmpty())
                text = value.getProperty (juce::Identifier (key + "_" + quality), {}).toString().trim();
            if (text.isEmpty())
                continue;
            const int id = parseCoreAssignmentSlot (text);
            if (id >= 0)
            {
                slots[(size_t) (2 * e + q)] = (uint8_t) id;
                any = true;
            }
        }
    }
    return any;
}

bool validateStateSnapshot (const StateSnapshot& s)
{
    // Every value a state carries, finite and within its parameter's range.
    for (const auto& row : hostParamTable)
        if (row.stateKey != nullptr && row.value != nullptr)
            if (const float v = s.*row.value; ! (std::isfinite (v) && v >= row.start && v <= row.end))
                return false;
    return s.engineIndex >= 0 && s.engineIndex < numEngineChoices && s.version >= 0
        && s.customEngineAccentColorIndex >= 0 && s.customEngineKnobStyleIndex >= 0 && s.customEngineBackgroundTextureIndex >= 0;
}

std::optional<StateSnapshot> decodeHostStateJson (const juce::String& text)
{
    const auto parsed = parseStateJson (text);
    if (parsed.getDynamicObject() == nullptr || parsed.isArray())
        return std::nullopt;

    StateSnapshot s;
    auto number = [&] (const char* key, double& out)
    {
        const auto& v = parsed.getProperty (key, {});
        if (! isNumber (v))
            return false;
        out = (double) v;
        return true;
    };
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
                if (number (row.stateKey, d) && std::isfinite (d))
                    s.engineIndex = juce::jlimit (0, numEngineChoices - 1, truncInt (d));
                break;
            case HostParamKind::toggle:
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
    for (int i = 0; i < 3; ++i)
        if (number (indexKeys[i], d) && std::isfinite (d))
            *indices[i] = std::max (0, truncInt (d));

    if (! validateStateSnapshot (s))
        return std::nullopt;
    return s;
}

namespace
{
std::optional<StateSnapshot> decodeValueTreeForm (const juce::XmlElement& root)
{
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
            case HostParamKind::engineChoice: s.engineIndex = juce::jlimit (0, numEngineChoices - 1, (int) juce::jlimit (-1.0e6, 1.0e6, std::round (*d))); break;
            case HostParamKind::toggle:       s.hq = *d >= 0.5; break;
        }
    }
    const auto modular = value ("modularCoresEnabled");
    s.modularCoresEnabled = modular == "1" || modular.equalsIgnoreCase ("true");
    const auto coresText = value ("coreAssignmentsJson");
    if (coresText.isNotEmpty())
        parseCoreAssignments (parseStateJson (coresText), s.coreAssignments);

    s.customEngineId = root.getStringAttribute ("customEngineId").toStdString();
    s.customEngineDisplayName = root.getStringAttribute ("customEngineDisplayName").toStdString();
    s.customEngineAccentColorIndex = leadingInt (root.getStringAttribute ("customEngineAccentColorIndex"));
    s.customEngineKnobStyleIndex = leadingInt (root.getStringAttribute ("customEngineKnobStyleIndex"));
    s.customEngineBackgroundTextureIndex = leadingInt (root.getStringAttribute ("customEngineBackgroundTextureIndex"));

    if (! validateStateSnapshot (s))
        return std::nullopt;
    return s;
}
} // namespace

std::optional<StateSnapshot> decodeHostState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return std::nullopt;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), sizeInBytes);
    if (auto s = decodeHostStateJson (text))
        return s;

    if (auto xml = marivolute::untrusted::xmlFromBinary (data, sizeInBytes, marivolute::untrusted::maxDocumentDepth))
        if (xml->hasTagName ("VALUETREE"))
            return decodeValueTreeForm (*xml);
    return std::nullopt;
}

/** Whether the values playing are factory program index's: every value it
    carries, the engine, HQ and the cores, and no custom engine. */
static bool playsFactoryProgram (const MarivoluteAudioProcessor& processor, int index)
{
    const auto program = makeFactoryPresetSnapshot (index);
    if (! program || ! processor.getCustomEngineId().isNull())
        return false;
    // Compared as the host sees them (normalised): a state carries each
    // value as text, so a value read back may differ in its last digits.
    const auto same = [&processor] (HostParam id, float plain)
    {
        const auto* p = processor.getParameter (id);
        return p != nullptr && std::abs (p->getValue() - juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (plain))) <= 1.0e-4f;
    };
    for (const auto& row : hostParamTable)
        if (row.stateKey != nullptr && row.value != nullptr && ! same (row.param, (*program).*row.value))
            return false;
    return same (HostParam::engineColor, (float) juce::jlimit (0, numEngineChoices - 1, (int) program->engineIndex))
           && same (HostParam::hq, program->hq ? 1.0f : 0.0f)
           && processor.getModularCoresEnabled() == program->modularCoresEnabled
           && processor.getCoreAssignments() == program->coreAssignments;
}

std::optional<StateSnapshot> makeFactoryPresetSnapshot (int index)
{
    const auto preset = DefaultsPersistence::loadFactoryPresetRecord (index);
    if (! preset.valid)
        return std::nullopt;

    StateSnapshot s;
    static_cast<HostValues&> (s) = preset;

    if (! validateStateSnapshot (s))
        return std::nullopt;
    return s;
}

//==============================================================================
juce::var MarivoluteAudioProcessor::coreAssignmentsToVar (const std::array<uint8_t, 10>& ids)
{
    auto* root = new juce::DynamicObject();
    for (int e = 0; e < 5; ++e)
    {
        auto* o = new juce::DynamicObject();
        for (int q = 0; q < 2; ++q)
        {
            const int id = ids[(size_t) (2 * e + q)];
            o->setProperty (q == 0 ? "nq" : "hq", juce::String (getChorusCoreInfo (id).id));
        }
        root->setProperty (engineKeys[e], juce::var (o));
    }
    return juce::var (root);
}

void MarivoluteAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateInformation (destData);
    // A host compares the state with its own copy of the values, which it
    // reads right after: values a settle wrote here off the message thread
    // reach it first.
    awaitAnnouncements();
}

void MarivoluteAudioProcessor::writeStateInformation (juce::MemoryBlock& destData)
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    const ControlScope control (*this);
    // A change another thread asked for is settled first, so that the state
    // holds what plays from now on.
    settleRequests();
    storeActiveEngineProfile (lastEngineIndex);

    auto state = parameters.copyState();
    // The parameter objects hold what plays; the tree learns a value only
    // once its change has been announced. Reading the state takes the values
    // from the objects and announces nothing: an announcement from here would
    // reach the host later as an edit and overwrite what it set meanwhile.
    for (auto child : state)
        if (child.hasType ("PARAM"))
            if (auto* param = findParameter (child.getProperty ("id").toString().toRawUTF8()))
            {
                // A host may automate a parameter to anything; a state never
                // carries a value that would be refused when read back.
                const auto v = param->convertFrom0to1 (param->getValue());
                child.setProperty ("value", std::isfinite (v) ? v : param->convertFrom0to1 (param->getDefaultValue()), nullptr);
            }
    state.setProperty ("currentProgram", currentProgram.load(), nullptr);
    state.setProperty ("modularCoresEnabled", modularCoresEnabled, nullptr);
    state.setProperty ("coreAssignmentsJson", marivolute::jsontext::toText (coreAssignmentsToVar (coreAssignments), marivolute::jsontext::Layout::linesCrLf, 15), nullptr);
    if (! customEngineId.isNull())
        state.setProperty ("customEngineId", customEngineId.toString(), nullptr);
    else if (unresolvedCustomEngineId.isNotEmpty())
        state.setProperty ("customEngineId", unresolvedCustomEngineId, nullptr);
    else
        state.removeProperty ("customEngineId", nullptr);
    state.setProperty ("engineParamProfilesJson", marivolute::jsontext::toText (makeProfilesObject (engineParamProfiles), marivolute::jsontext::Layout::linesCrLf, 15), nullptr);
    if (const double sync = rateSyncBeats.load(); sync > 0.0)
        state.setProperty ("rateSyncBeats", sync, nullptr);
    else
        state.removeProperty ("rateSyncBeats", nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    appendLoadTrace ("processor_get_state_information_ms", juce::Time::getMillisecondCounterHiRes() - t0,
                     "bytes=" + juce::String ((juce::int64) destData.getSize()));
}

void MarivoluteAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    const ControlScope control (*this);
    bool applied = false;

    std::unique_ptr<juce::XmlElement> xml;
    if (data != nullptr && sizeInBytes > 0)
        xml = marivolute::untrusted::xmlFromBinary (data, sizeInBytes, marivolute::untrusted::maxDocumentDepth);

    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
    {
        sanitiseStateParams (*xml, *this);
        restoringState.store (true);
        // What other threads recorded before the restore is void: a settle
        // that runs after it never writes older values over the restored ones.
        ledger.supersede();
        endCreateAudition();
        auto tree = juce::ValueTree::fromXml (*xml);
        parameters.replaceState (tree);
        // The tree's values are the parameters' values now; make sure the
        // parameter objects (which the audio path reads) agree at once.
        for (const auto& row : hostParamTable)
            if (auto* p = getParameter (row.param))
                if (auto* child = xml->getChildByAttribute ("id", row.id))
                {
                    const auto v = (float) child->getDoubleAttribute ("value", p->convertFrom0to1 (p->getDefaultValue()));
                    if (std::isfinite (v))
                        p->setValueNotifyingHost (p->convertTo0to1 (v));
                }

        if (tree.hasProperty ("engineParamProfilesJson"))
            applyEngineParamProfiles (parseStateJson (tree.getProperty ("engineParamProfilesJson").toString()));
        lastEngineIndex = getActiveEngineIndex();

        // The running custom engine goes first: leaving it resets the core
        // assignments, which must then come from the state.
        if (! customEngineId.isNull())
            clearCustomEngine();

        const auto modular = tree.getProperty ("modularCoresEnabled");
        bool modularOn = false;
        if (tree.hasProperty ("modularCoresEnabled"))
        {
            if (modular.isBool())
                modularOn = (bool) modular;
            else if (modular.isInt() || modular.isInt64() || modular.isDouble())
                modularOn = (double) modular >= 0.5;
            else
                modularOn = modular.toString().equalsIgnoreCase ("true") || modular.toString() == "1";
        }
        setModularCoresEnabled (modularOn);

        std::array<uint8_t, 10> cores { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        bool anySlot = false;
        // An unparsable text counts as absent.
        if (tree.hasProperty ("coreAssignmentsJson"))
            if (auto parsed = parseStateJson (tree.getProperty ("coreAssignmentsJson").toString()); ! parsed.isVoid())
                anySlot = parseCoreAssignments (parsed, cores);
        if (tree.hasProperty ("coreAssignments"))
            if (auto parsed = parseStateJson (tree.getProperty ("coreAssignments").toString()); ! parsed.isVoid())
                anySlot = parseCoreAssignments (parsed, cores);
        if (! anySlot)
            cores = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        setCoreAssignments (cores);

        // States of earlier versions carry no program: the current one stays.
        if (tree.hasProperty ("currentProgram"))
        {
            const auto text = tree.getProperty ("currentProgram").toString().trim();
            if (text.isNotEmpty() && text.length() <= 6 && text.containsOnly ("0123456789")
                && text.getIntValue() < getNumPrograms())
                currentProgram = text.getIntValue();
        }

        unresolvedCustomEngineId.clear();
        if (tree.hasProperty ("customEngineId"))
            restoreCustomEngineId (tree.getProperty ("customEngineId").toString());

        // A synced Rate plays on from the restored Rate (setRateSync refuses
        // what is no division).
        const auto sync = leadingNumber (tree.getProperty ("rateSyncBeats").toString());
        setRateSync (sync ? *sync : 0.0);

        restoringState.store (false);
        applied = true;
    }
    else if (auto snapshot = decodeHostState (data, sizeInBytes))
    {
        restoringState.store (true);
        setRateSync (0.0);
        applied = applyStateSnapshot (*snapshot, stateSourceHostState);
        restoringState.store (false);
    }

    appendLoadTrace ("processor_set_state_information_ms", juce::Time::getMillisecondCounterHiRes() - t0,
                     "bytes=" + juce::String (sizeInBytes) + ",applied=" + (applied ? "1" : "0"));

    if (applied)
    {
        // The state names its program; it is current only while the values
        // restored are the program's. A session saved after a tweak leaves
        // none current, so choosing that program in the host's list (which
        // passes on a choice only when it differs) reloads it.
        programEdited.store (! playsFactoryProgram (*this, currentProgram.load()));
        lastEngineIndex = getActiveEngineIndex();
        storeActiveEngineProfile (lastEngineIndex);
        selectInternals (lastEngineIndex, isHqEnabled());
        publishInternals();
        publishParameterSnapshot();
        appendLoadTrace ("processor_post_state_params", 0.0, formatStartupParams ("source=host_state"));
    }
}

bool MarivoluteAudioProcessor::findInstalledEngine (const juce::Uuid& id)
{
    if (customEngineManager == nullptr)
        return false;
    if (customEngineManager->findEngine (id) != nullptr)
        return true;
    // The library is the process's, read when its first instance loaded: an
    // engine installed since is on disk but not yet in it. One look at the
    // folder's stamp, and only what changed is read.
    customEngineManager->refreshFromDisk();
    return customEngineManager->findEngine (id) != nullptr;
}

void MarivoluteAudioProcessor::restoreCustomEngineId (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return;
    const juce::Uuid id (trimmed);
    if (id.isNull())
        return;
    if (findInstalledEngine (id))
        activateCustomEngine (id);
    else
        unresolvedCustomEngineId = id.toString(); // keep it for the next save
}

bool MarivoluteAudioProcessor::applyStateSnapshot (const StateSnapshot& s, int source)
{
    if (! validateStateSnapshot (s))
        return false;

    const ControlScope control (*this);
    const bool wasApplying = applyingSnapshot.exchange (true);
    // A state, program or preset voids what other threads recorded before it.
    ledger.supersede();
    // Values other than the current program's, until a program names them.
    programEdited.store (true);
    endCreateAudition();

    // A host restores a state knowing its values; a program or preset moves
    // values the host must hear of.
    auto write = [this, source] (juce::RangedAudioParameter& p, float normalised)
    {
        if (source == stateSourceHostState)
            p.setValueNotifyingHost (normalised);
        else
            writeAnnouncedValue (p, normalised);
    };

    if (! customEngineId.isNull())
        clearCustomEngine();

    // The values the state carries, then the engine and HQ.
    const int engine = clampEngineIndex (s.engineIndex);
    for (const auto& row : hostParamTable)
        if (row.stateKey != nullptr && row.value != nullptr)
            if (auto* p = getParameter (row.param))
                write (*p, juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (s.*row.value)));
    if (auto* p = getParameter (HostParam::engineColor))
        write (*p, juce::jlimit (0.0f, 1.0f, p->convertTo0to1 ((float) engine)));
    if (auto* p = getParameter (HostParam::hq))
        write (*p, s.hq ? 1.0f : 0.0f);

    modularCoresEnabled = s.modularCoresEnabled;
    dspEngine->prepareAssignedCores (s.coreAssignments.data());
    coreAssignments = s.coreAssignments;
    lastEngineIndex = engine;

    unresolvedCustomEngineId.clear();
    if (! s.customEngineId.empty())
    {
        const juce::Uuid id (juce::String (s.customEngineId).trim());
        if (! id.isNull() && findInstalledEngine (id))
            activateCustomEngine (id);
        else
        {
            if (! customEngineId.isNull())
                clearCustomEngine();
            if (! id.isNull())
                unresolvedCustomEngineId = id.toString();
        }
    }
    else if (! customEngineId.isNull())
    {
        clearCustomEngine();
    }

    if (presetManager != nullptr && source == stateSourceHostState)
        presetManager->clearCurrentPreset();

    storeActiveEngineProfile (lastEngineIndex);
    selectInternals (lastEngineIndex, isHqEnabled());
    publishInternals();
    publishParameterSnapshot();

    if (! wasApplying)
        applyingSnapshot.store (false);
    return true;
}

void MarivoluteAudioProcessor::applyFactoryProgram (int index)
{
    if (auto snapshot = makeFactoryPresetSnapshot (index))
        applyStateSnapshot (*snapshot, stateSourceProgramChange);
}
