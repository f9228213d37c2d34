#pragma once

#include "Inner/Inner.h"
#include "../Low/Low.h"
