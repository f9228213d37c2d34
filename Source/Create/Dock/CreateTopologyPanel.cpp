/*
 * Draws a scaled picture of the faceplate with a marker for each movable control, and below it a
 * grid of cards for the same elements; a click on either selects the element in the session. One
 * table, topologyElements(), drives the markers, cards, buttons and targets by index.
 * layoutTopologyPanel() is a pure function that paint(), resized() and mouseDown() run anew, so
 * what is drawn and what is clickable agree. The selection and the draft stay in the session and
 * are read at each paint, but the button of the core switch is shown or hidden in resized(), so
 * refreshFromSession() must follow a change of draft.
 */
#include "CreateTopologyPanel.h"

#include "Assets/EngineArtwork.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "UI/UiFonts.h"
#include "Util/Rounding.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
constexpr float defaultLiveWidth = 1400.0f, defaultLiveHeight = 725.0f;

// Each axis falls back by itself. The result is at least 1, so the layout and the grid can divide
// by it.
float liveWidthOf (juce::Rectangle<int> live) { return live.getWidth() > 0 ? (float) live.getWidth() : defaultLiveWidth; }
float liveHeightOf (juce::Rectangle<int> live) { return live.getHeight() > 0 ? (float) live.getHeight() : defaultLiveHeight; }

const char* kindWord (CreateElementKind kind)
{
    switch (kind)
    {
        case CreateElementKind::background: return "asset surface";
        case CreateElementKind::rotaryControl: return "rotary";
        case CreateElementKind::linearControl: return "linear";
        case CreateElementKind::toggleControl: return "toggle";
        // These kinds are not in the element table and share the word after the switch. Naming
        // them instead of using a default lets a compiler that checks enum switches point out a
        // newly added kind.
        case CreateElementKind::none:
        case CreateElementKind::engine:
        case CreateElementKind::valueLabel:
        case CreateElementKind::dspModule: break;
    }
    return "element";
}
} // namespace

// The order is a contract. Entry 0 is the backpanel: it has no marker name, its hotspot is the
// whole thumbnail, and the marker loops start at 1. The entry at topologyCoreSwitchIndex is the
// one left out for single-core drafts. The last two numbers place a marker's centre as fractions
// of the thumbnail's width and height, and the ids are what the session's selection is compared
// with.
const std::array<TopologyElement, topologyElementCount>& topologyElements() noexcept
{
    static const std::array<TopologyElement, topologyElementCount> elements { {
        { "background", "Backpanel", "", CreateElementKind::background, nullptr, 0.5f, 0.5f },
        { "rate", "Rate Knob", "rate", CreateElementKind::rotaryControl, "RATE", 0.17f, 0.36f },
        { "depth", "Depth Knob", "depth", CreateElementKind::rotaryControl, "DEPTH", 0.37f, 0.36f },
        { "offset", "Offset Knob", "offset", CreateElementKind::rotaryControl, "OFFSET", 0.62f, 0.36f },
        { "width", "Width Knob", "width", CreateElementKind::rotaryControl, "WIDTH", 0.82f, 0.36f },
        { "color", "Color Slider", "color", CreateElementKind::linearControl, "COLOR", 0.5f, 0.71f },
        { "mix", "Mix Knob", "mix", CreateElementKind::rotaryControl, "MIX", 0.87f, 0.71f },
        { "hq", "Core Switch", "hq", CreateElementKind::toggleControl, "C2", 0.5f, 0.18f },
    } };
    return elements;
}

// An index out of range is clamped to the first or last entry instead of reading past the table.
// selectElement() has already turned such an index away before it gets here.
CreateSelectedTarget makeTopologyElementTarget (int index)
{
    const auto& e = topologyElements()[(size_t) juce::jlimit (0, topologyElementCount - 1, index)];
    CreateSelectedTarget t;
    t.kind = e.kind;
    t.id = e.id;
    t.label = e.label;
    t.parameter = e.parameter;
    return t;
}

// Steps with the width: 240 up to 240 px, 320 up to 409 px, 400 from there.
int topologyPreferredHeight (int width) noexcept
{
    return width <= 240 ? 240 : (width < 410 ? 320 : 400);
}

