// The maker's addresses, set when the build is configured. Only this file
// sees them, so changing them rebuilds nothing else.

#include "InfoDialogs.h"

#ifndef MARIVOLUTE_DOCS_HOST
 #define MARIVOLUTE_DOCS_HOST "https://dorvan-dsp.example"
#endif
#ifndef MARIVOLUTE_SUPPORT_ADDRESS
 #define MARIVOLUTE_SUPPORT_ADDRESS "support@dorvan-dsp.example"
#endif

namespace marivolute::ui
{
juce::String getDocumentationHost()
{
    return MARIVOLUTE_DOCS_HOST;
}

juce::String getSupportAddress()
{
    return MARIVOLUTE_SUPPORT_ADDRESS;
}
} // namespace marivolute::ui
