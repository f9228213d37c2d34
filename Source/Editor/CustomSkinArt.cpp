#include "CustomSkinArt.h"

#include "../Assets/AssetRepository.h"
#include "../Assets/FactoryArt.h"
#include "../Assets/UserAssetStore.h"
#include "../Engines/AssetSets.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace marivolute
{
namespace
{
using ui::SheetKind;

/** The roles a custom faceplate reads user pictures for, with the kind of
    picture each is kept as. */
std::vector<std::pair<juce::String, SheetKind>> faceplateUserRoles()
{
    std::vector<std::pair<juce::String, SheetKind>> roles;
    for (const char* knob : { "rate", "depth", "offset", "width" })
        for (const char* state : { "", "_off", "_on" })
            roles.push_back ({ juce::String (knob) + "_knob" + state, SheetKind::knob });
    roles.push_back ({ "mix_knob", SheetKind::mix });
    roles.push_back ({ "slider_thumb", SheetKind::still });
    for (const char* role : { "background", "background_off", "background_on" })
        roles.push_back ({ role, SheetKind::background });
    for (const char* role : { "hq_switch", "hq_switch_off", "hq_switch_on" })
        roles.push_back ({ role, SheetKind::hqSwitch });
    return roles;
}

bool hasUserArt (const CustomEngineVisual& visual, const char* role)
{
    const auto* ref = findAssetRefByRole (visual.assets, role);
    return ref != nullptr && ref->source == "user";
}

/** Every piece a custom faceplate shows, to make, pack or look for side by
    side: the user's files by role, the factory pictures its indices choose
    for the slots those leave empty, and the factory backgrounds and switch
    sheet when the user's art does not stand in for them. */
struct CustomPieces
{
    std::vector<std::pair<juce::File, SheetKind>> user;
    std::vector<std::pair<juce::String, SheetKind>> factory;
    bool backgroundOff = false, backgroundOn = false, hqSwitch = false;
    int backgroundSet = 0;

    explicit CustomPieces (const CustomEngineVisual& visual)
        : factory (ui::customVisualFactoryPieces (visual)), backgroundSet (visual.background_set)
    {
        for (const auto& [role, kind] : faceplateUserRoles())
        {
            const auto* ref = findAssetRefByRole (visual.assets, role);
            if (ref == nullptr || ref->source != "user")
                continue;
            if (const auto file = getUserAssetFile (*ref); file != juce::File())
                if (std::find (user.begin(), user.end(), std::make_pair (file, kind)) == user.end())
                    user.push_back ({ file, kind });
        }
        // A panel the faceplate draws stands in for the supplied ones.
        const bool base = hasUserArt (visual, "background"), off = hasUserArt (visual, "background_off");
        const bool drawn = faceplate::drawsOwnPanel (visual);
        backgroundOff = ! (off || base || drawn);
        backgroundOn = ! (off || base || drawn || hasUserArt (visual, "background_on"));
        hqSwitch = ! (hasUserArt (visual, "hq_switch") || hasUserArt (visual, "hq_switch_off") || hasUserArt (visual, "hq_switch_on"));
    }

    juce::String backgroundPath (bool lightOn) const
    {
        return factoryart::backpanelArtPath (juce::jlimit (0, 5, backgroundSet), lightOn);
    }

    /** One job per piece: run (make, unpack or pack it) names the piece
        by its user file or factory path. */
    std::vector<std::function<void()>> jobs (const std::function<void (const juce::File*, const juce::String*, SheetKind)>& run) const
    {
        std::vector<std::function<void()>> all;
        for (const auto& [file, kind] : user)
            all.push_back ([run, file = file, kind = kind] { run (&file, nullptr, kind); });
        for (const auto& [path, kind] : factory)
            all.push_back ([run, path = path, kind = kind] { run (nullptr, &path, kind); });
        if (backgroundOff)
            all.push_back ([run, path = backgroundPath (false)] { run (nullptr, &path, SheetKind::background); });
        if (backgroundOn)
            all.push_back ([run, path = backgroundPath (true)] { run (nullptr, &path, SheetKind::background); });
        if (hqSwitch)
            all.push_back ([run, path = factoryart::switchArtPath (backgroundSet)] { run (nullptr, &path, SheetKind::hqSwitch); });
        return all;
    }
};

/** Factory pictures of the custom look: knob and mix sheets as custom looks
    take them, the rest as the factory colours do (the same pieces). */
juce::Image loadFactoryForCustom (const juce::String& path, SheetKind kind, const ui::SkinArtSizes& sizes)
{
    return kind == SheetKind::knob || kind == SheetKind::mix || kind == SheetKind::still
               ? ui::loadCustomFactoryPiece (path, kind, sizes)
               : ui::loadSkinPiece (path, kind, sizes);
}

/** The drawn panel's pair when the visual shows one and it is planned. */
std::optional<BackpanelPair> drawnPanelPair (const CustomEngineVisual& visual, const faceplate::DrawnPanel* plan)
{
    if (plan == nullptr || plan->isEmpty() || ! faceplate::drawsOwnPanel (visual))
        return std::nullopt;
    return BackpanelPair { faceplate::paintDrawnPanel (*plan, false), faceplate::paintDrawnPanel (*plan, true) };
}
} // namespace

CustomSkinArt loadCustomSkinArt (const CustomEngineVisual& visual, const ui::SkinArtSizes& sizes, const std::atomic<bool>* cancel,
                                 const faceplate::DrawnPanel* drawnPanel)
{
    CustomSkinArt art;
    art.pack.sizes = sizes;

    // Every piece side by side first, held here until the look is put
    // together from them.
    const CustomPieces pieces (visual);
    std::mutex heldLock;
    std::vector<juce::Image> held;
    AssetRepository::getInstance().runSideBySide (pieces.jobs (
        [&] (const juce::File* file, const juce::String* path, SheetKind kind)
        {
            if (cancel != nullptr && cancel->load())
                return;
            auto image = file != nullptr ? ui::loadUserPiece (*file, kind, sizes) : loadFactoryForCustom (*path, kind, sizes);
            const std::lock_guard<std::mutex> lock (heldLock);
            held.push_back (std::move (image));
        }));
    if (cancel != nullptr && cancel->load())
    {
        art.pack.complete = false;
        return art;
    }

    auto readUser = [&sizes] (SheetKind kind)
    { return [&sizes, kind] (const juce::File& file) { return ui::loadUserPiece (file, kind, sizes); }; };
    art.pack = ui::buildCustomVisualPack (visual, [&sizes] (const juce::File& file, SheetKind kind)
                                          { return ui::loadUserPiece (file, kind, sizes); }, &sizes);
    // Only the factory backgrounds the user's art leaves to them, unless a
    // stored user backpanel no longer decodes: then the factory one shows,
    // as in the synchronous form.
    auto factoryBackground = [&] (bool lightOn)
    { return ui::loadSkinPiece (pieces.backgroundPath (lightOn), SheetKind::background, sizes); };
    if (const auto drawn = drawnPanelPair (visual, drawnPanel))
        art.backgrounds = skin::resolveBackgrounds (visual, *drawn, readUser (SheetKind::background), false);
    BackpanelPair factory { pieces.backgroundOff ? factoryBackground (false) : juce::Image(),
                            pieces.backgroundOn ? factoryBackground (true) : juce::Image() };
    if (! art.backgrounds.first.isValid() || ! art.backgrounds.second.isValid())
        art.backgrounds = skin::resolveBackgrounds (visual, factory, readUser (SheetKind::background));
    if (! art.backgrounds.first.isValid() || ! art.backgrounds.second.isValid())
    {
        if (! factory.first.isValid())
            factory.first = factoryBackground (false);
        if (! factory.second.isValid())
            factory.second = factoryBackground (true);
        art.backgrounds = skin::resolveBackgrounds (visual, factory, readUser (SheetKind::background));
    }
    art.hqSwitch = skin::chooseHqSwitchArt (visual, [&sizes] (const juce::String& path) { return ui::loadHqSwitchSheet (path, sizes); },
                                            readUser (SheetKind::hqSwitch));
    return art;
}

void parkCustomSkinArt (const CustomEngineVisual& visual, const ui::SkinArtSizes& sizes, const std::atomic<bool>* cancel)
{
    AssetRepository::getInstance().runSideBySide (CustomPieces (visual).jobs (
        [&] (const juce::File* file, const juce::String* path, SheetKind kind)
        {
            if (file != nullptr)
                ui::parkUserPiece (*file, kind, sizes, cancel);
            else if (kind == SheetKind::knob || kind == SheetKind::mix || kind == SheetKind::still)
                ui::parkCustomFactoryPiece (*path, kind, sizes, cancel);
            else
                ui::parkSkinPiece (*path, kind, sizes, cancel);
        }));
}

bool isCustomSkinArtReady (const CustomEngineVisual& visual, const ui::SkinArtSizes& sizes)
{
    const CustomPieces pieces (visual);
    for (const auto& [file, kind] : pieces.user)
        if (! ui::isUserPieceReady (file, kind, sizes))
            return false;
    for (const auto& [path, kind] : pieces.factory)
        if (! ui::isCustomFactoryPieceReady (path, kind, sizes))
            return false;
    return (! pieces.backgroundOff || ui::isSkinPieceReady (pieces.backgroundPath (false), SheetKind::background, sizes))
           && (! pieces.backgroundOn || ui::isSkinPieceReady (pieces.backgroundPath (true), SheetKind::background, sizes))
           && (! pieces.hqSwitch
               || ui::isSkinPieceReady (factoryart::switchArtPath (pieces.backgroundSet), SheetKind::hqSwitch, sizes));
}

CustomSkinArt loadCustomSkinArtOnMessageThread (const CustomEngineVisual& visual, const faceplate::DrawnPanel* drawnPanel)
{
    CustomSkinArt art;
    art.pack = ui::buildCustomVisualPack (visual);
    if (const auto drawn = drawnPanelPair (visual, drawnPanel))
        art.backgrounds = skin::resolveBackgrounds (visual, *drawn, skin::readUserFileOnMessageThread, false);
    else
        art.backgrounds = resolveCustomBackgrounds (visual);
    art.hqSwitch = skin::chooseHqSwitchArt (visual);
    return art;
}
} // namespace marivolute