// Hands out the height from the top: title, gap, subtitle band, frame, then two rows of four
// cards. Every size is clamped at zero or at a minimum, so a tiny panel gives empty or overhanging
// rectangles but no negative ones. For 432 x 500 the content is 400 wide, the frame is { 16, 86,
// 400, 280 } and the card rows start at y 373 and 434.
TopologyGeometry layoutTopologyPanel (int width, int height, juce::Rectangle<int> live)
{
    TopologyGeometry geo;
    const int cw = std::max (0, width - 32);
    const int available = std::max (0, height - 28);
    const int t = std::min (28, available);
    const int g1 = std::min (20, available - t);

    // The title leaves 140 px free on the right for the 104 px grid button, which keeps them 36 px
    // apart. At a content width of 140 or less the title gets no width.
    geo.title = { 16, 14, cw - std::min (140, cw), t };
    geo.subtitle = { 16, 14 + t + g1, cw, std::min (20, available - t - g1) };
    const int bw = std::min (104, cw);
    geo.gridButton = { 16 + cw - bw, 15, bw, std::max (0, t - 2) };

    const int g2 = std::min (24, available - t - g1);
    const int free = available - t - g1 - g2;
    // About 120 px of the free height is kept for the two card rows. At height 500, free is 400
    // and the frame gets 280; below a free height of 270 the minimum of 150 holds and the cards
    // move down instead.
    const int frameHeight = juce::jlimit (150, 300, free - 120);
    const int frameWidth = std::min (roundHalfAwayFromZero (frameHeight * 2.1), cw);
    // The frame is centred across the content. Vertically it starts at the top of the free strip
    // when it fits, and is centred on that strip when it is taller, which moves it up by half the
    // difference.
    geo.frame = { 16 + (cw - frameWidth) / 2, t + g1 + g2 + 14 + (std::min (free, frameHeight) - frameHeight) / 2,
                  frameWidth, frameHeight };

    const float gw = (float) std::max (0, geo.frame.getWidth() - 16);
    const float gh = (float) std::max (0, geo.frame.getHeight() - 16);
    const float aspect = liveWidthOf (live) / std::max (liveHeightOf (live), 1.0f);
    const juce::Rectangle<float> box ((float) geo.frame.getX() + 8.0f, (float) geo.frame.getY() + 8.0f, gw, gh);
    // Fits the live aspect into the frame less 8 px a side. A box wider than the faceplate is
    // limited by height, otherwise by width: in a 384 x 264 box the ratio 1.45 is below 1.93, so
    // the thumbnail is 384 wide and about 199 high.
    const auto thumbSize = gw / std::max (gh, 1.0f) > aspect ? juce::Point<float> (gh * aspect, gh)
                                                           : juce::Point<float> (gw, gw / aspect);
    geo.thumbnail = juce::Rectangle<float> (thumbSize.x, thumbSize.y).withCentre (box.getCentre());

    const auto& elements = topologyElements();
    const auto& thumb = geo.thumbnail;
    // This area covers the spots of the controls as well, so mouseDown() has to test it last.
    geo.hotspots[0] = thumb.getSmallestIntegerContainer();
    for (size_t i = 1; i < elements.size(); ++i)
    {
        const int cx = roundHalfAwayFromZero (thumb.getX() + elements[i].markerX * thumb.getWidth());
        const int cy = roundHalfAwayFromZero (thumb.getY() + elements[i].markerY * thumb.getHeight());
        // Click areas keep a fixed pixel size, larger than the marker drawn in them, so that a
        // small thumbnail stays usable. Rate and Depth are 0.2 of the width apart, so their 64 px
        // areas overlap once the thumbnail is narrower than about 320 px; the earlier table entry
        // then gets the click.
        geo.hotspots[i] = elements[i].kind == CreateElementKind::linearControl ? juce::Rectangle<int> (cx - 36, cy - 14, 72, 28)
                                                                              : juce::Rectangle<int> (cx - 32, cy - 15, 64, 30);
    }

    const int cardHeight = juce::jlimit (40, 56, (available - t - g1 - 5) / 2);
    const int cardWidth = std::max (0, (cw - 15) / 4);
    for (size_t i = 0; i < elements.size(); ++i)
    {
        // Fills row by row: index 5, the Color Slider, lands in column 1 of row 1.
        const int column = (int) i % 4, row = (int) i / 4;
        geo.cards[i] = { 16 + column * (cardWidth + 5), geo.frame.getBottom() + 7 + row * (cardHeight + 5), cardWidth,
                         cardHeight };
    }
    return geo;
}

