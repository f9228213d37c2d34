/*
 * Checks the canonical JSON writer byte for byte: key order, number text, string escapes, refusal
 * of non-finite numbers and independence from the process locale. Number text is tested twice,
 * against a fixed table and against a printf-based reference fed with seeded random values. One
 * nested sample tree serves both the layout test and the locale test, so a change to it also
 * changes the literal text expected in the first. The locale test alters process-wide state and
 * relies on a guard object to put it back.
 */
#include "Exchange/JsonValue.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>

using namespace marivolute;

namespace
{
std::string numberText (double d)
{
    // The formatter appends, so it needs an empty string here. A refusal fails the test but still
    // returns, so the caller's comparison also runs.
    std::string out;
    EXPECT_TRUE (formatJsonNumber (out, d)) << d;
    return out;
}

/** The number rule written out with printf and scanf in the classic locale:
    the shortest "%.*g" (1..16) that reads back exactly, else "%.17g". */
std::string printfOracle (double d)
{
    // Whole numbers up to 2^53 in magnitude print as plain integers, and the cast drops the sign
    // of -0.0, giving "0". Larger ones go through the loop below, where 1e16 becomes "1e+16" at
    // one digit.
    if (std::trunc (d) == d && std::abs (d) <= 9007199254740992.0)
    {
        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "%lld", (long long) d);
        return buffer;
    }

    char buffer[64];
    // Precision rises from 1, so the first text that reads back exactly is the shortest: 0.1 stops
    // at p = 1, while 1.0 / 3.0 needs p = 16.
    for (int p = 1; p <= 16; ++p)
    {
        std::snprintf (buffer, sizeof (buffer), "%.*g", p, d);
        double back = 0.0;
        if (std::sscanf (buffer, "%lf", &back) == 1 && back == d)
            return buffer;
    }
    std::snprintf (buffer, sizeof (buffer), "%.17g", d);
    return buffer;
}

/** A tree with every kind of value, nested. */
JsonObject sampleTree()
{
    JsonObject root;
    // Keys go in out of order here and in the inner object ("z" before "A"), so sorted output
    // cannot come from insertion order.
    root["version"] = 1;
    root["rate"] = 0.65f;
    root["name"] = "Lush \"Chorus\"\t\xc3\xa9";
    root["flags"] = JsonArray { true, false, nullptr, 1e21, -0.0, 100.5 };
    JsonObject inner;
    inner["z"] = 1.0 / 3.0;
    inner["A"] = JsonObject {};
    inner["m"] = JsonArray {};
    root["inner"] = std::move (inner);
    return root;
}

/** Sets a comma-decimal locale for C and C++ for its lifetime, if the
    machine has one. */
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        // A null name only queries. The result is copied because a later setlocale call may
        // overwrite the storage it points to.
        oldC = std::setlocale (LC_ALL, nullptr);
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" })
        {
            // Success already switches the C locale, so a candidate rejected further down stays in
            // force until the next one succeeds or the restore after the loop runs.
            if (std::setlocale (LC_ALL, name) == nullptr)
                continue;
            if (std::strcmp (std::localeconv()->decimal_point, ",") != 0)
                continue;
            try
            {
                // The C++ library may not know a name that the C library accepts; the constructor
                // then throws and the next name is tried.
                oldCpp = std::locale::global (std::locale (name));
            }
            catch (const std::exception&)
            {
                continue;
            }
            active = true;
            return;
        }
        std::setlocale (LC_ALL, oldC.c_str());
    }

    ~ScopedCommaLocale()
    {
        // The C++ locale goes back first because locale::global also sets the C locale when the
        // locale has a name. The setlocale call below then has the last word.
        if (active)
            std::locale::global (oldCpp);
        std::setlocale (LC_ALL, oldC.c_str());
    }

    bool active = false;

private:
    std::string oldC;
    std::locale oldCpp;
};
} // namespace

