#pragma once
// <windows.h> without the A/W name macros that clash with our own member
// names; adapters call the W functions by their full names.
#include <windows.h>

#undef DeleteFile
#undef CopyFile
#undef MoveFile
#undef SetFileAttributes
#undef FindWindow
#undef MessageBox
#undef WriteProfileString
#undef CreateWindow
#undef GetObject
#undef LoadLibrary
#undef RegCreateKey
#undef RegDeleteValue
#undef RegDeleteKey
