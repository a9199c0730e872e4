// <windows.h> for the Windows back end, without the character-set macros
// that share names with the platform interface's operations. The wide
// (...W) functions are called by their full names.
#pragma once

#include <windows.h>

#undef MessageBox
#undef CallWindowProc
#undef GetProfileString
#undef WriteProfileString
