// Turning the bytes of a file into the UTF-8 XML text the parser reads.
//
// Accepted forms, told apart by their first bytes:
//   1F 8B        gzip (an .svgz file): inflated, then examined again as below;
//   EF BB BF     UTF-8 with a byte-order mark: the mark is dropped;
//   FF FE / FE FF  UTF-16 little / big endian with a byte-order mark: converted
//                to UTF-8 (a lone surrogate becomes U+FFFD, an odd last byte is
//                dropped);
//   anything else  taken as UTF-8 as it stands.
// The text is never longer than kMaxDecodedBytes: a gzip stream that unpacks
// to more (a "gzip bomb") is refused, as is a corrupt or truncated one.
#pragma once

#include <cstddef>
#include <string>

// Far above any real drawing (the largest seen unpack to a few megabytes) and
// far below what a 32-bit process can still allocate twice.
constexpr size_t kMaxDecodedBytes = 64u << 20;

// True when the bytes already are the text DecodeSvgText would make of them
// (no gzip header, no byte-order mark, within the bound), so that they can
// be parsed where they are instead of copied.
bool NeedsNoDecoding(const char* data, size_t length);

// Replaces text with the decoded text. False when the bytes cannot be decoded
// within the bound or memory runs out; text is then empty. Never throws.
bool DecodeSvgText(const char* data, size_t length, std::string& text);
