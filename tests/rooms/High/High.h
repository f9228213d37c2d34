#pragma once

#include "Mid/Mid.h"
#include "BinaryData.h"
