#include "UserCoreLibrary.h"
#include "LibrarySearch.h"

#include "DSP/ChorusCoreRegistry.h"
#include "Engines/CustomEngineManager.h"
#include "Engines/DocumentValues.h"
#include "Engines/EngineDocument.h"
#include "Util/AtomicFiles.h"
#include "Util/FolderScan.h"
#include "Util/JsonText.h"
#include "Util/UntrustedText.h"
#include "Util/UserDocuments.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

using marivolute::untrusted::textOf;

namespace
{
constexpr const char* recipeSchema = "marivolute-user-core-v1";
constexpr const char* indexFileName = "cores.json";

namespace message
{
const char* const nameEmpty = "Core recipe name is empty.";
const char* const saveBusy = "The core library is busy or could not be written. Your edits remain open and unsaved; keep this window open and try again.";
const char* const saveChanged = "This core changed or was deleted in another plugin instance. Your edits remain open and unsaved. Keep this window open; reopening would discard them.";
const char* const saveFailed = "Could not write the core recipe. Your edits remain open and unsaved; keep this window open and try again.";
const char* const deleteNothingChosen = "Choose a user core first.";
const char* const deleteBusy = "The core library is busy or could not be written. This delete request made no changes.";
const char* const deleteChanged = "This core changed or was deleted in another plugin instance. This delete request made no changes; your selection and open edits are unchanged.";
const char* const deleteFailed = "Could not delete the core recipe. Your selection and open edits are unchanged.";
} // namespace message

/** A base core outside the registry means the first core everywhere: in the
    entry, its recipe, the file and what the processor plays. */
uint8_t registryCore (uint8_t core)
{
    return core < numChorusCores ? core : 0;
}

/** Paths are built from the folder and the id's 32 hex digits only. */
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

juce::File recipeFileFor (const juce::Uuid& id)
{
    return childOf (UserCoreLibrary::getFolder(), id.toString() + ".json");
}

juce::String singleLine (const juce::var& json)
{
    return marivolute::jsontext::toText (json, marivolute::jsontext::Layout::oneLine, 15);
}

/** Whole-file comparison with the text this instance last read or wrote. */
bool fileStillHolds (const juce::File& file, const juce::String& loadedText)
{
    const auto now = marivolute::userdocs::readText (file);
    return now.ok() && now.text == loadedText;
}

/** Why a recipe file's parsed text is not a recipe; empty when it is one. */
juce::String recipeProblem (const juce::var& json)
{
    if (json.getDynamicObject() == nullptr)
        return "not a JSON object";
    static const juce::Identifier idName ("id"), recipeName ("recipe"); // made once, see readRecipe
    if (juce::Uuid (textOf (json.getProperty (idName, {}))).isNull())
        return "it has no id";
    if (const auto recipe = json.getProperty (recipeName, {}); recipe.getDynamicObject() != nullptr)
        return laneRecipeProblem (recipe);
    return {};
}
/** The recipes as last read, by file name, with each file's stamp (an
    unusable file has no entry): a list is read again only where a file
    changed, and only when the folder's own stamp moved. */
struct RecipeCache
{
    struct Known
    {
        marivolute::platform::FileStamp stamp;
        std::optional<UserCoreEntry> entry;
    };

    juce::String folderPath;
    marivolute::platform::FileStamp folderStamp;
    std::map<juce::String, Known> files;
    /** Replaced, never changed: it may be shared with the lists handed out. */
    std::shared_ptr<const std::vector<UserCoreEntry>> sorted = std::make_shared<const std::vector<UserCoreEntry>>();
    /** The index as this process last found it matching the list: a
        different stamp (another hand wrote it, a crash cut it short) has
        it read and, when it no longer lists the recipes, written again. */
    marivolute::platform::FileStamp indexStamp;
    bool valid = false;
    /** Moves whenever sorted is replaced. */
    std::uint64_t generation = 1;
};

/** Guards the cache: a worker may read the folder for a large library. */
std::mutex& recipeCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

RecipeCache& recipeCache()
{
    static RecipeCache cache;
    return cache;
}

/** Reads one recipe file; empty (and said why, once) when it cannot be used. */
std::optional<UserCoreEntry> readRecipeFile (const juce::File& file)
{
    auto read = marivolute::userdocs::readText (file);
    if (! read.ok())
    {
        marivolute::userdocs::logSkippedOnce ("User cores", file, read.problem);
        return std::nullopt;
    }

    const auto json = marivolute::docvalues::parseJsonDocument (read.text);
    UserCoreEntry entry;
    if (! UserCoreLibrary::readRecipe (json, entry))
    {
        marivolute::userdocs::logSkippedOnce ("User cores", file, recipeProblem (json));
        return std::nullopt;
    }
    if (file.getFileNameWithoutExtension() != entry.id.toString())
    {
        marivolute::userdocs::logSkippedOnce ("User cores", file, "its id is not its file name");
        return std::nullopt;
    }

    entry.loadedText = read.text;
    return entry;
}
} // namespace

