// PNG files of 24-bit pixels, for the host's headless captures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Writes width x height pixels given as B, G, R rows from the top, each row
// stride bytes apart (a 24-bit DIB's layout). False if the file could not be
// written.
bool WritePng(const wchar_t* path, int32_t width, int32_t height, const uint8_t* bgrRows,
              size_t stride);
