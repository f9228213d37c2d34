#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the parts of an engine profile go: the view that replaces the
    engine grid when an engine card is clicked. The painters of the profile
    and the panel's hit tests, Back placement and action bar use the same
    rectangles. Integer arithmetic, stateless. */
namespace marivolute::create
{
struct ProfileLayout
{
    /** Thumbnail, eyebrow, name, description and the action slot. */
    juce::Rectangle<int> title;
    /** The core chips. */
    juce::Rectangle<int> band;
    /** The "LINKED ASSET GROUPS" caption. */
    juce::Rectangle<int> caption;
    /** The six asset group cards. */
    juce::Rectangle<int> groups;
};

ProfileLayout getProfileLayout (juce::Rectangle<int> bounds);

/** Group card of display position 0..5 (two columns of three rows below
    420 px, else three columns of two); empty for any other position. */
juce::Rectangle<int> getProfileGroupCardBounds (const ProfileLayout& layout, int position);

/** The left or right half of the band: the "C1" and "C2" chips of a
    two-core engine. */
juce::Rectangle<int> getProfileActionBounds (const ProfileLayout& layout, bool right);
} // namespace marivolute::create
