/*
 * Exercises the import of an engine bundle in three stages: which entry names are allowed, how an
 * archive is extracted into a staging folder, and whether the extracted PNGs agree with the asset
 * manifest in the payload. The extraction tests push crafted zip bytes through extract() and then
 * look for leftovers in the temporary folder. The manifest tests skip the archive and build a
 * staging folder and payload directly with ManifestRig. Refusals are compared by exact message,
 * which also pins which check answers first.
 */
#include "Exchange/BundleSafety.h"
#include "Assets/UserAssetStore.h"
#include "ZipFixtures.h"
#include "TestSupport.h"
#include "Util/Digest.h"

#include <gtest/gtest.h>

using namespace marivolute;
using zipfixtures::Entry;

namespace
{
// Gives the name a PNG must be stored under. Tests build name and content to agree through this,
// then break one side on purpose.
juce::String hexOf (const juce::MemoryBlock& b) { return marivolute::sha256Hex (b.getData(), b.getSize()); }

class BundleSafety : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;

    juce::File writeBundle (const juce::MemoryBlock& bytes, const juce::String& name = "in.dvn.zip")
    {
        // Written under home(), not tmp(), so that the archive itself does not count as a leftover
        // in temporaryFolderEmpty().
        return imagefixtures::write (folders.home().getChildFile (name), bytes);
    }

    /** Extracts and, on a refusal, checks that nothing was left in the
        temporary folder. Returns the message (empty on success). */
    juce::String extract (const juce::MemoryBlock& zipBytes)
    {
        // The guard is local, so the staging folder has to be listed before the return. Looking
        // for leftovers is the caller's job and makes sense only after this method has ended.
        StagingFolderGuard staging;
        const auto r = extractBundleSafely (writeBundle (zipBytes), staging);
        if (r.wasOk())
        {
            // Refreshed on success only; after a refusal the list still holds the previous
            // successful extraction.
            lastFolderFiles.clear();
            for (const auto& f : staging.folder.findChildFiles (juce::File::findFiles, true, "*"))
                lastFolderFiles.add (f.getRelativePathFrom (staging.folder));
            // The order in which a folder is listed is not fixed, so the names are sorted to allow
            // a plain text comparison.
            lastFolderFiles.sort (false);
        }
        return r.getErrorMessage();
    }

    // Folders count as well as files, so an empty staging folder left behind is also noticed.
    // Direct children are enough, since anything deeper needs a parent here.
    bool temporaryFolderEmpty() const { return folders.tmp().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0; }

    juce::StringArray lastFolderFiles;
};

// Well-formed hash names that are not computed from any content, for cases where only the form of
// the name matters.
const juce::String hexA = juce::String::repeatedString ("a", 64);
const juce::String hexB = juce::String::repeatedString ("b", 64);
} // namespace

