/*
 * Turns typefaces embedded in the binary into juce::Font objects of limited height, and works out
 * where a tooltip goes. The general UI faces sit in one UiTypefaceSet, published through an atomic
 * pointer by the thread that finishes first; ProductTypefaceResources borrows six of them. A
 * background job may fill the set early, otherwise the first font request loads it on the calling
 * thread. A missing face travels on as a null pointer through the fallback choices and ends as
 * JUCE's default sans-serif font. The loading screen's faces are loaded separately and never touch
 * the set.
 */
#include "UiFonts.h"

#include "EmbeddedTypeface.h"

#include "../Util/ThemePreloadOwner.h"

#include <BinaryData.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <system_error>

namespace marivolute::ui
{
namespace
{
juce::Typeface::Ptr typefaceFromResource (const char* name)
{
    int size = 0;
    const char* data = name != nullptr ? BinaryData::getNamedResource (name, size) : nullptr;

    // An unknown resource name arrives here as null data, so a wrong name gives a null face rather
    // than an error.
    if (data == nullptr || size <= 0)
        return nullptr;

    return EmbeddedTypeface::create (data, (size_t) size);
}

// The result may still be null when both faces are missing; fontFrom() deals with that case.
juce::Typeface::Ptr firstOf (const juce::Typeface::Ptr& preferred, const juce::Typeface::Ptr& fallback)
{
    return preferred != nullptr ? preferred : fallback;
}

// The minimum is tested first and wins even over a smaller maximum, so the two limits need not be
// in order as juce::jlimit demands.
float clampHeight (float height, float minimumHeight, float maximumHeight)
{
    return height < minimumHeight ? minimumHeight : juce::jmin (height, maximumHeight);
}

juce::Font defaultSansSerif (float height, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height,
                       bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height, bool bold)
{
    // A face carries its own weight; making it bold again would smear it.
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);

    // Only this fallback uses the bold flag, so callers pass it along even when they have already
    // picked a bold face.
    return defaultSansSerif (height, bold);
}

struct UiRole
{
    // A role names a style, not one fixed face: makeUiFontForRole() maps each value to a preferred
    // face and, except for mono, a substitute.
    enum Face { sans, condensedBold, mono, monoBold } face;
    float nominalHeight;
};

// The header's and drawer's text roles, by role number.
constexpr UiRole uiRoles[] = {
    { UiRole::mono, 11.5f },          // 0
    { UiRole::sans, 11.4f },          // 1
    { UiRole::condensedBold, 10.6f }, // 2
    { UiRole::condensedBold, 11.4f }, // 3
    { UiRole::condensedBold, 14.0f }, // 4
    { UiRole::monoBold, 11.5f },      // 5
    { UiRole::condensedBold, 13.2f }, // 6
    { UiRole::condensedBold, 11.5f }, // 7
    { UiRole::condensedBold, 10.2f }, // 8
    { UiRole::monoBold, 11.5f },      // 9
    { UiRole::sans, 11.8f },          // 10
};
// Used for role numbers outside the table, negative ones included.
constexpr UiRole otherUiRole { UiRole::sans, 10.6f };
} // namespace

// The two names are alternative spellings of one resource. The second is tried when the first is
// absent and also when its data gives no typeface.
juce::Typeface::Ptr loadEmbeddedTypeface (const char* firstName, const char* secondName)
{
    if (auto face = typefaceFromResource (firstName))
        return face;

    return typefaceFromResource (secondName);
}

//==============================================================================
std::unique_ptr<ProductTypefaceResources> ProductTypefaceResources::loadEmbedded()
{
    // The same six files as the UI set's: their faces are shared rather than
    // read and parsed again for every editor that opens.
    const auto& ui = getUiTypefaceSet();
    // Typeface::Ptr counts references, so these copies share the faces and keep them alive
    // independently of the UI set.
    auto set = std::make_unique<ProductTypefaceResources>();
    set->regular = ui.sansRegular;
    set->medium = ui.sansMedium;
    set->semiBold = ui.sansSemiBold;
    set->bold = ui.sansBold;
    set->monoRegular = ui.monoRegular;
    set->monoSemiBold = ui.monoSemiBold;
    return set;
}