//==============================================================================
juce::File UserCoreLibrary::getFolder()
{
    const auto folder = childOf (marivolute::platform::getLibraryDirectory(), "UserCores");
    folder.createDirectory();
    return folder;
}

std::unique_ptr<marivolute::platform::ExclusiveLockFile> UserCoreLibrary::lockFile (const juce::File& recipeFile)
{
    return CustomEngineManager::openExclusiveLockFile (recipeFile);
}

//==============================================================================
std::vector<juce::String> UserCoreLibrary::readTags (const juce::var& tags)
{
    std::vector<juce::String> result;
    if (const auto* array = tags.getArray())
        for (const auto& t : *array)
            if (const auto tag = textOf (t).trim(); tag.isNotEmpty())
                result.push_back (tag);
    return result;
}

bool UserCoreLibrary::readRecipe (const juce::var& json, UserCoreEntry& entry)
{
    const auto* object = json.getDynamicObject();
    if (object == nullptr || recipeProblem (json).isNotEmpty())
        return false;

    // Made once: an Identifier made from text takes JUCE's process-wide
    // string-pool lock, and a large library has hundreds of recipes.
    static const struct Names
    {
        juce::Identifier base_core { "base_core" },
            description { "description" },
            factory_derived { "factory_derived" },
            id { "id" },
            name { "name" },
            recipe { "recipe" },
            recipe_version { "recipe_version" },
            tags { "tags" };
    } names {};

    const juce::Uuid id (textOf (object->getProperty (names.id)));
    if (id.isNull())
        return false;

    entry.id = id;
    entry.name = textOf (object->getProperty (names.name)).trim();
    if (entry.name.isEmpty())
        entry.name = "User Core";
    entry.description = textOf (object->getProperty (names.description));
    entry.tags = readTags (object->getProperty (names.tags));
    entry.recipeVersion = juce::jmax (1, marivolute::docvalues::toInt (object->getProperty (names.recipe_version), 0));
    entry.factoryDerived = object->hasProperty (names.factory_derived) ? (bool) object->getProperty (names.factory_derived) : true;

    const int core = marivolute::coreIndexForIdText (textOf (object->getProperty (names.base_core)));
    entry.baseCore = (uint8_t) juce::jmax (0, core);

    entry.recipe = makeDefaultLane (entry.baseCore, false);
    const auto recipe = object->getProperty (names.recipe);
    if (recipe.getDynamicObject() != nullptr)
        LaneRecipe::readJson (recipe, entry.recipe);
    entry.recipe.core = entry.baseCore;
    entry.recipe.lane = false;
    return true;
}

juce::var UserCoreLibrary::writeRecipe (const UserCoreEntry& entry)
{
    juce::Array<juce::var> tags;
    for (const auto& t : entry.tags)
        if (const auto tag = t.trim(); tag.isNotEmpty())
            tags.add (tag);

    auto recipe = entry.recipe;
    recipe.core = registryCore (entry.baseCore);
    recipe.lane = false;

    auto json = juce::var (new juce::DynamicObject());
    auto& o = *json.getDynamicObject();
    o.setProperty ("schema", recipeSchema);
    o.setProperty ("id", entry.id.toString());
    o.setProperty ("name", entry.name);
    o.setProperty ("description", entry.description);
    o.setProperty ("base_core", marivolute::coreIdTextForIndex (entry.baseCore));
    o.setProperty ("recipe_version", entry.recipeVersion);
    o.setProperty ("factory_derived", entry.factoryDerived);
    o.setProperty ("tags", tags);
    o.setProperty ("recipe", writeLaneRecipeJson (recipe));
    return json;
}

