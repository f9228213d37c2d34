/*
 * Serves the workspace's recipes from the session's shared list, or from an own copy once edits
 * are laid over it or an entry is handed out for writing. Changes mark the entries as touched, and
 * reload uses that mark with the session's build number to decide whether to rebuild.
 */
#include "UserCoreCache.h"

#include "CoreRecipes.h"

#include "Create/Model/CreateSession.h"

#include <algorithm>
#include <utility>

namespace marivolute::create
{
UserCoreCache::UserCoreCache (CreateSession& sessionToUse, const WorkspaceView& viewToRead)
    : session (sessionToUse), view (viewToRead)
{
}

void UserCoreCache::reload()
{
    // A fresh copy when anything may differ: an entry changed in place since
    // is set back.
    std::uint64_t build = 0;
    auto rows = session.listUserCoreRows (&build);
    if (! entriesTouched && build == listedBuild)
        return;
    // A missing list becomes an empty one, because getEntries dereferences listed without a test.
    listed = rows != nullptr ? std::move (rows) : std::make_shared<const std::vector<UserCoreEntry>>();
    ownsEntries = ! unsaved.isEmpty();
    entries = ownsEntries ? unsaved.overlay (*listed) : std::vector<UserCoreEntry> {};
    listedBuild = build;
    entriesTouched = false;
}

juce::Result UserCoreCache::save (UserCoreEntry& entry)
{
    const auto result = unsaved.save (entry);
    // Set on failure as well: the unsaved set may have changed while the session's build number
    // has not, and reload would otherwise return early.
    entriesTouched = true;
    if (result.wasOk())
        announceSaved();
    return result;
}

juce::Result UserCoreCache::createFromFactoryCore (uint8_t base, UserCoreEntry& created)
{
    // Named against the files, not the cache: an unsaved edit's name is
    // not the library's yet.
    const auto existing = UserCoreLibrary::loadAll();
    auto recipe = UserCoreLibrary::makeRecipeFromFactoryCore (base);
    recipe.name = makeUniqueUserCoreName (recipe.name, existing);
    if (auto result = UserCoreLibrary::saveUserCore (recipe); result.failed())
        return result;

    created = recipe;
    // Reloaded first, so that onSaved runs after the cache has taken the session's current list.
    reload();
    announceSaved();
    return juce::Result::ok();
}

juce::Result UserCoreCache::remove (const UserCoreEntry& entry)
{
    auto result = UserCoreLibrary::deleteUserCore (entry);
    if (result.wasOk())
    {
        // Forgotten before the reload, or overlay would add the deleted recipe back. The reload
        // can also replace the entries, so an entry that refers into the cache must not be read
        // after it.
        unsaved.forget (entry.id);
        entriesTouched = true;
        reload();
    }
    return result;
}

void UserCoreCache::keepUnsaved (const UserCoreEntry& entry)
{
    unsaved.remember (entry);
    entriesTouched = true;
}

// The copy lasts only until the next reload, unless the edit is also saved or kept as unsaved.
void UserCoreCache::assign (const UserCoreEntry& copy)
{
    if (auto* cached = find (copy.id))
        *cached = copy;
}

UserCoreEntry* UserCoreCache::find (const juce::Uuid& id)
{
    const auto* found = std::as_const (*this).find (id);
    if (found == nullptr)
        return nullptr;
    // Handed out for writing: from a copy of our own, which the next reload
    // sets back.
    const auto index = (size_t) (found - getEntries().data());
    if (! ownsEntries)
    {
        entries = *listed;
        ownsEntries = true;
    }
    entriesTouched = true;
    return &entries[index];
}

const UserCoreEntry* UserCoreCache::find (const juce::Uuid& id) const
{
    if (id.isNull())
        return nullptr;
    const auto& all = getEntries();
    const auto it = std::find_if (all.begin(), all.end(), [&id] (const UserCoreEntry& e) { return e.id == id; });
    return it != all.end() ? &*it : nullptr;
}

// Counts as a write even if the caller only reads: it can copy the whole list and makes the next
// reload rebuild. Use the const overload for reading.
UserCoreEntry* UserCoreCache::getSelected()
{
    return find (view.selectedUserCoreId);
}

const UserCoreEntry* UserCoreCache::getSelected() const
{
    return find (view.selectedUserCoreId);
}

const UserCoreEntry* UserCoreCache::getSlotCore (int slot) const
{
    return slot == 0 || slot == 1 ? find (view.slotUserCoreIds[slot]) : nullptr;
}

void UserCoreCache::announceSaved()
{
    if (onSaved != nullptr)
        onSaved();
}
} // namespace marivolute::create