//==============================================================================
TEST (CanonicalJson, MembersAreOrderedByKeyBytesWithoutWhitespace)
{
    EXPECT_EQ (toCanonicalJson ({}), "{}");

    JsonObject o;
    o["b"] = 1;
    o["a"] = JsonArray {};
    EXPECT_EQ (toCanonicalJson (o), R"({"a":[],"b":1})");

    JsonObject keys;
    // The keys must sort as unsigned bytes: B is 0x42, _ is 0x5f, a is 0x61, ~ is 0x7e and the
    // two-byte key starts with 0xc3. With signed bytes that last key would come first. "a"
    // precedes "ab" because a prefix sorts before the longer key.
    for (const char* k : { "a", "B", "ab", "_", "\xc3\xa9", "~" })
        keys[k] = 0;
    EXPECT_EQ (toCanonicalJson (keys), "{\"B\":0,\"_\":0,\"a\":0,\"ab\":0,\"~\":0,\"\xc3\xa9\":0}");

    EXPECT_EQ (toCanonicalJson (sampleTree()),
               "{\"flags\":[true,false,null,1e+21,0,100.5],\"inner\":{\"A\":{},\"m\":[],\"z\":0.3333333333333333},"
               "\"name\":\"Lush \\\"Chorus\\\"\\t\xc3\xa9\",\"rate\":0.6499999761581421,\"version\":1}");
}

TEST (CanonicalJson, NumberForms)
{
    struct Case { double value; const char* text; };
    // 2^53 is the last value on the integer path. 12345678901234568 lies beyond it and needs 17
    // digits, because 16 digits would read back as 12345678901234570. Widened floats show the
    // digits of the double, so 0.9f does not print as 0.9.
    const Case cases[] = {
        { 1.0, "1" },
        { -0.0, "0" },
        { 0.5, "0.5" },
        { 0.1, "0.1" },
        { 100.5, "100.5" },
        { 1.0 / 3.0, "0.3333333333333333" },
        { 1e-7, "1e-07" },
        { 1e16, "1e+16" },
        { 1e21, "1e+21" },
        { -2.5e-300, "-2.5e-300" },
        { 9007199254740992.0, "9007199254740992" },
        { -9007199254740992.0, "-9007199254740992" },
        { 9007199254740994.0, "9007199254740994" },
        { -9007199254740994.0, "-9007199254740994" },
        { 12345678901234568.0, "12345678901234568" },
        { (double) 0.9f, "0.8999999761581421" },
        { (double) 0.65f, "0.6499999761581421" },
        { (double) 1.5f, "1.5" },
        { std::numeric_limits<double>::max(), "1.7976931348623157e+308" }, // 16 digits overflow on reading back
        { std::numeric_limits<double>::denorm_min(), "5e-324" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (numberText (c.value), c.text) << "value " << c.value;

    // The 64-bit integer alternative covers its whole range.
    EXPECT_EQ (toCanonicalJson ({ { "a", (int64_t) std::numeric_limits<int64_t>::min() },
                                  { "b", (int64_t) std::numeric_limits<int64_t>::max() },
                                  { "c", -7 } }),
               R"({"a":-9223372036854775808,"b":9223372036854775807,"c":-7})");
}

TEST (CanonicalJson, NumbersMatchThePrintfRuleAndReadBackExactly)
{
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 rng (20261214);
    std::uniform_real_distribution<float> floats (-20000.0f, 20000.0f);

    for (int i = 0; i < 20000; ++i)
    {
        // Half arbitrary bit patterns (all magnitudes), half widened floats
        // as tuning values are.
        double d;
        if (i % 2 == 0)
        {
            const uint64_t bits = rng();
            std::memcpy (&d, &bits, sizeof (d));
            // Patterns with all exponent bits set are infinities or NaNs, which the formatter
            // refuses; another test covers them.
            if (! std::isfinite (d))
                continue;
        }
        else
        {
            d = (double) floats (rng);
        }

        const auto text = numberText (d);
        ASSERT_EQ (text, printfOracle (d)) << "bits of " << d;
        EXPECT_EQ (std::strtod (text.c_str(), nullptr), d) << text;
    }
}

TEST (CanonicalJson, NonFiniteNumberAnywhereEmptiesTheWholeText)
{
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() })
    {
        // Text already in the string shows that a refusal leaves earlier output alone.
        std::string out = "x";
        EXPECT_FALSE (formatJsonNumber (out, bad));
        EXPECT_EQ (out, "x") << "nothing appended";

        JsonObject top;
        top["a"] = bad;
        EXPECT_EQ (toCanonicalJson (top), "");

        // Last element of an array deep inside an object.
        JsonObject deep;
        deep["a"] = "first";
        // The bad value comes last, so the writer has already passed good members and elements
        // when it fails. An empty result cannot be mistaken for an empty object, which gives "{}".
        deep["b"]["c"] = JsonArray { 1, 2.5, bad };
        deep["z"] = 1;
        EXPECT_EQ (toCanonicalJson (deep), "");

        std::string partial;
        EXPECT_FALSE (writeJsonValue (partial, JsonValue (deep)));
    }
}