void UserCoreLibrary::writeIndex (const std::vector<UserCoreEntry>& entries)
{
    juce::Array<juce::var> ids;
    for (const auto& e : entries)
        ids.add (e.id.toString());

    auto json = juce::var (new juce::DynamicObject());
    json.getDynamicObject()->setProperty ("version", 1);
    json.getDynamicObject()->setProperty ("cores", ids);

    // Written only when it changes: a scan (every refresh of the workspace)
    // never rewrites a file. No lock: two instances writing at once leave
    // one whole index.
    const auto file = childOf (getFolder(), indexFileName);
    const auto text = singleLine (json);
    if (const auto present = marivolute::userdocs::readText (file); present.ok() && present.text == text)
        return;
    marivolute::writeTextFileAtomically (file, text);
}

bool UserCoreLibrary::loadAllIfCurrent (std::vector<UserCoreEntry>& out, std::uint64_t* generation)
{
    std::shared_ptr<const std::vector<UserCoreEntry>> list;
    std::uint64_t current = 0;
    if (! loadAllIfCurrent (list, &current))
        return false;
    if (generation != nullptr && *generation == current)
        return true;
    out = *list;
    if (generation != nullptr)
        *generation = current;
    return true;
}

bool UserCoreLibrary::loadAllIfCurrent (std::shared_ptr<const std::vector<UserCoreEntry>>& out, std::uint64_t* generation)
{
    const std::unique_lock<std::mutex> guard (recipeCacheMutex(), std::try_to_lock);
    if (! guard.owns_lock())
        return false;
    const auto folder = getFolder();
    const auto& cache = recipeCache();
    if (! (cache.valid && cache.folderPath == folder.getFullPathName()
           && cache.folderStamp == marivolute::platform::getFolderStamp (folder)))
        return false;
    if (generation != nullptr && *generation == cache.generation && out != nullptr)
        return true;
    out = cache.sorted;
    if (generation != nullptr)
        *generation = cache.generation;
    return true;
}

std::vector<UserCoreEntry> UserCoreLibrary::loadAll (const std::atomic<bool>* stop)
{
    const std::lock_guard<std::mutex> guard (recipeCacheMutex());
    const auto folder = getFolder();
    auto& cache = recipeCache();
    const auto stamp = marivolute::platform::getFolderStamp (folder);
    if (cache.valid && cache.folderPath == folder.getFullPathName() && cache.folderStamp == stamp)
        return *cache.sorted;

    if (cache.folderPath != folder.getFullPathName())
    {
        cache.files.clear();
        cache.sorted = std::make_shared<const std::vector<UserCoreEntry>>();
        ++cache.generation;
        cache.folderPath = folder.getFullPathName();
    }

    std::map<juce::String, RecipeCache::Known> next;
    marivolute::platform::FileStamp indexStamp;
    const marivolute::untrusted::JsonNames names; // each recipe name made into an Identifier once, not per file
    marivolute::StillWanted stillWanted;
    if (stop != nullptr)
        stillWanted = [stop] { return ! stop->load(); };
    for (const auto& file : marivolute::folderscan::listFiles (folder, ".json", stillWanted))
    {
        // A read told to stop leaves the list as it was.
        if (stop != nullptr && stop->load())
            return *cache.sorted;
        if (file.name == indexFileName)
        {
            indexStamp = file.stamp;
            continue;
        }
        // A save under way (or one a kill cut short) is never a recipe.
        if (marivolute::atomicfile::isTemporaryFile (childOf (folder, file.name)))
            continue;
        if (const auto known = cache.files.find (file.name); known != cache.files.end() && known->second.stamp == file.stamp)
            next.emplace (file.name, std::move (known->second));
        else
            next.emplace (file.name, RecipeCache::Known { file.stamp, readRecipeFile (childOf (folder, file.name)) });
    }

    if (stop != nullptr && stop->load())
        return *cache.sorted;
    std::vector<UserCoreEntry> entries;
    for (const auto& [name, known] : next)
        if (known.entry)
        {
            entries.push_back (*known.entry);
            entries.back().savedMs = known.stamp.modifiedNs / 1000000;
        }
    // Natural order: "Core 2" before "Core 10".
    std::stable_sort (entries.begin(), entries.end(), [] (const UserCoreEntry& a, const UserCoreEntry& b) { return marivolute::create::naturalLess (a.name, b.name); });

    // The index is written only when what it lists changed or the file is
    // not the one last found right (missing, damaged, replaced): reading an
    // intact library leaves the folder as it was.
    const bool sameIds = std::equal (entries.begin(), entries.end(), cache.sorted->begin(), cache.sorted->end(),
                                     [] (const UserCoreEntry& a, const UserCoreEntry& b) { return a.id == b.id; });
    if (! indexStamp.exists || ! sameIds || indexStamp != cache.indexStamp)
    {
        writeIndex (entries);
        indexStamp = marivolute::platform::getFileStamp (childOf (folder, indexFileName));
    }
    cache.indexStamp = indexStamp;

    cache.files = std::move (next);
    cache.sorted = std::make_shared<const std::vector<UserCoreEntry>> (entries);
    ++cache.generation;
    cache.folderStamp = marivolute::platform::getFolderStamp (folder);
    cache.valid = true;
    return entries;
}

