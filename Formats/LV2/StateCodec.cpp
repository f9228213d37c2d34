/*
 * Screens what a host hands back as saved state. One function checks the framing and root element
 * of a binary state in place, without copying it; the other turns the earlier text form back into
 * bytes. They share only the size limit: the decoder does not look at what the decoded bytes mean,
 * so its result has not passed the other check.
 */
#include "StateCodec.h"

#include <array>
#include <cstring>
#include <string_view>

namespace marivolute::lv2
{
namespace
{
// A character's position is its value: '.' is 0, 'A' 1, 'a' 27, '0' 53 and '+' 63. Reordering it
// would change what already stored texts decode to.
constexpr char storedTextAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

/** Each byte's six-bit value in the alphabet, or -1. */
constexpr std::array<int8_t, 256> makeValueTable() noexcept
{
    std::array<int8_t, 256> table {};
    for (auto& v : table)
        v = -1;
    // Stops before the array's terminating zero, so a zero byte keeps -1 and counts as foreign.
    for (int i = 0; i < 64; ++i)
        table[(uint8_t) storedTextAlphabet[i]] = (int8_t) i;
    return table;
}
constexpr auto valueOf = makeValueTable();

/** The most decimal digits a count within the limit has. */
constexpr size_t maxCountDigits = 7;
static_assert (maxStateBytes < 10000000, "the count's digit limit must hold the state limit");
} // namespace

bool isProcessorState (const void* data, size_t size) noexcept
{
    constexpr size_t header = 8;
    if (data == nullptr || size <= header || size > maxStateBytes)
        return false;
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return false;
    // Built byte by byte, lowest first, so the result depends on neither the machine's byte order
    // nor alignment: 0, 1, 0, 0 gives 256.
    const uint32_t length = (uint32_t) bytes[4] | (uint32_t) bytes[5] << 8 | (uint32_t) bytes[6] << 16 | (uint32_t) bytes[7] << 24;
    // The size test above keeps this subtraction from wrapping. Bytes after the text are allowed.
    if (length == 0 || length > size - header)
        return false;

    // The text's first element is the processor's: after the declaration
    // (if any) and white space, "<Marivolute" and then a space, "/" or ">".
    const std::string_view text (reinterpret_cast<const char*> (bytes + header), length);
    size_t at = 0;
    const auto skipSpace = [&] { while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at; };
    skipSpace();
    if (text.compare (at, 5, "<?xml") == 0)
    {
        const auto end = text.find ("?>", at);
        if (end == std::string_view::npos || end > 512)
            return false;
        at = end + 2;
        skipSpace();
    }
    constexpr std::string_view root = "<Marivolute";
    // Position at never passes the end of the text, which compare would answer with an exception.
    // The second test leaves at least one character after the name to read below.
    if (text.compare (at, root.size(), root) != 0 || at + root.size() >= text.size())
        return false;
    const char after = text[at + root.size()];
    return after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\r' || after == '\n';
}

std::optional<std::vector<char>> decodeStoredStateText (const char* text, size_t size)
{
    if (text == nullptr)
        return std::nullopt;
    // The text ends at its terminating zero, if the host kept one.
    const auto* end = static_cast<const char*> (std::memchr (text, 0, size));
    const size_t length = end != nullptr ? (size_t) (end - text) : size;

    size_t count = 0, at = 0;
    for (; at < length && text[at] != '.'; ++at)
    {
        // Seven digits at most keep count below 10000000, so it cannot overflow before the limit
        // is tested.
        if (at == maxCountDigits || text[at] < '0' || text[at] > '9')
            return std::nullopt;
        count = count * 10 + (size_t) (text[at] - '0');
    }
    if (at == 0 || at == length || count == 0 || count > maxStateBytes)
        return std::nullopt;

    const char* chars = text + at + 1;
    const size_t numChars = length - at - 1;
    // Rounded up to whole characters: 1 byte needs 2, and 3 bytes need exactly 4.
    const size_t needed = (count * 8 + 5) / 6;
    if (numChars < needed)
        return std::nullopt;
    for (size_t i = 0; i < numChars; ++i)
        if (valueOf[(uint8_t) chars[i]] < 0)
            return std::nullopt;

    std::vector<char> bytes (count, 0);
    for (size_t i = 0; i < needed; ++i)
    {
        const auto value = (unsigned) valueOf[(uint8_t) chars[i]];
        const size_t bit = i * 6;
        // Bits past the last byte are padding and are dropped: with a count of 1, the second
        // character covers bits 6 to 11 and only 6 and 7 are kept.
        for (unsigned b = 0; b < 6; ++b)
            if ((value >> b & 1u) != 0 && (bit + b) / 8 < count)
                bytes[(bit + b) / 8] = (char) (bytes[(bit + b) / 8] | (1 << ((bit + b) % 8)));
    }
    return bytes;
}
} // namespace marivolute::lv2
