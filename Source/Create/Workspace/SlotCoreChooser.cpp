#include "SlotCoreChooser.h"
