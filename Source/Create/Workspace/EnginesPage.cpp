#include "EnginesPage.h"
