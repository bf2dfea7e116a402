#pragma once

// What the host library offers to modules and programs. On Windows the host is a DLL: its
// declarations are exported while it is built and imported by everything that uses it. Elsewhere
// the host library keeps default visibility, so the macro is empty; giving host declarations
// default visibility would let a hidden-visibility module re-export their inline functions.
#if defined(_WIN32)
#if defined(HOST_BUILDING_LIBRARY)
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __declspec(dllimport)
#endif
#else
#define HOST_API
#endif

// The declaration a module library exports its factory with: the DLL export table on Windows,
// default visibility elsewhere (module libraries are built with hidden visibility).
#if defined(_WIN32)
#define HOST_MODULE_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define HOST_MODULE_EXPORT __attribute__((visibility("default")))
#else
#define HOST_MODULE_EXPORT
#endif
