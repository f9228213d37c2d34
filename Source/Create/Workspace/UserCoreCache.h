#pragma once

#include "UnsavedUserCores.h"
#include "WorkspaceViewState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CreateSession;

namespace marivolute::create
{
/** The user core recipes the workspace shows: the session's list with the
    edits whose save failed laid over it, the entry the view selects and the
    entries the draft's slots run. One object shared by the Cores page, the
    slot chooser and the core detail, which hold it by reference. Message
    thread only.

    The entries are the session's own list, shared, until an unsaved edit
    is laid over them or an entry is handed out for writing: only then are
    they copied. A reload takes the list again whenever the session's list
    was rebuilt, an unsaved edit came or went, or an entry may have been
    changed in place since (an entry handed out for writing, an assign);
    otherwise the entries already are what it would make. So a large
    library is never copied by a refresh that only reads it. The session's change notice reloads
    synchronously (the panel refreshes inside any session call that changes
    something): a pointer from here is valid until the next session call;
    across one, keep a copy and find it again by id. */
class UserCoreCache
{
public:
    /** view is read for the selection and the slot choices; both outlive the cache. */
    UserCoreCache (CreateSession& session, const WorkspaceView& view);

    /** After a recipe was written: set by the panel (the owner's notice). */
    std::function<void()> onSaved;

    /** The session's recipes with the unsaved edits laid over them. */
    void reload();
    /** Saves an edited recipe. A failure keeps the edit laid over every
        reload until a save of it succeeds; a success tells onSaved. */
    juce::Result save (UserCoreEntry& entry);
    /** Writes a new recipe made from the factory core base, under a name no
        recipe on disk has, then reloads and tells onSaved. After a failure
        nothing is written or kept, and created is left as it was. */
    juce::Result createFromFactoryCore (uint8_t base, UserCoreEntry& created);
    /** Deletes the recipe's file, drops any unsaved edit of it and reloads;
        a failure (a file another instance changed, a busy lock) changes nothing. */
    juce::Result remove (const UserCoreEntry& entry);
    /** An edit not saved yet (a drag under way) stays laid over every
        reload until it is saved. */
    void keepUnsaved (const UserCoreEntry& entry);
    /** The cached entry of the copy's id takes the copy; nothing for an id
        not cached. */
    void assign (const UserCoreEntry& copy);

    /** The entry of that id; null for a null id or one not cached. */
    UserCoreEntry* find (const juce::Uuid& id);
    const UserCoreEntry* find (const juce::Uuid& id) const;
    /** The entry the view selects on the Cores page; null for none. */
    UserCoreEntry* getSelected();
    const UserCoreEntry* getSelected() const;
    /** The recipe the draft's slot (0 or 1) runs; null for a factory core,
        a slot out of range or a recipe no longer cached. */
    const UserCoreEntry* getSlotCore (int slot) const;

    size_t size() const noexcept { return getEntries().size(); }
    /** The entries as the last reload listed them (replaced by the next). */
    const std::vector<UserCoreEntry>& getEntries() const noexcept { return ownsEntries ? entries : *listed; }
    bool empty() const noexcept { return getEntries().empty(); }
    const UserCoreEntry& operator[] (size_t index) const { return getEntries()[index]; }
    std::vector<UserCoreEntry>::const_iterator begin() const noexcept { return getEntries().begin(); }
    std::vector<UserCoreEntry>::const_iterator end() const noexcept { return getEntries().end(); }

private:
    CreateSession& session;
    const WorkspaceView& view;
    /** The session's list as last taken; the entries while none is owned. */
    std::shared_ptr<const std::vector<UserCoreEntry>> listed = std::make_shared<const std::vector<UserCoreEntry>>();
    /** A copy of its own, made when one is laid over or written to. */
    std::vector<UserCoreEntry> entries;
    bool ownsEntries = false;
    UnsavedUserCores unsaved;
    /** The session's list build the entries were made from, and whether
        they may differ from it since (see reload). */
    std::uint64_t listedBuild = 0;
    bool entriesTouched = true;

    void announceSaved();

    JUCE_DECLARE_NON_COPYABLE (UserCoreCache)
};
} // namespace marivolute::create
