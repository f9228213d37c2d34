/*
 * Holds the sound chain of a core lane as components built from the module catalogue, and turns it
 * into JSON and back. A lane starts from makeDefaultLane, is edited in place through component
 * ids, and exchanges its values with the engine's tuning block by key. Writing puts the
 * catalogue's descriptions beside the current values; reading takes the module id, instance id,
 * stage, values and factory flag from a component and gets the rest from the catalogue again. The
 * limit on components is tested in laneRecipeProblem and not in readJson, so a caller that wants
 * it applied asks there first.
 */
#include "LaneRecipe.h"
#include "TuningBlockNames.h"

#include "Engines/DocumentValues.h"
#include "Engines/EngineDocument.h"
#include "Util/UntrustedText.h"

#include <cmath>
#include <unordered_set>

namespace
{
constexpr const char* laneRecipeSchema = "create-lane-recipe-v1";
constexpr const char* lanesSchema = "create-lanes-v1";

// The var owns the object by reference count, so a writer keeps the var alive for as long as it
// uses a reference taken from getDynamicObject.
juce::var newRecipeObject()
{
    return juce::var (new juce::DynamicObject());
}

juce::var numberForJson (float value)
{
    return marivolute::docvalues::floatForJson (value);
}

/** The first element the predicate accepts, or null (const or not, as the
    container is). */
template <typename Vector, typename Predicate>
auto findFirst (Vector& items, Predicate accepts) -> decltype (&items.front())
{
    // The result points into the container itself, so it holds only until components or parameters
    // are added or removed.
    for (auto& item : items)
        if (accepts (item))
            return &item;
    return nullptr;
}

template <typename Components>
auto findComponent (Components& components, const juce::String& id)
{
    return findFirst (components, [&id] (const LaneComponent& c) { return c.id == id; });
}

template <typename Params>
auto findParam (Params& params, const juce::String& key)
{
    return findFirst (params, [&key] (const TuningParam& p) { return p.key == key; });
}

/** The names the readers look up, made into Identifiers once: one made
    from text takes JUCE's process-wide string-pool lock, and a library's
    recipes are read by the hundred. */
struct RecipeNames
{
    juce::Identifier id { "id" }, stage { "stage" }, tuning { "tuning" }, factoryDefault { "factory_default" },
        core { "core" }, lane { "lane" }, recipeVersion { "recipe_version" }, components { "components" },
        component { "component" };
};

const RecipeNames& names()
{
    // Built on the first call and not at program start, so no Identifier of this table is made
    // during static initialisation; the language lets one thread construct it while others wait.
    static const RecipeNames made;
    return made;
}

/** The text of a property: empty when the object lacks it or holds an
    object, array or null there. */
juce::String textProperty (const juce::DynamicObject& object, const juce::Identifier& name)
{
    return marivolute::untrusted::textOf (object.getProperty (name));
}

// Merges a stored element with its catalogue module. A module id the catalogue does not know is
// kept, but without tuning, because the parameters come from the catalogue alone.
LaneComponent readComponent (const juce::DynamicObject& element, const juce::String& moduleId)
{
    LaneComponent c;
    c.component = moduleId;

    // Two elements of one module without ids both get the module id here; makeComponentIdsUnique
    // separates them once the whole list is read.
    const auto id = textProperty (element, names().id);
    c.id = id.isNotEmpty() ? id : moduleId;

    const auto* module = findSoundModule (moduleId);
    if (const auto stageText = textProperty (element, names().stage); stageText.isNotEmpty())
    {
        // The result of the parse is not looked at, so movement is put in place first: a text that
        // the parse does not turn into a stage ends as movement and not as the module's own stage.
        c.stage = SoundStage::movement;
        parseSoundStage (stageText, c.stage);
    }
    else
    {
        c.stage = module != nullptr ? module->stage : SoundStage::movement;
    }

    // Starting from the defaults fixes the set of keys, their order and their ranges: a stored key
    // the module lacks is dropped, and a key missing from the store keeps its default.
    c.tuning = moduleDefaultTuning (moduleId);
    if (auto* tuning = element.getProperty (names().tuning).getDynamicObject())
    {
        // Stored values are taken as they are (no clamping: documents may
        // rely on values outside the safe range), but only finite ones.
        // Looked up by the names' text: making each key an Identifier would
        // take the string-pool lock for every value of every recipe.
        for (auto& p : c.tuning)
        {
            for (const auto& stored : tuning->getProperties())
            {
                if (stored.name.toString() != p.key)
                    continue;
                double number = 0.0;
                if (marivolute::docvalues::toFiniteNumber (stored.value, number))
                    p.value = (float) number;
                // The key has been found, so the search ends even when its value was not a finite
                // number; the default then stays.
                break;
            }
        }
    }

    const auto factory = element.getProperty (names().factoryDefault);
    // Only a real JSON boolean counts. A missing flag, the number 0 or the text "false" all read
    // as true.
    c.factoryDefault = factory.isBool() ? (bool) factory : true;
    return c;
}

/** Ids unique in component order: a duplicate (or empty) id of a catalogue
    module becomes its instance id, and an id still taken gets "." and the
    count of ids accepted so far plus one appended until it is free. */
void makeComponentIdsUnique (std::vector<LaneComponent>& components, bool lane)
{
    std::unordered_set<juce::String> accepted;
    accepted.reserve (components.size());

    for (auto& c : components)
    {
        const auto* module = findSoundModule (c.component);
        if ((c.id.isEmpty() || accepted.count (c.id) > 0) && module != nullptr)
            c.id = componentInstanceId (lane, *module);

        // The suffix is fixed before the loop, so a repeated clash appends the same text again.
        // For an unknown module, ids "a", "a.3", "a" give the third component ".3": "a.3" is
        // taken, so it becomes "a.3.3". Each round lengthens the id, so the loop must end.
        const auto suffix = "." + juce::String ((juce::int64) accepted.size() + 1);
        while (c.id.isNotEmpty() && accepted.count (c.id) > 0)
            c.id += suffix;

        accepted.insert (c.id);
    }
}
} // namespace

