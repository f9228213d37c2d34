/*
 * Exercises the asset pack code on real files in a scratch folder: reading manifests, searching
 * for a pack, loading and checking files, decoding pictures, logging, and sharing decodes between
 * threads. Most tests build a pack with PackFixture, point the environment at it with
 * ScopedPackDir, then ask a fresh AssetRepository. That order matters, because the repository
 * searches for its pack once and remembers the outcome. The later tests replace the worker starter
 * to control when and where prefetched decodes run, and use the decode count to tell shared work
 * from repeated work.
 */
#include "PackFixture.h"
#include "TestSupport.h"

#include "Platform/Platform.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <iostream>
#include <regex>
#include <sched.h>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace
{
// The folders come first because base is derived from them when the members are initialised, and
// members are destroyed in reverse order, so the folders outlive the log.
struct RepositoryTest : ::testing::Test
{
    ScopedUserFolders folders;
    juce::File base = folders.root().getChildFile ("packs");
    LogCapture log;
};

juce::String manifestWith (const juce::String& membersJson)
{
    return "{ " + membersJson + " }";
}

/** Sends this process's standard error (fd 2) into a file while alive;
    text() gives what was written. */
class StandardErrorToFile
{
public:
    explicit StandardErrorToFile (const juce::File& fileIn) : file (fileIn)
    {
        // Flushed before the switch, so that text buffered earlier goes to the old destination and
        // is not counted as captured.
        std::fflush (stderr);
        std::cerr.flush();
        // A second descriptor for the original standard error, kept so that restore() can put it
        // back. If the file cannot be opened, fd 2 simply stays where it was.
        saved = ::dup (2);
        if (auto* f = std::fopen (file.getFullPathName().toRawUTF8(), "w"))
        {
            ::dup2 (::fileno (f), 2);
            // This closes the descriptor fopen made; fd 2 is now a duplicate of it and keeps the
            // file open.
            std::fclose (f);
        }
    }
    ~StandardErrorToFile() { restore(); }
    // Ends the capture before reading, since buffered text reaches the file only with the flush in
    // restore(). Anything written afterwards goes to the original standard error.
    juce::String text()
    {
        restore();
        return file.loadFileAsString();
    }

private:
    // Runs once: the first call sets saved to -1, so the destructor does nothing after text() has
    // already restored.
    void restore()
    {
        if (saved < 0)
            return;
        // Must come before the descriptor is switched back, or text still in the buffers would
        // leave through the original standard error and be missing from the file.
        std::fflush (stderr);
        std::cerr.flush();
        ::dup2 (saved, 2);
        ::close (saved);
        saved = -1;
    }
    juce::File file;
    int saved = -1;
};

// The smallest assets member that qualifies, one entry with both id and path, so a case built on
// it can fail only through its other members.
const juce::String goodAssets = R"("assets": [ { "id": "a.png", "relativePath": "a.png" } ])";

// Overwrites the same manifest.json on each call, so a table of cases can share one folder. The
// result is whatever load() answers, with the details left in m.
bool loadManifestText (const juce::File& dir, const juce::String& text, AssetPackManifest& m)
{
    dir.createDirectory();
    const auto f = dir.getChildFile ("manifest.json");
    f.replaceWithText (text);
    return m.load (f);
}
} // namespace

//==============================================================================
// Manifest validation and compatibility

TEST_F (RepositoryTest, ManifestValidityAndCompatibilityFollowTheirRules)
{
    // Valid means the manifest can be used as such; compatible also needs the pack version this
    // build reads. A manifest of version 2.0.51 is therefore valid but not compatible, while an
    // invalid one is never expected to be compatible.
    struct Case
    {
        const char* what;
        juce::String json;
        bool valid, compatible;
    };
    const juce::String common = R"("packName": "P", )";
    // The schema must be a number equal to 1, so 1.0 passes but 2 and the string "1" do not.
    // Entries without both id and path are dropped, which leaves the row with four bad entries as
    // empty as the one with no entries at all.
    const std::vector<Case> cases = {
        { "good", manifestWith (common + R"("schemaVersion": 1, "assetPackVersion": "2.0.53", )" + goodAssets), true, true },
        { "schema written 1.0", manifestWith (common + R"("schemaVersion": 1.0, "assetPackVersion": "2.0.53", )" + goodAssets), true, true },
        { "other pack version", manifestWith (common + R"("schemaVersion": 1, "assetPackVersion": "2.0.51", )" + goodAssets), true, false },
        { "schema 2", manifestWith (common + R"("schemaVersion": 2, "assetPackVersion": "2.0.53", )" + goodAssets), false, false },
        { "schema as a string", manifestWith (common + R"("schemaVersion": "1", "assetPackVersion": "2.0.53", )" + goodAssets), false, false },
        { "no pack name", manifestWith (R"("schemaVersion": 1, "assetPackVersion": "2.0.53", )" + goodAssets), false, false },
        { "empty assets", manifestWith (common + R"("schemaVersion": 1, "assetPackVersion": "2.0.53", "assets": [])"), false, false },
        { "assets not an array", manifestWith (common + R"("schemaVersion": 1, "assetPackVersion": "2.0.53", "assets": {"id": "a"})"), false, false },
        { "entries lack id or path",
          manifestWith (common + R"("schemaVersion": 1, "assetPackVersion": "2.0.53", "assets": [ {"id": "a.png"}, {"relativePath": "b.png"}, 7, "x" ])"),
          false, false },
        { "not JSON", "schemaVersion: 1", false, false },
        { "a JSON array", "[1, 2]", false, false },
        { "empty text", "", false, false },
    };
    for (const auto& c : cases)
    {
        // A new manifest for each case, so that nothing parsed from the previous row can carry
        // over.
        AssetPackManifest m;
        EXPECT_EQ (loadManifestText (base.getChildFile ("m"), c.json, m), c.valid) << c.what;
        EXPECT_EQ (m.valid, c.valid) << c.what;
        EXPECT_EQ (m.isCompatible(), c.compatible) << c.what;
    }

    AssetPackManifest missing;
    EXPECT_FALSE (missing.load (base.getChildFile ("none/manifest.json")));
}

