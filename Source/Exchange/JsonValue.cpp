/*
 * Grows JSON trees in place and turns them into canonical text. The walk starts in
 * toCanonicalJson, and writeJsonValue and writeJsonObject call each other down the tree, handing
 * integers, doubles and strings to their own writers. Each writer appends to the one string passed
 * along. A number that is not finite makes every level return false, and toCanonicalJson then
 * drops the partial text, so its callers see a whole text or none.
 */
#include "JsonValue.h"

#include <charconv>
#include <cmath>

namespace marivolute
{
JsonValue& JsonValue::operator[] (std::string key)
{
    // Whatever else was held is discarded here: indexing a value that holds 5 loses the 5.
    if (! std::holds_alternative<JsonObject> (value))
        value = JsonObject {};
    return std::get<JsonObject> (value)[std::move (key)];
}

void JsonValue::append (JsonValue element)
{
    if (! std::holds_alternative<JsonArray> (value))
        value = JsonArray {};
    // Growing the vector can move its elements, so a reference to an earlier element must not be
    // kept across this call.
    std::get<JsonArray> (value).push_back (std::move (element));
}

namespace
{
void writeInteger (std::string& out, int64_t n)
{
    // The longest int64_t text, "-9223372036854775808", has 20 characters, so the conversion
    // cannot run out of room and its error code needs no check.
    char buffer[24];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), n);
    out.append (buffer, result.ptr);
}
} // namespace

bool formatJsonNumber (std::string& out, double value)
{
    if (! std::isfinite (value))
        return false;

    constexpr double maxExactInteger = 9007199254740992.0; // 2^53

    // The range test also keeps the cast to int64_t defined. 3.0 is written "3", while 1e16 lies
    // outside the range and becomes "1e+16" in the loop below.
    if (std::trunc (value) == value && value >= -maxExactInteger && value <= maxExactInteger)
    {
        // -0.0 converts to 0, so it is written "0".
        writeInteger (out, (int64_t) value);
        return true;
    }

    // std::to_chars with a precision is specified as printf's "%.*g" in the
    // classic locale, and std::from_chars as strtod in the classic locale:
    // a host that sets a comma-decimal locale changes neither.
    char buffer[64];

    // Tries the fewest digits first. 0.25 gives "0.2" at precision 1, which reads back as another
    // double, then "0.25" at precision 2, which matches.
    for (int precision = 1; precision <= 16; ++precision)
    {
        const auto written = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                            std::chars_format::general, precision);
        double readBack = 0.0;
        const auto read = std::from_chars (buffer, written.ptr, readBack);

        if (read.ec == std::errc() && read.ptr == written.ptr && readBack == value)
        {
            out.append (buffer, written.ptr);
            return true;
        }
    }

    // 17 significant digits identify every finite double, so this last form needs no reading back.
    const auto written = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 17);
    out.append (buffer, written.ptr);
    return true;
}

void writeJsonString (std::string& out, const std::string& text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    out.push_back ('"');

    for (const char ch : text)
    {
        // As a signed char, a UTF-8 byte of 0x80 or more would be negative, pass the test for
        // control bytes below and be escaped.
        const auto byte = (unsigned char) ch;

        switch (byte)
        {
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0a: out += "\\n"; break;
            case 0x0c: out += "\\f"; break;
            case 0x0d: out += "\\r"; break;
            case '"':  out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (byte < 0x20)
                {
                    out += "\\u00";
                    out.push_back (hexDigits[byte >> 4]);
                    out.push_back (hexDigits[byte & 0x0f]);
                }
                else
                {
                    out.push_back (ch);
                }
                break;
        }
    }

    out.push_back ('"');
}

namespace
{
bool writeJsonObject (std::string& out, const JsonObject& object)
{
    out.push_back ('{');
    bool first = true;
    // The map already iterates in key order, so no sorting is needed here.
    for (const auto& [key, member] : object)
    {
        if (! first)
            out.push_back (',');
        first = false;
        writeJsonString (out, key);
        out.push_back (':');
        if (! writeJsonValue (out, member))
            return false;
    }
    out.push_back ('}');
    return true;
}
} // namespace

bool writeJsonValue (std::string& out, const JsonValue& value)
{
    // kind() is the variant's index, so the pointer dereferenced in each case cannot be null.
    // Reordering the variant or the enum alone would break that.
    switch (value.kind())
    {
        case JsonValue::Kind::null:
            out += "null";
            return true;

        case JsonValue::Kind::boolean:
            out += *value.asBool() ? "true" : "false";
            return true;

        case JsonValue::Kind::integer:
            writeInteger (out, *value.asInteger());
            return true;

        case JsonValue::Kind::number:
            return formatJsonNumber (out, *value.asNumber());

        case JsonValue::Kind::string:
            writeJsonString (out, *value.asString());
            return true;

        case JsonValue::Kind::array:
        {
            out.push_back ('[');
            bool first = true;
            for (const auto& element : *value.asArray())
            {
                if (! first)
                    out.push_back (',');
                first = false;
                if (! writeJsonValue (out, element))
                    return false;
            }
            out.push_back (']');
            return true;
        }

        case JsonValue::Kind::object:
            return writeJsonObject (out, *value.asObject());
    }

    // Reached only if the variant holds no alternative, as after an exception during an
    // assignment.
    return false;
}

std::string toCanonicalJson (const JsonObject& object)
{
    std::string text;
    // An empty object gives "{}", so an empty result can only mean failure.
    if (! writeJsonObject (text, object))
        return {};
    return text;
}
} // namespace marivolute
