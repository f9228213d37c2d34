#include "DraftSetupPage.h"
