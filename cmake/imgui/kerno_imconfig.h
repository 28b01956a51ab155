// Build settings for our copy of Dear ImGui (included by imconfig.h through
// IMGUI_USER_CONFIG, so every file that includes imgui.h sees the same ones).
#pragma once

// Code points above U+FFFF (emoji icons, flags in channel names) need 32-bit
// characters; with 16-bit ones they decode to U+FFFD.
#define IMGUI_USE_WCHAR32

// Inter ships OpenType/CFF outlines, which only the FreeType loader reads.
#define IMGUI_ENABLE_FREETYPE

#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS

// The program shows neither the metrics nor the debug log windows.
#define IMGUI_DISABLE_DEBUG_TOOLS

// Test trees keep the toolkit's checks of how it is called, which NDEBUG
// turns off: a page that misuses it fails its tests instead of drawing wrong.
#ifdef KERNO_IMGUI_CHECKS
#include <cstdio>
#include <cstdlib>
#define IM_ASSERT(expression)                                                                         \
  do {                                                                                                \
    if (!(expression)) {                                                                              \
      std::fprintf(stderr, "Dear ImGui check failed: %s (%s:%d)\n", #expression, __FILE__, __LINE__); \
      std::abort();                                                                                   \
    }                                                                                                 \
  } while (0)
#endif
