/*
 * Checks the rules for lists of image references, one per role, and for the short tags in an
 * engine's profile. A partial list is completed with factory entries, edited by role, written to a
 * JSON object keyed by role and read back. The tests pin list order, clamped indices and the
 * fields each written form carries, so a change to any of these shows up here. Tags go through a
 * separate path that normalises, removes duplicates, limits the count and reads several JSON
 * shapes.
 */
#include "Engines/AssetSets.h"

#include <gtest/gtest.h>

using namespace marivolute;

namespace
{
// Builds a user reference whose name, id and path all derive from the hash, so tests can tell
// entries apart by id: hash "aa" gives "sha256:aa" and "assets/aa.png". The 100 frames fill the
// grid of 10 columns by 10 rows. The index is not set here.
EngineAssetRef userRef (const juce::String& role, const juce::String& hash)
{
    EngineAssetRef r;
    r.role = role;
    r.source = "user";
    r.name = "sheet " + hash;
    r.id = "sha256:" + hash;
    r.kind = "image/png";
    r.layout = "spritesheet";
    r.path = "assets/" + hash + ".png";
    r.width = r.height = 3132;
    r.frames = 100;
    r.frame_width = r.frame_height = 300;
    r.columns = r.rows = 10;
    r.padding = 12;
    r.margin = 1;
    return r;
}

// Keeps list order and repeated roles, so comparing the result checks both.
std::vector<juce::String> rolesOf (const std::vector<EngineAssetRef>& refs)
{
    std::vector<juce::String> roles;
    for (const auto& r : refs)
        roles.push_back (r.role);
    return roles;
}
} // namespace

TEST (AssetSets, CompletingAnEmptySetGivesTheFactoryRolesInOrder)
{
    const CustomEngineVisual visual;
    const auto set = completeAssetRefs (visual, {});

    const std::vector<juce::String> expectedRoles {
        "rate_knob", "depth_knob", "offset_knob", "width_knob", "mix_knob", "slider_thumb", "background",
        "rate_knob_off", "rate_knob_on", "depth_knob_off", "depth_knob_on", "offset_knob_off", "offset_knob_on",
        "width_knob_off", "width_knob_on", "background_off", "background_on",
        "hq_switch", "hq_switch_off", "hq_switch_on", "engine_thumbnail"
    };
    // A fatal assertion, because the checks below index the list up to entry 20.
    ASSERT_EQ (rolesOf (set), expectedRoles);

    // With a default visual the four named knobs take indices 0 to 3 in role order, while the mix
    // knob, slider thumb and background all start at 0.
    const std::pair<const char*, int> firstSeven[] = { { "Green Rate", 0 }, { "Green Depth", 1 }, { "Green Offset", 2 },
                                                       { "Green Width", 3 }, { "Green", 0 }, { "Green", 0 }, { "Green", 0 } };
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (set[i].name, firstSeven[i].first);
        EXPECT_EQ (set[i].index, firstSeven[i].second);
        EXPECT_EQ (set[i].source, "factory");
    }

    EXPECT_EQ (set[8].name, "Green Rate"); // rate_knob_on is a copy of rate_knob
    EXPECT_EQ (set[19].name, "Factory Switch");
    EXPECT_EQ (set[20].name, "Green Thumbnail");
    EXPECT_EQ (set[20].index, 0);
}

