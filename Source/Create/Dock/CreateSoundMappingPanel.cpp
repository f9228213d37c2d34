/*
 * Paints the selected control's route to the sound as three cards joined by arrows: the control,
 * the host parameter it drives and the core lane being auditioned. setSelectedTarget() keeps a
 * copy of the target and asks for a repaint; paint() then takes the card positions from
 * layoutSoundMappingCards() and the lane's name from soundMappingLaneText(). The lane is not
 * stored, so a change of audition or draft shows once the panel is painted again. The session may
 * be null and is only read here.
 */
#include "CreateSoundMappingPanel.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
// The content of one card, built afresh in paint(). The two plain char pointers refer to string
// literals there, so nothing has to be freed.
struct Card
{
    int number;
    const char* title;
    juce::String value;
    const char* description;
    juce::Colour tint;
    bool selected;
};

// Slices the card from the top: badge, gap, title, value, and the description takes what is left.
// removeFromTop() hands out no more than remains, so a short card squeezes the lower texts first.
// A compact card 128 px high has 112 px inside its insets; after 24 + 6 + 13 + 18 the description
// keeps 51.
void paintCard (juce::Graphics& g, juce::Rectangle<int> r, const Card& card)
{
    CreateStyle::paintSelectionCard (g, r, card.selected, card.tint, 0.7f);

    // The row layout gives such narrow cards for a content width under 316, as (315 - 16) / 3 =
    // 99.
    const bool compact = r.getWidth() < 100;
    const int insetX = compact ? 7 : 12, insetY = compact ? 8 : 12;
    auto inner = juce::Rectangle<int> (r.getX() + insetX, r.getY() + insetY, std::max (0, r.getWidth() - 2 * insetX),
                                       std::max (0, r.getHeight() - 2 * insetY));

    const int badgeSide = compact ? 24 : 30;
    const juce::Rectangle<int> badge (inner.getX(), inner.getY(), std::min (badgeSide, inner.getWidth()),
                                      std::min (badgeSide, inner.getHeight()));
    g.setColour (card.tint.withAlpha (0.16f));
    g.fillEllipse (badge.toFloat());
    g.setColour (card.tint.withAlpha (0.92f));
    g.setFont (ui::makeUiFont (compact ? 9.0f : 12.0f, true));
    g.drawText (juce::String (card.number), badge, juce::Justification::centred, false);

    inner.removeFromTop (badge.getHeight());
    inner.removeFromTop (compact ? 6 : 10);
    const auto titleArea = inner.removeFromTop (compact ? 13 : 18);
    const auto valueArea = inner.removeFromTop (compact ? 18 : 24);

    g.setColour (card.tint.withAlpha (0.86f));
    g.setFont (ui::makeUiFont (compact ? 7.0f : 11.5f, true));
    g.drawText (card.title, titleArea, juce::Justification::centredLeft, false);
    g.setColour (CreateStyle::textPrimary());
    g.setFont (ui::makeUiCondensedBoldFont (compact ? 10.0f : 15.0f));
    g.drawText (card.value, valueArea, juce::Justification::centredLeft, false);
    g.setColour (CreateStyle::textSecondary());
    g.setFont (ui::makeUiFont (compact ? 7.4f : 12.0f, false));
    // Two lines at most, and a scale of 1.0 keeps the glyphs from being squeezed sideways.
    g.drawFittedText (card.description, inner, juce::Justification::topLeft, 2, 1.0f);
}

// Draws in the colour the caller has set. The line runs from 2 px inside a to 2 px inside b, where
// the 7 px head has its tip; across the stack's 10 px gap that makes 14 px.
void paintArrow (juce::Graphics& g, juce::Rectangle<int> a, juce::Rectangle<int> b, bool stacked)
{
    juce::Path head;
    if (stacked)
    {
        const juce::Line<float> line ((float) (a.getX() + a.getWidth() / 2), (float) (a.getBottom() - 2),
                                      (float) (b.getX() + b.getWidth() / 2), (float) (b.getY() + 2));
        g.drawLine (line, 1.5f);
        const auto e = line.getEnd();
        head.addTriangle (e.x - 4.0f, e.y - 7.0f, e.x + 4.0f, e.y - 7.0f, e.x, e.y);
    }
    else
    {
        // 2 * (width / 2) is the right edge for an even width and one pixel short of it for an odd
        // one.
        const juce::Line<float> line ((float) (a.getX() + 2 * (a.getWidth() / 2) - 2), (float) (a.getY() + a.getHeight() / 2),
                                      (float) (b.getX() + 2), (float) (b.getY() + b.getHeight() / 2));
        g.drawLine (line, 1.5f);
        const auto e = line.getEnd();
        head.addTriangle (e.x - 7.0f, e.y - 4.0f, e.x - 7.0f, e.y + 4.0f, e.x, e.y);
    }
    g.fillPath (head);
}
} // namespace

