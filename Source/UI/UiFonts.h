#pragma once

#include <juce_graphics/juce_graphics.h>
#include <memory>

// The embedded typefaces and the font makers over them. Every text of the
// interface is drawn with faces that travel inside the plug-in; nothing
// depends on fonts installed on the machine. Heights are clamped so that no
// caller can make text unreadably small or absurdly large.

namespace marivolute::ui
{
/** The face embedded under the first of two resource names that gives data,
    or null when neither does. */
juce::Typeface::Ptr loadEmbeddedTypeface (const char* firstName, const char* secondName);

/** The six faces of the faceplate, the main look-and-feel and the branded
    dialogs. Shared process-wide through a weak reference: the faces are
    built anew only after every user has released them. */
struct ProductTypefaceResources
{
    juce::Typeface::Ptr regular;      // IBM Plex Sans Regular
    juce::Typeface::Ptr medium;       // IBM Plex Sans Medium
    juce::Typeface::Ptr semiBold;     // IBM Plex Sans SemiBold
    juce::Typeface::Ptr bold;         // IBM Plex Sans Bold
    juce::Typeface::Ptr monoRegular;  // JetBrains Mono Regular
    juce::Typeface::Ptr monoSemiBold; // JetBrains Mono SemiBold

    /** The six embedded faces, shared with the process's UI set (loaded
        on its first use). */
    static std::unique_ptr<ProductTypefaceResources> loadEmbedded();

    /** The live set while anyone holds it, else a freshly loaded one. Any thread. */
    static std::shared_ptr<ProductTypefaceResources> getShared();

    /** Weight 0 regular, 1 medium, 2 semibold, 3 bold, each with its
        neighbour as fallback; any other weight gives null. */
    juce::Typeface::Ptr getTypeface (int weight) const;

    /** The weight's face, bold flag for weights 2 and 3. */
    juce::Font getFont (int weight, float height, float minimumHeight) const;

    /** Mono SemiBold for weights 2 and 3, Mono Regular otherwise; no fallback
        between the two. */
    juce::Font getMonoFont (int weight, float height, float minimumHeight) const;
};

/** The ten faces of the header, the tool drawer and the designer. */
struct UiTypefaceSet
{
    juce::Typeface::Ptr sansRegular, sansMedium, sansSemiBold, sansBold;
    juce::Typeface::Ptr condensedRegular, condensedMedium, condensedSemiBold, condensedBold;
    juce::Typeface::Ptr monoRegular, monoSemiBold;

    static UiTypefaceSet loadEmbedded();
};

/** The process's one set, loaded on first use: made here when no worker
    has made it yet (never waiting for one), and the set made first is the
    one every caller gets. */
const UiTypefaceSet& getUiTypefaceSet();

/** Starts making the process's set on a worker, once per process, so that
    the first editor finds its faces made rather than reading ten font files
    on the message thread. Never waits; a set someone made first wins. */
void prepareUiTypefaceSetInBackground();

// Height limits of the font makers.
constexpr float productFontMaxHeight = 36.0f;
constexpr float uiFontMaxHeight = 28.0f;
constexpr float uiFontMinHeight = 11.5f;
constexpr float valueTextMinHeight = 10.5f;

/** Height = minimum when below it, else capped at 36. With a face the bold
    flag is ignored (the face is the weight); without one, the default
    sans-serif, bold when asked. */
juce::Font makeFontFromTypeface (juce::Typeface::Ptr typeface, float height, float minimumHeight, bool bold);
// A bool and a float swapped in the call would compile silently.
juce::Font makeFontFromTypeface (juce::Typeface::Ptr, float, bool, float) = delete;

/** As makeFontFromTypeface, capped at 28. */
juce::Font makeUiFontFromTypeface (juce::Typeface::Ptr typeface, float height, float minimumHeight, bool bold);
juce::Font makeUiFontFromTypeface (juce::Typeface::Ptr, float, bool, float) = delete;

/** A value readout's font: "dorvan" (any case, trimmed) is IBM Plex Sans,
    "system" the default sans-serif, anything else JetBrains Mono. */
juce::Font makeValueTextFont (const ProductTypefaceResources* typefaces, float height,
                              const juce::String& fontId, bool bold);

juce::Font makeUiFont (float height, bool bold);
juce::Font makeUiCondensedFont (float height, bool bold);
juce::Font makeUiCondensedBoldFont (float height);

/** A tooltip's box beside the pointer, inside parentArea: its text laid out
    in font (lines balanced, at most 400 px wide) with padX and padY of
    margin. JUCE's own sizing measures a font looked up by name, which would
    build the list of installed fonts and size the box for a face other than
    the one drawn. */
juce::Rectangle<int> placeTooltip (const juce::String& text, const juce::Font& font, juce::Point<int> screenPos,
                                   juce::Rectangle<int> parentArea, int padX, int padY);

/** The fixed text roles 0..10 of the header and drawer; other roles get
    the plain body font. */
juce::Font makeUiFontForRole (int role);

/** The loading screen's faces: thin, extra bold for bold, thin italic for
    italic; height max(height x 1.1, 11.5). */
juce::Font makeLoadingScreenFont (float height, bool bold, bool italic);
} // namespace marivolute::ui
