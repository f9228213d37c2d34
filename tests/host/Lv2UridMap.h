#pragma once

// The URID map a test host offers an LV2 plug-in: each URI a number of its
// own, from 1, for the life of the map. Only the standard library and the
// LV2 headers.

#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

namespace lv2test
{
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto it = ids.find (uri);
        if (it != ids.end())
            return it->second;
        names.push_back (uri);
        return ids[uri] = (LV2_URID) names.size();
    }
    const char* unmap (LV2_URID id) const { return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
};
} // namespace lv2test