TEST (AssetSets, OneLightStateServesItsWholePair)
{
    const CustomEngineVisual visual;
    const auto user = userRef ("rate_knob_off", "aa");
    // Given references stay at the front and the missing roles are added after them: one user
    // entry plus 20 more makes 21. The user image also fills the other two roles of its group,
    // here rate_knob and rate_knob_on.
    const auto set = completeAssetRefs (visual, { user });

    ASSERT_EQ (set.size(), 21u);
    EXPECT_EQ (set[0].role, "rate_knob_off");
    for (const char* role : { "rate_knob", "rate_knob_on" })
    {
        const auto* r = findAssetRefByRole (set, role);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->source, "user");
        EXPECT_EQ (r->id, user.id);
    }
    // The user image spreads only within its own group; other knobs still get factory entries.
    EXPECT_EQ (findAssetRefByRole (set, "depth_knob")->source, "factory");
    EXPECT_EQ (findAssetRefByRole (set, "mix_knob")->source, "factory");

    // With both states present, the light-off one is the template for the pair.
    const auto on = userRef ("depth_knob_on", "bb");
    const auto off = userRef ("depth_knob_off", "cc");
    // The lit state is passed first on purpose: the plain role still takes the unlit image, so the
    // choice follows the role and not the list position. The lit role keeps its own image.
    const auto set2 = completeAssetRefs (visual, { on, off });
    EXPECT_EQ (findAssetRefByRole (set2, "depth_knob")->id, off.id);
    EXPECT_EQ (findAssetRefByRole (set2, "depth_knob_on")->id, on.id);
}

TEST (AssetSets, FactoryIndicesAreClampedFromTheVisual)
{
    CustomEngineVisual visual;
    // Each value lies outside its range, so the expected results show the limits: 9 becomes 5 for
    // the background, -3 becomes 0 and 40 becomes 5 for the knobs, and 7 becomes 4 for the slider
    // thumb.
    visual.background_set = 9;
    visual.rate_knob_sprite = -3;
    visual.mix_knob_sprite = 40;
    visual.slider_thumb_sprite = 7;

    const auto set = completeAssetRefs (visual, {});
    EXPECT_EQ (findAssetRefByRole (set, "background")->index, 5);
    EXPECT_EQ (findAssetRefByRole (set, "background")->name, "White");
    // The thumbnail has no setting of its own in this test; it follows the background set, clamped
    // in the same way.
    EXPECT_EQ (findAssetRefByRole (set, "engine_thumbnail")->index, 5);
    EXPECT_EQ (findAssetRefByRole (set, "engine_thumbnail")->name, "White Thumbnail");
    EXPECT_EQ (findAssetRefByRole (set, "rate_knob")->index, 0);
    EXPECT_EQ (findAssetRefByRole (set, "mix_knob")->index, 5);
    EXPECT_EQ (findAssetRefByRole (set, "slider_thumb")->index, 4);
    EXPECT_EQ (findAssetRefByRole (set, "slider_thumb")->name, "Black");

    // A light state asked for directly keeps its role.
    const auto onPanel = factoryAssetRefForRole (visual, "background_on");
    EXPECT_EQ (onPanel.role, "background_on");
    EXPECT_EQ (onPanel.index, 5);
    // A role outside the known set still gives an entry, named after the role itself and with
    // index 0.
    const auto other = factoryAssetRefForRole (visual, "library_asset");
    EXPECT_EQ (other.name, "library_asset");
    EXPECT_EQ (other.index, 0);
}

TEST (AssetSets, ListOperations)
{
    // The role "a" appears twice on purpose: lookup returns the first match, while removal must
    // take out both.
    std::vector<EngineAssetRef> refs { userRef ("a", "1"), userRef ("b", "2"), userRef ("a", "3") };

    EXPECT_TRUE (hasUserAssetRefs (refs));
    EXPECT_EQ (findAssetRefByRole (refs, "a")->id, "sha256:1");
    EXPECT_EQ (findAssetRefByRole (refs, "zz"), nullptr);

    // An existing role is replaced where it stands, so the count stays 3 and the entry remains at
    // position 1. A new role is appended at the end.
    upsertAssetRef (refs, userRef ("b", "9"));
    EXPECT_EQ (refs.size(), 3u);
    EXPECT_EQ (refs[1].id, "sha256:9");
    upsertAssetRef (refs, userRef ("c", "4"));
    EXPECT_EQ (refs.back().role, "c");

    removeAssetRefsWithRole (refs, "a");
    EXPECT_EQ (rolesOf (refs), (std::vector<juce::String> { "b", "c" }));

    std::vector<EngineAssetRef> factoryOnly { makeFactoryAssetRef ("mix_knob", 1) };
    factoryOnly[0].source = "User"; // the comparison is exact
    EXPECT_FALSE (hasUserAssetRefs (factoryOnly));
}

