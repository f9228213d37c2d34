// The module's two entry points: the plug-in and its UI, as LV2 hosts find
// them by name.

#include "EditorUi.h"
#include "PluginInstance.h"
#include "Uris.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
using marivolute::lv2::EditorUi;
using marivolute::lv2::InstanceSettings;
using marivolute::lv2::PluginInstance;

// The handle is the pointer instantiate returned, passed back by the host as void. The cast must
// name exactly the type that was created there.
PluginInstance& instanceOf (LV2_Handle handle) { return *static_cast<PluginInstance*> (handle); }

// Returns null when the settings cannot be read from the sample rate and features, which tells the
// host that instantiation failed. Otherwise the host owns the new instance until it calls cleanup,
// which deletes it.
LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    const auto settings = InstanceSettings::read (sampleRate, features);
    if (! settings)
        return nullptr;
    return new PluginInstance (*settings);
}

void connectPort (LV2_Handle h, uint32_t port, void* data) { instanceOf (h).connectPort (port, data); }
void activate (LV2_Handle h) { instanceOf (h).activate(); }
void run (LV2_Handle h, uint32_t frames) { instanceOf (h).run (frames); }
void deactivate (LV2_Handle h) { instanceOf (h).deactivate(); }
void cleanup (LV2_Handle h) { delete &instanceOf (h); }

// The host's flags and features are not used: the instance gets just the store function and the
// handle that goes with it. Restoring works the same way.
LV2_State_Status saveState (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                            const LV2_Feature* const*)
{
    return instanceOf (h).save (store, state);
}

LV2_State_Status restoreState (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                               const LV2_Feature* const*)
{
    return instanceOf (h).restore (retrieve, state);
}

// The table is static because the host keeps the pointer after this call returns. A null answer
// means that the extension is not supported.
const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { saveState, restoreState };
    if (uri != nullptr && std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    return nullptr;
}

//==============================================================================
const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    // The feature array ends with a null pointer. The result is null both for a missing feature
    // and for one that carries no data, so callers treat the two alike.
    if (features != nullptr)
        for (auto* const* f = features; *f != nullptr; ++f)
            if ((*f)->URI != nullptr && std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;
    return nullptr;
}

/** The host's scale factor for the UI, when it gives one we can read. */
float scaleFactorOf (const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    if (map == nullptr || map->map == nullptr || options == nullptr)
        return 1.0f;
    // Option keys and types are numbers handed out by the host's own map, so the URIs have to be
    // mapped before anything can be compared. Without a map or an options list the scale stays at
    // 1.
    const auto scaleKey = map->map (map->handle, LV2_UI__scaleFactor), floatType = map->map (map->handle, LV2_ATOM__Float);
    // A key of 0 ends the array. Type and size are both checked before the value is read as a
    // float; an option that fails a check is passed over.
    for (const auto* o = options; o->key != 0; ++o)
        if (o->key == scaleKey && o->type == floatType && o->size == sizeof (float) && o->value != nullptr)
        {
            float scale;
            // Copied instead of read through a cast pointer, so the host's storage needs no
            // particular alignment. The range is checked later: the EditorUi constructor replaces
            // a scale that is not finite or lies outside 0.25 to 4 with 1.
            std::memcpy (&scale, o->value, sizeof (float));
            return scale;
        }
    return 1.0f;
}

// Collects what the host offers into a HostSide and opens the editor on the running instance. Any
// other plug-in URI is refused, because the instance handle is later cast to this plug-in's own
// type.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                            LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    if (widget == nullptr || pluginUri == nullptr || std::strcmp (pluginUri, marivolute::lv2::uris::plugin) != 0)
        return nullptr;
    EditorUi::HostSide host;
    host.write = write;
    host.controller = controller;
    // On X11 the parent feature's data is the window's ID carried in a pointer, not an address to
    // read from.
    host.parentWindow = const_cast<void*> (featureData (features, LV2_UI__parent));
    host.resize = static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize));
    host.scale = scaleFactorOf (features);
    auto ui = EditorUi::open (const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI)), host);
    // Without a parent window or a live instance, or when that instance already shows an editor,
    // there is no UI. The host then gets null and the widget is left unset.
    if (ui == nullptr)
        return nullptr;
    *widget = ui->getWidget();
    // From here the host owns the UI, and cleanupUi deletes it.
    return ui.release();
}

EditorUi& uiOf (LV2UI_Handle handle) { return *static_cast<EditorUi*> (handle); }

void cleanupUi (LV2UI_Handle handle) { delete &uiOf (handle); }

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    uiOf (handle).portEvent (port, size, format, buffer);
}

const void* uiExtensionData (const char* uri)
{
    // Returning 0 asks the host to keep calling; another value would say that the UI has been
    // closed.
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle h) { uiOf (h).idle(); return 0; } };
    // The handle field is null because this one table serves every UI. The function expects the
    // UI's own handle as its first argument.
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle h, int width, int height) { return uiOf (h).resizeTo (width, height); } };
    if (uri == nullptr)
        return nullptr;
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}
} // namespace

extern "C"
{
// Hosts count up from 0 until they get null, so index 0 is the single plug-in here. The descriptor
// is static, as the host goes on using it after the call.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const LV2_Descriptor descriptor { marivolute::lv2::uris::plugin, instantiate, connectPort, activate, run,
                                             deactivate, cleanup, extensionData };
    return index == 0 ? &descriptor : nullptr;
}

// The URI here is the same constant the manifest is written with, which is how a host matches the
// description to this descriptor.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor { marivolute::lv2::uris::ui, instantiateUi, cleanupUi, portEvent, uiExtensionData };
    return index == 0 ? &descriptor : nullptr;
}
}