TEST_F (RepositoryTest, ManifestKeepsQualifyingEntriesInOrderAndMapsRelativePaths)
{
    AssetPackManifest m;
    // Four array elements, two of which survive: the bare string and the entry with an empty id
    // are dropped without making the manifest invalid, and the rest close up, so "c.png" becomes
    // entry 1.
    ASSERT_TRUE (loadManifestText (base, R"({ "schemaVersion": 1, "packName": "P", "assetPackVersion": "2.0.53", "assets": [
        { "id": "a.png", "relativePath": "images/a_v2.png", "sha256": "ab", "sizeBytes": 12 },
        "skipped", { "id": "", "relativePath": "x.png" },
        { "id": "c.png", "relativePath": "c.png", "sizeBytes": 5.6 } ] })", m));
    ASSERT_EQ (m.entries.size(), 2u);
    EXPECT_EQ (m.entries[0].id, "a.png");
    EXPECT_EQ (m.entries[0].sha256, "ab");
    EXPECT_EQ (m.entries[0].sizeBytes, 12);
    // The fractional size 5.6 is rounded, not cut to 5.
    EXPECT_EQ (m.entries[1].sizeBytes, 6);
    // A listed id maps to its path. An unknown id comes back unchanged, and since the match is
    // case-sensitive, "A.png" counts as unknown and does not become "images/a_v2.png".
    EXPECT_EQ (m.resolveRelativePath ("a.png"), "images/a_v2.png");
    EXPECT_EQ (m.resolveRelativePath ("b.png"), "b.png");
    EXPECT_EQ (m.resolveRelativePath ("A.png"), "A.png");
}

//==============================================================================
// The search for the pack

TEST_F (RepositoryTest, CandidatesRunFromTheEnvironmentThroughTheModuleFolderToApplicationData)
{
    const auto f = base.getChildFile ("env");
    ScopedPackDir env (f);
    const auto list = buildAssetPackCandidates();
    ASSERT_GE (list.size(), 3);
    // Each searched folder gives three candidates in a fixed order: the full pack name below it,
    // the bare version below it, then the folder itself.
    EXPECT_EQ (list[0], f.getChildFile ("MarivoluteAssets-2.0.53"));
    EXPECT_EQ (list[1], f.getChildFile ("2.0.53"));
    EXPECT_EQ (list[2], f);

    const auto moduleDir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // The Assets folder beside the module takes places 3 to 5 and the module folder itself 6 to 8,
    // so place 8 is the module folder without a suffix.
    EXPECT_EQ (list[3], moduleDir.getChildFile ("Assets").getChildFile ("MarivoluteAssets-2.0.53"));
    EXPECT_EQ (list[6], moduleDir.getChildFile ("MarivoluteAssets-2.0.53"));
    EXPECT_EQ (list[8], moduleDir);
    EXPECT_TRUE (list.contains (moduleDir.getParentDirectory().getChildFile ("Assets")));

    const auto userAssets = folders.configHome().getChildFile ("Dorvan/Marivolute/Assets");
    const int userIndex = list.indexOf (userAssets.getChildFile ("MarivoluteAssets-2.0.53"));
    // Application data must come after every place checked by number above, so a pack shipped
    // beside the module wins over one installed for the user.
    ASSERT_GT (userIndex, 8);
    EXPECT_EQ (list[userIndex + 2], userAssets);
    EXPECT_EQ (list.getLast(), getCommonAssetPackFolder());

    // indexOf gives the first match, so an entry whose index differs from i has already appeared
    // earlier in the list.
    for (int i = 0; i < list.size(); ++i)
        EXPECT_EQ (list.indexOf (list[i]), i) << "listed twice: " << list[i].getFullPathName();
}

TEST_F (RepositoryTest, TheEnvironmentNamingTheModuleFolderListsItOnce)
{
    // The module folder is now named twice, by the environment and by the search itself. The
    // earlier mention wins: it stands at place 2, and its usual later place is dropped.
    const auto moduleDir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    ScopedPackDir env (moduleDir);
    const auto list = buildAssetPackCandidates();
    EXPECT_EQ (list[2], moduleDir);
    for (int i = 0; i < list.size(); ++i)
        EXPECT_EQ (list.indexOf (list[i]), i);
}

TEST_F (RepositoryTest, TheVersionFolderUnderTheEnvironmentFolderWinsOverLaterCandidates)
{
    // Three usable packs hold the same id, so the path in the result's detail tells which one was
    // read. The version folder is tried before the folder that contains it, so inner beats outer
    // although the environment names outer's root.
    PackFixture outer (base);
    outer.add ("a.png", makePng (4, 4, juce::Colours::blue)).writeManifest();
    PackFixture inner (base.getChildFile ("2.0.53"));
    inner.add ("a.png", makePng (4, 4, juce::Colours::green)).writeManifest();
    // Also a compatible pack in the user application-data folder.
    PackFixture user (folders.configHome().getChildFile ("Dorvan/Marivolute/Assets"));
    user.add ("a.png", makePng (4, 4)).writeManifest();

    ScopedPackDir env (base);
    EXPECT_EQ (findAssetPackRoot(), inner.root);
    AssetRepository repo;
    const auto res = repo.loadAsset ("a.png");
    EXPECT_EQ (res.status, 1);
    EXPECT_EQ (res.detail, inner.root.getChildFile ("a.png").getFullPathName());
}

