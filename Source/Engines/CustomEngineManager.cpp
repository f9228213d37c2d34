#include "CustomEngineManager.h"
#include "DocumentValues.h"
#include "../Util/AtomicFiles.h"
#include "../Util/FolderScan.h"
#include "../Util/JsonText.h"
#include "../Util/ThemePreloadOwner.h"
#include "../Util/UntrustedText.h"
#include "../Util/UserDocuments.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <system_error>

namespace
{
constexpr const char* indexFileName = "engines.json";

using marivolute::untrusted::textOf;

/** The document file of an id inside a folder. The name is always the id's
    own 32 hex digits, never text taken from a file. */
juce::File documentFileIn (const juce::File& folder, const juce::Uuid& id)
{
    return juce::File (folder.getFullPathName() + "/" + id.toString() + ".json");
}

constexpr const char* logName = "Engine library";

/** A document of the folder as text, or empty text when it cannot be read
    (the reason is logged once per file). */
juce::String readDocumentText (const juce::File& file)
{
    auto read = marivolute::userdocs::readText (file);
    if (! read.ok())
        marivolute::userdocs::logSkippedOnce (logName, file, read.problem);
    return read.text;
}

/** Why a document the index does not list is not an engine; empty when it is one. */
juce::String documentProblem (const juce::var& doc, const juce::Uuid& id)
{
    // Made once: an Identifier made from text takes JUCE's process-wide
    // string-pool lock, and this runs for every document of a large library.
    static const juce::Identifier versionName ("version"), idName ("id"), nameName ("name");
    auto* obj = doc.getDynamicObject();
    if (obj == nullptr)
        return "not a JSON object";
    const int version = marivolute::docvalues::toInt (obj->getProperty (versionName), 0);
    if (version != 1 && version != 2)
        return "document version " + juce::String (version) + " is not 1 or 2";
    if (juce::Uuid (textOf (obj->getProperty (idName))) != id || ! obj->getProperty (nameName).isString())
        return "its id is not its file name or it has no name";
    return {};
}

/** The id a document's file name gives; null for any other name. */
juce::Uuid idOfFileName (const juce::String& fileName)
{
    const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
    const juce::Uuid id (stem);
    return ! id.isNull() && id.toString() == stem ? id : juce::Uuid::null();
}

/** A document of the folder, read and parsed once. */
struct FoundDocument
{
    juce::Uuid id;
    juce::String text;
    juce::var doc;
    marivolute::platform::FileStamp stamp;
};

/** The user engines' documents in library order: the index's entries that
    name a document, then the other well-formed documents by file name. */
std::vector<FoundDocument> findDocuments (const juce::File& folder, const std::atomic<bool>* stop = nullptr)
{
    // Every document's property names made into Identifiers once for the
    // whole folder, not once per document.
    const marivolute::untrusted::JsonNames names;
    std::vector<FoundDocument> found;
    std::set<juce::String> taken;
    std::map<juce::String, marivolute::platform::FileStamp> files;
    marivolute::StillWanted stillWanted;
    if (stop != nullptr)
        stillWanted = [stop] { return ! stop->load(); };
    for (auto& entry : marivolute::folderscan::listFiles (folder, ".json", stillWanted))
        files.emplace (entry.name, entry.stamp);

    auto take = [&] (const juce::Uuid& id, bool checked)
    {
        if (stop != nullptr && stop->load())
            return;
        const auto name = id.toString() + ".json";
        const auto file = files.find (name);
        if (id.isNull() || file == files.end() || ! taken.insert (id.toString()).second)
            return;

        const auto path = documentFileIn (folder, id);
        FoundDocument d { id, readDocumentText (path), {}, file->second };
        d.doc = marivolute::docvalues::parseJsonDocument (d.text);
        if (checked)
        {
            if (const auto problem = documentProblem (d.doc, id); problem.isNotEmpty())
            {
                if (d.text.isNotEmpty())
                    marivolute::userdocs::logSkippedOnce (logName, path, problem);
                taken.erase (id.toString());
                return;
            }
        }
        found.push_back (std::move (d));
    };

    // The index first, in its own order. Its entries are trusted to name
    // documents; the documents themselves are checked when read.
    if (files.count (indexFileName) > 0)
    {
        const auto index = marivolute::docvalues::parseJsonDocument (
            readDocumentText (juce::File (folder.getFullPathName() + "/" + indexFileName)));
        const juce::Identifier idName ("id");
        if (auto* list = index.getProperty ("engines", {}).getArray())
            for (const auto& entry : *list)
                if (entry.getDynamicObject() != nullptr)
                    take (juce::Uuid (textOf (entry.getProperty (idName, {}))), false);
    }

    // Then any other well-formed document the index does not know about.
    for (const auto& [name, stamp] : files)
        if (const auto id = idOfFileName (name); ! id.isNull())
            take (id, true);

    return found;
}
} // namespace

