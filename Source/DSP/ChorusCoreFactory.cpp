/*
 * Turns a core id into a newly built core object, one concrete class for each id from 0 to 16,
 * handed over as its ChorusCore base. The core comes back only constructed: prepare must give it
 * the sample rate, block size and tuning before it processes audio.
 */
#include "ChorusCore.h"
// core-includes (one line per core class, keep sorted by id)
#include "Cores/ChorusCoreGranular.h"
#include "Cores/ChorusCoreFormant.h"
#include "Cores/ChorusCoreMultiRate.h"
#include "Cores/ChorusCoreBarberPole.h"
#include "Cores/ChorusCoreFlangeHybrid.h"
#include "Cores/ChorusCoreStochastic.h"
#include "Cores/ChorusCorePhaseVocoder.h"
#include "Cores/ChorusCoreThiran.h"
#include "Cores/ChorusCoreBBD.h"
#include "Cores/ChorusCoreTape.h"
#include "Cores/ChorusCorePhaseWarped.h"
#include "Cores/ChorusCoreOrbit.h"
#include "Cores/ChorusCoreLinear.h"
#include "Cores/ChorusCoreLinearEnsemble.h"
#include "Cores/ChorusCoreLagrange3rd.h"
#include "Cores/ChorusCoreLagrange5th.h"
#include "Cores/ChorusCoreCubic.h"


// The caller owns the result. Each call allocates a new object, so two calls with the same id give
// two separate cores.
std::unique_ptr<ChorusCore> createChorusCore (uint8_t coreId)
{
    // The order of the cases has no effect, but an id must keep the class its registry row names:
    // traits, wet gain and fade class are looked up in that row by the same id.
    switch (coreId)
    {
        case 0: return std::make_unique<ChorusCoreLagrange3rd>();
        case 1: return std::make_unique<ChorusCoreLagrange5th>();
        case 2: return std::make_unique<ChorusCoreCubic>();
        // core-cases (one `case N: return std::make_unique<Class>();` per core)
        case 10: return std::make_unique<ChorusCoreGranular>();
        case 11: return std::make_unique<ChorusCoreFormant>();
        case 12: return std::make_unique<ChorusCoreMultiRate>();
        case 13: return std::make_unique<ChorusCoreBarberPole>();
        case 14: return std::make_unique<ChorusCoreFlangeHybrid>();
        case 15: return std::make_unique<ChorusCoreStochastic>();
        case 16: return std::make_unique<ChorusCorePhaseVocoder>();
        case 3: return std::make_unique<ChorusCoreThiran>();
        case 4: return std::make_unique<ChorusCoreBBD>();
        case 5: return std::make_unique<ChorusCoreTape>();
        case 6: return std::make_unique<ChorusCorePhaseWarped>();
        case 7: return std::make_unique<ChorusCoreOrbit>();
        case 8: return std::make_unique<ChorusCoreLinear>();
        case 9: return std::make_unique<ChorusCoreLinearEnsemble>();
        // An id such as 17 leaves the switch here and reaches the return below.
        default:
            break;
    }
    // Unknown ids (and ids whose class is not in this build) run the
    // Lagrange-3 core.
    return std::make_unique<ChorusCoreLagrange3rd>();
}
