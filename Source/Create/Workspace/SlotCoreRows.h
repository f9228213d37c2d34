#pragma once

#include <juce_graphics/juce_graphics.h>

/** Geometry of the setup's core-slot rows: one row per core of the draft,
    each with its recipe menu and, when the rows are tall enough, the
    Preview, Inspect and Modify buttons under it. Pure. */
namespace marivolute::create
{
struct SlotCoreRowGeometry
{
    /** The whole row: the slot's card. */
    juce::Rectangle<int> row;
    juce::Rectangle<int> menu;
    /** Preview, Inspect, Modify from left to right; empty without buttons. */
    juce::Rectangle<int> buttons[3];
    bool withButtons = false;
};

struct SlotCoreRowsLayout
{
    /** 1 on a one-core engine, else 2. */
    int rowCount = 0;
    /** The nominal row height the rows were laid out for. */
    int rowHeight = 0;
    /** Under 78 px: the tighter insets and 24 px controls. */
    bool small = false;
    SlotCoreRowGeometry rows[2];
};

SlotCoreRowsLayout computeSlotCoreRows (juce::Rectangle<int> area, bool oneCore);
} // namespace marivolute::create