TEST (AssetSets, AssetsObjectWritesFactoryAndUserForms)
{
    const CustomEngineVisual visual;
    const auto set = completeAssetRefs (visual, { userRef ("rate_knob", "ab") });
    const auto v = assetRefsToVar (set);

    // Through text and back, as a document would carry it.
    const auto parsed = juce::JSON::parse (juce::JSON::toString (v));
    auto* obj = parsed.getDynamicObject();
    ASSERT_NE (obj, nullptr);
    EXPECT_EQ (obj->getProperties().getName (0).toString(), "schema");
    // A single user reference is enough to mark the whole object "user-v1"; a list of factory
    // entries alone is marked "factory-v1".
    EXPECT_EQ (parsed["schema"].toString(), "user-v1");
    // The 21 roles plus the schema member.
    EXPECT_EQ (obj->getProperties().size(), 22);

    auto* user = parsed["rate_knob"].getDynamicObject();
    ASSERT_NE (user, nullptr);
    // The two forms differ in size: a user entry writes 16 fields and leaves out the index, a
    // factory entry writes only 4.
    EXPECT_EQ (user->getProperties().size(), 16);
    EXPECT_FALSE (user->hasProperty ("index"));
    EXPECT_EQ (parsed["rate_knob"]["path"].toString(), "assets/ab.png");
    EXPECT_EQ ((int) parsed["rate_knob"]["margin"], 1);

    auto* factory = parsed["mix_knob"].getDynamicObject();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory->getProperties().size(), 4);
    EXPECT_EQ (parsed["mix_knob"]["name"].toString(), "Green");
    EXPECT_EQ ((int) parsed["mix_knob"]["index"], 0);

    EXPECT_EQ (assetRefsToVar (completeAssetRefs (visual, {}))["schema"].toString(), "factory-v1");

    // Reading back yields the same set.
    const auto back = assetRefsFromVar (parsed);
    ASSERT_EQ (back.size(), set.size());
    for (size_t i = 0; i < set.size(); ++i)
    {
        EXPECT_EQ (back[i].role, set[i].role);
        EXPECT_EQ (back[i].source, set[i].source);
        EXPECT_EQ (back[i].name, set[i].name);
        // Fields that a form does not write come back as defaults. A user entry therefore reads
        // index 0, and a factory entry reads an empty id and 0 frames.
        EXPECT_EQ (back[i].index, set[i].source == "factory" ? set[i].index : 0);
        EXPECT_EQ (back[i].id, set[i].source == "user" ? set[i].id : juce::String());
        EXPECT_EQ (back[i].frames, set[i].source == "user" ? set[i].frames : 0);
    }
}

TEST (AssetSets, RepeatedRoleKeepsItsFirstPlace)
{
    auto first = makeFactoryAssetRef ("mix_knob", 1);
    first.id = {};
    // The roles are mix_knob, slider_thumb, mix_knob. The object ends up with three members,
    // schema included: mix_knob keeps its place right after the schema but takes the later index,
    // 4 instead of 1.
    const auto v = assetRefsToVar ({ first, makeFactoryAssetRef ("slider_thumb", 0), makeFactoryAssetRef ("mix_knob", 4) });
    auto* obj = v.getDynamicObject();
    ASSERT_EQ (obj->getProperties().size(), 3);
    EXPECT_EQ (obj->getProperties().getName (1).toString(), "mix_knob");
    EXPECT_EQ ((int) v["mix_knob"]["index"], 4);
}