TEST_F (RepositoryTest, IncompatibleCandidatesAreSkippedAndTheSearchGoesOn)
{
    // The previous pack, whose panels lack the captions and rings, is not taken.
    PackFixture older (base.getChildFile ("MarivoluteAssets-2.0.53"));
    // The folder carries the required version in its name but the manifest says 2.0.52; the
    // manifest decides.
    older.add ("a.png", makePng (4, 4)).writeManifest ("2.0.52");
    PackFixture schema2 (base.getChildFile ("2.0.53"));
    schema2.add ("a.png", makePng (4, 4)).writeManifest (assetPackVersionRequired, 2);
    // The first candidate that qualifies comes after all three under the environment folder, each
    // of which fails for its own reason: wrong pack version, wrong schema, and text that is not
    // JSON.
    PackFixture good (folders.configHome().getChildFile ("Dorvan/Marivolute/Assets/2.0.53"));
    good.add ("a.png", makePng (4, 4)).writeManifest();
    base.getChildFile ("manifest.json").replaceWithText ("not json");

    ScopedPackDir env (base);
    EXPECT_EQ (findAssetPackRoot(), good.root);
    EXPECT_EQ (log.linesContaining (older.root.getFullPathName() + "/manifest.json -> skipped (pack version 2.0.52").size(), 1);
    EXPECT_EQ (log.linesContaining (schema2.root.getFullPathName() + "/manifest.json -> skipped (not a valid manifest)").size(), 1);
    // The separator right after the folder name keeps this from matching the lines of the two
    // packs nested below base.
    EXPECT_EQ (log.linesContaining (base.getFullPathName() + "/manifest.json -> skipped (not a valid manifest)").size(), 1);
}

//==============================================================================
// Lookup, caching and logging

TEST_F (RepositoryTest, ListedIdsReadTheirRelativePathAndUnlistedPathsReadThemselves)
{
    PackFixture pack (base);
    // "a.png" is listed under another path, while "b.png" lies in the folder without a manifest
    // entry. The differing sizes, 3 x 2 and 5 x 6, show which file each answer came from.
    pack.add ("a.png", makePng (3, 2), "images/a_v2.png").addUnlisted ("b.png", makePng (5, 6)).writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;

    const auto a = repo.getImage ("a.png", true);
    EXPECT_EQ (a.status, 1);
    EXPECT_EQ (a.detail, base.getChildFile ("images/a_v2.png").getFullPathName());
    EXPECT_EQ (a.image.getWidth(), 3);

    const auto b = repo.getImage ("b.png", true);
    EXPECT_EQ (b.status, 1);
    EXPECT_EQ (b.image.getHeight(), 6);

    // A missing file is an ordinary answer with status 0, a reason and no bytes, not an exception.
    const auto c = repo.loadAsset ("images/missing.png");
    EXPECT_EQ (c.status, 0);
    EXPECT_EQ (c.detail, "asset_missing");
    EXPECT_TRUE (c.data.isEmpty());
}

TEST_F (RepositoryTest, AnswersAreCachedForTheProcessAndLoggedOncePerPathAndStatus)
{
    PackFixture pack (base);
    pack.add ("a.png", makePng (4, 4)).writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;

    const auto first = repo.loadAsset ("a.png");
    EXPECT_EQ (first.status, 1);
    EXPECT_EQ (repo.getMemoryUse().fileBytes, 0u) << "the bytes are the caller's alone";
    const auto second = repo.loadAsset ("a.png");
    EXPECT_EQ (second.data, first.data) << "read again, the same bytes";

    const auto soft = repo.getImage ("a.png", true);
    const auto native = repo.getImage ("a.png", false);
    EXPECT_TRUE (soft.image.isValid());
    EXPECT_TRUE (native.image.isValid());
    // The native image may share the software image's pixels or be a conversion with its own. The
    // count follows: 1 when the pixels are shared, 2 when they are not.
    EXPECT_EQ (repo.getMemoryUse().images, soft.image.getPixelData() == native.image.getPixelData() ? 1 : 2);
    // The same key again returns the stored image, not a new decode.
    EXPECT_EQ (repo.getImage ("a.png", true).image.getPixelData(), soft.image.getPixelData());

    // Asked through both entry points with the same outcome, so this path must leave a single line
    // in the log.
    repo.loadAsset ("nope.png");
    repo.getImage ("nope.png", true);
    // "a.png" has been asked for five times by now, twice for bytes and three times for an image,
    // and may still appear only once.
    const auto found = log.linesContaining ("AssetRepository: a.png -> ");
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0], "AssetRepository: a.png -> external_pack (" + base.getChildFile ("a.png").getFullPathName() + ")");
    const auto missing = log.linesContaining ("nope.png");
    ASSERT_EQ (missing.size(), 1);
    EXPECT_EQ (missing[0], "AssetRepository: nope.png -> missing (asset_missing)");
}

TEST_F (RepositoryTest, AFileReadAgainIsCheckedAgain)
{
    PackFixture pack (base);
    pack.add ("a.png", makePng (4, 4)).writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;
    ASSERT_EQ (repo.loadAsset ("a.png").status, 1);

    // Changed on disk after the first read: the second read is refused, not
    // taken on trust; a file gone is missing.
    const struct
    {
        const char* what;
        // Each change works on the pack's own file after a good read; the manifest keeps
        // describing the original bytes.
        std::function<void()> change;
    } cases[] = {
        { "other bytes", [&] { pack.writeFile ("a.png", makePng (4, 4, juce::Colours::blue)); } },
        { "a file cut short", [&] { const auto png = makePng (4, 4); pack.writeFile ("a.png", juce::MemoryBlock (png.getData(), 20)); } },
        { "gone", [&] { base.getChildFile ("a.png").deleteFile(); } },
    };
    for (const auto& c : cases)
    {
        // Puts the listed bytes back, which relies on makePng giving the same bytes for the same
        // arguments. The check below then also shows that a refusal in the previous case is not
        // remembered once the file is right again.
        pack.writeFile ("a.png", makePng (4, 4));
        ASSERT_EQ (repo.loadAsset ("a.png").status, 1) << c.what;
        c.change();
        const auto again = repo.loadAsset ("a.png");
        EXPECT_EQ (again.status, 0) << c.what;
        EXPECT_TRUE (again.data.isEmpty()) << c.what;
    }
}

