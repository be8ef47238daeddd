/* A DLL that imports a function the stand-in Windows loader has no stand-in for: the loader must
   refuse it and name the import (Win32LoaderNamesAMissingStandIn). */
#include <windows.h>

__declspec(dllexport) DWORD Ticks(void) { return GetTickCount(); }
