#include "CustomEngineManager.h"
#include "DocumentValues.h"
#include "../Util/AtomicFiles.h"
#include "../Util/JsonText.h"
#include "../Util/UntrustedText.h"
#include "../Util/UserDocuments.h"

#include <algorithm>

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

bool containsId (const std::vector<juce::Uuid>& ids, const juce::Uuid& id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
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
void CustomEngineManager::reload()
{
    engines.clear();
    loadedTexts.clear();

    for (int i = 0; i < 5; ++i)
        engines.push_back (marivolute::makeFactoryEngine (i));

    for (const auto& id : listEngineIds (getEnginesFolder()))
    {
        if (findEngine (id) != nullptr)
            continue;

        CustomEngineDefinition record;
        if (readEngineFile (id, record))
            engines.push_back (std::move (record));
    }
}

std::vector<juce::Uuid> CustomEngineManager::listEngineIds (const juce::File& folder)
{
    std::vector<juce::Uuid> ids;

    auto addIfPresent = [&ids, &folder] (const juce::Uuid& id)
    {
        if (! id.isNull() && ! containsId (ids, id) && documentFileIn (folder, id).existsAsFile())
            ids.push_back (id);
    };

    // The index first, in its own order. Its entries are trusted to name
    // documents; the documents themselves are checked when read.
    const auto indexFile = juce::File (folder.getFullPathName() + "/" + indexFileName);
    if (indexFile.existsAsFile())
    {
        const auto index = marivolute::docvalues::parseJsonDocument (readDocumentText (indexFile));
        if (auto* list = index.getProperty ("engines", {}).getArray())
            for (const auto& entry : *list)
                if (entry.getDynamicObject() != nullptr)
                    addIfPresent (juce::Uuid (textOf (entry.getProperty ("id", {}))));
    }

    // Then any other well-formed document the index does not know about.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.json");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName() < b.getFullPathName(); });

    for (const auto& file : files)
    {
        const auto stem = file.getFileNameWithoutExtension();
        const juce::Uuid id (stem);
        if (id.isNull() || id.toString() != stem || containsId (ids, id))
            continue;

        auto read = marivolute::userdocs::readText (file);
        if (! read.ok())
        {
            marivolute::userdocs::logSkippedOnce (logName, file, read.problem);
            continue;
        }

        const auto doc = marivolute::docvalues::parseJsonDocument (read.text);
        auto* obj = doc.getDynamicObject();
        if (obj == nullptr)
        {
            marivolute::userdocs::logSkippedOnce (logName, file, "not a JSON object");
            continue;
        }

        const int version = marivolute::docvalues::toInt (obj->getProperty ("version"), 0);
        if (version != 1 && version != 2)
        {
            marivolute::userdocs::logSkippedOnce (logName, file, "document version " + juce::String (version) + " is not 1 or 2");
            continue;
        }
        if (juce::Uuid (textOf (obj->getProperty ("id"))) != id || ! obj->getProperty ("name").isString())
        {
            marivolute::userdocs::logSkippedOnce (logName, file, "its id is not its file name or it has no name");
            continue;
        }

        addIfPresent (id);
    }

    return ids;
}

bool CustomEngineManager::readEngineFile (const juce::Uuid& id, CustomEngineDefinition& record)
{
    const auto file = getEngineFile (id);
    if (! file.existsAsFile())
        return false;

    const auto text = readDocumentText (file);
    const auto doc = marivolute::docvalues::parseJsonDocument (text);
    if (doc.getDynamicObject() == nullptr)
    {
        if (text.isNotEmpty())
            marivolute::userdocs::logSkippedOnce (logName, file, "not a JSON object");
        return false;
    }

    loadedTexts[id.toString()] = text;
    record.id = id; // the document's own "id" is not trusted over its file name
    return marivolute::readEngineDocument (doc, record);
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
    return true;
}

void CustomEngineManager::writeIndex()
{
    const auto folder = getEnginesFolder();
    juce::Array<juce::var> list;

    for (const auto& id : listEngineIds (folder))
    {
        if (const auto* e = findEngine (id); e != nullptr && e->isFactory)
            continue;

        const auto doc = marivolute::docvalues::parseJsonDocument (readDocumentText (documentFileIn (folder, id)));
        if (auto* obj = doc.getDynamicObject())
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("id", id.toString());
            entry->setProperty ("name", textOf (obj->getProperty ("name")));
            list.add (juce::var (entry));
        }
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
    return nullptr;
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
