/*
 * Carries an engine between its library record and the editable draft, in both directions, and
 * builds new drafts from a record, a factory family or the blank template. Each core's sound is
 * held twice, as a lane recipe and as a tuning block: loading lets stored lanes win over the
 * block, and writing applies the lanes over the block once more. The asset list is also held
 * twice, in the draft and in its visual, and syncAssetRefs brings the two together. Code that
 * replaces the visual or the assets therefore has to call it afterwards.
 */
#include "EngineDraft.h"

#include "Engines/AssetSets.h"
#include "Engines/CustomEngineManager.h"
#include "Engines/EngineDocument.h"
#include "Processor/CreateHost.h"

namespace
{
// Families 0 to 4 are factory engines, so the first number past them selects the blank template.
// The two constants have to move together when a family is added.
constexpr int blankTemplateFamily = 5;
constexpr int numFactoryFamilies = 5;

/** Copies a tuning block through its keyed document form, as records are
    stored: every keyed field, the keyless mirror following its source. */
void copyTuningByKeys (const EngineInternals& source, EngineInternals& target)
{
    marivolute::engineTuningFromVar (marivolute::engineTuningToVar (source), target);
}

// Creates the block only when the record has none; an existing block is filled in place and stays
// the same object.
EngineInternals& ensureBlock (std::unique_ptr<EngineInternals>& block)
{
    if (block == nullptr)
        block = std::make_unique<EngineInternals>();
    return *block;
}

/** The white art family of the factory tables, for engines made from nothing. */
void applyBlankTemplateVisual (marivolute::CustomEngineVisual& visual)
{
    visual.rate_knob_sprite = 20;
    visual.depth_knob_sprite = 21;
    visual.offset_knob_sprite = 22;
    visual.width_knob_sprite = 23;
    visual.mix_knob_sprite = 5;
    visual.background_set = 5;
    visual.accent_colour = juce::Colour (0xfff0f0f0);
    visual.value_text_colour = juce::Colour (0xff303030);
}
} // namespace

//==============================================================================
EngineDraft::EngineDraft()
{
    // Runs after the member initialisers, so the lanes are built for cores 0 and 1. Only the
    // draft's own asset list is filled here; the copy in the visual waits for the first
    // syncAssetRefs.
    lanes[0] = makeDefaultLane (nqCore, false);
    lanes[1] = makeDefaultLane (hqCore, true);
    assets = marivolute::factoryAssetRefsForVisual (visual);
}

void EngineDraft::syncAssetRefs()
{
    // A separate copy, so the assignment below does not overwrite the list it is built from. An
    // empty list starts from the art that the visual names.
    const auto start = assets.empty() ? marivolute::factoryAssetRefsForVisual (visual) : assets;
    assets = marivolute::completeAssetRefs (visual, start);
    visual.assets = assets;
}

void EngineDraft::loadFromLibraryRecord (const CustomEngineDefinition& record)
{
    // Neither draftId nor sourceRevision is touched by this load, so a caller that needs the
    // revision has to set it itself.
    sourceEngineId = record.id;
    factoryDerived = record.isFactory;
    unsaved = record.isFactory;
    factoryIndex = record.factoryIndex;
    origin = record.isFactory ? EngineDraftOrigin::factoryEngine : EngineDraftOrigin::libraryEngine;

    // A factory engine opens as an unsaved copy under a new name, "Green" becoming "Green Custom",
    // while a library engine keeps its name and starts as saved.
    name = record.isFactory ? record.name + " Custom" : record.name;
    description = record.description;
    tags = marivolute::makeProfileTagList (record.tags);

    nqCore = record.nqCore;
    hqCore = record.hqCore;
    // Default lanes go in first, so a record without stored lanes still leaves lanes that suit its
    // cores. The result of the read decides further down which side fills the other.
    lanes[0] = makeDefaultLane (nqCore, false);
    lanes[1] = makeDefaultLane (hqCore, true);
    const bool storedLanes = readLanesJson (record.lanes, lanes[0], lanes[1]);

    // A stored lane may name another core or the other lane; the draft's
    // cores decide, so later edits and pushes reach the right lane.
    lanes[0].core = nqCore;
    lanes[0].lane = false;
    lanes[1].core = hqCore;
    lanes[1].lane = true;

    visual = record.visual;
    assets = visual.assets.empty() ? marivolute::factoryAssetRefsForVisual (visual) : visual.assets;
    syncAssetRefs();

    // Reset before copying, because a record may lack either block and the draft would otherwise
    // keep the tuning of an earlier load.
    nqTuning->resetToDefaults();
    hqTuning->resetToDefaults();
    if (record.nqTuning != nullptr)
        copyTuningByKeys (*record.nqTuning, *nqTuning);
    if (record.hqTuning != nullptr)
        copyTuningByKeys (*record.hqTuning, *hqTuning);

    // Has to follow the tuning copy. Stored lanes are written over the blocks; without them the
    // lanes are read from the blocks, so both forms agree either way.
    if (storedLanes)
    {
        lanes[0].applyToTuningBlock (*nqTuning);
        lanes[1].applyToTuningBlock (*hqTuning);
    }
    else
    {
        lanes[0].readFromTuningBlock (*nqTuning);
        lanes[1].readFromTuningBlock (*hqTuning);
    }

    // Without a stored preset the draft keeps the defaults it had. The values are assigned by
    // position, so their order must match the fields of EngineDefaultValues.
    if (const auto& preset = record.defaultPreset; preset.hasDefaults)
        defaults = { preset.rate, preset.depth, preset.offset, preset.width, preset.color, preset.mix, preset.hq };
}