//==============================================================================
CreateTopologyPanel::CreateTopologyPanel (CreateSession* session) : createSession (session)
{
    setInterceptsMouseClicks (true, true);
    for (int i = 0; i < topologyElementCount; ++i)
    {
        auto& button = elementButtons[(size_t) i];
        const juce::String label = topologyElements()[(size_t) i].label;
        button.setButtonText (label);
        button.setTooltip ("Open " + label + " inspector");
        // The index is captured by value, as the loop variable is gone by the time of a click.
        button.onClick = [this, i] { selectElement (i); };
        // An invisible click area over the card painted beneath it.
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0x00ffffff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0x00ffffff));
        // Zero alpha stops the drawing but leaves the button clickable; setVisible (false) would
        // take the clicks away too.
        button.setAlpha (0.0f);
        addAndMakeVisible (button);
    }

    gridButton.setClickingTogglesState (true);
    gridButton.setToggleState (false, juce::dontSendNotification);
    gridButton.setTooltip ("Show layout grid guides on the live GUI");
    gridButton.setButtonText ("Grid Off");
    // JUCE has flipped the toggle state before this runs, so the handler reads the new state and
    // does not invert anything itself. onGridChanged is called from here and not from
    // setGridVisible(), so an owner can set the grid from its callback without being called again.
    gridButton.onClick = [this]
    {
        gridVisible = gridButton.getToggleState();
        gridButton.setButtonText (gridVisible ? "Grid On" : "Grid Off");
        if (onGridChanged)
            onGridChanged (gridVisible);
        repaint();
    };
    addAndMakeVisible (gridButton);
}

CreateTopologyPanel::~CreateTopologyPanel() = default;

// Nothing is cached: each call works from the current panel size and live bounds, so a click right
// after a change already uses the new places. Callers that need several rectangles should take the
// result once.
TopologyGeometry CreateTopologyPanel::geometry() const
{
    return layoutTopologyPanel (getWidth(), getHeight(), liveFaceplateBounds);
}

juce::Rectangle<int> CreateTopologyPanel::getPreviewFrameBounds() const { return geometry().frame; }
juce::Rectangle<float> CreateTopologyPanel::getFaceplateThumbnailBounds() const { return geometry().thumbnail; }

juce::Rectangle<int> CreateTopologyPanel::getElementHotspotBounds (int index) const
{
    return index >= 0 && index < topologyElementCount ? geometry().hotspots[(size_t) index] : juce::Rectangle<int>();
}

juce::Rectangle<int> CreateTopologyPanel::getElementRowBounds (int index) const
{
    return index >= 0 && index < topologyElementCount ? geometry().cards[(size_t) index] : juce::Rectangle<int>();
}

// Without a session or a draft the switch counts as shown. Painting, picking and button visibility
// all ask here, so they leave out the same element.
bool CreateTopologyPanel::isCoreSwitchHidden() const
{
    const auto* draft = createSession != nullptr ? createSession->getActiveDraft() : nullptr;
    return draft != nullptr && draft->visual.hq_control_hidden;
}

void CreateTopologyPanel::setGridVisible (bool visible)
{
    if (visible != gridVisible)
    {
        gridVisible = visible;
        updateGridButton();
        repaint();
        return;
    }
    // The button is brought in line even when the flag has not changed, since it keeps a toggle
    // state and text of its own.
    updateGridButton();
}

void CreateTopologyPanel::setLiveFaceplateBounds (juce::Rectangle<int> bounds)
{
    if (bounds == liveFaceplateBounds)
        return;
    liveFaceplateBounds = bounds;
    if (gridVisible)
        repaint();
}

// To be called after the session's draft or selection has changed. The selection, the artwork and
// the hidden switch are looked up while painting, so the repaint is enough for those.
void CreateTopologyPanel::refreshFromSession()
{
    updateGridButton();
    // The core switch comes and goes with the draft's core count.
    resized();
    repaint();
}

// Copies the flag to the button, not the other way round. dontSendNotification keeps this from
// running the button's onClick, which would report a grid change that no user made.
void CreateTopologyPanel::updateGridButton()
{
    gridButton.setEnabled (true);
    gridButton.setToggleState (gridVisible, juce::dontSendNotification);
    gridButton.setButtonText (gridVisible ? "Grid On" : "Grid Off");
}

