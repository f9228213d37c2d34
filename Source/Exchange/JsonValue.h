#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

/** The JSON value of signed payloads and its canonical writer. A signed
    engine file carries the bytes this writer produces, so the same tree must
    always give the same bytes on every machine and under every locale:
    members in byte order of their keys, no whitespace, fixed number and
    string forms. Everything else in the program uses juce::var. */
namespace marivolute
{
class JsonValue;

/** Elements in the order they were added. */
using JsonArray = std::vector<JsonValue>;
/** Members ordered by the unsigned bytes of their keys ("B" < "_" < "a" < "ab"). */
using JsonObject = std::map<std::string, JsonValue>;

class JsonValue
{
public:
    /** The alternatives, in the order of the variant. */
    enum class Kind : int { null = 0, boolean, integer, number, string, array, object };

    JsonValue() = default;
    JsonValue (std::nullptr_t) {}
    JsonValue (bool b) : value (b) {}
    JsonValue (int i) : value ((int64_t) i) {}
    JsonValue (int64_t i) : value (i) {}
    JsonValue (double d) : value (d) {}
    /** Floats widen exactly: 0.65f is held as 0.64999997615814209. */
    JsonValue (float f) : value ((double) f) {}
    JsonValue (std::string s) : value (std::move (s)) {}
    JsonValue (const char* s) : value (std::string (s != nullptr ? s : "")) {}
    JsonValue (JsonArray a) : value (std::move (a)) {}
    JsonValue (JsonObject o) : value (std::move (o)) {}

    Kind kind() const noexcept { return (Kind) value.index(); }
    bool isNull() const noexcept { return kind() == Kind::null; }

    /** The held alternative, or nullptr when the value holds another one. */
    const bool* asBool() const noexcept { return std::get_if<bool> (&value); }
    const int64_t* asInteger() const noexcept { return std::get_if<int64_t> (&value); }
    const double* asNumber() const noexcept { return std::get_if<double> (&value); }
    const std::string* asString() const noexcept { return std::get_if<std::string> (&value); }
    const JsonArray* asArray() const noexcept { return std::get_if<JsonArray> (&value); }
    const JsonObject* asObject() const noexcept { return std::get_if<JsonObject> (&value); }
    JsonArray* asArray() noexcept { return std::get_if<JsonArray> (&value); }
    JsonObject* asObject() noexcept { return std::get_if<JsonObject> (&value); }

    /** The member under key, inserted as null when absent. A value that is
        not an object becomes an empty object first. */
    JsonValue& operator[] (std::string key);

    /** Adds one element at the end. A value that is not an array becomes an
        empty array first. */
    void append (JsonValue element);

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, JsonArray, JsonObject> value;
};

/** The canonical text of an object, or "" when any number in the tree is
    not finite (never a partial text). */
std::string toCanonicalJson (const JsonObject& object);

/** Appends the canonical text of a value; false (with out possibly holding
    part of it) when a number in it is not finite. */
bool writeJsonValue (std::string& out, const JsonValue& value);

/** Appends a double: integral values within +-2^53 as integers, others in
    the shortest "%.*g" form (precision 1..17) that reads back to the same
    double, always with '.' and never depending on the C or C++ locale.
    Appends nothing and returns false for infinities and NaN. */
bool formatJsonNumber (std::string& out, double value);

/** Appends a string quoted, with \b \t \n \f \r \" \\ and \u00xx for the
    other control bytes; every other byte as it is. */
void writeJsonString (std::string& out, const std::string& text);
} // namespace marivolute