// Copies field by field because the copy constructor is deleted. A field added to EngineDraft has
// to be added here as well, or the clone silently holds its default.
std::unique_ptr<EngineDraft> EngineDraft::clone() const
{
    auto copy = std::make_unique<EngineDraft>();
    copy->sourceEngineId = sourceEngineId;
    copy->sourceRevision = sourceRevision;
    copy->draftId = draftId;
    copy->factoryDerived = factoryDerived;
    copy->unsaved = unsaved;
    copy->factoryIndex = factoryIndex;
    copy->origin = origin;
    copy->name = name;
    copy->description = description;
    copy->tags = tags;
    copy->nqCore = nqCore;
    copy->hqCore = hqCore;
    copy->lanes = lanes;
    copy->visual = visual;
    copy->defaults = defaults;
    copy->assets = assets;
    copy->syncAssetRefs();
    copyTuningByKeys (*nqTuning, *copy->nqTuning);
    copyTuningByKeys (*hqTuning, *copy->hqTuning);
    return copy;
}

void EngineDraft::writeToLibraryRecord (CustomEngineDefinition& record) const
{
    record.name = name.isNotEmpty() ? name : juce::String ("New Engine");
    record.description = description;
    record.tags = marivolute::makeProfileTagList (tags);

    record.nqCore = nqCore;
    record.hqCore = hqCore;
    record.lanes = writeLanesJson (lanes[0], lanes[1]);

    // This also brings in the asset list held by the visual; the next line replaces it, so the
    // draft's own list is the one that counts.
    record.visual = visual;
    record.visual.assets = assets.empty() ? marivolute::factoryAssetRefsForVisual (visual) : assets;

    record.defaultPreset = { true, defaults.rate, defaults.depth, defaults.offset, defaults.width,
                             defaults.color, defaults.mix, defaults.hq };

    // The method is const and cannot call syncAssetRefs, so the role set is completed on the
    // record instead of on the draft.
    record.visual.assets = marivolute::completeAssetRefs (record.visual, record.visual.assets);

    auto& nqBlock = ensureBlock (record.nqTuning);
    auto& hqBlock = ensureBlock (record.hqTuning);
    copyTuningByKeys (*nqTuning, nqBlock);
    copyTuningByKeys (*hqTuning, hqBlock);
    // The lanes go on last, since the keyed copy above would overwrite what they set.
    lanes[0].applyToTuningBlock (nqBlock);
    lanes[1].applyToTuningBlock (hqBlock);
}

//==============================================================================
std::unique_ptr<EngineDraft> makeDraftFromLibraryRecord (const CustomEngineDefinition& record)
{
    auto draft = std::make_unique<EngineDraft>();
    draft->loadFromLibraryRecord (record);
    return draft;
}

std::unique_ptr<EngineDraft> makeDraftFromFactoryEngine (marivolute::CreateHost& host, int family)
{
    auto draft = std::make_unique<EngineDraft>();
    const bool factory = family < blankTemplateFamily;

    // If the library or the engine is not available, the draft stays as constructed and the code
    // below still marks it as a factory draft.
    if (factory)
        if (auto* library = host.getEngineLibrary())
            if (const auto* record = library->getFactoryEngine (family))
                draft->loadFromLibraryRecord (*record);

    draft->factoryDerived = true;
    draft->unsaved = true;

    if (factory)
    {
        // Family is below 5 in this branch, so the clamp only changes negative numbers, which
        // become 0.
        draft->factoryIndex = juce::jlimit (0, numFactoryFamilies - 1, family);
        draft->origin = EngineDraftOrigin::factoryEngine;
    }
    else
    {
        draft->factoryIndex = -1;
        draft->origin = EngineDraftOrigin::newEngine;
        draft->name = "New Engine";
        applyBlankTemplateVisual (draft->visual);
    }

    // Factory and blank drafts start from the art their visual names.
    draft->assets = marivolute::factoryAssetRefsForVisual (draft->visual);
    // Comes after the template visual and the fresh asset list, as it completes the list from
    // both.
    draft->syncAssetRefs();
    // Replaces any defaults loaded from the factory record's preset with the processor's present
    // values.
    draft->defaults = captureProcessorDefaults (host);
    return draft;
}

EngineDefaultValues captureProcessorDefaults (marivolute::CreateHost& host)
{
    EngineDefaultValues values;

    // A parameter the host does not know leaves the field at its initial value, such as 0.65 for
    // rate. Known ones pass through mapToTunedValue, so the draft holds tuned values and not raw
    // ones.
    const auto capture = [&] (const char* id, float& field)
    {
        if (const auto raw = host.getRawParameterValue (id))
            field = host.mapToTunedValue (id, *raw);
    };

    capture ("rate", values.rate);
    capture ("depth", values.depth);
    capture ("offset", values.offset);
    capture ("width", values.width);
    capture ("color", values.color);
    capture ("mix", values.mix);
    values.hq = host.isHqEnabled();
    return values;
}