// The common end of card clicks and faceplate clicks. It only writes to the session; the highlight
// follows at the next paint, which reads the selection back. Without a session a pick does
// nothing.
void CreateTopologyPanel::selectElement (int index)
{
    if (createSession == nullptr || index < 0 || index >= topologyElementCount)
        return;
    // Checked here as well as in mouseDown(), because the card button calls this method directly.
    if (index == topologyCoreSwitchIndex && isCoreSwitchHidden())
        return;
    createSession->setSelectedTarget (makeTopologyElementTarget (index));
}

// Handles clicks on the faceplate picture; the cards have child buttons over them, which take
// their own clicks. Controls are tried in table order and the first hit wins, then the backpanel
// catches the rest of the thumbnail.
void CreateTopologyPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    const auto geo = geometry();
    // Without a thumbnail to point at (a panel with no room for it), or
    // outside the panel, nothing is picked.
    if (! getLocalBounds().contains (position) || geo.thumbnail.isEmpty())
        return;
    const bool switchHidden = isCoreSwitchHidden();
    for (int i = 1; i < topologyElementCount; ++i)
    {
        // Skipping the hidden switch lets a click at its place fall through to the backpanel.
        if (i == topologyCoreSwitchIndex && switchHidden)
            continue;
        if (geo.hotspots[(size_t) i].contains (position))
        {
            selectElement (i);
            return;
        }
    }
    if (geo.hotspots[0].contains (position))
        selectElement (0);
}

// The invisible buttons must lie exactly on the cards that paintCards() draws, so both use
// geo.cards. The thumbnail's hotspots have no components and are tested in mouseDown().
void CreateTopologyPanel::resized()
{
    const auto geo = geometry();
    gridButton.setBounds (geo.gridButton);
    for (int i = 0; i < topologyElementCount; ++i)
        elementButtons[(size_t) i].setBounds (geo.cards[(size_t) i]);
    for (int i = 0; i < topologyCoreSwitchIndex; ++i)
        elementButtons[(size_t) i].setVisible (true);
    // Matches the card that paintCards() leaves out; a button left here would be a click area with
    // nothing drawn under it.
    elementButtons[topologyCoreSwitchIndex].setVisible (! isCoreSwitchHidden());
    updateGridButton();
}

