// <windows.h> for the Windows back end, trimmed by the build's definitions
// (WIN32_LEAN_AND_MEAN, NOMINMAX, UNICODE). The wide (...W) functions are
// called by their full names.
#pragma once

#include <windows.h>
