// Pictures for <image> in test drawings: 8-bit grey PNG files built in
// memory, and data: URLs of them. Platform-free apart from zlib.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

std::string Base64(const std::string& bytes);

// A PNG whose pixel (x, y) is grey(x, y).
std::string GreyPng(uint32_t width, uint32_t height,
                    const std::function<uint8_t(uint32_t x, uint32_t y)>& grey);

// A black PNG of width x height pixels whose rows are compressed once, in
// blocks, and the compressed block repeated: a picture of many megapixels
// is made in milliseconds and takes a few hundred kilobytes.
std::string BlackPng(uint32_t width, uint32_t height);

// The PNG as an <image>'s href.
std::string PngDataUrl(const std::string& png);
