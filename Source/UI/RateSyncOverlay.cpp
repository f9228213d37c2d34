#include "RateSyncOverlay.h"

#include "CustomLookAndFeel.h"
#include <cmath>

namespace marivolute::ui
{
namespace
{
struct Division
{
    const char* label;
    double beats;
};

// The divisions of each tab, in display order.
const std::vector<Division> divisionTables[3] = {
    { { "4 Bars", 16.0 }, { "2 Bars", 8.0 }, { "1 Bar", 4.0 }, { "1/2", 2.0 }, { "1/4", 1.0 }, { "1/8", 0.5 },
      { "1/16", 0.25 }, { "1/32", 0.125 }, { "1/64", 0.0625 } },
    { { "1/1T", 8.0 / 3.0 }, { "1/2T", 4.0 / 3.0 }, { "1/4T", 2.0 / 3.0 }, { "1/8T", 1.0 / 3.0 },
      { "1/16T", 1.0 / 6.0 }, { "1/32T", 1.0 / 12.0 } },
    { { "1/1.", 6.0 }, { "1/2.", 3.0 }, { "1/4.", 1.5 }, { "1/8.", 0.75 }, { "1/16.", 0.375 }, { "1/32.", 0.1875 } },
};

const char* const tabNames[3] = { "Straight", "Triplet", "Dotted" };

constexpr int cardMargin = 4;
constexpr int anchorGap = 8;
constexpr int tabTop = 24;
constexpr int tabBottom = 50;
} // namespace

RateSyncOverlay::RateSyncOverlay()
{
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, false);
}

const std::vector<RateSyncRow>& RateSyncOverlay::getRows (int tab) const
{
    return tab == 1 ? tripletRows : tab == 2 ? dottedRows : straightRows;
}

void RateSyncOverlay::setTempoAndRange (double newBpm, double current, double minHz, double maxHz,
                                        const std::function<bool (double)>& isCurrentRate)
{
    bpm = newBpm;
    std::vector<RateSyncRow>* lists[3] = { &straightRows, &tripletRows, &dottedRows };

    for (int tab = 0; tab < 3; ++tab)
    {
        auto& rows = *lists[tab];
        rows.clear();

        for (const auto& division : divisionTables[tab])
        {
            if (! (division.beats > 0.0))
                continue;

            RateSyncRow row;
            row.label = division.label;
            row.beats = division.beats;
            row.hz = bpm / (division.beats * 60.0);
            row.inRange = minHz <= row.hz && row.hz <= maxHz;
            row.isCurrent = isCurrentRate ? isCurrentRate (row.hz) : std::abs (row.hz - current) <= 0.01;
            rows.push_back (row);
        }
    }

    column = 0;
    for (int tab = 2; tab >= 0; --tab)
        for (const auto& row : *lists[tab])
            if (row.isCurrent)
                column = tab;
    hoverIndex = -1;
}

void RateSyncOverlay::resized()
{
    const int n = (int) juce::jmax (straightRows.size(), tripletRows.size(), dottedRows.size());
    const int height = rowHeight * n + 62;

    const int centred = anchor.x - cardWidth / 2;
    const int x = centred < cardMargin ? cardMargin
                                       : juce::jmin (centred, juce::jmax (cardMargin, getWidth() - cardWidth - cardMargin));

    const int above = anchor.y - height - anchorGap;
    const int y0 = above >= cardMargin ? above : anchor.y + anchorGap;
    const int y = y0 < cardMargin ? cardMargin : juce::jmin (y0, juce::jmax (cardMargin, getHeight() - height - cardMargin));

    cardBounds = { x, y, cardWidth, height };
}

int RateSyncOverlay::rowAt (juce::Point<int> point) const
{
    if (point.y < cardBounds.getY() + rowsTop)
        return -1;

    const int r = (point.y - cardBounds.getY() - rowsTop) / rowHeight;
    if (r >= (int) shownRows().size() || point.x < cardBounds.getX() || point.x >= cardBounds.getX() + cardWidth)
        return -1;

    return r;
}

void RateSyncOverlay::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition());
    if (row != hoverIndex)
    {
        hoverIndex = row;
        repaint();
    }
}

void RateSyncOverlay::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex != -1)
    {
        hoverIndex = -1;
        repaint();
    }
}

void RateSyncOverlay::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (! cardBounds.contains (p))
    {
        if (onDismiss)
            onDismiss();
        return;
    }

    if (p.y >= cardBounds.getY() + tabTop && p.y < cardBounds.getY() + tabBottom)
    {
        const int tab = juce::jlimit (0, 2, (p.x - cardBounds.getX()) / tabWidth);
        if (tab != column)
        {
            column = tab;
            hoverIndex = -1;
            repaint();
            return;
        }
    }

    const int r = rowAt (p);
    if (r < 0 || ! shownRows()[(size_t) r].inRange)
        return;

    const double hz = shownRows()[(size_t) r].hz;
    // The owner deletes this pop-up in onDismiss: nothing of it is touched after.
    auto dismiss = onDismiss;
    if (onRateSelected)
        onRateSelected (hz);
    if (dismiss)
        dismiss();
}

