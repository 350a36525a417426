// Pieces the generated test drawings are built from: a 100 x 100 root
// element and repetition, for the hostile set and the scaling families.
#pragma once

#include <cstddef>
#include <string>

inline const std::string kOpen =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
inline const std::string kClose = "</svg>";

inline std::string Repeat(const std::string& piece, int count) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}