TEST_F (RepositoryTest, TheSearchRunsOnceSoAPackInstalledLaterIsNotSeen)
{
    ScopedPackDir env (base);
    AssetRepository repo;
    // This first ask runs the search while there is no pack, and that outcome is what the
    // repository remembers.
    EXPECT_EQ (repo.loadAsset ("a.png").status, 0);
    PackFixture pack (base);
    pack.add ("a.png", makePng (4, 4)).add ("b.png", makePng (2, 2)).writeManifest();
    // "b.png" has not been asked for before, so its miss comes from the remembered search and not
    // from a remembered answer for that path.
    EXPECT_EQ (repo.loadAsset ("b.png").status, 0);
    EXPECT_FALSE (repo.getImage ("b.png", true).image.isValid());

    // Drops the remembered search, so the next ask finds the pack that has been on disk all along.
    repo.resetForTests();
    EXPECT_EQ (repo.loadAsset ("b.png").status, 1);
}

TEST (AssetLog, ResolvingArtWritesTheLogBesideTheSessionLogsAndNothingToStandardError)
{
    // Without a logger of the program's own, as in a DAW.
    ASSERT_EQ (juce::Logger::getCurrentLogger(), nullptr);
    ScopedUserFolders folders;
    const auto base = folders.root().getChildFile ("packs");
    // Tried before base because it is the version folder below it, so its skip line comes first in
    // the log.
    PackFixture stale (base.getChildFile ("2.0.53"));
    stale.add ("a.png", makePng (4, 4)).writeManifest ("2.0.52");
    PackFixture pack (base);
    // A PNG cut short, unlisted: read, then refused by the decoder.
    const auto png = makePng (8, 8);
    pack.add ("a.png", makePng (4, 4)).addUnlisted ("cut.png", juce::MemoryBlock (png.getData(), 40)).writeManifest();
    ScopedPackDir env (base);

    juce::String errorText;
    {
        // The repository is created after the capture starts, so the search, the reads and the
        // failed decode all happen while standard error is redirected.
        StandardErrorToFile capture (folders.tmp().getChildFile ("stderr.txt"));
        AssetRepository repo;
        // The second round repeats every outcome and must add no line to the five expected below.
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_TRUE (repo.getImage ("a.png", true).image.isValid());
            EXPECT_FALSE (repo.getImage ("cut.png", true).image.isValid());
            EXPECT_FALSE (repo.getImage ("nope.png", true).image.isValid());
        }
        errorText = capture.text();
    }
    EXPECT_EQ (errorText, juce::String());

    EXPECT_EQ (getAssetLogFile(), marivolute::platform::getConfigDirectory().getChildFile ("asset_log.txt"));
    EXPECT_EQ (getAssetLogFile().getParentDirectory(), folders.configHome().getChildFile ("Marivolute"));
    juce::StringArray lines;
    lines.addLines (getAssetLogFile().loadFileAsString());
    lines.removeEmptyStrings();
    // The process id tells lines apart when several processes write to the same log.
    const auto prefix = juce::String ("[") + juce::String (marivolute::platform::getCurrentProcessId()) + "] ";
    // In the order the events happen: the search first, then each path at its first ask. "cut.png"
    // has two lines because reading it succeeds and decoding it fails, and lines are kept apart by
    // status.
    const juce::String expected[] = {
        "AssetRepository: " + stale.root.getFullPathName() + "/manifest.json -> skipped (pack version 2.0.52, this build reads 2.0.53)",
        "AssetRepository: a.png -> external_pack (" + base.getChildFile ("a.png").getFullPathName() + ")",
        "AssetRepository: cut.png -> external_pack (" + base.getChildFile ("cut.png").getFullPathName() + ")",
        "AssetRepository: cut.png -> undecodable (image_undecodable: " + base.getChildFile ("cut.png").getFullPathName() + ")",
        "AssetRepository: nope.png -> missing (asset_missing)",
    };
    // Stops the test on a mismatch, since the loop below uses the number of lines to index the
    // expected array.
    ASSERT_EQ (lines.size(), (int) std::size (expected)) << lines.joinIntoString ("\n");
    for (int i = 0; i < lines.size(); ++i)
    {
        // "2026-12-15 16:40:40 [1234] AssetRepository: ...": the local time and the process.
        EXPECT_TRUE (std::regex_match (lines[i].substring (0, 20).toStdString(), std::regex (R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )")))
            << lines[i];
        // The date, a space, the time and a space take 10 + 1 + 8 + 1 = 20 characters; the rest
        // must match exactly.
        EXPECT_EQ (lines[i].substring (20), prefix + expected[i]);
    }
}

TEST (AssetLog, AFullLogMovesAsideAndTheNextLineStartsAFreshOne)
{
    ScopedUserFolders folders;
    const auto file = getAssetLogFile();
    const auto old = file.getSiblingFile ("asset_log.old.txt");
    ASSERT_TRUE (old.getParentDirectory().createDirectory());
    // An old log is already in place, so the move has to replace a file rather than just create
    // one.
    ASSERT_TRUE (old.replaceWithText ("older still\n"));

    writeAssetLogLine ("AssetRepository: first");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock filler;
    // Filling by the whole limit on top of the first line puts the log past its maximum, whatever
    // that line's length.
    filler.setSize ((size_t) maxAssetLogBytes, true);
    ASSERT_TRUE (file.appendData (filler.getData(), filler.getSize()));
    const auto fullSize = file.getSize();

    writeAssetLogLine ("AssetRepository: second");
    // Equal sizes show that the full log was moved whole and took the place of the earlier old
    // file, neither appended to it nor cut.
    EXPECT_EQ (old.getSize(), fullSize);
    EXPECT_TRUE (old.loadFileAsString().contains ("AssetRepository: first"));
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].endsWith ("] AssetRepository: second"));
}

