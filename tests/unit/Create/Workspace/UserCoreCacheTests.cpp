#include "Create/Model/CreateSessionFixture.h"
#include "Create/Workspace/UserCoreCache.h"

#include <gtest/gtest.h>
#include <utility>

using namespace marivolute::create;

/** A cache over a real session and a view the test sets, counting the
    cache's saved notices. */
class UserCoreCacheTest : public CreateSessionTest
{
protected:
    void SetUp() override
    {
        CreateSessionTest::SetUp();
        cache = std::make_unique<UserCoreCache> (*session, view);
        cache->onSaved = [this] { ++saves; };
    }

    void TearDown() override
    {
        cache.reset();
        CreateSessionTest::TearDown();
    }

    /** A recipe written to disk, then the cache reloaded. */
    UserCoreEntry storedRecipe (uint8_t coreId, const juce::String& name)
    {
        auto core = UserCoreLibrary::makeRecipeFromFactoryCore (coreId);
        core.name = name;
        EXPECT_TRUE (UserCoreLibrary::saveUserCore (core).wasOk());
        cache->reload();
        return core;
    }

    static juce::File recipeFile (const juce::Uuid& id)
    {
        return UserCoreLibrary::getFolder().getChildFile (id.toString() + ".json");
    }

    WorkspaceView view;
    std::unique_ptr<UserCoreCache> cache;
    int saves = 0;
};

TEST_F (UserCoreCacheTest, AFailedSaveIsKeptOverReloadsUntilASaveSucceedsAndOnlyASuccessIsAnnounced)
{
    auto core = storedRecipe (0, "Kept");
    {
        // Another instance holds the recipe's lock.
        auto held = UserCoreLibrary::lockFile (recipeFile (core.id));
        ASSERT_NE (held, nullptr);
        auto edit = core;
        edit.name = "Edited Here";
        EXPECT_TRUE (cache->save (edit).failed());
        EXPECT_EQ (saves, 0);
        cache->reload();
        ASSERT_NE (cache->find (core.id), nullptr);
        EXPECT_EQ (cache->find (core.id)->name, "Edited Here") << "the unsaved edit is laid over the reload";
    }

    auto again = *cache->find (core.id);
    ASSERT_TRUE (cache->save (again).wasOk());
    EXPECT_EQ (saves, 1);

    // Saved, the edit no longer hides what another instance writes.
    auto elsewhere = again;
    elsewhere.name = "Renamed Elsewhere";
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (elsewhere).wasOk());
    cache->reload();
    ASSERT_NE (cache->find (core.id), nullptr);
    EXPECT_EQ (cache->find (core.id)->name, "Renamed Elsewhere");
}

TEST_F (UserCoreCacheTest, ARemovedRecipeWithAnUnsavedEditStaysGone)
{
    const auto core = storedRecipe (3, "Doomed");
    auto edit = core;
    edit.name = "Being Dragged";
    cache->keepUnsaved (edit);
    cache->reload();
    ASSERT_EQ (cache->find (core.id)->name, "Being Dragged");

    ASSERT_TRUE (cache->remove (*cache->find (core.id)).wasOk());
    EXPECT_EQ (cache->find (core.id), nullptr);
    cache->reload();
    EXPECT_EQ (cache->find (core.id), nullptr) << "the dropped edit does not bring the recipe back";
    EXPECT_TRUE (cache->empty());
    EXPECT_EQ (saves, 0);
}

TEST_F (UserCoreCacheTest, TheSelectedAndSlotEntriesAreFoundByTheViewsIds)
{
    const auto a = storedRecipe (0, "A");
    const auto b = storedRecipe (4, "B");
    const juce::Uuid unknown;

    // Each expected id is null where no entry is to be found.
    const juce::Uuid none = juce::Uuid::null();
    struct Case
    {
        const char* what;
        juce::Uuid selected, slot0, slot1, wantSelected, want0, want1;
    };
    const Case cases[] = {
        { "nothing chosen", none, none, none, none, none, none },
        { "ids the cache lacks", unknown, unknown, unknown, none, none, none },
        { "each its own recipe", b.id, a.id, b.id, b.id, a.id, b.id },
        { "one slot a factory core", a.id, none, a.id, a.id, none, a.id },
    };
    const auto idOf = [] (const UserCoreEntry* e) { return e != nullptr ? e->id : juce::Uuid::null(); };
    for (const auto& c : cases)
    {
        view.selectedUserCoreId = c.selected;
        view.slotUserCoreIds[0] = c.slot0;
        view.slotUserCoreIds[1] = c.slot1;
        EXPECT_EQ (idOf (cache->getSelected()), c.wantSelected) << c.what;
        EXPECT_EQ (idOf (cache->getSlotCore (0)), c.want0) << c.what;
        EXPECT_EQ (idOf (cache->getSlotCore (1)), c.want1) << c.what;
        for (int slot : { -1, 2 })
            EXPECT_EQ (cache->getSlotCore (slot), nullptr) << c.what << ", slot " << slot;
    }
}

TEST_F (UserCoreCacheTest, AReloadCopiesTheLibraryOnlyWhenSomethingMayDiffer)
{
    const auto a = storedRecipe (0, "A");
    storedRecipe (4, "B");
    view.selectedUserCoreId = a.id;

    // The session's list is shown as it is, and a refresh with nothing
    // changed (a page switch) keeps it: a large library is not copied.
    const auto* listed = cache->getEntries().data();
    EXPECT_EQ (listed, session->listUserCoreRows (nullptr)->data());
    cache->reload();
    EXPECT_EQ (cache->getEntries().data(), listed);

    // An entry written through the pointer handed out is set back, and the
    // session's own list never sees the write.
    cache->getSelected()->name = "Dragged, not kept";
    EXPECT_EQ (cache->size(), 2u);
    for (const auto& row : *session->listUserCoreRows (nullptr))
        EXPECT_NE (row.name, "Dragged, not kept");
    cache->reload();
    EXPECT_EQ (std::as_const (*cache).find (a.id)->name, "A");

    auto assigned = a;
    assigned.name = "Assigned";
    cache->assign (assigned);
    cache->reload();
    EXPECT_EQ (std::as_const (*cache).find (a.id)->name, "A");

    // A recipe another instance writes, and an unsaved edit, are listed.
    auto elsewhere = UserCoreLibrary::makeRecipeFromFactoryCore (2);
    elsewhere.name = "From Elsewhere";
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (elsewhere).wasOk());
    cache->reload();
    EXPECT_NE (std::as_const (*cache).find (elsewhere.id), nullptr);
    EXPECT_EQ (cache->size(), 3u);

    auto unsavedEdit = a;
    unsavedEdit.name = "Unsaved";
    cache->keepUnsaved (unsavedEdit);
    cache->reload();
    EXPECT_EQ (std::as_const (*cache).find (a.id)->name, "Unsaved");
}