CustomEngineManager::CustomEngineManager (const juce::String& root)
    : rootFolder (root)
{
    reload();
}

juce::File CustomEngineManager::getEnginesFolder() const
{
    const auto folder = rootFolder.isNotEmpty()
                            ? juce::File (rootFolder)
                            : marivolute::platform::getLibraryDirectory().getChildFile ("Engines");
    folder.createDirectory(); // a failure shows up when the folder is used
    return folder;
}

juce::File CustomEngineManager::getEngineFile (const juce::Uuid& id) const
{
    return documentFileIn (getEnginesFolder(), id);
}

//==============================================================================
std::shared_ptr<CustomEngineManager> CustomEngineManager::getShared()
{
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<CustomEngineManager>> libraries;

    const std::lock_guard<std::mutex> guard (mutex);
    const auto folder = marivolute::platform::getLibraryDirectory().getChildFile ("Engines").getFullPathName();
    auto& slot = libraries[folder];
    if (auto library = slot.lock())
        return library;
    std::shared_ptr<CustomEngineManager> library (new CustomEngineManager (folder, DeferredLoad {}));
    slot = library;
    return library;
}

/** The first read of a large folder: documents read and parsed, and their
    records made, on a worker; taken in on the message thread. */
struct CustomEngineManager::BackgroundLoad
{
    struct Loaded
    {
        FoundDocument found;
        CustomEngineDefinition record;
    };

    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>> (false);
    std::mutex mutex;
    std::function<void()> wake; // cleared when the library goes
    std::vector<Loaded> loaded;
    marivolute::platform::FileStamp stampBefore;
    bool done = false;
    /** Engines deleted here while the read ran (message thread). */
    std::set<juce::String> removed;
};

CustomEngineManager::CustomEngineManager (const juce::String& root, DeferredLoad)
    : rootFolder (root)
{
    // Counted from the names alone: the plug-in's load should not stat a
    // thousand documents only to choose where to read them.
    if (const auto documents = marivolute::folderscan::countFiles (getEnginesFolder(), ".json");
        (int) documents > documentsReadAtOnce)
        startBackgroundLoad (documents);
    else
        reload();
}

CustomEngineManager::~CustomEngineManager()
{
    if (pendingLoad != nullptr)
    {
        // The worker ends at its next document and finds nobody to tell.
        pendingLoad->cancelled->store (true);
        const std::lock_guard<std::mutex> guard (pendingLoad->mutex);
        pendingLoad->wake = nullptr;
    }
    cancelPendingUpdate();
}

void CustomEngineManager::startBackgroundLoad (size_t documents)
{
    engines.clear();
    // Room for every document, so a record looked up meanwhile (findEngine
    // appends it) never moves the others.
    engines.reserve (5 + documents + 64);
    for (int i = 0; i < 5; ++i)
        engines.push_back (marivolute::makeFactoryEngine (i));
    launchBackgroundLoad();
}