//==============================================================================
void CreateTopologyPanel::paint (juce::Graphics& g)
{
    // One geometry serves the whole paint. The order is back to front: band, texts, frame,
    // artwork, dark veil, grid, markers, cards.
    const auto geo = geometry();
    const int cw = std::max (0, getWidth() - 32);
    const auto selection = createSession != nullptr ? createSession->getSelection() : CreateSelectedTarget();
    const bool backgroundSelected = selection.kind == CreateElementKind::background;

    CreateStyle::fillHeaderBand (g, getLocalBounds());
    CreateStyle::drawEtchedSeparator (g, { 16, 50, cw, 2 });

    g.setColour (CreateStyle::textPrimary());
    g.setFont (ui::makeUiCondensedBoldFont (17.0f));
    g.drawText ("Control Layout", geo.title, juce::Justification::centredLeft, false);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.84f));
    g.setFont (ui::makeUiFont (12.0f, false));
    g.drawText ("Choose a control below to change its look, position, or behavior.", geo.subtitle,
                juce::Justification::centredLeft, false);

    // The same 8 px inset as in the layout, so this rectangle is the box the thumbnail was fitted
    // into and shows as a border around it.
    const auto inner = geo.frame.toFloat().reduced (8.0f);
    if (! inner.isEmpty())
    {
        g.setColour (juce::Colour (0xff101114));
        g.fillRoundedRectangle (inner, 8.0f);
        if (backgroundSelected)
            g.setColour (CreateStyle::accent().withAlpha (0.78f));
        else
            g.setColour (CreateStyle::borderStrong().withAlpha (0.58f));
        g.drawRoundedRectangle (inner, 8.0f, backgroundSelected ? 1.1f : 0.65f);
    }

    const auto& thumb = geo.thumbnail;
    const auto* draft = createSession != nullptr ? createSession->getActiveDraft() : nullptr;
    if (draft != nullptr)
        drawShownRolePreview (g, thumb.getSmallestIntegerContainer(), "background_off", 0, draft->assets, true);
    // The veil lies over the artwork and under the markers. It is stronger when there is a draft,
    // whose background has just been drawn.
    g.setColour (juce::Colours::black.withAlpha (draft != nullptr ? 0.34f : 0.18f));
    g.fillRoundedRectangle (thumb, 5.0f);

    // Half a pixel inwards on each side, so the thin outline stays within the thumbnail.
    const auto edge = juce::Rectangle<float> (thumb.getX() + 0.5f, thumb.getY() + 0.5f, std::max (0.0f, thumb.getWidth() - 1.0f),
                                              std::max (0.0f, thumb.getHeight() - 1.0f));
    g.setColour (CreateStyle::borderStrong().withAlpha (0.24f));
    g.drawRoundedRectangle (edge, 5.0f, 0.55f);

    if (gridVisible && thumb.getWidth() > 0.0f && thumb.getHeight() > 0.0f)
    {
        const float liveW = liveWidthOf (liveFaceplateBounds), liveH = liveHeightOf (liveFaceplateBounds);
        // Steps are in pixels of the live faceplate and are scaled to the thumbnail, so the lines
        // stand for real distances there. With a live width of 1400 and a thumbnail 384 px wide,
        // 16 px become about 4.4 and 64 px about 17.6. The loops include 0 and an exact far edge.
        const auto grid = [&] (float step, float alpha, float thickness)
        {
            g.setColour (CreateStyle::borderStrong().withAlpha (alpha));
            for (float s = 0.0f; s <= liveW + 0.1f; s += step)
            {
                const float x = thumb.getX() + s / liveW * thumb.getWidth();
                g.drawLine (x, thumb.getY(), x, thumb.getBottom(), thickness);
            }
            for (float s = 0.0f; s <= liveH + 0.1f; s += step)
            {
                const float y = thumb.getY() + s / liveH * thumb.getHeight();
                g.drawLine (thumb.getX(), y, thumb.getRight(), y, thickness);
            }
        };
        // A live faceplate of absurd size would mean millions of lines, all
        // closer than a pixel: draw at most one line per thumbnail pixel.
        if (liveW / 16.0f <= thumb.getWidth() + 1.0f && liveH / 16.0f <= thumb.getHeight() + 1.0f)
            grid (16.0f, 0.3f, 0.45f);
        // Tested apart from the fine grid, so the coarse one can remain alone: a thumbnail 80 px
        // wide drops the 16 px grid of a 1400 px faceplate (87.5 lines against a limit of 81) but
        // keeps the 64 px one (about 22). It is drawn second and lies over the fine lines.
        if (liveW / 64.0f <= thumb.getWidth() + 1.0f && liveH / 64.0f <= thumb.getHeight() + 1.0f)
            grid (64.0f, 0.58f, 0.75f);
    }

    g.setColour (backgroundSelected ? CreateStyle::textBright() : CreateStyle::textSecondary().withAlpha (0.72f));
    g.setFont (ui::makeUiFont (8.0f, true));
    g.drawText ("BACKPANEL",
                juce::Rectangle<int> (roundHalfAwayFromZero (thumb.getX() + 9.0f), roundHalfAwayFromZero (thumb.getY() + 8.0f),
                                      72, 12),
                juce::Justification::centredLeft, false);

    g.setColour (CreateStyle::accent().withAlpha (0.14f));
    g.drawLine (thumb.getX() + 0.12f * thumb.getWidth(), thumb.getY() + 0.46f * thumb.getHeight(),
                thumb.getX() + 0.88f * thumb.getWidth(), thumb.getY() + 0.46f * thumb.getHeight(), 0.8f);
    g.drawLine (thumb.getX() + 0.5f * thumb.getWidth(), thumb.getY() + 0.18f * thumb.getHeight(),
                thumb.getX() + 0.5f * thumb.getWidth(), thumb.getY() + 0.72f * thumb.getHeight(), 0.7f);

    // Both painters match by id, not by index, so a selected target whose id is not in the table
    // highlights no marker and no card.
    paintMarkers (g, geo, selection.id);
    paintCards (g, geo, selection.id);
}

