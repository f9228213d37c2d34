#pragma once

#include "ImageFixtures.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/** Pictures as a careless download or a failing disk leaves them: JPEGs cut
    short or with one flipped bit in the segments decoders trust, GIFs with a
    damaged byte, and tiny files declaring huge frames. Every entry point that
    decodes user art must refuse each of them without ending the process. */
namespace damagedpictures
{
struct Case
{
    std::string name;
    juce::MemoryBlock bytes;
};

/** A 64 x 64 ramp, under a kilobyte baseline: small enough that every byte is
    near a structure the decoder trusts. */
inline juce::MemoryBlock smallJpeg (bool progressive = false)
{
    return imagefixtures::libjpeg (64, 64, { progressive, false, true, 75 });
}

inline juce::MemoryBlock cutAt (const juce::MemoryBlock& bytes, size_t n)
{
    return { bytes.getData(), juce::jmin (n, bytes.getSize()) };
}

/** Offset of the first marker 0xff m, or 0 when absent. */
inline size_t markerAt (const juce::MemoryBlock& bytes, juce::uint8 m)
{
    const auto* p = static_cast<const juce::uint8*> (bytes.getData());
    for (size_t i = 0; i + 1 < bytes.getSize(); ++i)
        if (p[i] == 0xff && p[i + 1] == m)
            return i;
    return 0;
}

inline juce::MemoryBlock withByte (juce::MemoryBlock bytes, size_t at, juce::uint8 xorMask)
{
    if (at < bytes.getSize())
        static_cast<juce::uint8*> (bytes.getData())[at] ^= xorMask;
    return bytes;
}

/** A small progressive JPEG whose frame header says 8192 x 8192: under a
    kilobyte, yet a decoder that trusts it keeps hundreds of megabytes of
    coefficients and walks them for every scan. */
inline juce::MemoryBlock tinyProgressiveDeclaring8192()
{
    return imagefixtures::withJpegSize (imagefixtures::libjpeg (64, 64, { true, false, false, 50 }), 8192, 8192);
}

/** A GIF with one damaged byte in its picture data (an LZW code size no
    decoder should accept), stored under a PNG name by the tests. */
inline juce::MemoryBlock damagedGif()
{
    auto gif = imagefixtures::gif1x1();
    const auto* p = static_cast<const juce::uint8*> (gif.getData());
    for (size_t i = 0; i + 10 < gif.getSize(); ++i)
        if (p[i] == ',')
            return withByte (gif, i + 10, 0x0c); // code size 2 becomes 14
    return gif;
}

inline std::vector<Case> cases()
{
    std::vector<Case> all;
    const auto jpeg = smallJpeg();
    const auto progressive = smallJpeg (true);

    for (size_t n : { (size_t) 2, (size_t) 20, (size_t) 100, (size_t) 169, (size_t) 300, (size_t) 614,
                      jpeg.getSize() / 2, jpeg.getSize() - 40, jpeg.getSize() - 2 })
        all.push_back ({ "jpeg cut at " + std::to_string (n), cutAt (jpeg, n) });
    for (size_t n : { (size_t) 400, progressive.getSize() / 2, progressive.getSize() - 2 })
        all.push_back ({ "progressive jpeg cut at " + std::to_string (n), cutAt (progressive, n) });

    const auto app0 = markerAt (jpeg, 0xe0), sof = markerAt (jpeg, 0xc0), dht = markerAt (jpeg, 0xc4), sos = markerAt (jpeg, 0xda);
    const struct { const char* what; size_t at; juce::uint8 mask; } flips[] = {
        { "APP0 length high bit", app0 + 2, 0x80 }, { "APP0 length low bit", app0 + 3, 0x01 },
        { "APP0 length bit 4", app0 + 3, 0x10 }, { "SOF precision", sof + 4, 0x04 },
        { "SOF component count", sof + 9, 0x04 }, { "SOF sampling factors", sof + 11, 0x40 },
        { "SOF quant table", sof + 12, 0x02 }, { "DHT class", dht + 4, 0x20 },
        { "DHT code counts", dht + 5, 0x08 }, { "DHT length", dht + 3, 0x40 },
        { "SOS component count", sos + 4, 0x02 }, { "SOS table selectors", sos + 6, 0x30 },
        { "SOS spectral end", sos + 10, 0x40 },
    };
    for (const auto& f : flips)
        all.push_back ({ std::string ("jpeg with a flipped bit: ") + f.what, withByte (jpeg, f.at, f.mask) });

    all.push_back ({ "gif with a damaged byte", damagedGif() });
    all.push_back ({ "gif intact", imagefixtures::gif1x1() });
    all.push_back ({ "progressive jpeg declaring 8192 x 8192", tinyProgressiveDeclaring8192() });
    return all;
}

/** Runs body in a child process: a crash, an abort or a hang ending in a
    signal fails the calling test with the case's name instead of ending the
    test run. body returns what went wrong, empty when all was as expected. */
inline void expectSurvives (const std::string& name, const std::function<std::string()>& body)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            const auto problem = body();
            if (! problem.empty())
                std::fprintf (stderr, "%s\n", problem.c_str());
            std::fflush (stderr);
            std::_Exit (problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "")
        << name;
}
} // namespace damagedpictures
