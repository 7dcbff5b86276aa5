// Stand-in for the few Windows calls the module makes, so it builds and runs
// on this machine. Only what the module uses is here, with the documented
// behaviour of each call.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using DWORD = std::uint32_t;
using BOOL = int;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// The system's ANSI code page is Windows-1252.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Fail on invalid input instead of substituting U+FFFD.
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
// A character the code page lacks becomes the default character, never a
// look-alike (the stand-in has no look-alikes: it always does so).
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// Converts `length` bytes (-1: up to and including the terminating zero) to
// UTF-16. With `wideSize` 0 it only returns the number of code units needed;
// returns 0 on failure (see GetLastError).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length,
                        char16_t* wide, int wideSize);

// Converts `length` UTF-16 code units (-1: up to and including the terminating
// zero) to the code page. With `textSize` 0 it only returns the number of
// bytes needed. For CP_ACP a character the code page lacks becomes
// `defaultChar` ("?" when null) and sets *usedDefault; returns 0 on failure.
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wide, int length,
                        char* text, int textSize, const char* defaultChar, BOOL* usedDefault);

DWORD GetLastError();
void SetLastError(DWORD error);