// Starts at 1 because the backpanel has no marker; its selection shows in the frame's outline and
// the caption instead.
void CreateTopologyPanel::paintMarkers (juce::Graphics& g, const TopologyGeometry& geo, const juce::String& selectedId) const
{
    const bool switchHidden = isCoreSwitchHidden();
    for (int i = 1; i < topologyElementCount; ++i)
    {
        if (i == topologyCoreSwitchIndex && switchHidden)
            continue;
        const auto& element = topologyElements()[(size_t) i];
        // Gives back the rounded marker point, as cx - 32 + 64 / 2 = cx, so the drawing sits in
        // the middle of its click area.
        const auto centre = geo.hotspots[(size_t) i].getCentre().toFloat();
        const bool selected = selectedId == element.id;
        const auto c = selected ? CreateStyle::accent() : CreateStyle::textSecondary();

        if (element.kind == CreateElementKind::linearControl)
        {
            const juce::Rectangle<float> pill (centre.x - 25.0f, centre.y - 3.5f, 50.0f, 7.0f);
            g.setColour (c.withAlpha (selected ? 0.3f : 0.12f));
            g.fillRoundedRectangle (pill, 3.5f);
            g.setColour (c.withAlpha (selected ? 0.88f : 0.52f));
            g.drawRoundedRectangle (pill, 3.5f, selected ? 1.1f : 0.65f);
        }
        else
        {
            g.setColour (c.withAlpha (selected ? 0.25f : 0.1f));
            g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre));
            g.setColour (c.withAlpha (selected ? 0.92f : 0.55f));
            g.drawEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre), selected ? 1.2f : 0.7f);
        }

        if (selected)
        {
            // The name tag starts 12 px below the centre, which clears the 10 px radius of the
            // filled circle by 2 px.
            const juce::Rectangle<int> tag (roundHalfAwayFromZero (centre.x - 34.0f), roundHalfAwayFromZero (centre.y + 12.0f),
                                            68, 18);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillRoundedRectangle (tag.toFloat(), 3.0f);
            g.setColour (CreateStyle::textBright());
            g.setFont (ui::makeUiFont (11.5f, true));
            g.drawText (element.markerName, tag, juce::Justification::centred, false);
        }
    }
}

// Unlike the markers, the cards include the backpanel, so the loop starts at 0. Drawing has to
// stay inside geo.cards, where the click buttons lie.
void CreateTopologyPanel::paintCards (juce::Graphics& g, const TopologyGeometry& geo, const juce::String& selectedId) const
{
    const bool switchHidden = isCoreSwitchHidden();
    for (int i = 0; i < topologyElementCount; ++i)
    {
        const auto r = geo.cards[(size_t) i];
        // Cards become empty once the content is narrower than 19 px, as (18 - 15) / 4 is 0.
        if ((i == topologyCoreSwitchIndex && switchHidden) || r.isEmpty())
            continue;
        const auto& element = topologyElements()[(size_t) i];
        const bool selected = selectedId == element.id;

        CreateStyle::paintSelectionCard (g, r, selected, juce::Colours::transparentBlack, 0.0f);

        // Centres the 6 px dot in a column up to 9 px wide that starts 7 px from the left, and
        // over the card's height. On a 96 x 56 card it sits at 8.5 and 25, so its middle is at the
        // card's half height of 28.
        const float dotX = (float) r.getX() + 7.0f + ((float) std::min (9, std::max (0, r.getWidth() - 14)) - 6.0f) * 0.5f;
        const float dotY = (float) r.getY() + 7.0f + ((float) std::max (0, r.getHeight() - 14) - 6.0f) * 0.5f;
        g.setColour (selected ? CreateStyle::accent().withAlpha (0.8f) : CreateStyle::textSecondary().withAlpha (0.48f));
        g.fillEllipse (dotX, dotY, 6.0f, 6.0f);

        const juce::Rectangle<int> labelArea (r.getX() + 19, r.getY() + 4, std::max (0, r.getWidth() - 19),
                                              std::min (16, std::max (0, r.getHeight() - 8)));
        g.setColour (CreateStyle::textPrimary().withAlpha (selected ? 0.96f : 0.86f));
        g.setFont (ui::makeUiFont (12.0f, true));
        g.drawText (element.label, labelArea, juce::Justification::centredLeft, false);

        // The kind word takes the height left below the label within 4 px margins: 32 px on a card
        // of 56, 16 px on the smallest of 40.
        const juce::Rectangle<int> kindArea (labelArea.getX(), labelArea.getBottom(), labelArea.getWidth(),
                                             std::max (0, std::max (0, r.getHeight() - 8) - labelArea.getHeight()));
        g.setColour (CreateStyle::textSecondary().withAlpha (0.76f));
        g.setFont (ui::makeUiFont (11.5f, false));
        g.drawText (kindWord (element.kind), kindArea, juce::Justification::centredLeft, false);
    }
}
} // namespace marivolute::create
