#pragma once
// <windows.h> without the A/W name macros that clash with our own member
// names; adapters call the A functions by their full names.
#include <windows.h>

#undef DeleteFile
#undef FindWindow
#undef MessageBox
#undef WriteProfileString
#undef CreateWindow
#undef GetObject
#undef LoadLibrary
#undef LoadLibrary