bool RateSyncOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (onDismiss)
        onDismiss();
    return true;
}

void RateSyncOverlay::paint (juce::Graphics& g)
{
    auto* custom = dynamic_cast<CustomLookAndFeel*> (&getLookAndFeel());
    const auto accent = custom != nullptr ? custom->getAccentColour() : juce::Colour (0xff7fb8ff);
    const auto panel = custom != nullptr ? custom->getPanelColour() : juce::Colour (0xff121417);
    const auto soft = custom != nullptr ? custom->getSoftAccentColour() : accent.withAlpha (0.82f);
    const auto font = custom != nullptr ? custom->getPopupMenuFont() : juce::Font (14.0f);

    g.fillAll (juce::Colours::black.withAlpha (0.35f));

    const auto card = cardBounds.toFloat();
    const float x = card.getX(), y = card.getY();

    g.setGradientFill (juce::ColourGradient::vertical (panel.brighter (0.08f), card.getY(),
                                                       panel.darker (0.25f).interpolatedWith (accent, 0.08f),
                                                       card.getBottom()));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (soft.withAlpha (0.92f));
    g.drawRoundedRectangle (card, 6.0f, 1.15f);

    g.setColour (accent.brighter (0.4f));
    g.setFont (custom != nullptr ? custom->getPopupMenuBoldFont() : font.boldened());
    g.drawText ("Rate Sync @ " + juce::String (bpm, 2) + " BPM", juce::Rectangle<float> (x + 10, y, 200, 24),
                juce::Justification::centredLeft, true);

    g.setColour (accent.withAlpha (0.42f));
    g.drawLine (x + 10, y + tabTop, x + 210, y + tabTop, 1.0f);

    g.setFont (font.withHeight (font.getHeight() * 0.88f));
    for (int i = 0; i < 3; ++i)
    {
        const float tabX = x + (float) (tabWidth * i);
        const float width = i < 2 ? (float) tabWidth : (float) (cardWidth - 2 * tabWidth);
        const bool shown = i == column;

        if (shown)
        {
            const juce::Rectangle<float> pill (tabX + 3, y + 27, width - 6, 20);
            g.setColour (accent.withAlpha (0.3f));
            g.fillRoundedRectangle (pill, 4.0f);
            g.setColour (accent.withAlpha (0.65f));
            g.drawRoundedRectangle (pill, 4.0f, 1.0f);
        }

        g.setColour (shown ? juce::Colours::white : juce::Colours::white.withAlpha (0.6f));
        g.drawText (tabNames[i], juce::Rectangle<float> (tabX, y + tabTop, width, 26), juce::Justification::centred, true);
    }

    g.setColour (accent.withAlpha (0.3f));
    g.drawLine (x + 10, y + tabBottom, x + 210, y + tabBottom, 1.0f);

    const auto& rows = shownRows();
    for (int r = 0; r < (int) rows.size(); ++r)
    {
        const auto& row = rows[(size_t) r];
        const juce::Rectangle<float> area (x + 4, y + 57 + (float) (rowHeight * r), 212, 20);
        const float a = row.inRange ? 1.0f : 0.48f;

        if (r == hoverIndex && row.inRange)
        {
            g.setColour (accent.withAlpha (0.3f));
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (accent.withAlpha (0.65f));
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
        }

        if (row.isCurrent)
        {
            juce::Path tick;
            tick.startNewSubPath (area.getX() + 4, area.getY() + 10);
            tick.lineTo (area.getX() + 8, area.getY() + 14);
            tick.lineTo (area.getX() + 14, area.getY() + 6);
            g.setColour (accent.withMultipliedAlpha (a));
            g.strokePath (tick, juce::PathStrokeType (2.0f));
        }

        g.setColour (juce::Colours::white.withMultipliedAlpha (a));
        g.setFont (font);
        g.drawText (row.label, juce::Rectangle<float> (area.getX() + 18, area.getY(), 106, 20),
                    juce::Justification::centredLeft, true);

        g.setColour (juce::Colours::white.withMultipliedAlpha (0.7f * a));
        g.setFont (font.withHeight (font.getHeight() * 0.85f));
        g.drawText (juce::String (row.hz, 2) + " Hz", juce::Rectangle<float> (area.getX(), area.getY(), 206, 20),
                    juce::Justification::centredRight, true);
    }
}
} // namespace marivolute::ui
