/*
 * Checks the two gates that stored bytes pass before they count as a processor state.
 * decodeStoredStateText turns the text form, a decimal byte count, a point and six bits to a
 * character, back into bytes, or returns an empty optional. isProcessorState looks at the binary
 * form: magic, length field and the name of the XML root. The helpers build well-formed input for
 * each, and the refusal tests mostly damage one property at a time, so a failing case points at
 * the check concerned.
 */
#include "Formats/LV2/StateCodec.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <string>

using marivolute::lv2::decodeStoredStateText;
using marivolute::lv2::isProcessorState;
using marivolute::lv2::maxStateBytes;

namespace
{
/** The stored text of bytes, as the first LV2 bundles wrote it (JUCE's own encoder). */
std::string storedTextOf (const std::string& bytes, bool withTerminator)
{
    const juce::MemoryBlock block (bytes.data(), bytes.size());
    auto text = block.toBase64Encoding().toStdString();
    // The terminator becomes part of the string's size, so the decoder sees it as one more byte of
    // input.
    if (withTerminator)
        text.push_back ('\0');
    return text;
}

// Builds the binary form: four bytes of magic, a four-byte length in the machine's byte order, the
// XML and a terminating zero. The length counts that zero, so "<Marivolute/>" with its 13
// characters gets 14, and the whole is 22 bytes.
std::string processorStateOf (const std::string& xml)
{
    std::string out = "VC2!";
    const auto length = (uint32_t) xml.size() + 1;
    out.append (reinterpret_cast<const char*> (&length), 4);
    return out + xml + std::string (1, '\0');
}
} // namespace

TEST (Lv2StateCodec, StoredTextsDecodeToTheBytesTheyWereMadeFrom)
{
    // The fixed seed gives the same bytes on every run, so a failing size can be reproduced.
    juce::Random random (85);
    // The small sizes cover each way the bits can fill the last character: 1 byte needs 2
    // characters with bits to spare, while 3 bytes fill exactly 4.
    for (const size_t size : { (size_t) 1, (size_t) 2, (size_t) 3, (size_t) 4, (size_t) 5, (size_t) 6, (size_t) 7, (size_t) 64,
                               (size_t) 1001, (size_t) 4097 })
    {
        std::string bytes (size, '\0');
        for (auto& b : bytes)
            b = (char) random.nextInt (256);
        for (const bool terminator : { false, true })
        {
            const auto text = storedTextOf (bytes, terminator);
            const auto decoded = decodeStoredStateText (text.data(), text.size());
            ASSERT_TRUE (decoded.has_value()) << size;
            EXPECT_EQ (std::string (decoded->begin(), decoded->end()), bytes) << size;
        }
    }
}

TEST (Lv2StateCodec, DamagedAndHostileTextsAreRefusedBeforeAnythingIsAllocated)
{
    // The letters suffice for the count, 8 bits a byte at 6 bits a character and one more for the
    // remainder, so the text cannot be refused as too short.
    const std::string overLimit = std::to_string (maxStateBytes + 1) + "." + std::string ((maxStateBytes + 1) * 8 / 6 + 1, 'A');
    // For "5.AAA", five bytes need 40 bits and three characters carry 18. In "1.AAAA=" the single
    // byte is complete after two characters, yet the bad one behind them must still be noticed.
    const std::pair<const char*, std::string> cases[] = {
        { "a negative count", "-1.AAAA" },
        { "a count far beyond the text", "2147483647.AAAA" },
        { "a count of eleven digits", "99999999999.AAAA" },
        { "a count beyond the limit, text and all", overLimit },
        { "a count of zero", "0.AAAA" },
        { "no count", ".AAAA" },
        { "no point", "1234" },
        { "a text too short for its count", "5.AAA" },
        { "a character outside the alphabet", "3.AA!A" },
        { "a character outside the alphabet after the count's share", "1.AAAA=" },
        { "a point only", "." },
        { "nothing", "" },
        { "a count with a sign", "+3.AAAA" },
        { "a count with spaces", " 3.AAAA" },
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE (decodeStoredStateText (text.data(), text.size()).has_value()) << what;
    EXPECT_FALSE (decodeStoredStateText (nullptr, 10).has_value());
    // The text ends at its terminator: what follows is not read.
    const std::string terminated ("3.AA\0AAAA", 9);
    // Three bytes need four characters and only two stand before the zero; a decoder that skipped
    // the zero would find six and accept the text.
    EXPECT_FALSE (decodeStoredStateText (terminated.data(), terminated.size()).has_value());
}

TEST (Lv2StateCodec, OnlyTheProcessorsOwnStatesPassTheFirstLook)
{
    const auto good = processorStateOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Marivolute currentProgram=\"0\"><PARAM id=\"rate\" value=\"1\"/></Marivolute>");
    EXPECT_TRUE (isProcessorState (good.data(), good.size()));
    const auto bare = processorStateOf ("<Marivolute/>");
    EXPECT_TRUE (isProcessorState (bare.data(), bare.size()));

    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    auto longLength = good;
    // Byte 5 belongs to the length field, which spans bytes 4 to 7. Setting it makes the length at
    // least 0x7f00, or 32512, far more than the bytes that follow.
    longLength[5] = 0x7f;
    auto zeroLength = good;
    std::fill (zeroLength.begin() + 4, zeroLength.begin() + 8, '\0');
    const std::pair<const char*, std::string> refused[] = {
        { "a state of another plug-in", processorStateOf ("<OTHERPLUGIN gain=\"1\"/>") },
        { "a longer root name", processorStateOf ("<MarivoluteX/>") },
        { "a declaration without an end", processorStateOf ("<?xml version=\"1.0\" <Marivolute/>") },
        { "text with no element", processorStateOf ("Marivolute") },
        { "another magic", wrongMagic },
        { "a length beyond the bytes", longLength },
        { "a length of zero", zeroLength },
        { "a header only", good.substr (0, 8) },
        { "JSON", std::string ("{\"rate\": 1}") },
        { "nothing", std::string() },
    };
    for (const auto& [what, bytes] : refused)
        EXPECT_FALSE (isProcessorState (bytes.data(), bytes.size())) << what;

    std::string huge = processorStateOf ("<Marivolute/>");
    // The magic, the length of 14 and the root stay as in the accepted bare state; the padding
    // takes the total one byte past the limit.
    huge.resize (maxStateBytes + 1, ' ');
    EXPECT_FALSE (isProcessorState (huge.data(), huge.size())) << "a state beyond the limit";
}