//==============================================================================
std::vector<TuningParam> moduleDefaultTuning (const juce::String& moduleId)
{
    // Group borders are lost in the flat list. Should two groups share a key, both entries are
    // kept, and lookups by key reach the first.
    std::vector<TuningParam> params;
    if (const auto* module = findSoundModule (moduleId))
        for (const auto& group : module->tuningGroups)
            params.insert (params.end(), group.params.begin(), group.params.end());
    return params;
}

// The middle part comes from the module's stage, not from the prefix of its id. A module id
// without a dot contributes nothing after the last dot.
juce::String componentInstanceId (bool lane, const SoundModule& module)
{
    return juce::String (lane ? "hq." : "nq.") + soundStageKey (module.stage) + "."
         + module.id.fromFirstOccurrenceOf (".", false, false);
}

LaneRecipe makeDefaultLane (uint8_t core, bool lane)
{
    LaneRecipe recipe;
    recipe.core = core;
    recipe.lane = lane;

    for (const auto& moduleId : defaultModuleChain (core))
    {
        const auto* module = findSoundModule (moduleId);
        // A chain entry that the catalogue lacks is left out, so the lane can have fewer
        // components than the chain has entries.
        if (module == nullptr)
            continue;

        LaneComponent c;
        c.id = componentInstanceId (lane, *module);
        c.component = module->id;
        c.stage = module->stage;
        c.tuning = moduleDefaultTuning (module->id);
        c.factoryDefault = true;
        recipe.components.push_back (std::move (c));
    }
    return recipe;
}

//==============================================================================
bool LaneRecipe::replaceComponentModule (const juce::String& componentId, const juce::String& moduleId)
{
    // Every check comes before the first write, so a refused swap leaves the component as it was.
    const auto* next = findSoundModule (moduleId);
    if (next == nullptr)
        return false;

    auto* c = findComponent (components, componentId);
    if (c == nullptr)
        return false;

    // A current module missing from the catalogue does not block the swap; only a known one marked
    // as not swappable does.
    if (const auto* current = findSoundModule (c->component); current != nullptr && ! current->swappable)
        return false;
    // The stage compared is the one held by the component, which may have come from a stored
    // recipe. Choosing the module already in place is refused too, so it cannot wipe edited
    // tuning.
    if (! next->swappable || c->stage != next->stage || c->component == next->id)
        return false;

    c->component = next->id;
    c->stage = next->stage;
    c->tuning = moduleDefaultTuning (next->id);
    // Cleared even when the new module is the one the core's default lane has;
    // resetComponentTuning or revertComponentToCoreDefault can set it again.
    c->factoryDefault = false;
    return true;
}

bool LaneRecipe::resetComponentTuning (const juce::String& componentId)
{
    auto* c = findComponent (components, componentId);
    if (c == nullptr)
        return false;

    c->tuning = moduleDefaultTuning (c->component);
    const auto* module = findSoundModule (c->component);
    // An id is kept through a swap, so it still names the module the lane was built with. A
    // component "nq.movement.macro_lfo" that now holds another module does not match that module's
    // instance id and stays marked as changed.
    c->factoryDefault = module != nullptr && c->id == componentInstanceId (lane, *module);
    return true;
}