// The static pointer is weak: the set lives as long as some caller holds it, and the next call
// after the last holder has gone builds a new one. That is cheap while the UI set still holds the
// faces.
std::shared_ptr<ProductTypefaceResources> ProductTypefaceResources::getShared()
{
    static juce::SpinLock lock;
    static std::weak_ptr<ProductTypefaceResources> shared;

    // Held across the check and the store, so two threads cannot both find the pointer expired and
    // build separate sets.
    const juce::SpinLock::ScopedLockType sl (lock);

    if (auto live = shared.lock())
        return live;

    std::shared_ptr<ProductTypefaceResources> fresh (loadEmbedded().release());
    shared = fresh;
    return fresh;
}

// Weights run from 0 (regular) to 3 (bold). Each falls back on its neighbour of similar strength,
// so a missing semi-bold becomes bold, never regular. Other weights give null, and getFont() then
// uses the default sans-serif.
juce::Typeface::Ptr ProductTypefaceResources::getTypeface (int weight) const
{
    switch (weight)
    {
        case 0: return firstOf (regular, medium);
        case 1: return firstOf (medium, regular);
        case 2: return firstOf (semiBold, bold);
        case 3: return firstOf (bold, semiBold);
        default: return nullptr;
    }
}

juce::Font ProductTypefaceResources::getFont (int weight, float height, float minimumHeight) const
{
    return makeFontFromTypeface (getTypeface (weight), height, minimumHeight, weight == 2 || weight == 3);
}

juce::Font ProductTypefaceResources::getMonoFont (int weight, float height, float minimumHeight) const
{
    // There are only two mono faces: weights 2 and 3 take the semi-bold, everything else the
    // regular. Neither stands in for the other here; a missing one leads to the default
    // sans-serif.
    const bool strong = weight == 2 || weight == 3;
    return makeFontFromTypeface (strong ? monoSemiBold : monoRegular, height, minimumHeight, strong);
}

