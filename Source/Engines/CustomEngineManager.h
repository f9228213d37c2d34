#pragma once

#include "CustomEngineDefinition.h"
#include "EngineDocument.h"
#include "../Platform/Platform.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <vector>

/** The engine library: the five factory engines, then the user's engines,
    one document per engine in the Engines folder with an index beside them.

    The instances of one process share one library object (getShared), so
    each sees every engine and hears of every change the others make. Other
    processes share the folder: each document write and each delete holds
    the engine's exclusive lock file and first checks that the document on
    disk still holds exactly the text this library last read or wrote, so
    another process's change is never overwritten or removed; refreshFromDisk
    takes in what other processes changed. Message thread only.

    The shared library reads a large folder on a worker: until that read
    ends, engines holds what is known so far (an engine looked up by id is
    read alone), and listeners hear when the rest arrives. */
class CustomEngineManager : private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** After an engine was created or deleted, or engines were read
            again from disk. */
        virtual void engineLibraryChanged() = 0;
        /** After an engine's document was saved. */
        virtual void engineSaved (const juce::Uuid&) {}
    };

    /** The library of the default Engines folder that every holder in this
        process shares; made (and loaded) by the first caller, gone with the
        last holder. */
    static std::shared_ptr<CustomEngineManager> getShared();

    /** An empty root uses <library folder>/Engines; otherwise root is the
        Engines folder itself. Loads the library. */
    explicit CustomEngineManager (const juce::String& rootFolder);
    ~CustomEngineManager() override;

    /** Folders holding more documents than this are read on a worker by
        the shared library; smaller ones are read at once. */
    static constexpr int documentsReadAtOnce = 200;

    /** True while the shared library's first read still runs. */
    bool isLoading() const noexcept { return pendingLoad != nullptr; }

    /** Rebuilds the library from the factory engines and the folder, each
        document read once. Never writes the index. */
    void reload();

    /** One look at the folder's stamp; when another process added, removed
        or rewrote documents since, reads those documents again (a record
        whose document is unchanged stays as it is) and tells the
        listeners. True when the library changed. */
    bool refreshFromDisk();

    /** Moves whenever the engine's record is saved or read again from disk,
        so an editor can tell that someone else saved it meanwhile; 0 for an
        unknown id. */
    juce::int64 getRevision (const juce::Uuid& id) const;
    /** Moves whenever an engine is added, removed, saved or read again. */
    juce::int64 getLibraryRevision() const noexcept { return lastRevision; }

    /** While the first read runs, an id not known yet is looked for on disk. */
    CustomEngineDefinition* findEngine (const juce::Uuid& id);
    int indexOfEngine (const juce::Uuid& id) const;
    /** The factory engine at positions 0..4, null otherwise. */
    CustomEngineDefinition* getFactoryEngine (int index);

    /** A new user engine named name ("New Engine" when empty), filled in by
        fill when given before its document is first written: the engine
        appears on disk whole or not at all. A null Uuid when its document
        cannot be written. */
    juce::Uuid createEngine (const juce::String& name, const std::function<void (CustomEngineDefinition&)>& fill = {});
    /** Rewrites the engine's document and the index; false for factory
        engines, a held lock, or a document changed on disk since read. */
    bool saveEngine (const juce::Uuid& id);
    /** Saves an edited form of a user engine: edit changes a copy of its
        record, the copy's document is written, and only then does the copy
        replace the record. Refused like saveEngine, leaving the record as
        it was. */
    bool saveEditedEngine (const juce::Uuid& id, const std::function<void (CustomEngineDefinition&)>& edit);
    /** Removes the engine's document and record; refused like saveEngine. */
    bool deleteEngine (const juce::Uuid& id);

    /** Ids of the user engines in library order: the index's valid entries,
        then the other valid documents by file name. */
    static std::vector<juce::Uuid> listEngineIds (const juce::File& enginesFolder);

    /** Reads "<id>.json" into record (which holds defaults) and remembers its
        text; false when it is missing or not a JSON object. */
    bool readEngineFile (const juce::Uuid& id, CustomEngineDefinition& record);
    bool writeEngineFile (const CustomEngineDefinition& record, bool isNew);
    void writeIndex();

    juce::File getEnginesFolder() const;
    juce::File getEngineFile (const juce::Uuid& id) const;

    /** The exclusive lock guarding file: <its folder>/.locks/<name>.lock.
        Null when another holder has it; never waits. */
    static std::unique_ptr<marivolute::platform::ExclusiveLockFile> openExclusiveLockFile (const juce::File& guarded);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

private:
    juce::String rootFolder;

public:
    /** Entries 0..4 are the factory engines 0..4, then the user engines. */
    std::vector<CustomEngineDefinition> engines;

private:
    /** Per user engine (32-digit id text): the document text last read or written. */
    std::map<juce::String, juce::String> loadedTexts;
    /** Per user engine: its document's stamp when last read or written, and
        its record's revision. */
    std::map<juce::String, marivolute::platform::FileStamp> documentStamps;
    std::map<juce::String, juce::int64> revisions;
    juce::int64 lastRevision = 0;
    marivolute::platform::FileStamp folderStamp;
    juce::ListenerList<Listener> listeners;

    struct BackgroundLoad;
    std::shared_ptr<BackgroundLoad> pendingLoad;

    /** The shared library: starts the first read on a worker when the
        folder is large, else reads it at once. */
    struct DeferredLoad {};
    CustomEngineManager (const juce::String& rootFolder, DeferredLoad);
    void startBackgroundLoad (size_t documents);
    /** Starts the worker of the first read (again, when one was stopped),
        keeping the records read or made meanwhile. */
    void launchBackgroundLoad();
    void handleAsyncUpdate() override;

    bool documentUnchangedSinceRead (const juce::Uuid& id, const juce::File& file) const;
    /** Takes a read document as the record of id; false when it is not one. */
    bool adoptDocument (const juce::Uuid& id, const juce::String& text, const juce::var& doc,
                        const marivolute::platform::FileStamp& stamp, CustomEngineDefinition& record);
    void noteStored (const juce::Uuid& id, const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE (CustomEngineManager)
};
