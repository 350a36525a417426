// Test text in the encodings a drawing may arrive in: gzip (.svgz) and UTF-16
// with a byte-order mark. Platform-free apart from zlib.
#pragma once

#include <zlib.h>

#include <string>

// One gzip member holding bytes, as a .svgz file holds a drawing.
std::string Gzip(const std::string& bytes);

// Feeds bytes to an initialised deflate stream with the given flush mode and
// returns what it wrote, for building compressed files piece by piece.
std::string DeflateStep(z_stream& stream, const std::string& bytes, int flush);

// ASCII text as UTF-16 after its byte-order mark, in either byte order.
std::string Utf16(const std::string& text, bool bigEndian);