//==============================================================================
namespace
{
/** Made once, by whichever thread finishes first. The faces are plain
    constants once made, so the set is handed over without a lock, and
    nobody ever waits for another thread's set. */
std::atomic<UiTypefaceSet*> publishedUiSet { nullptr };

/** Frees the published set when the module's statics go; built before any
    worker can start, so it goes after the worker owner has joined them. */
struct PublishedUiSetRelease
{
    ~PublishedUiSetRelease() { delete publishedUiSet.exchange (nullptr); }
} publishedUiSetRelease;

/** The set made first: made is published unless another thread was first,
    in which case made is dropped and the first one returned. */
const UiTypefaceSet& publishUiSet (std::unique_ptr<UiTypefaceSet> made)
{
    UiTypefaceSet* first = nullptr;
    // On success the atomic takes ownership, hence the release() afterwards. On failure the
    // exchange writes the winner's pointer into first, and made frees the losing set on return.
    // The release half of the ordering lets a thread that loads the pointer with acquire see
    // finished faces.
    if (publishedUiSet.compare_exchange_strong (first, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *first;
}
} // namespace

UiTypefaceSet UiTypefaceSet::loadEmbedded()
{
    UiTypefaceSet set;
    set.sansRegular = loadEmbeddedTypeface ("IBMPlexSansRegular_ttf", "IBMPlexSans_Regular_ttf");
    set.sansMedium = loadEmbeddedTypeface ("IBMPlexSansMedium_ttf", "IBMPlexSans_Medium_ttf");
    set.sansSemiBold = loadEmbeddedTypeface ("IBMPlexSansSemiBold_ttf", "IBMPlexSans_SemiBold_ttf");
    set.sansBold = loadEmbeddedTypeface ("IBMPlexSansBold_ttf", "IBMPlexSans_Bold_ttf");
    set.condensedRegular = loadEmbeddedTypeface ("IBMPlexSansCondensedRegular_ttf", "IBMPlexSansCondensed_Regular_ttf");
    set.condensedMedium = loadEmbeddedTypeface ("IBMPlexSansCondensedMedium_ttf", "IBMPlexSansCondensed_Medium_ttf");
    set.condensedSemiBold = loadEmbeddedTypeface ("IBMPlexSansCondensedSemiBold_ttf", "IBMPlexSansCondensed_SemiBold_ttf");
    set.condensedBold = loadEmbeddedTypeface ("IBMPlexSansCondensedBold_ttf", "IBMPlexSansCondensed_Bold_ttf");
    set.monoRegular = loadEmbeddedTypeface ("JetBrainsMonoRegular_ttf", "JetBrainsMono_Regular_ttf");
    set.monoSemiBold = loadEmbeddedTypeface ("JetBrainsMonoSemiBold_ttf", "JetBrainsMono_SemiBold_ttf");
    return set;
}

const UiTypefaceSet& getUiTypefaceSet()
{
    if (const auto* set = publishedUiSet.load (std::memory_order_acquire))
        return *set;
    // Two threads may both get here and load a full set; publishUiSet() keeps one, and both
    // callers receive a reference to that same one.
    return publishUiSet (std::make_unique<UiTypefaceSet> (UiTypefaceSet::loadEmbedded()));
}

void prepareUiTypefaceSetInBackground()
{
    static std::atomic<bool> started { false };
    // The exchange lets one call through to queue the job. The flag stays set even if starting
    // fails, so later calls do not try again.
    if (publishedUiSet.load (std::memory_order_acquire) != nullptr || started.exchange (true))
        return;
    try
    {
        ThemePreloadOwner::getInstance().startInTurn (std::make_shared<std::atomic<bool>> (false), [] {
            // Checked again because an editor may have loaded the set between queuing and running,
            // which makes the work needless.
            if (publishedUiSet.load (std::memory_order_acquire) == nullptr)
                publishUiSet (std::make_unique<UiTypefaceSet> (UiTypefaceSet::loadEmbedded()));
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the first editor reads the faces itself.
    }
}

//==============================================================================
juce::Font makeFontFromTypeface (juce::Typeface::Ptr typeface, float height, float minimumHeight, bool bold)
{
    // Differs from makeUiFontFromTypeface() only in its upper limit, productFontMaxHeight instead
    // of uiFontMaxHeight.
    return fontFrom (typeface, clampHeight (height, minimumHeight, productFontMaxHeight), bold);
}

juce::Font makeUiFontFromTypeface (juce::Typeface::Ptr typeface, float height, float minimumHeight, bool bold)
{
    return fontFrom (typeface, clampHeight (height, minimumHeight, uiFontMaxHeight), bold);
}

juce::Font makeValueTextFont (const ProductTypefaceResources* typefaces, float height,
                              const juce::String& fontId, bool bold)
{
    // Trimming and lower-casing make " System " match "system".
    const auto id = fontId.trim().toLowerCase();
    const int weight = bold ? 2 : 0;

    // Tested before the null check because this choice needs no typefaces.
    if (id == "system")
        return defaultSansSerif (juce::jlimit (valueTextMinHeight, productFontMaxHeight, height), bold);

    if (typefaces == nullptr)
        return makeFontFromTypeface (nullptr, height, valueTextMinHeight, bold);

    if (id == "dorvan")
        return typefaces->getFont (weight, height, valueTextMinHeight);

    // Every id not matched above ends here, so an unknown id gives the mono face.
    return typefaces->getMonoFont (weight, height, valueTextMinHeight);
}

juce::Font makeUiFont (float height, bool bold)
{
    const auto& set = getUiTypefaceSet();
    // Bold changes the family as well as the weight: it takes the condensed faces, while plain
    // text takes the normal-width sans.
    auto face = bold ? firstOf (set.condensedSemiBold, set.condensedBold)
                     : firstOf (set.sansRegular, set.sansMedium);
    return makeUiFontFromTypeface (face, height, uiFontMinHeight, bold);
}

juce::Font makeUiCondensedFont (float height, bool bold)
{
    const auto& set = getUiTypefaceSet();
    auto face = bold ? firstOf (set.condensedSemiBold, set.condensedBold)
                     : firstOf (set.condensedRegular, set.condensedMedium);
    return makeUiFontFromTypeface (face, height, uiFontMinHeight, bold);
}

juce::Font makeUiCondensedBoldFont (float height)
{
    const auto& set = getUiTypefaceSet();
    // Has its own minimum in place of uiFontMinHeight: a request for 10 comes out as 13.
    return makeUiFontFromTypeface (firstOf (set.condensedSemiBold, set.condensedBold), height, 13.0f, true);
}

juce::Font makeUiFontForRole (int role)
{
    // The range check must come before the indexing. With eleven entries, role 10 is the last one
    // in the table and 11 gets otherUiRole.
    const auto& spec = (role >= 0 && role < (int) std::size (uiRoles)) ? uiRoles[role] : otherUiRole;
    const auto& set = getUiTypefaceSet();

    switch (spec.face)
    {
        case UiRole::mono:
            return makeUiFontFromTypeface (set.monoRegular, spec.nominalHeight, uiFontMinHeight, false);
        case UiRole::monoBold:
            return makeUiFontFromTypeface (firstOf (set.monoSemiBold, set.monoRegular), spec.nominalHeight,
                                           uiFontMinHeight, true);
        case UiRole::condensedBold:
            return makeUiFontFromTypeface (firstOf (set.condensedSemiBold, set.condensedBold), spec.nominalHeight,
                                           uiFontMinHeight, true);
        case UiRole::sans:
        default:
            return makeUiFontFromTypeface (firstOf (set.sansRegular, set.sansMedium), spec.nominalHeight,
                                           uiFontMinHeight, false);
    }
}

// screenPos and parentArea must share one coordinate space, since they are compared directly.
juce::Rectangle<int> placeTooltip (const juce::String& text, const juce::Font& font, juce::Point<int> screenPos,
                                   juce::Rectangle<int> parentArea, int padX, int padY)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, font);
    juce::TextLayout layout;
    // Lines wrap at 400 before padding is added; balancing avoids a long line followed by a very
    // short one.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);

    // Rounded up so that a fractional text size never loses its last pixel.
    const int w = (int) std::ceil (layout.getWidth()) + 2 * padX;
    const int h = (int) std::ceil (layout.getHeight()) + 2 * padY;
    // The box opens towards the roomier side. In an area 1000 wide with w = 100, a pointer at x =
    // 300 puts the left edge at 324; at x = 800 it goes to 688, ending 12 short of the pointer.
    // Vertically the gap is 6 either way. The final constraint pushes the box back inside the
    // area.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

//==============================================================================
namespace
{
// Each loading-screen face is loaded on its own first use.
const juce::Typeface::Ptr& thinFace()
{
    // A local static is initialised once, even with several threads calling. A null result is kept
    // too, so a missing resource is not looked up again.
    static const juce::Typeface::Ptr face = typefaceFromResource ("JetBrainsMonoNLThin_ttf");
    return face;
}

const juce::Typeface::Ptr& thinItalicFace()
{
    static const juce::Typeface::Ptr face = typefaceFromResource ("JetBrainsMonoThinItalic_ttf");
    return face;
}

const juce::Typeface::Ptr& extraBoldFace()
{
    static const juce::Typeface::Ptr face = typefaceFromResource ("JetBrainsMonoExtraBold_ttf");
    return face;
}
} // namespace

juce::Font makeLoadingScreenFont (float height, bool bold, bool italic)
{
    // Enlarged by a tenth with a floor of 11.5 and no ceiling: 10 gives 11, raised to 11.5, while
    // 20 gives 22.
    const float h = juce::jmax (height * 1.1f, 11.5f);

    // Italic outranks bold, so a request for both gets the thin italic. The thin upright face
    // stands in for either special face when it is missing.
    juce::Typeface::Ptr face;
    if (italic)
        face = firstOf (thinItalicFace(), thinFace());
    else if (bold)
        face = firstOf (extraBoldFace(), thinFace());
    else
        face = thinFace();

    if (face != nullptr)
        return juce::Font (face).withHeight (h);

    // Without any face the text stays plain, whatever bold and italic asked for.
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), h, juce::Font::plain);
}
} // namespace marivolute::ui
