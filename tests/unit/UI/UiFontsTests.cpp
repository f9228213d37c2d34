/*
 * Checks which typeface and height the font makers hand out. Most tests build a font, take the
 * typeface behind it and compare its address with a member of one of two sets: the one
 * getUiTypefaceSet returns by reference, or the product set that getShared hands out as a shared
 * pointer. Fonts made without an embedded face are recognised by the default sans-serif name
 * instead. The tests also cover height limits, fallbacks between weights, the lifetime of the
 * shared product set, and that the faces come from EmbeddedTypeface.
 */
#include "UI/UiFonts.h"
#include "UI/EmbeddedTypeface.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
// The reference taken here is dropped on return, so the result is good only for comparing
// addresses while the font or a typeface set still holds the face.
juce::Typeface* faceOf (const juce::Font& font)
{
    return font.getTypefacePtr().get();
}

// Compares the name the font asks for, not the face it resolves to, so the answer does not depend
// on the fonts installed on the machine.
bool isDefaultSans (const juce::Font& font)
{
    return font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName();
}

TEST (UiFonts, EveryEmbeddedFaceLoads)
{
    const auto product = ProductTypefaceResources::loadEmbedded();
    for (auto* face : { &product->regular, &product->medium, &product->semiBold, &product->bold,
                        &product->monoRegular, &product->monoSemiBold })
        EXPECT_NE (*face, nullptr);

    const auto& ui = getUiTypefaceSet();
    for (auto* face : { &ui.sansRegular, &ui.sansMedium, &ui.sansSemiBold, &ui.sansBold, &ui.condensedRegular,
                        &ui.condensedMedium, &ui.condensedSemiBold, &ui.condensedBold, &ui.monoRegular,
                        &ui.monoSemiBold })
        EXPECT_NE (*face, nullptr);

    // Distinct faces, not one face under several names.
    EXPECT_NE (ui.sansRegular->getName() + ui.sansRegular->getStyle(),
               ui.condensedSemiBold->getName() + ui.condensedSemiBold->getStyle());
}

TEST (UiFonts, UnknownResourceNamesGiveNoFace)
{
    // Resource names are C++ identifiers, so a file name with a hyphen and a dot finds nothing,
    // and neither does the second name.
    EXPECT_EQ (loadEmbeddedTypeface ("IBMPlexSans-Regular.ttf", "no_such_font_ttf"), nullptr);
    // Null names must give null as well, not a crash in the lookup.
    EXPECT_EQ (loadEmbeddedTypeface (nullptr, nullptr), nullptr);
    // The second name is tried when the first gives nothing.
    EXPECT_NE (loadEmbeddedTypeface ("IBMPlexSans_Regular_ttf", "IBMPlexSansRegular_ttf"), nullptr);
}

TEST (UiFonts, FontMakersReturnTheEmbeddedFaces)
{
    const auto& ui = getUiTypefaceSet();
    // Bold changes the family here: plain text gets the sans face, bold text the condensed
    // semi-bold one that makeUiCondensedBoldFont also returns.
    EXPECT_EQ (faceOf (makeUiFont (14.0f, false)), ui.sansRegular.get());
    EXPECT_EQ (faceOf (makeUiFont (14.0f, true)), ui.condensedSemiBold.get());
    EXPECT_EQ (faceOf (makeUiCondensedFont (14.0f, false)), ui.condensedRegular.get());
    EXPECT_EQ (faceOf (makeUiCondensedBoldFont (14.0f)), ui.condensedSemiBold.get());

    // The role alone decides the height, as makeUiFontForRole takes no size.
    struct RoleCase
    {
        int role;
        juce::Typeface* face;
        float height;
    };
    // A role outside the known range, here -1, gets the same face and height as role 1. Roles 3
    // and 7 are not in this table; the last test checks only that their faces are embedded ones.
    const RoleCase roles[] = {
        { 0, ui.monoRegular.get(), 11.5f },       { 1, ui.sansRegular.get(), 11.5f },
        { 2, ui.condensedSemiBold.get(), 11.5f }, { 4, ui.condensedSemiBold.get(), 14.0f },
        { 5, ui.monoSemiBold.get(), 11.5f },      { 6, ui.condensedSemiBold.get(), 13.2f },
        { 8, ui.condensedSemiBold.get(), 11.5f }, { 9, ui.monoSemiBold.get(), 11.5f },
        { 10, ui.sansRegular.get(), 11.8f },      { 11, ui.sansRegular.get(), 11.5f },
        { -1, ui.sansRegular.get(), 11.5f },
    };
    for (const auto& r : roles)
    {
        const auto font = makeUiFontForRole (r.role);
        EXPECT_EQ (faceOf (font), r.face) << "role " << r.role;
        EXPECT_FLOAT_EQ (font.getHeight(), r.height) << "role " << r.role;
        // A face is never made bold again by flag.
        EXPECT_FALSE (font.isBold()) << "role " << r.role;
    }
}

