#pragma once

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

// Whether this Windows program runs under Wine (whose file system is Linux's, reached through
// its server: making tens of thousands of folders takes it minutes).
inline bool runningUnderWine()
{
#if defined(_WIN32)
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