//==============================================================================
// Bad packs and bad files: logged once, treated as absent, nothing written

TEST_F (RepositoryTest, DamagedOrForeignFilesAreTreatedAsAbsentAndLoggedOnce)
{
    PackFixture pack (base);
    const auto png = makePng (8, 8);
    // The order counts: "resized.png" has to stay third, as its entry is fetched by index 2
    // further down.
    pack.add ("tampered.png", png).add ("short.png", png).add ("resized.png", png).add ("fine.png", png);

    // A PNG header that claims a huge image: refused before any decode.
    auto huge = makePng (8, 8);
    static_cast<unsigned char*> (huge.getData())[18] = 0x7f; // width 0x7f0008
    // Added with its header already changed, so its entry is built from these same bytes and the
    // refusal has to come from the picture's claimed size.
    pack.add ("huge.png", huge);

    // Digest of the original, then other bytes of the same length.
    auto tampered = png;
    // XOR with a non-zero value is certain to change the byte while the length stays the same, so
    // the size check passes and only the digest can tell.
    static_cast<unsigned char*> (tampered.getData())[png.getSize() - 20] ^= 0x55;
    pack.writeFile ("tampered.png", tampered);
    // Truncated: size no longer matches the manifest.
    pack.writeFile ("short.png", juce::MemoryBlock (png.getData(), png.getSize() / 2));
    // Replaced by a picture of another size, manifest left as it was.
    {
        auto other = makePng (9, 8);
        // Size and digest are updated to fit the new file, which leaves the listed picture size of
        // 8 x 8 as the one thing that disagrees with the 9 x 8 image. Without both updates an
        // earlier check would refuse the file first.
        auto* entry = pack.assets.getReference (2).getDynamicObject();
        pack.writeFile ("resized.png", other);
        entry->setProperty ("sizeBytes", (juce::int64) other.getSize());
        entry->setProperty ("sha256", marivolute::sha256Hex (other));
    }
    // A manifest entry that points out of the pack.
    base.getSiblingFile ("outside.png").replaceWithData (png.getData(), png.getSize());
    // The reference-counted object is taken over by the juce::var below, so it is not deleted
    // here.
    auto* escape = new juce::DynamicObject();
    escape->setProperty ("id", "escape.png");
    // The target exists beside the pack, so the expected "asset_missing" shows that the path is
    // refused, not that there is no file.
    escape->setProperty ("relativePath", "../outside.png");
    pack.addEntry (juce::var (escape));
    // Unlisted bytes that are not a PNG, and a PNG cut short without a
    // manifest entry to tell.
    pack.addUnlisted ("text.png", juce::MemoryBlock ("hello world, not an image", 25));
    // Forty bytes hold the 8-byte signature and the complete 25-byte header chunk, so the file
    // still reads as a PNG and fails only in the decoder.
    pack.addUnlisted ("cut.png", juce::MemoryBlock (png.getData(), 40));
    pack.writeManifest();

    juce::Array<juce::File> before;
    base.findChildFiles (before, juce::File::findFiles, true);
    // Path, size and modification time of every file, taken again at the end, to show that
    // handling bad files neither writes, repairs nor removes anything in the pack.
    juce::StringArray stampsBefore;
    for (auto& f : before)
        stampsBefore.add (f.getFullPathName() + "|" + juce::String (f.getSize()) + "|" + juce::String (f.getLastModificationTime().toMilliseconds()));

    ScopedPackDir env (base);
    AssetRepository repo;
    struct Case
    {
        const char* path;
        int status;
        const char* detailStart;
    };
    // The status tells of the read, not of the picture: "cut.png" has status 1 and its path as
    // detail, though its image is invalid. The two details that are just "/" stand for the start
    // of an absolute path.
    const std::vector<Case> cases = {
        { "tampered.png", 0, "asset_rejected: sha256 mismatch" },
        { "short.png", 0, "asset_rejected: size" },
        { "resized.png", 0, "asset_rejected: image is 9 x 8, manifest says 8 x 8" },
        { "huge.png", 0, "asset_rejected: " },
        { "escape.png", 0, "asset_missing" },
        { "text.png", 0, "asset_rejected: not a PNG" },
        { "cut.png", 1, "/" },
        { "fine.png", 1, "/" },
    };
    // The second round must give the same answers, while the log counts below still allow for one
    // round only.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            const auto img = repo.getImage (c.path, true);
            EXPECT_EQ (img.status, c.status) << c.path;
            EXPECT_TRUE (img.detail.startsWith (c.detailStart)) << c.path << ": " << img.detail;
            EXPECT_EQ (img.image.isValid(), juce::String (c.path) == "fine.png") << c.path;
            // Bytes are handed out exactly when the status is 1, so a refused file never reaches
            // the caller in part.
            EXPECT_EQ (repo.loadAsset (c.path).data.isEmpty(), c.status == 0) << c.path;
        }

    for (const auto& c : cases)
    {
        const auto lines = log.linesContaining (juce::String ("AssetRepository: ") + c.path + " -> ");
        // cut.png is read (one line) and then fails to decode (a second line).
        EXPECT_EQ (lines.size(), juce::String (c.path) == "cut.png" ? 2 : 1) << c.path;
    }
    EXPECT_EQ (log.linesContaining ("cut.png -> undecodable").size(), 1);

    juce::Array<juce::File> after;
    base.findChildFiles (after, juce::File::findFiles, true);
    juce::StringArray stampsAfter;
    for (auto& f : after)
        stampsAfter.add (f.getFullPathName() + "|" + juce::String (f.getSize()) + "|" + juce::String (f.getLastModificationTime().toMilliseconds()));
    EXPECT_EQ (stampsAfter, stampsBefore);
}