bool LaneRecipe::revertComponentToCoreDefault (const juce::String& componentId)
{
    // The default lane is built afresh for this core and lane, and original points into it, so
    // this local has to live until the copies below are done. An id the default lane does not
    // have, such as one given a suffix on reading, cannot be reverted.
    const auto defaults = makeDefaultLane (core, lane);
    const auto* original = findComponent (defaults.components, componentId);
    if (original == nullptr)
        return false;

    auto* c = findComponent (components, componentId);
    if (c == nullptr)
        return false;

    c->component = original->component;
    c->stage = original->stage;
    c->tuning = original->tuning;
    c->factoryDefault = true;
    return true;
}

bool LaneRecipe::setTuningValue (const juce::String& componentId, const juce::String& key, float value)
{
    auto* c = findComponent (components, componentId);
    if (c == nullptr)
        return false;

    auto* p = findParam (c->tuning, key);
    if (p == nullptr || ! std::isfinite (value))
        return false;

    // Edits are clamped, while values from JSON or the tuning block are not: with a range of 0 to
    // 1, 1.5 is stored as 1. The component counts as changed even if the value ends up the same.
    p->value = value < p->min ? p->min : (value > p->max ? p->max : value);
    c->factoryDefault = false;
    return true;
}

// Gives the value as held, which can lie outside the parameter's range after a read from JSON or
// from the tuning block.
float LaneRecipe::getTuningValue (const juce::String& componentId, const juce::String& key, float fallback) const
{
    if (const auto* c = findComponent (components, componentId))
        if (const auto* p = findParam (c->tuning, key))
            return p->value;
    return fallback;
}

void LaneRecipe::applyToTuningBlock (EngineInternals& block) const
{
    // The block is not reset first, so fields for which the lane has no key keep what they held.
    for (const auto& c : components)
        for (const auto& p : c.tuning)
            setTuningBlockValue (block, p.key, p.value);
}

void LaneRecipe::readFromTuningBlock (const EngineInternals& block)
{
    for (auto& c : components)
    {
        for (auto& p : c.tuning)
        {
            // The current value goes in as the fallback. Components that share a key all read the
            // same field, so after applyToTuningBlock an earlier one takes over the later one's
            // value. The factory flags are not touched.
            const float value = getTuningBlockValue (block, p.key, p.value);
            if (std::isfinite (value))
                p.value = value;
        }
    }
}

//==============================================================================
juce::var writeTuningParamJson (const TuningParam& param)
{
    auto json = newRecipeObject();
    auto& o = *json.getDynamicObject();
    o.setProperty ("id", param.key);
    o.setProperty ("name", param.label);
    o.setProperty ("unit", param.unit);
    // "default" is whatever value the parameter holds. It is the true default because
    // writeLaneComponentJson passes catalogue parameters; a lane's edited parameter would put its
    // current value here.
    o.setProperty ("default", numberForJson (param.value));
    o.setProperty ("min", numberForJson (param.min));
    o.setProperty ("max", numberForJson (param.max));
    o.setProperty ("macro", param.macro);
    return json;
}

juce::var writeTuningGroupJson (const TuningGroup& group)
{
    juce::Array<juce::var> params;
    for (const auto& p : group.params)
        params.add (writeTuningParamJson (p));

    auto json = newRecipeObject();
    auto& o = *json.getDynamicObject();
    o.setProperty ("id", group.id);
    o.setProperty ("name", group.name);
    o.setProperty ("summary", group.summary);
    o.setProperty ("params", params);
    return json;
}

juce::var writeLaneComponentJson (const LaneComponent& component)
{
    auto json = newRecipeObject();
    auto& o = *json.getDynamicObject();
    o.setProperty ("id", component.id);
    o.setProperty ("component", component.component);
    o.setProperty ("stage", soundStageKey (component.stage));
    o.setProperty ("factory_default", component.factoryDefault);

    // The descriptive part needs the catalogue. For an unknown module it is left out, and the
    // identity, stage, flag and tuning are still written.
    if (const auto* module = findSoundModule (component.component))
    {
        juce::Array<juce::var> links, groups;
        for (const auto& link : module->macroLinks)
            links.add (link);
        for (const auto& group : module->tuningGroups)
            groups.add (writeTuningGroupJson (group));

        o.setProperty ("name", module->name);
        o.setProperty ("role", module->role);
        o.setProperty ("detail", module->detail);
        o.setProperty ("visualizer", stageVisualizerKey (module->visualizer));
        o.setProperty ("swappable", module->swappable);
        o.setProperty ("macro_links", links);
        o.setProperty ("tuning_groups", groups);
    }

    // A key carried twice keeps its first position and takes the later value.
    auto tuning = newRecipeObject();
    // The current values travel in this object alone; "tuning_groups" above carries the
    // catalogue's defaults.
    for (const auto& p : component.tuning)
        tuning.getDynamicObject()->setProperty (p.key, numberForJson (p.value));
    o.setProperty ("tuning", tuning);
    return json;
}

