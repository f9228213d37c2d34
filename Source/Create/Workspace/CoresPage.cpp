#include "CoresPage.h"