TEST_F (RepositoryTest, AZeroByteFileIsReadButHoldsNothing)
{
    PackFixture pack (base);
    pack.add ("a.png", makePng (2, 2)).addUnlisted ("empty.png", {}).writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;
    // Reading an empty file succeeds, hence status 1, but there is nothing to decode, so the
    // detail says missing and the image is null. Callers need to check the image as well as the
    // status.
    const auto img = repo.getImage ("empty.png", true);
    EXPECT_EQ (img.status, 1);
    EXPECT_EQ (img.detail, "asset_missing");
    EXPECT_FALSE (img.image.isValid());
}

TEST_F (RepositoryTest, WithoutAPackEveryPathIsMissing)
{
    // The environment names a folder without a pack, and the scratch user folders hold none
    // either, so the search ends empty-handed.
    ScopedPackDir env (base.getChildFile ("nothing-here"));
    AssetRepository repo;
    for (auto* path : { "green/rate/green_1_on.png", "MIX/white_light_off_backpanel.png", "switch_a_spritesheet.png" })
    {
        const auto img = repo.getImage (path, true);
        EXPECT_EQ (img.status, 0);
        EXPECT_EQ (img.detail, "asset_missing");
        EXPECT_FALSE (img.image.isValid());
        EXPECT_EQ (log.linesContaining (juce::String (path) + " -> missing (asset_missing)").size(), 1);
    }
}

//==============================================================================
// Threads

