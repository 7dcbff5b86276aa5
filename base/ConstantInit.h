// Marks a std::string constant (or an object holding one) as built before any code runs.
#pragma once

// GCC evaluates libstdc++'s strings at compile time, so constinit holds there and any
// static initialiser may read the constant. clang cannot with libstdc++ 12: there the
// constant is built by its own file's static initialiser, so read it from no other.
#if defined(__clang__)
#define ORVANE_STRING_CONSTINIT
#else
#define ORVANE_STRING_CONSTINIT constinit
#endif
