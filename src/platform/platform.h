// Every role a back end provides (platform_services.h). Subsystems include
// only the role headers they use.
#pragma once

#include "platform/platform_services.h"
