#pragma once

// A small asset pack on disk for tests: PNG files and a manifest written the
// way the pack generator writes them (sizes and digests), with hooks to
// damage either.

#include "Assets/AssetRepository.h"
#include "Util/Digest.h"
#include "Util/PngImage.h"

#include <cstdlib>

#include "TestSupport.h"

namespace testsupport
{
/** A PNG of w x h filled with one colour (frames of a sheet are painted by
    the caller when it needs them). */
inline juce::MemoryBlock makePng (int w, int h, juce::Colour colour = juce::Colours::red)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

class PackFixture
{
public:
    /** A pack folder (created) under parent. */
    explicit PackFixture (const juce::File& folder) : root (folder) { root.createDirectory(); }

    /** Writes a file and lists it in the manifest with its size, digest and,
        for a PNG, its width and height. */
    PackFixture& add (const juce::String& id, const juce::MemoryBlock& bytes, const juce::String& relativePath = {})
    {
        const auto rel = relativePath.isEmpty() ? id : relativePath;
        writeFile (rel, bytes);
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", id);
        entry->setProperty ("relativePath", rel);
        entry->setProperty ("sha256", marivolute::sha256Hex (bytes));
        entry->setProperty ("sizeBytes", (juce::int64) bytes.getSize());
        int w = 0, h = 0;
        if (marivolute::readPngDimensions (bytes.getData(), bytes.getSize(), w, h))
        {
            entry->setProperty ("width", w);
            entry->setProperty ("height", h);
        }
        assets.add (juce::var (entry));
        return *this;
    }

    /** A file that is not in the manifest. */
    PackFixture& addUnlisted (const juce::String& relativePath, const juce::MemoryBlock& bytes)
    {
        writeFile (relativePath, bytes);
        return *this;
    }

    /** A raw manifest entry (for entries the manifest declares oddly). */
    PackFixture& addEntry (const juce::var& entry)
    {
        assets.add (entry);
        return *this;
    }

    juce::File writeManifest (const juce::String& version = assetPackVersionRequired, const juce::var& schema = 1)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("schemaVersion", schema);
        object->setProperty ("packName", "Fixture Pack");
        object->setProperty ("assetPackVersion", version);
        object->setProperty ("assets", assets);
        const auto file = root.getChildFile ("manifest.json");
        file.replaceWithText (juce::JSON::toString (juce::var (object)));
        return file;
    }

    void writeFile (const juce::String& relativePath, const juce::MemoryBlock& bytes) const
    {
        const auto f = root.getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        // (JUCE deletes the file when asked to write zero bytes.)
        if (bytes.isEmpty())
            f.deleteFile(), f.create();
        else
            f.replaceWithData (bytes.getData(), bytes.getSize());
    }

    juce::File root;
    juce::Array<juce::var> assets;
};

/** Sets MARIVOLUTE_ASSET_PACK_DIR for the lifetime of the object. */
class ScopedPackDir
{
public:
    explicit ScopedPackDir (const juce::File& dir)
    {
        if (const char* v = std::getenv ("MARIVOLUTE_ASSET_PACK_DIR"))
        {
            had = true;
            old = v;
        }
        setenv ("MARIVOLUTE_ASSET_PACK_DIR", dir.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPackDir()
    {
        if (had)
            setenv ("MARIVOLUTE_ASSET_PACK_DIR", old.toRawUTF8(), 1);
        else
            unsetenv ("MARIVOLUTE_ASSET_PACK_DIR");
    }

private:
    bool had = false;
    juce::String old;
};

} // namespace testsupport