void CustomEngineManager::launchBackgroundLoad()
{
    auto load = std::make_shared<BackgroundLoad>();
    load->wake = [this] { triggerAsyncUpdate(); };
    if (pendingLoad != nullptr)
    {
        load->removed = pendingLoad->removed;
        const std::lock_guard<std::mutex> guard (pendingLoad->mutex);
        pendingLoad->wake = nullptr;
    }
    pendingLoad = load;
    const auto folder = getEnginesFolder();
    try
    {
        marivolute::ThemePreloadOwner::getInstance().startInTurn (load->cancelled, [load, folder]
        {
            const auto stamp = marivolute::platform::getFolderStamp (folder);
            std::vector<BackgroundLoad::Loaded> read;
            for (auto& found : findDocuments (folder, load->cancelled.get()))
            {
                if (load->cancelled->load())
                    return;
                BackgroundLoad::Loaded entry { std::move (found), {} };
                entry.record.id = entry.found.id; // the document's own "id" is not trusted over its file name
                const bool valid = entry.found.doc.getDynamicObject() != nullptr && marivolute::readEngineDocument (entry.found.doc, entry.record);
                // The parsed tree is done with: freeing a thousand of them
                // is work for this thread, not the message thread.
                entry.found.doc = juce::var();
                if (valid)
                    read.push_back (std::move (entry));
            }
            if (load->cancelled->load())
                return;
            const std::lock_guard<std::mutex> guard (load->mutex);
            load->loaded = std::move (read);
            load->stampBefore = stamp;
            load->done = true;
            if (load->wake)
                marivolute::ThemePreloadOwner::getInstance().postUnlessCancelled (load->cancelled, load->wake);
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: read it here.
        pendingLoad.reset();
        reload();
    }
}

void CustomEngineManager::handleAsyncUpdate()
{
    auto load = pendingLoad;
    if (load == nullptr)
        return;
    std::vector<BackgroundLoad::Loaded> loaded;
    {
        const std::lock_guard<std::mutex> guard (load->mutex);
        if (! load->done)
            return;
        loaded = std::move (load->loaded);
    }
    pendingLoad.reset();

    // The read's order, with the records made or read meanwhile kept as
    // they are, then those the read did not see.
    std::vector<CustomEngineDefinition> next;
    next.reserve (engines.size() + loaded.size());
    std::set<juce::String> placed;
    for (auto& e : engines)
        if (e.isFactory)
            next.push_back (std::move (e));
    for (auto& entry : loaded)
    {
        const auto key = entry.found.id.toString();
        if (load->removed.count (key) > 0 || ! placed.insert (key).second)
            continue;
        if (auto* known = findEngine (entry.found.id); known != nullptr && ! known->isFactory)
        {
            next.push_back (std::move (*known));
            continue;
        }
        loadedTexts[key] = entry.found.text;
        documentStamps[key] = entry.found.stamp;
        revisions[key] = ++lastRevision;
        next.push_back (std::move (entry.record));
    }
    for (auto& e : engines)
        if (! e.isFactory && ! e.id.isNull() && placed.count (e.id.toString()) == 0)
            next.push_back (std::move (e));
    engines = std::move (next);
    folderStamp = load->stampBefore; // what changed during the read shows at the next look
    ++lastRevision;
    listeners.call ([] (Listener& l) { l.engineLibraryChanged(); });
}

void CustomEngineManager::reload()
{
    engines.clear();
    loadedTexts.clear();
    documentStamps.clear();
    revisions.clear();

    for (int i = 0; i < 5; ++i)
        engines.push_back (marivolute::makeFactoryEngine (i));

    const auto folder = getEnginesFolder();
    folderStamp = marivolute::platform::getFolderStamp (folder);
    for (const auto& found : findDocuments (folder))
    {
        if (findEngine (found.id) != nullptr)
            continue;

        CustomEngineDefinition record;
        if (adoptDocument (found.id, found.text, found.doc, found.stamp, record))
            engines.push_back (std::move (record));
    }
}

bool CustomEngineManager::refreshFromDisk()
{
    if (isLoading())
    {
        // The last processor's going stops the read; a library still held
        // after that (a processor made again) reads on.
        if (pendingLoad->cancelled->load())
            launchBackgroundLoad();
        return false; // the first read takes in what it finds
    }
    const auto folder = getEnginesFolder();
    const auto stamp = marivolute::platform::getFolderStamp (folder);
    if (stamp == folderStamp)
        return false;
    folderStamp = stamp;

    bool changed = false;
    std::set<juce::String> onDisk;
    for (const auto& entry : marivolute::folderscan::listFiles (folder, ".json"))
    {
        const auto id = idOfFileName (entry.name);
        if (id.isNull())
            continue;
        const auto key = id.toString();
        onDisk.insert (key);
        if (const auto known = documentStamps.find (key); known != documentStamps.end() && known->second == entry.stamp)
            continue;

        auto* existing = findEngine (id);
        if (existing != nullptr && existing->isFactory)
            continue;

        const auto text = readDocumentText (documentFileIn (folder, id));
        documentStamps[key] = entry.stamp; // a document that is no engine is not read again until it changes
        if (const auto loaded = loadedTexts.find (key); existing != nullptr && loaded != loadedTexts.end() && loaded->second == text)
            continue;

        const auto doc = marivolute::docvalues::parseJsonDocument (text);
        if (existing == nullptr && documentProblem (doc, id).isNotEmpty())
            continue;

        CustomEngineDefinition record;
        if (! adoptDocument (id, text, doc, entry.stamp, record))
            continue;
        if (existing != nullptr)
            *existing = std::move (record);
        else
            engines.push_back (std::move (record));
        changed = true;
    }

    for (auto it = engines.begin(); it != engines.end();)
    {
        const auto key = it->id.toString();
        if (it->isFactory || onDisk.count (key) > 0)
        {
            ++it;
            continue;
        }
        loadedTexts.erase (key);
        documentStamps.erase (key);
        revisions.erase (key);
        ++lastRevision;
        it = engines.erase (it);
        changed = true;
    }

    if (changed)
        listeners.call ([] (Listener& l) { l.engineLibraryChanged(); });
    return changed;
}

juce::int64 CustomEngineManager::getRevision (const juce::Uuid& id) const
{
    const auto it = revisions.find (id.toString());
    return it != revisions.end() ? it->second : 0;
}

std::vector<juce::Uuid> CustomEngineManager::listEngineIds (const juce::File& folder)
{
    std::vector<juce::Uuid> ids;
    for (const auto& found : findDocuments (folder))
        ids.push_back (found.id);
    return ids;
}

bool CustomEngineManager::readEngineFile (const juce::Uuid& id, CustomEngineDefinition& record)
{
    const auto file = getEngineFile (id);
    const auto stamp = marivolute::platform::getFileStamp (file);
    if (! stamp.exists)
        return false;

    const auto text = readDocumentText (file);
    return adoptDocument (id, text, marivolute::docvalues::parseJsonDocument (text), stamp, record);
}

bool CustomEngineManager::adoptDocument (const juce::Uuid& id, const juce::String& text, const juce::var& doc,
                                         const marivolute::platform::FileStamp& stamp, CustomEngineDefinition& record)
{
    if (doc.getDynamicObject() == nullptr)
    {
        if (text.isNotEmpty())
            marivolute::userdocs::logSkippedOnce (logName, getEngineFile (id), "not a JSON object");
        return false;
    }

    loadedTexts[id.toString()] = text;
    documentStamps[id.toString()] = stamp;
    revisions[id.toString()] = ++lastRevision;
    record.id = id; // the document's own "id" is not trusted over its file name
    return marivolute::readEngineDocument (doc, record);
}

void CustomEngineManager::noteStored (const juce::Uuid& id, const juce::File& file)
{
    documentStamps[id.toString()] = marivolute::platform::getFileStamp (file);
    revisions[id.toString()] = ++lastRevision;
}

bool CustomEngineManager::documentUnchangedSinceRead (const juce::Uuid& id, const juce::File& file) const
{
    const auto it = loadedTexts.find (id.toString());
    if (it == loadedTexts.end())
        return false;
    const auto now = marivolute::userdocs::readText (file);
    return now.ok() && now.text == it->second;
}

bool CustomEngineManager::writeEngineFile (const CustomEngineDefinition& record, bool isNew)
{
    if (record.isFactory || record.id.isNull())
        return false;

    const auto file = getEngineFile (record.id);
    const auto lock = openExclusiveLockFile (file);
    if (lock == nullptr)
        return false;

    if (isNew ? file.exists() : ! documentUnchangedSinceRead (record.id, file))
        return false;

    const auto text = marivolute::engineJsonToText (marivolute::engineDocumentToVar (record));
    if (! marivolute::writeTextFileAtomically (file, text))
        return false;

    loadedTexts[record.id.toString()] = text;
    noteStored (record.id, file);
    return true;
}

void CustomEngineManager::writeIndex()
{
    // Written from a partial list, it would reorder the library.
    if (isLoading())
        return;
    const auto folder = getEnginesFolder();
    juce::Array<juce::var> list;

    // From the records: every user engine here was read from or written to
    // its document.
    for (const auto& e : engines)
    {
        if (e.isFactory)
            continue;
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", e.id.toString());
        entry->setProperty ("name", e.name);
        list.add (juce::var (entry));
    }

    auto* index = new juce::DynamicObject();
    juce::var indexVar (index);
    index->setProperty ("version", 1);
    index->setProperty ("engines", list);

    // Unlocked and unreported: the next create, save or delete rewrites it.
    marivolute::writeTextFileAtomically (juce::File (folder.getFullPathName() + "/" + indexFileName),
                                         marivolute::engineJsonToText (indexVar));
}

//==============================================================================
CustomEngineDefinition* CustomEngineManager::findEngine (const juce::Uuid& id)
{
    for (auto& e : engines)
        if (e.id == id)
            return &e;

    if (! isLoading() || id.isNull())
        return nullptr;
    CustomEngineDefinition record;
    if (! readEngineFile (id, record))
        return nullptr;
    engines.push_back (std::move (record));
    return &engines.back();
}

int CustomEngineManager::indexOfEngine (const juce::Uuid& id) const
{
    for (size_t i = 0; i < engines.size(); ++i)
        if (engines[i].id == id)
            return (int) i;
    return -1;
}

CustomEngineDefinition* CustomEngineManager::getFactoryEngine (int index)
{
    if (juce::isPositiveAndBelow (index, 5) && (size_t) index < engines.size())
        return &engines[(size_t) index];
    return nullptr;
}

juce::Uuid CustomEngineManager::createEngine (const juce::String& name, const std::function<void (CustomEngineDefinition&)>& fill)
{
    CustomEngineDefinition record;
    record.name = name.isEmpty() ? juce::String ("New Engine") : name;
    if (fill)
    {
        const auto id = record.id;
        fill (record);
        record.id = id;
        record.isFactory = false;
        record.factoryIndex = -1;
    }

    if (! writeEngineFile (record, true))
        return juce::Uuid::null();

    const auto id = record.id;
    engines.push_back (std::move (record));
    writeIndex();
    listeners.call ([] (Listener& l) { l.engineLibraryChanged(); });
    return id;
}

bool CustomEngineManager::saveEngine (const juce::Uuid& id)
{
    const auto* record = findEngine (id);
    if (record == nullptr || record->isFactory || ! writeEngineFile (*record, false))
        return false;

    writeIndex();
    listeners.call ([&id] (Listener& l) { l.engineSaved (id); });
    return true;
}

bool CustomEngineManager::saveEditedEngine (const juce::Uuid& id, const std::function<void (CustomEngineDefinition&)>& edit)
{
    auto* record = findEngine (id);
    if (record == nullptr || record->isFactory)
        return false;

    auto edited = marivolute::copyEngineDefinition (*record);
    if (edit)
        edit (edited);
    edited.id = record->id;
    edited.isFactory = false;
    edited.factoryIndex = record->factoryIndex;
    if (! writeEngineFile (edited, false))
        return false;

    *record = std::move (edited);
    writeIndex();
    listeners.call ([&id] (Listener& l) { l.engineSaved (id); });
    return true;
}

bool CustomEngineManager::deleteEngine (const juce::Uuid& id)
{
    const int position = indexOfEngine (id);
    if (position < 0 || engines[(size_t) position].isFactory)
        return false;

    {
        const auto file = getEngineFile (id);
        const auto lock = openExclusiveLockFile (file);
        if (lock == nullptr)
            return false;

        if (! documentUnchangedSinceRead (id, file) || ! file.deleteFile())
            return false;
    }

    loadedTexts.erase (id.toString());
    documentStamps.erase (id.toString());
    revisions.erase (id.toString());
    ++lastRevision;
    if (pendingLoad != nullptr)
        pendingLoad->removed.insert (id.toString());
    engines.erase (engines.begin() + position);
    writeIndex();
    listeners.call ([] (Listener& l) { l.engineLibraryChanged(); });
    return true;
}

//==============================================================================
std::unique_ptr<marivolute::platform::ExclusiveLockFile> CustomEngineManager::openExclusiveLockFile (const juce::File& guarded)
{
    const auto locks = juce::File (guarded.getParentDirectory().getFullPathName() + "/.locks");
    if (! locks.createDirectory() && ! locks.isDirectory())
        return nullptr;

    auto lock = std::make_unique<marivolute::platform::ExclusiveLockFile> (
        juce::File (locks.getFullPathName() + "/" + guarded.getFileNameWithoutExtension() + ".lock"));
    if (! lock->isLocked())
        return nullptr;
    return lock;
}