juce::var writeLaneRecipeJson (const LaneRecipe& lane)
{
    juce::Array<juce::var> components;
    for (const auto& c : lane.components)
        components.add (writeLaneComponentJson (c));

    auto json = newRecipeObject();
    auto& o = *json.getDynamicObject();
    o.setProperty ("schema", laneRecipeSchema);
    o.setProperty ("recipe_version", lane.recipeVersion);
    o.setProperty ("core", marivolute::coreIdTextForIndex (lane.core));
    o.setProperty ("lane", lane.lane ? "hq" : "nq");
    o.setProperty ("components", components);
    return json;
}

juce::var writeLanesJson (const LaneRecipe& nq, const LaneRecipe& hq)
{
    auto json = newRecipeObject();
    auto& o = *json.getDynamicObject();
    o.setProperty ("schema", lanesSchema);
    o.setProperty ("nq", writeLaneRecipeJson (nq));
    o.setProperty ("hq", writeLaneRecipeJson (hq));
    return json;
}

//==============================================================================
juce::String laneRecipeProblem (const juce::var& json)
{
    const auto* object = json.getDynamicObject();
    if (object == nullptr)
        return "the recipe is not a JSON object";

    // A missing or non-array "components" passes, since readJson then falls back to the default
    // lane. The count includes elements readJson would skip.
    if (const auto* elements = object->getProperty (names().components).getArray(); elements != nullptr && (size_t) elements->size() > maxLaneComponents)
        return "the recipe has " + juce::String (elements->size()) + " sound stages; a core holds at most " + juce::String ((int) maxLaneComponents);
    return {};
}

bool LaneRecipe::readJson (const juce::var& json, LaneRecipe& lane)
{
    const auto* object = json.getDynamicObject();
    if (object == nullptr)
        return false;

    // The core and lane come before the components because the default lane and the instance ids
    // below are built from them. An unknown core text leaves the lane's core as it was.
    if (const auto coreText = textProperty (*object, names().core); coreText.isNotEmpty())
        if (const int index = marivolute::coreIndexForIdText (coreText); index >= 0)
            lane.core = (uint8_t) index;

    // The comparison is exact, so any other text, "HQ" included, selects NQ; a missing or empty
    // one keeps the current lane.
    if (const auto laneText = textProperty (*object, names().lane); laneText.isNotEmpty())
        lane.lane = laneText == "hq";

    // An unreadable version falls back to the one held, and anything below 1 becomes 1.
    if (object->hasProperty (names().recipeVersion))
        lane.recipeVersion = juce::jmax (1, marivolute::docvalues::toInt (object->getProperty (names().recipeVersion), lane.recipeVersion));

    lane.components.clear();
    if (const auto* elements = object->getProperty (names().components).getArray())
    {
        for (const auto& element : *elements)
        {
            const auto* e = element.getDynamicObject();
            if (e == nullptr)
                continue;

            const auto moduleId = textProperty (*e, names().component);
            if (moduleId.isNotEmpty())
                lane.components.push_back (readComponent (*e, moduleId));
        }
    }

    // Reached when "components" is missing, empty or has no element with a module id. The whole
    // lane is replaced, version included.
    if (lane.components.empty())
    {
        lane = makeDefaultLane (lane.core, lane.lane);
        return true;
    }

    makeComponentIdsUnique (lane.components, lane.lane);
    return true;
}

// A recipe without core or lane text keeps what the caller's lane has, so both lanes should carry
// their core and flag before the call.
bool readLanesJson (const juce::var& json, LaneRecipe& nq, LaneRecipe& hq)
{
    const auto* object = json.getDynamicObject();
    if (object == nullptr)
        return false;

    bool anyRead = false;
    // The read stands left of the || so that it runs in any case; the other way round, a
    // successful "nq" would skip "hq".
    if (object->hasProperty ("nq"))
        anyRead = LaneRecipe::readJson (object->getProperty ("nq"), nq) || anyRead;
    if (object->hasProperty ("hq"))
        anyRead = LaneRecipe::readJson (object->getProperty ("hq"), hq) || anyRead;
    return anyRead;
}