juce::Result UserCoreLibrary::saveUserCore (UserCoreEntry& entry)
{
    if (entry.name.trim().isEmpty())
        return juce::Result::fail (message::nameEmpty);

    auto copy = entry;
    if (copy.id.isNull())
        copy.id = juce::Uuid();
    copy.baseCore = registryCore (copy.baseCore);
    copy.recipe.core = copy.baseCore;
    copy.recipe.lane = false;
    if (copy.recipe.components.empty())
        copy.recipe = makeDefaultLane (copy.baseCore, false);

    const auto file = recipeFileFor (copy.id);
    juce::String written;
    {
        const auto lock = lockFile (file);
        if (lock == nullptr)
            return juce::Result::fail (message::saveBusy);

        const bool unchanged = copy.loadedText.isEmpty() ? ! file.exists()
                                                         : fileStillHolds (file, copy.loadedText);
        if (! unchanged)
            return juce::Result::fail (message::saveChanged);

        written = singleLine (writeRecipe (copy));
        if (! marivolute::writeTextFileAtomically (file, written))
            return juce::Result::fail (message::saveFailed);
    }

    copy.loadedText = written;
    entry = std::move (copy);
    loadAll();
    return juce::Result::ok();
}

juce::Result UserCoreLibrary::deleteUserCore (const UserCoreEntry& entry)
{
    if (entry.id.isNull() || entry.loadedText.isEmpty())
        return juce::Result::fail (message::deleteNothingChosen);

    const auto file = recipeFileFor (entry.id);
    {
        const auto lock = lockFile (file);
        if (lock == nullptr)
            return juce::Result::fail (message::deleteBusy);
        if (! fileStillHolds (file, entry.loadedText))
            return juce::Result::fail (message::deleteChanged);
        if (! file.deleteFile())
            return juce::Result::fail (message::deleteFailed);
    }

    loadAll();
    return juce::Result::ok();
}

UserCoreEntry UserCoreLibrary::makeRecipeFromFactoryCore (uint8_t coreId)
{
    UserCoreEntry entry;
    entry.baseCore = registryCore (coreId);
    entry.name = juce::String (getChorusCoreInfo (entry.baseCore).displayName) + " Recipe";
    entry.description = "Custom safe recipe derived from the factory core.";
    entry.tags = { "User", "Recipe" };
    entry.recipe = makeDefaultLane (entry.baseCore, false);
    return entry;
}

//==============================================================================
LaneRecipe laneFromUserCore (const UserCoreEntry& entry, uint8_t lane)
{
    auto recipe = entry.recipe;
    recipe.core = registryCore (entry.baseCore);
    recipe.lane = lane != 0;

    const juce::String target = recipe.lane ? "hq." : "nq.";
    const juce::String other = recipe.lane ? "nq." : "hq.";
    for (auto& c : recipe.components)
        if (c.id.startsWith (other))
            c.id = target + c.id.substring (other.length());
    return recipe;
}