TEST_F (RepositoryTest, ThreadsAskingForTheSameImagesAllGetThem)
{
    PackFixture pack (base);
    for (int i = 0; i < 4; ++i)
        pack.add ("img" + juce::String (i) + ".png", makePng (64, 64));
    pack.writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;

    // Workers count failures in an atomic and the main thread judges the total after joining them.
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back ([&repo, &failures, t] {
            for (int k = 0; k < 40; ++k)
            {
                // Starting at t spreads the threads over the four files, and the lowest bit of k
                // alternates software and native requests, so both kinds meet on the same file.
                const auto img = repo.getImage ("img" + juce::String ((t + k) % 4) + ".png", (k & 1) == 0);
                if (! img.image.isValid() || img.image.getWidth() != 64)
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (failures.load(), 0);
    // 240 asks, 60 for each file, and still one line per file.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (log.linesContaining ("img" + juce::String (i) + ".png -> external_pack").size(), 1);
}

//==============================================================================
// One shared decode per file

namespace
{
/** A sheet of n x n frames of side f with padding p and stride f + p, each
    frame a disc whose grey level tells the frame. */
juce::Image makeGridSheet (int columns, int frames, int f, int p)
{
    // Rounded up so that a part-filled last row still gets its space: 8 frames in 4 columns give
    // (8 + 3) / 4 = 2 rows.
    const int rows = (frames + columns - 1) / columns;
    // Padding stands before the first frame and after each one. With 4 columns, 2 rows, side 60
    // and padding 6 the sheet is 6 + 4 * 66 = 270 by 6 + 2 * 66 = 138.
    juce::Image sheet (juce::Image::ARGB, p + columns * (f + p), p + rows * (f + p), true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    for (int k = 0; k < frames; ++k)
    {
        // Frame 5 of that sheet is in column 1, row 1, so its corner is at 6 + 66 = 72 both ways.
        const float x = (float) (p + (k % columns) * (f + p)), y = (float) (p + (k / columns) * (f + p));
        g.setColour (juce::Colour::greyLevel ((float) k / (float) frames));
        g.fillEllipse (x + 2.0f, y + 2.0f, (float) f - 4.0f, (float) f - 4.0f);
        g.setColour (juce::Colours::orange);
        // A pointer from the centre at k radians clockwise from straight up, so frames differ in
        // shape as well as in grey.
        g.drawLine (x + f * 0.5f, y + f * 0.5f, x + f * 0.5f + f * 0.4f * std::sin ((float) k), y + f * 0.5f - f * 0.4f * std::cos ((float) k), 3.0f);
    }
    return sheet;
}

// Has to agree with makeGridSheet (4, 8, 60, 6): frames of 60 x 60 start at 6, and the stride is
// 60 + 6 = 66.
const marivolute::FrameGrid gridOf4x8 { 4, 8, 60, 60, 6, 6, 66 };
} // namespace

TEST_F (RepositoryTest, ManyThreadsAskingAtOnceShareOneDecodePerFile)
{
    PackFixture pack (base);
    for (int i = 0; i < 3; ++i)
        pack.add ("sheet" + juce::String (i) + ".png", makePng (400, 300));
    pack.writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;

    std::vector<std::thread> threads;
    // Sized before any thread starts, and each thread writes its own element, so the vector needs
    // no lock.
    std::vector<juce::Image> got (24);
    std::atomic<bool> go { false };
    for (int t = 0; t < 24; ++t)
        threads.emplace_back ([&, t] {
            // Threads wait here until all 24 exist; otherwise the first could finish its decode
            // before the last was created, and there would be little overlap to test.
            while (! go.load())
                std::this_thread::yield();
            got[(size_t) t] = repo.getImage ("sheet" + juce::String (t % 3) + ".png", (t & 1) == 0).image;
        });
    go.store (true);
    for (auto& t : threads)
        t.join();

    // Eight threads want each file, half of them native, yet each file is decoded once.
    EXPECT_EQ (repo.getDecodeCount(), 3);
    for (int t = 0; t < 24; ++t)
    {
        ASSERT_TRUE (got[(size_t) t].isValid()) << t;
        // Software and native askers alike hold the very same pixels.
        EXPECT_EQ (got[(size_t) t].getPixelData(), got[(size_t) (t % 3)].getPixelData()) << t;
    }
    EXPECT_EQ (repo.getMemoryUse().images, 3);
}

namespace
{
/** Starts each of a repository's decode workers on a thread of its own,
    counting them, and joins them all when asked. */
struct ThreadPerWorker
{
    // The starter captures this, so the object must stay in place for as long as the repository
    // may start workers. The cancel flag is ignored: these workers run to their end.
    explicit ThreadPerWorker (AssetRepository& repo)
    {
        repo.setWorkerStarter ([this] (std::shared_ptr<std::atomic<bool>>, std::function<void()> job) {
            ++started;
            // The starter can be called from a thread other than the one that joins, and adding to
            // the vector may move the threads already in it.
            const std::lock_guard<std::mutex> lock (workersLock);
            workers.emplace_back (std::move (job));
        });
    }

    // Must run before this object is destroyed, because destroying a std::thread that is still
    // joinable ends the program. Threads already joined are passed over, so it can be called again
    // after more work.
    void joinAll()
    {
        const std::lock_guard<std::mutex> lock (workersLock);
        for (auto& w : workers)
            if (w.joinable())
                w.join();
    }

    std::atomic<int> started { 0 };
    std::vector<std::thread> workers;
    std::mutex workersLock;
};

/** Six pictures of the given size in the pack, named p0.png to p5.png, and their paths. */
juce::StringArray addSixPictures (PackFixture& pack, int width, int height)
{
    juce::StringArray paths;
    for (int i = 0; i < 6; ++i)
    {
        paths.add ("p" + juce::String (i) + ".png");
        pack.add (paths[i], makePng (width, height));
    }
    // Written last, so the pack is complete on return and the caller can create a repository at
    // once.
    pack.writeManifest();
    return paths;
}
} // namespace

TEST_F (RepositoryTest, APrefetchDecodesOnWorkersAndAskersFindItsResult)
{
    PackFixture pack (base);
    const auto paths = addSixPictures (pack, 128, 64);
    ScopedPackDir env (base);
    AssetRepository repo;

    ThreadPerWorker threads (repo);

    EXPECT_FALSE (repo.findDecodedImage ("p0.png").has_value());
    repo.prefetch (paths);
    // Every path is already claimed or decoded by the first call; a second claim would show up as
    // more than six decodes below.
    repo.prefetch (paths); // nothing new to claim

    // Asked while workers may still be busy, so an asker can meet a decode that is waiting,
    // running or finished, and must get the picture in each case.
    for (const auto& path : paths)
        EXPECT_EQ (repo.getImage (path, true).image.getWidth(), 128) << path;
    // Joined before the counts are read, so that no worker is still changing them.
    threads.joinAll();
    EXPECT_EQ (repo.getDecodeCount(), 6);
    EXPECT_GE (threads.started.load(), 1);
    EXPECT_LE (threads.started.load(), AssetRepository::maxDecodeThreads());
    ASSERT_TRUE (repo.findDecodedImage ("p3.png").has_value());
    EXPECT_EQ (repo.findDecodedImage ("p3.png")->getHeight(), 64);
    // A missing file is a finished answer too: a null image.
    repo.prefetch ({ "absent.png" });
    EXPECT_FALSE (repo.getImage ("absent.png", true).image.isValid());
    threads.joinAll();
}

namespace
{
/** The first n processors of the calling thread's affinity, or none when it
    has fewer. */
std::optional<cpu_set_t> firstAllowedProcessors (int n)
{
    // Pid 0 means the calling thread, so the answer depends on which thread asks and follows any
    // narrowing that thread has made.
    cpu_set_t allowed, picked;
    CPU_ZERO (&allowed);
    CPU_ZERO (&picked);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        return std::nullopt;
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
            CPU_SET (cpu, &picked), ++taken;
    // All n or nothing: a smaller set would make the caller's expected counts wrong.
    if (CPU_COUNT (&picked) < n)
        return std::nullopt;
    return picked;
}
} // namespace

TEST_F (RepositoryTest, DecodeWorkersFitTheProcessorsTheHostAllows)
{
    // A host held to two processors (taskset, a container's quota) gets one
    // decode worker beside its message thread, however many the machine has.
    const auto two = firstAllowedProcessors (2);
    if (! two.has_value())
        GTEST_SKIP() << "fewer than two processors allowed";

    PackFixture pack (base);
    const auto paths = addSixPictures (pack, 32, 16);
    ScopedPackDir env (base);
    AssetRepository repo;

    ThreadPerWorker threads (repo);

    // Filled out of order: slot 2 before any narrowing, slot 0 with two processors allowed and
    // slot 1 with one.
    int countsSeen[3] = {};
    // Affinity set with pid 0 belongs to the calling thread, so narrowing it on a thread of its
    // own leaves the test runner's thread and later tests as they were.
    std::thread host ([&] {
        const auto one = firstAllowedProcessors (1);
        countsSeen[2] = marivolute::platform::getUsableCpuCount();
        sched_setaffinity (0, sizeof (*two), &*two);
        countsSeen[0] = marivolute::platform::getUsableCpuCount();
        // Called while two processors are allowed, as the number of workers is settled from what
        // the asking thread may use at this moment.
        repo.prefetch (paths);
        sched_setaffinity (0, sizeof (*one), &*one);
        countsSeen[1] = marivolute::platform::getUsableCpuCount();
        // Even with a single processor one worker is allowed; a limit of zero would leave
        // prefetched pictures without any worker.
        EXPECT_EQ (AssetRepository::maxDecodeThreads(), 1);
    });
    host.join();
    threads.joinAll();
    EXPECT_EQ (countsSeen[0], 2);
    EXPECT_EQ (countsSeen[1], 1);
    EXPECT_GE (countsSeen[2], 2);
    EXPECT_LE (countsSeen[2], (int) std::thread::hardware_concurrency());
    // Two allowed processors less one for the message thread leave one worker, and it decodes all
    // six pictures.
    EXPECT_EQ (threads.started.load(), 1);
    EXPECT_EQ (repo.getDecodeCount(), 6);
}

TEST_F (RepositoryTest, RaisedWorkerFlagsGiveUpTheQueueAndAskersDecodeWhatTheyNeed)
{
    // The last processor going raises every worker's flag and joins them:
    // the join must not wait for decodes nobody needs any more.
    PackFixture pack (base);
    for (int i = 0; i < 8; ++i)
        pack.add ("q" + juce::String (i) + ".png", makePng (96, 48));
    pack.writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;

    // The starter only stores the flag and the job, so no decode can begin before the test has
    // raised the flags.
    std::vector<std::pair<std::shared_ptr<std::atomic<bool>>, std::function<void()>>> held;
    repo.setWorkerStarter ([&held] (std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> job) {
        held.emplace_back (std::move (cancel), std::move (job));
    });
    juce::StringArray paths;
    for (int i = 0; i < 8; ++i)
        paths.add ("q" + juce::String (i) + ".png");
    repo.prefetch (paths);
    ASSERT_FALSE (held.empty());

    // Raised before any job runs, which makes the expected decode count exactly 0 instead of
    // depending on how far a worker got.
    for (auto& [cancel, job] : held)
        cancel->store (true);
    std::vector<std::thread> workers;
    for (auto& [cancel, job] : held)
        workers.emplace_back (job);
    for (auto& w : workers)
        w.join();
    // The jobs return with the queue untouched, and the paths must lose their claim too; otherwise
    // the ask for "q5.png" below would wait for a worker that has gone.
    EXPECT_EQ (repo.getDecodeCount(), 0);
    EXPECT_FALSE (repo.findDecodedImage ("q0.png").has_value());

    // Given up, not lost: an asker decodes the one it needs, once.
    EXPECT_EQ (repo.getImage ("q5.png", true).image.getWidth(), 96);
    EXPECT_EQ (repo.getImage ("q5.png", false).image.getWidth(), 96);
    EXPECT_EQ (repo.getDecodeCount(), 1);
}

TEST_F (RepositoryTest, WithoutWorkerThreadsTheAskersDecodeThemselves)
{
    PackFixture pack (base);
    pack.add ("a.png", makePng (32, 32)).add ("b.png", makePng (16, 16));
    pack.writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;
    // This is the error std::thread itself throws when the system has no thread to give.
    // prefetch() must absorb it and leave the pictures open to be decoded by whoever asks.
    repo.setWorkerStarter ([] (std::shared_ptr<std::atomic<bool>>, std::function<void()>) {
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
    });

    repo.prefetch ({ "a.png", "b.png" });
    EXPECT_EQ (repo.getImage ("a.png", true).image.getWidth(), 32);
    EXPECT_EQ (repo.getImage ("b.png", false).image.getWidth(), 16);
    EXPECT_EQ (repo.getDecodeCount(), 2);
}

TEST_F (RepositoryTest, UncachedDecodesKeepNothingAndGiveCompactSheetsAtTheSideAsked)
{
    PackFixture pack (base);
    const auto full = makeGridSheet (4, 8, 60, 6);
    pack.add ("grid.png", pngOf (full)).add ("still.png", makePng (50, 40));
    pack.writeManifest();
    ScopedPackDir env (base);
    AssetRepository repo;
    auto gridFor = [] (int, int) -> std::optional<marivolute::FrameGrid> { return gridOf4x8; };

    // Frames of 60 are reduced to 24 and set edge to edge without padding, so the sheet becomes 4
    // * 24 = 96 by 2 * 24 = 48.
    const auto compact = repo.decodeCompactSheetUncached ("grid.png", gridFor, 24).image;
    ASSERT_TRUE (compact.isValid());
    EXPECT_EQ (compact.getWidth(), 4 * 24);
    EXPECT_EQ (compact.getHeight(), 2 * 24);
    EXPECT_EQ (marivolute::compactFrameSide (compact), 24);
    // The compact picture still tells the size of the sheet it came from, here 270 x 138.
    EXPECT_EQ (marivolute::compactSourceSize (compact), juce::Point<int> (full.getWidth(), full.getHeight()));
    // Frame 5's disc sits in cell 5 with its own grey.
    const auto inCell = compact.getPixelAt (1 * 24 + 6, 1 * 24 + 12);
    const auto inFrame = full.getPixelAt (6 + 1 * 66 + 15, 6 + 1 * 66 + 30);
    EXPECT_NEAR (inCell.getBrightness(), inFrame.getBrightness(), 0.05f);

    // The caller holds the only copy: the repository keeps neither pixels
    // nor bytes, and a second ask decodes again.
    EXPECT_EQ (repo.getMemoryUse().pixelBytes, 0u);
    EXPECT_EQ (repo.getMemoryUse().fileBytes, 0u);
    // The first picture is still held, so its memory cannot be reused, and a different address
    // proves a new decode.
    EXPECT_NE (repo.decodeCompactSheetUncached ("grid.png", gridFor, 24).image.getPixelData(), compact.getPixelData());
    EXPECT_EQ (repo.getDecodeCount(), 2);

    // Frames no larger than the side, no side, or no grid: the whole picture.
    EXPECT_EQ (repo.decodeCompactSheetUncached ("grid.png", gridFor, 64).image.getWidth(), full.getWidth());
    EXPECT_EQ (repo.decodeCompactSheetUncached ("grid.png", gridFor, 0).image.getWidth(), full.getWidth());
    EXPECT_EQ (repo.decodeCompactSheetUncached ("still.png", [] (int, int) { return std::optional<marivolute::FrameGrid>(); }, 24)
                   .image.getWidth(), 50);
    EXPECT_FALSE (repo.decodeUncached ("absent.png").image.isValid());
}
