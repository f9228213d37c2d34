#pragma once

// Drawing helpers of the resource art: one dark, machined-hardware look
// (brushed dark steel, bevelled edges, soft accent glows).

#include "ResGen.h"

namespace resgen::art
{
using juce::Colour;
using juce::Graphics;
using juce::Path;
using juce::Point;
using R = juce::Rectangle<float>;

namespace palette
{
const Colour ink { 0xff0b0c0e };
const Colour steelDark { 0xff15171a };
const Colour steel { 0xff2a2d33 };
const Colour steelLight { 0xff4a4e57 };
const Colour chrome { 0xffc7cbd2 };
const Colour amber { 0xffe2a33c };
const Colour teal { 0xff3fc6b4 };
const Colour green { 0xff4fbf6a };
const Colour blue { 0xff4a8fe0 };
const Colour red { 0xffd9503f };
const Colour purple { 0xff9a62d8 };
const Colour black { 0xff2b2d31 };
const Colour white { 0xffe9ebee };
const Colour gold { 0xffd4af37 };
} // namespace palette

/** Engine accent by engine index 0..4 (Green .. Black). */
Colour engineColour (int engine);

/** Outline of text in a typeface (safe to call from several threads). */
Path textPath (const juce::String& text, juce::Typeface::Ptr face, float height, float tracking = 0.0f);
/** Fills text centred in area, scaled down to fit. */
void drawText (Graphics& g, const juce::String& text, juce::Typeface::Ptr face, R area, float height, float tracking = 0.0f);

/** Rounded plate of brushed dark steel with a bevel; seed varies the grain. */
void plate (Graphics& g, R r, float corner, int seed = 1, Colour tint = palette::steel);
/** A soft shadow under a rounded rectangle. */
void shadow (Graphics& g, R r, float corner, float spread, float alpha = 0.5f);
/** Soft glow: a path stroked several times, widest and faintest first. */
void glowStroke (Graphics& g, const Path& p, Colour c, float width, float glowRadius);
/** Round machined metal disc with a rim and a light from the top left. */
void metalDisc (Graphics& g, Point<float> c, float radius, Colour base = palette::steelLight, bool bright = false);
/** Knurled ring (many fine teeth) around a centre. */
void knurl (Graphics& g, Point<float> c, float inner, float outer, int teeth, Colour base);
/** A screw head: 0 slot, 1 phillips, 2 hex socket, 3 torx-less plain. */
void screw (Graphics& g, Point<float> c, float radius, int drive, Colour base = palette::steelLight, float angle = 0.6f);
/** A dark tile with an accent-lit glyph (the glyph path is in 0..1 units). */
void iconTile (Graphics& g, R r, const Path& unitGlyph, Colour accent, bool filled = false, float strokeWidth = 0.07f);
/** Maps a path drawn in 0..1 units into r. */
Path fitUnit (const Path& unit, R r);
/** A sine-like wave path across r. */
Path wave (R r, float cycles, float phase, float amplitude, int points = 96);
/** A chip package frame (dark body, pins on two sides). */
void chip (Graphics& g, R r, Colour accent);
} // namespace resgen::art
