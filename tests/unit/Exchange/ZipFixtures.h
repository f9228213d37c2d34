/*
 * Builds ZIP archives in memory whose headers may disagree with their data. zip() passes over the
 * entries once, writing local headers and data to one stream and gathering the central directory
 * in another, which it appends before the end record. Names go in unchecked, and duplicates stay
 * separate entries.
 */
#pragma once

#include "ImageFixtures.h"
#include <juce_core/juce_core.h>
#include <vector>

/** A small ZIP writer for hostile archives: any entry name, a declared size
    that may lie, symbolic-link entries, stored or deflated data. */
namespace zipfixtures
{
struct Entry
{
    juce::String name;
    juce::MemoryBlock data;
    juce::int64 declaredSize = -1; // -1: the true size
    bool symlink = false;
    bool deflate = true;
};

inline juce::MemoryBlock zip (const std::vector<Entry>& entries)
{
    juce::MemoryOutputStream out;
    juce::MemoryOutputStream central;

    for (const auto& e : entries)
    {
        juce::MemoryBlock stored;
        if (e.deflate)
        {
            juce::MemoryOutputStream compressed;
            {
                // ZIP's method 8 needs raw deflate, without a zlib header. The inner scope
                // destroys the compressor, which flushes its last bytes before the block is read.
                juce::GZIPCompressorOutputStream z (compressed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
                z.write (e.data.getData(), e.data.getSize());
            }
            stored = compressed.getMemoryBlock();
        }
        else
        {
            stored = e.data;
        }

        // Taken over the uncompressed data, so it stays correct even when the declared size lies.
        const auto crc = imagefixtures::crc32 (static_cast<const juce::uint8*> (e.data.getData()), e.data.getSize());
        const auto declared = (juce::uint32) (e.declaredSize >= 0 ? e.declaredSize : (juce::int64) e.data.getSize());
        const auto nameBytes = e.name.toUTF8();
        // sizeInBytes() counts the terminating null, which a ZIP name must not include.
        const auto nameLen = (short) (nameBytes.sizeInBytes() - 1);
        const auto offset = (int) out.getPosition();

        // Fields shared by the local and central headers, so a false size appears in both.
        auto common = [&] (juce::OutputStream& s)
        {
            s.writeShort (20);
            s.writeShort ((short) 0x0800);
            s.writeShort (e.deflate ? 8 : 0);
            s.writeShort (0);
            // DOS date: day 1, month 1, year 1980 + 44, giving 1 January 2024.
            s.writeShort ((short) (1 + (1 << 5) + (44 << 9)));
            s.writeInt ((int) crc);
            s.writeInt ((int) stored.getSize());
            s.writeInt ((int) declared);
            s.writeShort (nameLen);
            s.writeShort (0);
        };

        out.writeInt (0x04034b50);
        common (out);
        out.write (nameBytes.getAddress(), (size_t) nameLen);
        out.write (stored.getData(), stored.getSize());

        central.writeInt (0x02014b50);
        // The high byte, 3, marks a Unix origin, so readers can take the file mode from the
        // attributes' upper 16 bits.
        central.writeShort ((short) 0x0314);
        common (central);
        central.writeShort (0);
        central.writeShort (0);
        central.writeShort (0);
        // Upper half is the Unix mode: symbolic link 0777 or regular file 0644. A link's data is
        // its target path.
        central.writeInt (e.symlink ? (int) 0xA1FF0000u : (int) 0x81A40000u);
        central.writeInt (offset);
        central.write (nameBytes.getAddress(), (size_t) nameLen);
    }

    const auto centralStart = (int) out.getPosition();
    out.write (central.getData(), central.getDataSize());
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort ((short) entries.size());
    out.writeShort ((short) entries.size());
    out.writeInt ((int) central.getDataSize());
    out.writeInt (centralStart);
    out.writeShort (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock bytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

inline juce::MemoryBlock zeros (size_t n)
{
    juce::MemoryBlock b (n, true);
    return b;
}
} // namespace zipfixtures