SoundMappingLayout layoutSoundMappingCards (int width, int height)
{
    SoundMappingLayout l;
    const int x = 16, cw = std::max (0, width - 32);
    const int available = std::max (0, height - 24), top = std::min (36, available);
    const int y = 12 + top, ch = available - top;

    l.stacked = cw < 220;
    // A panel of 232 x 400 has cw 200 and ch 340, so c = 320 / 3 = 106 and the cards start at y
    // 56, 172 and 288.
    if (l.stacked)
    {
        // The stack keeps its minimum height, past the panel's bottom if need be.
        const int c = juce::jlimit (104, 112, (ch - 20) / 3);
        for (int k = 0; k < 3; ++k)
            l.cards[(size_t) k] = { x, y + 8 + k * (c + 10), cw, c };
        return l;
    }

    int gap, cardWidth, c;
    if (cw < 400)
    {
        gap = 8;
        // At 220 px of content the cards are held at 70 px instead of 68, so the row is 226 px
        // wide.
        cardWidth = std::max (70, (cw - 16) / 3);
        c = juce::jlimit (128, 176, ch * 72 / 100);
    }
    else
    {
        // A panel of 532 x 300 has cw 500 and ch 240: gap 10, card width 480 / 3 = 160, height
        // 110.
        gap = cw < 560 ? 10 : 18;
        cardWidth = std::max (70, (cw - 2 * gap) / 3);
        c = juce::jlimit (96, 176, ch * 46 / 100);
    }
    // Under the title as the stack is: centred in a panel taller than the
    // dock's view they sat below its bottom edge behind an empty band.
    const int cardY = y + 8;
    for (int k = 0; k < 3; ++k)
        l.cards[(size_t) k] = { x + k * (cardWidth + gap), cardY, cardWidth, c };
    return l;
}

juce::String soundMappingLaneText (const CreateSession* session)
{
    if (session == nullptr)
        return "core 1 lane";
    const auto* draft = session->getActiveDraft();
    // A hidden core switch wins over the audition flag, so the flag is asked last. Without a draft
    // the flag alone decides.
    if (draft != nullptr && draft->visual.hq_control_hidden)
        return "single core";
    return session->getHqAudition() ? "core 2 lane" : "core 1 lane";
}

//==============================================================================
CreateSoundMappingPanel::CreateSoundMappingPanel (CreateSession* session) : createSession (session)
{
    titleLabel.setText ("Sound Mapping", juce::dontSendNotification);
    CreateStyle::styleValueLabel (titleLabel, 12.5f);
    addAndMakeVisible (titleLabel);
}

CreateSoundMappingPanel::~CreateSoundMappingPanel() = default;

void CreateSoundMappingPanel::setSelectedTarget (const CreateSelectedTarget& target)
{
    selectedTarget = target;
    repaint();
}

void CreateSoundMappingPanel::resized()
{
    titleLabel.setBounds (12, 10, std::max (0, getWidth() - 24), std::min (18, std::max (0, getHeight() - 20)));
}

void CreateSoundMappingPanel::paint (juce::Graphics& g)
{
    CreateStyle::fillHeaderBand (g, getLocalBounds());
    CreateStyle::drawEtchedSeparator (g, { 12, 36, std::max (0, getWidth() - 24), 4 });
    // Without a parameter there is no route to draw, so just the header and the title label stay.
    if (selectedTarget.parameter.isEmpty())
        return;

    const auto layout = layoutSoundMappingCards (getWidth(), getHeight());
    const Card cards[] = {
        { 1, "CONTROL", selectedTarget.label, "Front-panel gesture source", CreateStyle::accent(), false },
        { 2, "PARAMETER", selectedTarget.parameter, "Stable DSP parameter mapping", juce::Colour (0xff7fb8ff), true },
        { 3, "ACTIVE LANE", soundMappingLaneText (createSession), "Current audition destination", juce::Colour (0xff80ef80),
          false },
    };

    // This colour serves both arrows. They go down before the cards, so the cards paint over the 2
    // px that reach into them.
    g.setColour (CreateStyle::accent().withAlpha (0.44f));
    paintArrow (g, layout.cards[0], layout.cards[1], layout.stacked);
    paintArrow (g, layout.cards[1], layout.cards[2], layout.stacked);
    for (size_t k = 0; k < 3; ++k)
        paintCard (g, layout.cards[k], cards[k]);
}
} // namespace marivolute::create