TEST (AssetSets, ReadingIsLenient)
{
    const auto refs = assetRefsFromVar (juce::JSON::parse (R"({"schema": "user-v1", "mix_knob": {"frames": 100, "role": "other"},
        "rate_knob": 7, "depth_knob": "text", "width_knob": {"frames": 1e300, "width": "12", "source": ""}})"));
    // The number and the text are skipped because they are not objects, which leaves two entries.
    ASSERT_EQ (refs.size(), 2u);
    // The member's key decides the role; the "role" field inside the object is ignored.
    EXPECT_EQ (refs[0].role, "mix_knob");
    EXPECT_EQ (refs[0].source, "factory");
    EXPECT_EQ (refs[0].layout, "spritesheet");
    EXPECT_EQ (refs[0].frames, 100);
    EXPECT_EQ (refs[1].role, "width_knob");
    EXPECT_EQ (refs[1].layout, "spritesheet"); // huge frame count saturates, never undefined
    // A number written as text is converted.
    EXPECT_EQ (refs[1].width, 12);

    // Input that is not an object, such as a number or an array, gives an empty list and no error.
    EXPECT_TRUE (assetRefsFromVar (juce::var (3)).empty());
    EXPECT_TRUE (assetRefsFromVar (juce::JSON::parse ("[1, 2]")).empty());
}

TEST (AssetSets, TagNormalisation)
{
    // Tabs and repeated spaces shrink to one space, and both ends are trimmed.
    EXPECT_EQ (normaliseProfileTag ("  warm\tlush  wide \r\n"), "warm lush wide");
    // The limit is 24 characters, so these 30 letters are cut after the "x".
    EXPECT_EQ (normaliseProfileTag ("abcdefghijklmnopqrstuvwxyzabcd"), "abcdefghijklmnopqrstuvwx");
    // The 24th character is the space, so the cut leaves it at the end and trimming brings the tag
    // down to 23 letters.
    EXPECT_EQ (normaliseProfileTag ("abcdefghijklmnopqrstuvw xyz"), "abcdefghijklmnopqrstuvw"); // cut, then trimmed
    EXPECT_EQ (normaliseProfileTag ("a     b"), "a b");

    // Duplicates are found after normalising and without regard to case. The first spelling wins,
    // and blank tags are dropped.
    EXPECT_EQ (makeProfileTagList ({ "Warm", "warm", "Warm ", "", "  ", "Dark" }), (std::vector<juce::String> { "Warm", "Dark" }));

    std::vector<juce::String> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back ("t" + juce::String (i));
    // The list holds at most eight tags, and the first ones are kept: t0 to t7.
    const auto eight = makeProfileTagList (ten);
    ASSERT_EQ (eight.size(), 8u);
    EXPECT_EQ (eight.back(), "t7");
}

TEST (AssetSets, TagReading)
{
    EXPECT_EQ (parseProfileTags (juce::JSON::parse (R"({"profile": {"tags": ["Wide", "", "Dark"]}})")),
               (std::vector<juce::String> { "Wide", "Dark" }));
    // A "tags" member that is not an array gives nothing; "profile" is not consulted then.
    EXPECT_TRUE (parseProfileTags (juce::JSON::parse (R"({"tags": "Wide", "profile": {"tags": ["X"]}})")).empty());
    // A bare array is accepted as the tag list itself.
    EXPECT_EQ (parseProfileTags (juce::JSON::parse (R"(["a", 3, "b"])")), (std::vector<juce::String> { "a", "3", "b" }));
    // Each element's text: numbers and booleans as written; containers, null
    // and non-finite numbers give none.
    EXPECT_EQ (parseProfileTags (juce::JSON::parse (R"([5, "a", true, false, 2.5, null, [1], {"x": 1}, 1e400])")),
               (std::vector<juce::String> { "5", "a", "true", "false", "2.5" }));
    EXPECT_TRUE (parseProfileTags (juce::var (5)).empty());
    EXPECT_TRUE (parseProfileTags (juce::JSON::parse (R"({"other": 1})")).empty());

    // Writing a profile cleans the tags too: "a" repeats "A" and " B " is trimmed, so two tags
    // remain.
    const auto profile = juce::JSON::parse (juce::JSON::toString (engineProfileToVar ({ "A", "a", " B " })));
    EXPECT_EQ ((int) profile["version"], 1);
    EXPECT_EQ (profile["thumbnail_role"].toString(), "engine_thumbnail");
    ASSERT_EQ (profile["tags"].size(), 2);
    EXPECT_EQ (profile["tags"][1].toString(), "B");
    EXPECT_EQ (profile.getDynamicObject()->getProperties().getName (0).toString(), "version");
}
