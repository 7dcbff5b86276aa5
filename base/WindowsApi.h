// The one place the module takes its Windows declarations from: Windows' own
// headers when built for Windows, the stand-in's (host/win) on this machine.
//
// The module's wide text is UTF-16 in char16_t. Windows' wide calls take
// wchar_t, which is a 16-bit UTF-16 unit there (checked below), so the same
// units pass through unchanged: `winText` hands module text to a call and
// `moduleText` takes a call's text back. With the stand-in both are the
// identity. Module code meets wchar_t nowhere but here, and where a Windows
// interface imposes it (COM methods, WIN32_FIND_DATAW), converted at once.
#pragma once

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <ole2.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <urlmon.h>
// clang-format on
// Macros of the painting calls, which the module does not make, that would
// take the place of its own names.
#undef TRANSPARENT
#undef RELATIVE

static_assert(sizeof(wchar_t) == sizeof(char16_t) && alignof(wchar_t) == alignof(char16_t),
              "Windows' wide characters are the module's UTF-16 units");

namespace Orvane::Win {

inline LPCWSTR winText(const char16_t* text) noexcept
{
    return reinterpret_cast<LPCWSTR>(text);
}
inline LPWSTR winText(char16_t* text) noexcept
{
    return reinterpret_cast<LPWSTR>(text);
}
inline const char16_t* moduleText(LPCWSTR text) noexcept
{
    return reinterpret_cast<const char16_t*>(text);
}
inline char16_t* moduleText(LPWSTR text) noexcept
{
    return reinterpret_cast<char16_t*>(text);
}

// Windows counts the length of a name in UTF-16 units.
inline constexpr bool NAMES_COUNTED_IN_UTF8 = false;

}  // namespace Orvane::Win

#else

#include "host/win/DialogScript.h"
#include "host/win/Ole.h"
#include "host/win/WinApi.h"
#include "host/win/WinUser.h"
#include "host/win/Windows.h"

namespace Orvane::Win {

inline LPCWSTR winText(const char16_t* text) noexcept
{
    return text;
}
inline LPWSTR winText(char16_t* text) noexcept
{
    return text;
}
inline const char16_t* moduleText(LPCWSTR text) noexcept
{
    return text;
}
inline char16_t* moduleText(LPWSTR text) noexcept
{
    return text;
}

// The stand-in's machine keeps names as UTF-8 and counts their bytes.
inline constexpr bool NAMES_COUNTED_IN_UTF8 = true;

}  // namespace Orvane::Win

#endif
