#pragma once

#include "../High/High.h"
#include <vector>
#include "Mid/Mid.h"
