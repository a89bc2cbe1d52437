#pragma once

#include "VK_NewFloatParameter.h"

#include <array>

// Sets every parameter to its default (useDefaults) or again to its own value, telling the host
// of the values that really change and of no others.
void announceParameterValues (const ParameterList& parameters, bool useDefaults);