TEST (BundleNames, OnlyTheEngineFileAndHashNamedPngsAreAllowed)
{
    // 32 times "0a" gives the 64 characters of a SHA-256. The letter matters: with digits alone,
    // toUpperCase() would change nothing and that case would test an allowed name.
    const auto hex = juce::String::repeatedString ("0a", 32);
    struct Case { juce::String name; bool ok; };
    const Case cases[] = {
        { "engine.dvn", true }, { "assets/" + hex + ".png", true },
        { "Engine.dvn", false }, { "./engine.dvn", false }, { "Assets/" + hex + ".png", false },
        { "assets/" + hex.toUpperCase() + ".png", false }, { "assets/sub/" + hex + ".png", false },
        { "assets/" + hex.dropLastCharacters (1) + ".png", false }, { "assets/" + hex + ".PNG", false },
        { "assets/" + hex + ".png/", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isAllowedBundleEntryName (c.name), c.ok) << c.name;

    EXPECT_TRUE (isLowerHexSha256 (hex));
    // One character too many here; the next line keeps the length at 64 and breaks only the
    // alphabet.
    EXPECT_FALSE (isLowerHexSha256 (hex + "0"));
    EXPECT_FALSE (isLowerHexSha256 (hex.replace ("a", "g")));
}

TEST_F (BundleSafety, HostileArchivesAreRefusedWithTheirMessageAndLeaveNothing)
{
    const auto dvn = zipfixtures::bytes ("DVN1 stand-in");
    const auto png = imagefixtures::png (2, 2);
    const Entry engine { "engine.dvn", dvn };
    const auto pngName = "assets/" + hexOf (png) + ".png";

    // The engine plus 32 PNGs makes 33 entries. Each counter is padded to 64 hex digits, so 31
    // becomes 62 zeros and "1f"; the names are valid and distinct, which leaves the count as the
    // only reason to refuse.
    std::vector<Entry> tooMany { engine };
    for (int i = 0; i < 32; ++i)
        tooMany.push_back ({ "assets/" + juce::String::toHexString (i).paddedLeft ('0', 64) + ".png", png });

    // Declares 100 bytes but inflates to 4 MiB. The declared size passes the size limits, so the
    // refusal has to come from counting the bytes really produced.
    Entry bomb = engine;
    bomb.data = zipfixtures::zeros (4 * 1024 * 1024);
    bomb.declaredSize = 100;
    // The opposite lie: the data ends 50 bytes before the declared size, which must not pass as a
    // complete file.
    Entry shortEntry = engine;
    shortEntry.declaredSize = (juce::int64) dvn.getSize() + 50;
    // Without deflate there is no inflater to notice the mismatch, so the copy of stored data
    // needs its own check against the declared size.
    Entry storedLie = engine;
    storedLie.deflate = false;
    storedLie.declaredSize = 3;
    // The name stays engine.dvn, so the name rule alone cannot catch it; the entry's type has to
    // be looked at.
    Entry link = engine;
    link.symlink = true;
    link.data = zipfixtures::bytes ("/etc/passwd");

    const char* unsafe = "The DVN bundle contains an unsafe entry.";
    struct Case { const char* what; juce::MemoryBlock bytes; juce::String message; };
    // Most rows break one rule, and the size rows work on the declared size, since their real data
    // is tiny. A PNG may declare 25165824 bytes but not 25165825; three at that limit pass one by
    // one, and their sum of 75497472 is what gets refused. The "duplicate by case" row expects the
    // unsafe message rather than the duplicate one, because an upper-case hash already fails the
    // name rule.
    const Case cases[] = {
        { "empty file", {}, "The DVN bundle is empty or too large." },
        { "not a zip", zipfixtures::bytes ("just some text, no archive"), "The DVN bundle has an invalid number of entries." },
        { "33 entries", zipfixtures::zip (tooMany), "The DVN bundle has an invalid number of entries." },
        { "parent step", zipfixtures::zip ({ engine, { "../" + pngName.substring (7), png } }), unsafe },
        { "nested parent", zipfixtures::zip ({ engine, { "assets/../../x.png", png } }), unsafe },
        { "absolute", zipfixtures::zip ({ { "/engine.dvn", dvn } }), unsafe },
        { "backslash", zipfixtures::zip ({ engine, { pngName.replace ("/", "\\"), png } }), unsafe },
        { "dot slash", zipfixtures::zip ({ { "./engine.dvn", dvn } }), unsafe },
        { "upper-case folder", zipfixtures::zip ({ engine, { "Assets/" + hexOf (png) + ".png", png } }), unsafe },
        { "folder entry", zipfixtures::zip ({ engine, { "assets/", zipfixtures::bytes ("x") } }), unsafe },
        { "long name", zipfixtures::zip ({ engine, { "assets/" + juce::String::repeatedString ("a", 160) + ".png", png } }), unsafe },
        { "symbolic link", zipfixtures::zip ({ link }), unsafe },
        { "empty entry", zipfixtures::zip ({ engine, { pngName, {} } }), unsafe },
        { "duplicate engine", zipfixtures::zip ({ engine, engine }), "The DVN bundle contains duplicate entries." },
        { "duplicate by case", zipfixtures::zip ({ engine, { pngName, png }, { pngName.toUpperCase().replace ("ASSETS/", "assets/").replace (".PNG", ".png"), png } }), unsafe },
        { "only pngs", zipfixtures::zip ({ { pngName, png } }), "The DVN bundle must contain exactly one engine.dvn." },
        { "engine too large", zipfixtures::zip ({ { "engine.dvn", dvn, 65665 } }), "The bundled engine file is too large." },
        { "png too large", zipfixtures::zip ({ engine, { pngName, png, 25165825 } }), "A bundled PNG is too large." },
        { "expanded too large", zipfixtures::zip ({ engine, { "assets/" + hexA + ".png", png, 25165824 }, { "assets/" + hexB + ".png", png, 25165824 },
                                                    { pngName, png, 25165824 } }), "The expanded DVN bundle is too large." },
        { "inflates past its size", zipfixtures::zip ({ bomb }), "The DVN bundle could not be extracted safely." },
        { "inflates short of its size", zipfixtures::zip ({ shortEntry }), "The DVN bundle could not be extracted safely." },
        { "stored entry longer than declared", zipfixtures::zip ({ storedLie }), "The DVN bundle could not be extracted safely." },
    };

    for (const auto& c : cases)
    {
        // The message is compared first, and by then extract() has returned and its guard is gone,
        // so the folder check on the next line sees the final state.
        EXPECT_EQ (extract (c.bytes), c.message) << c.what;
        EXPECT_TRUE (temporaryFolderEmpty()) << c.what;
    }
}

TEST_F (BundleSafety, ExtractsIntoAPrivateFolderEntryByEntry)
{
    // The PNG is placed ahead of the engine file. At 65664 bytes the engine is exactly at its
    // limit; the table above refuses 65665. Its zero bytes also show that extraction does not look
    // at the engine's content.
    const auto png = imagefixtures::png (3, 3);
    const auto pngName = "assets/" + hexOf (png) + ".png";
    // The engine file may sit anywhere in the archive; its largest size passes.
    EXPECT_EQ (extract (zipfixtures::zip ({ { pngName, png }, { "engine.dvn", zipfixtures::zeros (65664) } })), "");
    // The relative path keeps the assets folder, which is what lets the manifest's paths be
    // resolved against the staging folder later.
    EXPECT_EQ (lastFolderFiles.joinIntoString (","), pngName + ",engine.dvn");

    EXPECT_EQ (extract (zipfixtures::zip ({ { "engine.dvn", zipfixtures::bytes ("x"), -1, false, false } })), "");
    // The temporary folder has to be empty after a success too, not only after a refusal.
    EXPECT_TRUE (temporaryFolderEmpty());
}

namespace
{
/** A staging folder holding PNGs, and the payload whose manifest names them. */
struct ManifestRig
{
    juce::File staging;
    juce::var payload { new juce::DynamicObject() };
    juce::var assets { new juce::DynamicObject() };

    explicit ManifestRig (const juce::File& folder) : staging (folder)
    {
        // Clears what an earlier rig left at the same path; a stray PNG would otherwise be
        // reported as unreferenced.
        staging.deleteRecursively();
        staging.getChildFile ("assets").createDirectory();
        // A var holds a reference to its DynamicObject, so payload and assets share one object.
        // Entries added through assets later on are therefore visible to check() without setting
        // the property again.
        payload.getDynamicObject()->setProperty ("assets", assets);
        assets.getDynamicObject()->setProperty ("schema", "user-v1");
    }

    // Stores the PNG under its hash and adds a manifest entry that matches it. Width and height
    // come from the caller instead of the image, so a test can state a wrong size. Adding the same
    // PNG under a second role rewrites the same file and gives two entries with one path.
    juce::var addPng (const juce::String& role, const juce::MemoryBlock& png, int w, int h)
    {
        const auto hex = hexOf (png);
        imagefixtures::write (staging.getChildFile ("assets/" + hex + ".png"), png);
        auto* o = new juce::DynamicObject();
        o->setProperty ("role", role);
        o->setProperty ("source", "user");
        o->setProperty ("name", role);
        o->setProperty ("id", "sha256:" + hex);
        o->setProperty ("kind", "image/png");
        o->setProperty ("layout", "single");
        o->setProperty ("path", "assets/" + hex + ".png");
        o->setProperty ("width", w);
        o->setProperty ("height", h);
        assets.getDynamicObject()->setProperty (role, juce::var (o));
        // Refers to the same object the manifest holds, so a case can spoil a single field of an
        // otherwise valid entry.
        return juce::var (o);
    }

    juce::String check()
    {
        std::vector<BundleAssetEntry> entries;
        const auto r = validateSignedAssetManifest (staging, payload, entries);
        // Copied on a refusal as well, so read the entries only after check() has returned an
        // empty message.
        lastEntries = entries;
        return r.getErrorMessage();
    }

    std::vector<BundleAssetEntry> lastEntries;
};

// The order of the bases matters: BundleSafety is constructed first, so folders exists by the time
// its path is handed to ManifestRig. Swapped, the constructor would use a member that is not yet
// alive.
class SignedManifest : public BundleSafety, public ManifestRig
{
protected:
    SignedManifest() : ManifestRig (folders.root().getChildFile ("staging")) {}
};
} // namespace

TEST_F (SignedManifest, AcceptsMatchingPngsAndSkipsFactoryArt)
{
    const auto thumb = imagefixtures::png (40, 40);
    const auto panel = imagefixtures::png (1400, 725);
    addPng ("engine_thumbnail", thumb, 40, 40);
    // Two light states sharing one PNG.
    addPng ("background_off", panel, 1400, 725);
    addPng ("background_on", panel, 1400, 725);
    // A factory entry names its art by index and has no path, id or size, so there is no staged
    // file to check.
    auto* factory = new juce::DynamicObject();
    factory->setProperty ("role", "rate_knob");
    factory->setProperty ("source", "factory");
    factory->setProperty ("index", 3);
    assets.getDynamicObject()->setProperty ("rate_knob", juce::var (factory));

    EXPECT_EQ (check(), "");
    // Five properties give three entries: the schema text and the factory knob add none. The order
    // is that of insertion, so the thumbnail comes first and the two panels follow.
    ASSERT_EQ (lastEntries.size(), 3u);
    EXPECT_EQ (lastEntries[0].ref.role, "engine_thumbnail");
    EXPECT_EQ (lastEntries[0].stagedFile, staging.getChildFile ("assets/" + hexOf (thumb) + ".png"));
    EXPECT_EQ (lastEntries[2].stagedFile, lastEntries[1].stagedFile);

    // A custom canvas named by the signed visual.
    auto* visual = new juce::DynamicObject();
    // The files stay as they were. Without an engine_def the 1400 x 725 panels passed; once the
    // payload names 1600 x 900, the same panels no longer fit.
    visual->setProperty ("canvas_width", 1600);
    visual->setProperty ("canvas_height", 900);
    auto* def = new juce::DynamicObject();
    def->setProperty ("visual", juce::var (visual));
    payload.getDynamicObject()->setProperty ("engine_def", juce::var (def));
    EXPECT_EQ (check(), "A bundled panel does not match its signed canvas.");
}

TEST_F (SignedManifest, RefusesEveryMismatchWithItsMessage)
{
    // The panel has the default canvas size, so cases built on it are valid until they break one
    // thing. The other image is 30 x 20: not square, not the canvas and not a knob sheet, so one
    // picture serves several size cases.
    const auto panel = imagefixtures::png (1400, 725);
    const auto thumbPng = imagefixtures::png (30, 20);

    struct Case
    {
        const char* what;
        // Works on the rig passed in, not on the one the fixture inherits, so that cases cannot
        // affect each other.
        std::function<void (ManifestRig&)> craft;
        const char* message;
    };
    const Case cases[] = {
        { "no manifest", [] (ManifestRig& t) { t.payload.getDynamicObject()->removeProperty ("assets"); },
          "The signed engine is missing its asset manifest." },
        { "entry not an object", [] (ManifestRig& t) { t.assets.getDynamicObject()->setProperty ("background", 3); },
          "The signed asset manifest contains an invalid entry." },
        { "key is not the role", [&] (ManifestRig& t) { t.addPng ("background", panel, 1400, 725).getDynamicObject()->setProperty ("role", "background_on"); },
          "The signed asset manifest contains an unsafe reference." },
        { "role not shipped", [&] (ManifestRig& t) { t.addPng ("library_asset", thumbPng, 30, 20); },
          "The signed asset manifest contains an unsafe reference." },
        { "kind", [&] (ManifestRig& t) { t.addPng ("background", panel, 1400, 725).getDynamicObject()->setProperty ("kind", "image/jpeg"); },
          "The signed asset manifest contains an unsafe reference." },
        { "path elsewhere", [&] (ManifestRig& t) { t.addPng ("background", panel, 1400, 725).getDynamicObject()->setProperty ("path", "../../outside.png"); },
          "The signed asset manifest contains an unsafe reference." },
        { "tampered png", [&] (ManifestRig& t)
          {
              t.addPng ("background", panel, 1400, 725);
              // Same name and same dimensions, different pixels: only hashing the file again can
              // tell.
              imagefixtures::write (t.staging.getChildFile ("assets/" + hexOf (panel) + ".png"), imagefixtures::png (1400, 725, juce::Colours::red));
          },
          "A bundled PNG does not match its signed hash." },
        { "missing png", [&] (ManifestRig& t)
          {
              // The entry is complete before its file is removed. A missing file gets the same
              // message as a wrong hash.
              t.addPng ("background", panel, 1400, 725);
              t.staging.getChildFile ("assets/" + hexOf (panel) + ".png").deleteFile();
          },
          "A bundled PNG does not match its signed hash." },
        { "oversized header", [&] (ManifestRig& t)
          {
              // Only the header claims 60000 x 60000; at four bytes a pixel that would decode to
              // 14.4 billion bytes. The hash is taken after the header is changed and the manifest
              // repeats the size, so both of those agree and the limit on dimensions has to refuse
              // it.
              const auto huge = imagefixtures::withPngSize (imagefixtures::png (2, 2), 60000, 60000);
              t.addPng ("engine_thumbnail", huge, 60000, 60000);
          },
          "A bundled PNG has invalid dimensions." },
        { "size differs from manifest", [&] (ManifestRig& t) { t.addPng ("engine_thumbnail", thumbPng, 20, 20); },
          "A bundled PNG has invalid dimensions." },
        { "panel not the canvas", [&] (ManifestRig& t) { t.addPng ("background_off", thumbPng, 30, 20); },
          "A bundled panel does not match its signed canvas." },
        { "knob sheet wrong size", [&] (ManifestRig& t) { t.addPng ("depth_knob", thumbPng, 30, 20); },
          "A bundled asset does not match its signed role." },
        { "thumbnail not square", [&] (ManifestRig& t) { t.addPng ("engine_thumbnail", thumbPng, 30, 20); },
          "A bundled thumbnail must be square." },
        { "unreferenced png", [&] (ManifestRig& t)
          {
              // This entry is valid, so the extra file written next, which no entry names, is the
              // only thing wrong.
              t.addPng ("background", panel, 1400, 725);
              imagefixtures::write (t.staging.getChildFile ("assets/" + hexA + ".png"), thumbPng);
          },
          "The DVN bundle contains unreferenced PNG files." },
    };

    for (const auto& c : cases)
    {
        // Every case uses the same folder, which the constructor empties, and starts with a
        // manifest that holds nothing but the schema.
        ManifestRig fresh (folders.root().getChildFile ("case"));
        c.craft (fresh);
        EXPECT_EQ (fresh.check(), c.message) << c.what;
        fresh.staging.deleteRecursively();
    }
}
