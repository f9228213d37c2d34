#include "Create/Dock/InspectorLayouts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace marivolute::create;
using namespace marivolute::create::inspectors;
using Rect = juce::Rectangle<int>;

namespace
{
struct AreaCase
{
    Rect bounds;
    CreateElementKind kind;
    Rect expected;
};

void expectInside (const Rect& r, int w, int h, const char* what)
{
    EXPECT_GE (r.getWidth(), 0) << what << " at " << w << " x " << h;
    EXPECT_GE (r.getHeight(), 0) << what << " at " << w << " x " << h;
    if (! r.isEmpty())
        EXPECT_TRUE (Rect (0, 0, w, h).contains (r)) << what << " " << r.toString() << " at " << w << " x " << h;
}
} // namespace

TEST (InspectorLayouts, AppearancePreviewSitsBesideTheControlsOnlyWhenBothFit)
{
    constexpr auto knob = CreateElementKind::rotaryControl;
    constexpr auto panel = CreateElementKind::background;
    const std::vector<AreaCase> cases {
        // The smallest panel with the preview at the left, 96 to 108 wide below
        // 432. Beside the controls a card is only as high as its art and name
        // plate: the element's own square art under 240 px (w + 28) ...
        { { 0, 0, 252, 244 }, knob, { 16, 60, 96, 124 } },
        { { 0, 0, 360, 620 }, knob, { 16, 60, 108, 136 } },
        { { 0, 0, 431, 500 }, knob, { 16, 60, 108, 136 } },
        // From 432 on, 46 % of the width but at least 190 ...
        { { 0, 0, 432, 500 }, knob, { 16, 60, 190, 218 } },
        // ... with a miniature faceplate from 240 px: ceil ((307 - 40) / 1.92)
        // + 4 = 144 px of face, 36 of insets and the 28 px plate strip ...
        { { 0, 0, 700, 600 }, knob, { 16, 60, 307, 208 } },
        // ... and at most 340, or 390 for the background (no plate strip).
        { { 0, 0, 1000, 600 }, knob, { 16, 60, 340, 225 } },
        { { 0, 0, 1000, 600 }, panel, { 16, 60, 390, 223 } },
        // One pixel short either way: stacked, 150 to 230 high.
        { { 0, 0, 251, 244 }, knob, { 16, 60, 219, 150 } },
        { { 0, 0, 252, 243 }, knob, { 16, 60, 220, 150 } },
        { { 0, 0, 200, 800 }, knob, { 16, 60, 168, 230 } },
        { { 0, 0, 100, 100 }, knob, { 16, 60, 68, 26 } },
        { { 0, 0, 0, 0 }, knob, { 16, 14, 0, 0 } },
        // The background's faceplate art stacks above the controls below 432,
        // full width, rather than a miniature in a 96 px column.
        { { 0, 0, 316, 600 }, panel, { 16, 60, 284, 230 } },
        { { 0, 0, 431, 500 }, panel, { 16, 60, 399, 195 } },
        { { 0, 0, 432, 500 }, panel, { 16, 60, 190, 119 } },
        // The area follows the bounds' origin.
        { { 10, 20, 360, 620 }, knob, { 26, 80, 108, 136 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (appearancePreviewArea (c.bounds, c.kind), c.expected) << c.bounds.toString();
}

TEST (InspectorLayouts, AppearanceControlsColumnFollowsThePreview)
{
    struct Case
    {
        int w, h;
        CreateElementKind kind;
        Rect area;
        bool compact;
    };
    const std::vector<Case> cases {
        { 360, 620, CreateElementKind::rotaryControl, { 132, 60, 212, 546 }, false },
        { 252, 244, CreateElementKind::rotaryControl, { 120, 60, 116, 170 }, true },
        { 251, 244, CreateElementKind::rotaryControl, { 16, 222, 219, 8 }, true },
        { 1000, 600, CreateElementKind::rotaryControl, { 372, 60, 612, 526 }, false },
        { 1000, 600, CreateElementKind::background, { 422, 60, 562, 526 }, false },
        { 200, 800, CreateElementKind::rotaryControl, { 16, 302, 168, 484 }, true },
        { 316, 600, CreateElementKind::background, { 16, 302, 284, 284 }, false },
    };
    for (const auto& c : cases)
    {
        const auto column = appearanceControlsColumn (c.w, c.h, c.kind);
        EXPECT_EQ (column.area, c.area) << c.w << " x " << c.h;
        EXPECT_EQ (column.compact, c.compact) << c.w << " x " << c.h;
    }
}

TEST (InspectorLayouts, AppearanceControlsStackInTheColumn)
{
    const auto l = layoutAppearance (360, 620, CreateElementKind::rotaryControl, true);
    EXPECT_EQ (l.title, Rect (16, 12, 328, 34));
    // Label row: "Visual State" at the right, the asset label before it.
    EXPECT_EQ (l.visualStateLabel, Rect (248, 60, 96, 22));
    EXPECT_EQ (l.assetLabel, Rect (132, 60, 110, 22));
    EXPECT_EQ (l.core1, Rect (132, 82, 102, 34));
    EXPECT_EQ (l.core2, Rect (242, 82, 102, 34));
    EXPECT_EQ (l.variantBox, Rect (132, 126, 212, 34));
    EXPECT_EQ (l.replace, Rect (132, 173, 132, 32));
    EXPECT_EQ (l.reset, Rect (132, 215, 102, 32));
    EXPECT_EQ (l.applyAll, Rect (242, 215, 102, 32));
    EXPECT_EQ (l.hint, Rect (132, 258, 212, 38));

    // Without light states the core row is not there at all.
    const auto single = layoutAppearance (360, 620, CreateElementKind::rotaryControl, false);
    EXPECT_TRUE (single.core1.isEmpty());
    EXPECT_TRUE (single.visualStateLabel.isEmpty());
    EXPECT_EQ (single.assetLabel, Rect (132, 60, 212, 22));
    EXPECT_EQ (single.variantBox.getY(), 82);
}

TEST (InspectorLayouts, BehaviorPreviewArea)
{
    const std::vector<std::pair<Rect, Rect>> cases {
        { { 0, 0, 360, 620 }, { 16, 54, 96, 266 } },
        { { 0, 0, 240, 300 }, { 16, 54, 208, 104 } },
        { { 0, 0, 432, 500 }, { 16, 54, 112, 220 } },
        // Wide panels centre a column of at most 720.
        { { 0, 0, 1000, 600 }, { 140, 54, 180, 220 } },
        { { 0, 0, 0, 0 }, { 16, 12, 0, 0 } },
        { { 5, 7, 360, 620 }, { 21, 61, 96, 266 } },
    };
    for (const auto& [bounds, expected] : cases)
        EXPECT_EQ (behaviorPreviewArea (bounds), expected) << bounds.toString();
}

TEST (InspectorLayouts, BehaviorRowsForAKnobNarrowAndWide)
{
    const BehaviorRows knob { true, false, true, true };
    const auto n = layoutBehavior (360, 620, knob);
    EXPECT_TRUE (n.compact);
    EXPECT_EQ (n.defaultLabel, Rect (120, 54, 224, 16));
    EXPECT_EQ (n.defaultSlider, Rect (120, 70, 224, 24));
    EXPECT_TRUE (n.defaultToggle.isEmpty());
    EXPECT_EQ (n.feelLabel, Rect (120, 104, 224, 18));
    EXPECT_EQ (n.dragLabel, Rect (120, 140, 42, 24));
    EXPECT_EQ (n.dragSlider, Rect (162, 140, 182, 24));
    EXPECT_EQ (n.responseSlider, Rect (162, 188, 182, 24));
    EXPECT_EQ (n.reset, Rect (259, 213, 84, 26));

    const auto w = layoutBehavior (1000, 600, knob);
    EXPECT_FALSE (w.compact);
    EXPECT_EQ (w.defaultLabel, Rect (336, 54, 524, 24));
    EXPECT_EQ (w.defaultSlider, Rect (336, 78, 524, 34));
    EXPECT_EQ (w.dragSlider, Rect (386, 186, 474, 36));
    EXPECT_EQ (w.responseSlider, Rect (386, 258, 474, 36));
    EXPECT_EQ (w.reset, Rect (775, 295, 84, 32));
}

TEST (InspectorLayouts, BehaviorRowsFollowWhatTheSelectionHas)
{
    // The core switch: its default is a toggle, and it has no feel.
    const auto hq = layoutBehavior (360, 620, { true, true, false, false });
    EXPECT_TRUE (hq.defaultSlider.isEmpty());
    EXPECT_EQ (hq.defaultToggle, Rect (120, 70, 224, 24));
    EXPECT_TRUE (hq.dragSlider.isEmpty());
    EXPECT_TRUE (hq.reset.isEmpty());

    // The slider: drag and wheel but no response row; Reset moves up a row.
    const auto color = layoutBehavior (360, 620, { true, false, true, false });
    EXPECT_TRUE (color.responseSlider.isEmpty());
    EXPECT_EQ (color.reset.getY(), 189);

    // The background: nothing but the title.
    const auto background = layoutBehavior (360, 620, {});
    for (const auto& r : { background.defaultLabel, background.defaultSlider, background.defaultToggle,
                           background.feelLabel, background.dragSlider, background.reset })
        EXPECT_TRUE (r.isEmpty());
}

TEST (InspectorLayouts, ValueTextBesideOrUnderThePreview)
{
    const auto narrow = layoutValueText (360, 620);
    EXPECT_TRUE (narrow.wide);
    EXPECT_TRUE (narrow.compact);
    EXPECT_EQ (narrow.title, Rect (16, 12, 328, 24));
    EXPECT_EQ (narrow.preview, Rect (16, 50, 112, 92));
    EXPECT_EQ (narrow.previewLabel, Rect (21, 58, 102, 68));
    EXPECT_EQ (narrow.fontLabel, Rect (136, 50, 36, 28));
    EXPECT_EQ (narrow.fontBox, Rect (172, 51, 172, 26));
    EXPECT_EQ (narrow.sizeSlider, Rect (172, 83, 172, 28));
    EXPECT_EQ (narrow.colourLabel, Rect (136, 117, 208, 18));
    EXPECT_EQ (narrow.base, Rect (137, 139, 100, 26));
    EXPECT_EQ (narrow.pick, Rect (243, 139, 100, 26));
    EXPECT_EQ (narrow.resetStyle, Rect (137, 172, 122, 26));

    const auto stacked = layoutValueText (200, 400);
    EXPECT_FALSE (stacked.wide);
    EXPECT_EQ (stacked.preview, Rect (16, 50, 168, 116));
    EXPECT_EQ (stacked.previewLabel, Rect (21, 58, 158, 92));
    EXPECT_EQ (stacked.fontLabel, Rect (16, 178, 36, 28));

    const auto wide = layoutValueText (1000, 700);
    EXPECT_TRUE (wide.wide);
    EXPECT_FALSE (wide.compact);
    EXPECT_EQ (wide.preview, Rect (16, 50, 300, 240));
    EXPECT_EQ (wide.previewLabel, Rect (32, 68, 268, 180));
    EXPECT_EQ (wide.fontLabel, Rect (332, 50, 54, 36));
    EXPECT_EQ (wide.fontBox, Rect (386, 51, 598, 34));
    EXPECT_EQ (wide.base.getWidth(), 84);
}

TEST (InspectorLayouts, NoSizeGivesANegativeOrStrayRectangle)
{
    // The dock may squeeze a page to nothing while it animates or while the
    // editor is tiny: every piece must stay a real rectangle inside the page.
    for (int w = 0; w <= 1100; w += 37)
        for (int h = 0; h <= 900; h += 29)
        {
            for (auto kind : { CreateElementKind::rotaryControl, CreateElementKind::background })
                for (bool states : { false, true })
                {
                    const auto a = layoutAppearance (w, h, kind, states);
                    for (const auto& r : { a.assetLabel, a.visualStateLabel, a.core1, a.core2, a.variantBox,
                                           a.replace, a.reset, a.applyAll, a.hint })
                        expectInside (r, w, h, "appearance control");
                    expectInside (a.preview, w, h, "appearance preview");
                }

            for (int mask = 0; mask < 16; ++mask)
            {
                const BehaviorRows rows { (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0 };
                const auto b = layoutBehavior (w, h, rows);
                for (const auto& r : { b.defaultLabel, b.defaultSlider, b.defaultToggle, b.feelLabel, b.subtitle,
                                       b.dragLabel, b.dragSlider, b.wheelLabel, b.wheelSlider, b.responseLabel,
                                       b.responseSlider, b.reset })
                    expectInside (r, w, h, "behavior control");
                expectInside (b.preview, w, h, "behavior preview");
            }

            const auto v = layoutValueText (w, h);
            for (const auto& r : { v.preview, v.previewLabel, v.fontLabel, v.fontBox, v.sizeLabel, v.sizeSlider,
                                   v.colourLabel, v.base, v.pick, v.resetStyle })
                expectInside (r, w, h, "value text");
        }
}
