#include "AssetsPage.h"