TEST (UiFonts, HeightsAreClampedPerMaker)
{
    // Held to the end of the test because makeValueTextFont is given the bare pointer.
    const auto product = ProductTypefaceResources::getShared();
    struct HeightCase
    {
        const char* what;
        juce::Font font;
        float expected;
    };
    // The limits belong to the maker, not to the face: the same regular face at 50 gives 36
    // through makeFontFromTypeface but 28 through makeUiFontFromTypeface. Where a maker takes a
    // second size, that is the floor, so 4 with a floor of 10.5 gives 10.5. The bold loading font
    // is also scaled, so 20 comes out as 22.
    const HeightCase cases[] = {
        { "ui font above cap", makeUiFont (40.0f, false), 28.0f },
        { "ui font below floor", makeUiFont (6.0f, true), 11.5f },
        { "condensed", makeUiCondensedFont (20.0f, false), 20.0f },
        { "condensed bold floor", makeUiCondensedBoldFont (12.0f), 13.0f },
        { "product cap", makeFontFromTypeface (product->regular, 50.0f, 10.5f, false), 36.0f },
        { "product floor", makeFontFromTypeface (product->regular, 4.0f, 10.5f, false), 10.5f },
        { "ui from typeface cap", makeUiFontFromTypeface (product->regular, 50.0f, 11.5f, false), 28.0f },
        { "product font weight", product->getFont (2, 14.0f, 10.5f), 14.0f },
        { "mono floor", product->getMonoFont (0, 9.0f, 10.5f), 10.5f },
        { "loading raised", makeLoadingScreenFont (10.0f, false, false), 11.5f },
        { "loading scaled", makeLoadingScreenFont (20.0f, true, false), 22.0f },
        { "value text system floor", makeValueTextFont (product.get(), 8.0f, "SYSTEM", false), 10.5f },
        { "value text system cap", makeValueTextFont (product.get(), 80.0f, "system", true), 36.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.expected) << c.what;
}

TEST (UiFonts, WithoutAFaceTheDefaultSansSerifCarriesTheBoldFlag)
{
    // With a null face the height still has to be valid and the bold flag is the sole carrier of
    // weight, so each maker is tried with one value of it.
    const auto plain = makeFontFromTypeface (nullptr, 14.0f, 10.5f, false);
    const auto bold = makeUiFontFromTypeface (nullptr, 14.0f, 11.5f, true);
    EXPECT_TRUE (isDefaultSans (plain));
    EXPECT_FALSE (plain.isBold());
    EXPECT_TRUE (isDefaultSans (bold));
    EXPECT_TRUE (bold.isBold());

    // With a face the flag is ignored.
    const auto product = ProductTypefaceResources::getShared();
    // The semi-bold face already has its weight; applying the flag too would embolden it twice.
    const auto faced = makeFontFromTypeface (product->semiBold, 14.0f, 10.5f, true);
    EXPECT_EQ (faceOf (faced), product->semiBold.get());
    EXPECT_TRUE (faced == makeFontFromTypeface (product->semiBold, 14.0f, 10.5f, false));
}

TEST (UiFonts, ProductWeightsFallBackToTheirNeighbour)
{
    const auto embedded = ProductTypefaceResources::getShared();

    // Copying the set copies the pointers to the faces, not the faces. Clearing one in the copy
    // leaves the shared set whole, and results can still be compared with its members.
    ProductTypefaceResources noMedium = *embedded;
    noMedium.medium = nullptr;
    EXPECT_EQ (noMedium.getTypeface (1), embedded->regular);

    ProductTypefaceResources noRegular = *embedded;
    noRegular.regular = nullptr;
    EXPECT_EQ (noRegular.getTypeface (0), embedded->medium);

    ProductTypefaceResources noBolds = *embedded;
    noBolds.semiBold = nullptr;
    EXPECT_EQ (noBolds.getTypeface (2), embedded->bold);
    // The same copy is used again, so the semi-bold face is put back before weight 3 is asked for;
    // otherwise there would be no semi-bold face to fall back to.
    noBolds.bold = nullptr;
    noBolds.semiBold = embedded->semiBold;
    EXPECT_EQ (noBolds.getTypeface (3), embedded->semiBold);

    // Weights run from 0 to 3. Outside that range the result is null, not the nearest weight, and
    // getFont then turns to the default sans-serif at the requested height.
    EXPECT_EQ (embedded->getTypeface (4), nullptr);
    EXPECT_EQ (embedded->getTypeface (-1), nullptr);

    const auto unknownWeight = embedded->getFont (4, 14.0f, 10.5f);
    EXPECT_TRUE (isDefaultSans (unknownWeight));
    EXPECT_FALSE (unknownWeight.isBold());
    EXPECT_FLOAT_EQ (unknownWeight.getHeight(), 14.0f);

    // The mono faces have no fallback between them.
    ProductTypefaceResources noMonoSemiBold = *embedded;
    // The regular mono face is still present, yet weight 2 goes to the default sans-serif with the
    // bold flag set.
    noMonoSemiBold.monoSemiBold = nullptr;
    const auto mono = noMonoSemiBold.getMonoFont (2, 14.0f, 10.5f);
    EXPECT_TRUE (isDefaultSans (mono));
    EXPECT_TRUE (mono.isBold());
}

TEST (UiFonts, ValueTextFontFollowsItsId)
{
    const auto product = ProductTypefaceResources::getShared();
    struct IdCase
    {
        const char* id;
        bool bold;
        juce::Typeface* face;
    };
    // Ids are matched without regard to case or surrounding spaces, so "  DORVAN " and "dorvan"
    // name the same family. Bold selects the semi-bold face of that family.
    const IdCase cases[] = {
        { "  DORVAN ", false, product->regular.get() }, { "dorvan", true, product->semiBold.get() },
        { "technology", false, product->monoRegular.get() }, { "technology", true, product->monoSemiBold.get() },
        { "retroica", false, product->monoRegular.get() },   { "", true, product->monoSemiBold.get() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (faceOf (makeValueTextFont (product.get(), 14.0f, c.id, c.bold)), c.face) << "\"" << c.id << "\"";

    // This id bypasses the product faces even though a set is passed in, so bold has to come from
    // the flag.
    const auto system = makeValueTextFont (product.get(), 14.0f, "System", true);
    EXPECT_TRUE (isDefaultSans (system));
    EXPECT_TRUE (system.isBold());
}

TEST (UiFonts, SharedProductFacesLiveAsLongAsAUserHoldsThem)
{
    auto first = ProductTypefaceResources::getShared();
    auto second = ProductTypefaceResources::getShared();
    EXPECT_EQ (first, second);

    // A weak pointer sees the set go without keeping it alive. The test relies on no other owner
    // in the process: a set kept in a static by another test would stop it from expiring.
    std::weak_ptr<ProductTypefaceResources> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired());
    second.reset();
    // The holder does not own the set: with the last user gone it is freed...
    EXPECT_TRUE (watch.expired());

    // ...and the next request builds a complete new one.
    const auto fresh = ProductTypefaceResources::getShared();
    // Stops the test here on null, since the next lines dereference the pointer.
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (fresh->regular, nullptr);
    EXPECT_NE (fresh->monoSemiBold, nullptr);
}

TEST (UiFonts, LoadingScreenPicksItsThreeFaces)
{
    // All three fonts stay in variables so that their faces exist at the same time; the address of
    // a freed face could be used again and make two different faces look equal.
    const auto thin = makeLoadingScreenFont (20.0f, false, false);
    const auto bold = makeLoadingScreenFont (20.0f, true, false);
    const auto italic = makeLoadingScreenFont (20.0f, true, true);
    EXPECT_NE (faceOf (thin), faceOf (bold));
    EXPECT_NE (faceOf (thin), faceOf (italic));
    EXPECT_NE (faceOf (bold), faceOf (italic));
    EXPECT_FALSE (isDefaultSans (thin));
}
} // namespace

// JUCE's own typeface from memory would build the list of every installed
// font on first use, a long stall of the message thread: every face the
// interface carries is read by ours.
TEST (UiFonts, EveryFaceIsReadWithoutTheInstalledFontList)
{
    // The cast gives null for a typeface of another class, such as one the system supplied.
    const auto isOurs = [] (const juce::Font& font) {
        return dynamic_cast<EmbeddedTypeface*> (font.getTypefacePtr().get()) != nullptr;
    };
    const auto product = ProductTypefaceResources::getShared();
    for (int weight = 0; weight < 4; ++weight)
    {
        // The floor of 1 leaves the height of 12 untouched. All four weights must give an embedded
        // face in the mono family too, which has just two faces.
        EXPECT_TRUE (isOurs (product->getFont (weight, 12.0f, 1.0f))) << weight;
        EXPECT_TRUE (isOurs (product->getMonoFont (weight, 12.0f, 1.0f))) << weight;
    }
    for (int role = 0; role <= 11; ++role)
        EXPECT_TRUE (isOurs (makeUiFontForRole (role))) << role;
    EXPECT_TRUE (isOurs (makeUiCondensedFont (12.0f, false)));
    EXPECT_TRUE (isOurs (makeUiCondensedFont (12.0f, true)));
    for (const bool bold : { false, true })
        for (const bool italic : { false, true })
            EXPECT_TRUE (isOurs (makeLoadingScreenFont (12.0f, bold, italic)));
}
