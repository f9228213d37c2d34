#include "../PluginProcessor.h"
#include "../../Util/UntrustedText.h"

#include "DefaultsPersistence.h"
#include "DSP/ChorusDspEngine.h"
#include "DSP/FactoryDefaultsTable.h"
#include "../StateSnapshot.h"

#include <cmath>

namespace
{
namespace fd = marivolute::factorydefaults;

bool isNumber (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }

/** True when a Red NQ record holds the broken tuning an earlier version
    wrote (no BBD depth, a huge stage count, a crawling clock, a long and
    sluggish delay): such a record is put back to the Red engine's own. */
bool isKnownBrokenRedNq (const EngineInternals& rec) noexcept
{
    return rec.get (EngineInternals::bbdDepthMs) <= 0.01f
        && rec.get (EngineInternals::bbdStages) >= 2048.0f
        && rec.get (EngineInternals::bbdClockMinHz) <= 250.0f
        && rec.get (EngineInternals::bbdDelayMaxMs) >= 120.0f
        && rec.get (EngineInternals::bbdDelaySmoothingMs) >= 150.0f;
}
} // namespace

void MarivoluteAudioProcessor::seedBundledDefaults()
{
    auto isMissing = [] (const juce::File& f) { return ! f.existsAsFile() || f.getSize() <= 0; };
    // A damaged factory file is kept beside the fresh copy seeded in its place.
    const bool factoryMissing = isMissing (DefaultsPersistence::getFactoryDefaultsFile())
                                || DefaultsPersistence::setAsideDamagedFactoryDefaults();
    const bool userMissing = isMissing (DefaultsPersistence::getUserDefaultsFile());

    if (! factoryMissing && ! userMissing)
        return;

    const auto text = DefaultsPersistence::getEmbeddedFactoryDefaultsText();

    if (text.isEmpty())
        return;

    // A failed seed is already logged; start-up goes on with what is there.
    if (factoryMissing)
        DefaultsPersistence::seedFactoryDefaults (text);

    if (userMissing)
        DefaultsPersistence::seedUserDefaults (text);
}

void MarivoluteAudioProcessor::loadPersistedDefaults()
{
    // Shared with every other instance: read, never changed (the profiles
    // below are cloned before they are converted).
    const auto parsed = DefaultsPersistence::loadUserDefaultsJson();

    if (! parsed.has_value())
        return;

    const juce::var& doc = *parsed;

    // Core assignments and mode.
    std::array<uint8_t, 10> slots { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    if (doc.hasProperty ("coreAssignments") && ! parseCoreAssignments (doc["coreAssignments"], slots))
        slots = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    setCoreAssignments (slots);
    setModularCoresEnabled (readStartupBool (doc["modularCoresEnabled"]));

    // Tuning curves.
    const auto& tuning = doc["tuning"];
    if (tuning.isObject())
        for (const auto& row : hostParamTable)
            if (row.tuned)
                parseTuningRange (tuning, row.id, tuningRanges[(size_t) tuningSlotOf (row.param)]);

    // Internals: the shared object first, then each engine's own.
    const auto& shared = doc["internals"];
    if (shared.isObject())
    {
        parseEngineInternals (shared, dspEngine->getTuning().getLive());
        for (auto& rec : engineInternals)
            parseEngineInternals (shared, *rec);
    }

    bool redPresent = false, redHqPresent = false;
    const auto& objectKeys = fd::getInternalsObjectKeys();
    for (size_t i = 0; i < objectKeys.size(); ++i)
    {
        const auto& object = doc[objectKeys[i]];
        if (! object.isObject())
            continue;

        const int engine = (int) (i % 5);
        const int quality = i < 5 ? 0 : 1;
        parseEngineInternals (object, *engineInternals[(size_t) (2 * engine + quality)]);

        if (engine == 2)
            (quality == 0 ? redPresent : redHqPresent) = true;
    }

    if (! redPresent)
        engineInternals[4]->applyRedNqDefaults();
    if (! redHqPresent)
        engineInternals[5]->applyRedHqDefaults();

    if (isKnownBrokenRedNq (*engineInternals[4]))
        engineInternals[4]->applyRedNqDefaults();

    selectInternals (getActiveEngineIndex(), isHqEnabled());

    // Engine profiles, converted from tuned units when the document says so.
    if (doc.hasProperty ("engineParamProfiles"))
    {
        auto profiles = doc["engineParamProfiles"].clone();
        const auto& space = doc["engineParamProfilesValueSpace"];

        if (space.isString() && space.toString() == "mapped" && profiles.isObject())
        {
            for (auto* engineKey : fd::getEngineKeys())
            {
                auto* entry = profiles[engineKey].getDynamicObject();
                if (entry == nullptr)
                    continue;

                for (const auto& row : hostParamTable)
                {
                    if (row.profileValue == nullptr)
                        continue;
                    const auto& v = entry->getProperty (row.id);
                    if (isNumber (v) && std::isfinite ((double) v))
                        entry->setProperty (row.id, mapFromTunedValue (row.param, (float) (double) v));
                }
            }
        }

        applyEngineParamProfiles (profiles);
    }
}

void MarivoluteAudioProcessor::applyEngineParamProfiles (const juce::var& profilesObject)
{
    if (! profilesObject.isObject())
        return;

    for (int e = 0; e < numEngines; ++e)
    {
        const auto& entry = profilesObject[fd::getEngineKeys()[(size_t) e]];
        if (! entry.isObject())
            continue;

        auto& profile = engineParamProfiles[(size_t) e];

        profile.valid = readStartupBool (entry["valid"]);
        // Each value within its parameter's range.
        for (const auto& row : hostParamTable)
        {
            if (row.profileValue == nullptr)
                continue;
            const auto& v = entry[row.id];
            float value = profile.*row.profileValue;
            if (isNumber (v) && std::isfinite ((double) v))
                value = (float) juce::jlimit ((double) row.start, (double) row.end, (double) v);
            profile.*row.profileValue = juce::jlimit (row.start, row.end, value);
        }
    }

    if (replaceKnownBadProfiles())
        appendLoadTrace ("engine_profile_defaults_migrated", 0.0, "source=known_bad_bundled_profiles");
}