TEST (CanonicalJson, StringEscapes)
{
    struct Case { std::string in; const char* out; };
    // Inputs holding a zero byte need an explicit length, since a plain literal would end there.
    // 0x1f is the last control byte escaped by number; 0x7f and the slash pass unchanged.
    const Case cases[] = {
        { "plain", "\"plain\"" },
        { "\t", "\"\\t\"" },
        { "\b\f\n\r", "\"\\b\\f\\n\\r\"" },
        { std::string ("\x01", 1), "\"\\u0001\"" },
        { std::string ("\x1b", 1), "\"\\u001b\"" },
        { std::string ("\x1f", 1), "\"\\u001f\"" },
        { std::string ("a\0b", 3), "\"a\\u0000b\"" },
        { "\"", "\"\\\"\"" },
        { "\\", "\"\\\\\"" },
        { "/\x7f", "\"/\x7f\"" },
        { "\xc3\xa9", "\"\xc3\xa9\"" },
        { "\xff\xfe", "\"\xff\xfe\"" }, // not UTF-8: bytes pass as they are
    };

    for (const auto& c : cases)
    {
        std::string out;
        writeJsonString (out, c.in);
        EXPECT_EQ (out, c.out);
    }
}

TEST (CanonicalJson, ValuesOwnTheirChildrenAndAssignmentReplaces)
{
    JsonValue v;
    EXPECT_TRUE (v.isNull());

    auto& member = v["key"];
    EXPECT_TRUE (member.isNull()) << "a missing key is inserted as null";
    ASSERT_NE (v.asObject(), nullptr);
    EXPECT_EQ (v.asObject()->size(), 1u);

    v["key"] = JsonArray { 1, 2 };
    v["key"] = "text";
    ASSERT_NE (v["key"].asString(), nullptr);
    EXPECT_EQ (*v["key"].asString(), "text") << "writing a member twice keeps the last value";

    JsonValue copy = v;
    // Both writes go to the copy, one replacing a member and one adding one; neither may show up
    // in v.
    copy["key"] = 3;
    copy["other"].append (true);
    EXPECT_EQ (*v["key"].asString(), "text") << "a copy is a deep copy";
    EXPECT_EQ (v.asObject()->count ("other"), 0u);

    EXPECT_EQ (JsonValue ((int) -5).kind(), JsonValue::Kind::integer);
    EXPECT_EQ (JsonValue (2.0f).kind(), JsonValue::Kind::number);
    EXPECT_EQ (*JsonValue (0.65f).asNumber(), (double) 0.65f);
}

TEST (CanonicalJson, CommaDecimalLocaleChangesNoByte)
{
    // Taken before the locale changes, so it is the reference for the text written under the comma
    // locale.
    const auto expected = toCanonicalJson (sampleTree());

    ScopedCommaLocale locale;
    if (! locale.active)
        GTEST_SKIP() << "no comma-decimal locale on this machine (tools/setup.sh generates de_DE.UTF-8)";

    // The locale is really in force for printf...
    char printed[16];
    std::snprintf (printed, sizeof (printed), "%.1f", 0.5);
    ASSERT_STREQ (printed, "0,5");

    // ...and not for the writer.
    EXPECT_EQ (toCanonicalJson (sampleTree()), expected);
    EXPECT_EQ (numberText (1e-7), "1e-07");
    EXPECT_EQ (numberText ((double) 0.65f), "0.6499999761581421");
}
