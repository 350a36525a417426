// Pieces the generated test drawings are built from: a 100 x 100 root
// element and repetition, for the hostile set and the scaling families.
#pragma once

#include <cstddef>
#include <string>

inline const std::string kOpen =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
inline const std::string kClose = "</svg>";

// Soft edges, a gradient to transparent, group opacity and overlapping
// translucent fills: most alpha values occur, so every compositing path is
// taken.
inline const std::string kTranslucent =
    "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>"
    "<defs><linearGradient id='g'><stop offset='0' stop-color='#3080f0'/>"
    "<stop offset='1' stop-color='#f08030' stop-opacity='0'/></linearGradient></defs>"
    "<rect x='3' y='3' width='110' height='40' fill='url(#g)'/>"
    "<g opacity='0.6'><circle cx='40' cy='50' r='27' fill='#20c040'/>"
    "<circle cx='70' cy='45' r='23.3' fill='#c02040' fill-opacity='0.7'/></g>"
    "<path d='M5 75 L115 60' stroke='#101010' stroke-width='1.3'/></svg>";

inline std::string Repeat(const std::string& piece, int count) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// 400 x 300 in four coloured quadrants under 150 nested groups with opacity.
// Each group is a layer as large as the raster, so the document's memory
// budget refuses a raster of more than about 1.8 million pixels (1 GB in a
// 64-bit process; 256 MB, about 450,000 pixels, in a 32-bit one) while one
// of 400 x 300 draws: a drawing whose renders fail beyond some size.
inline std::string LayeredQuadrants() {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300'>" +
         Repeat("<g opacity='0.999'>", 150) +
         "<rect width='200' height='150' fill='#ff0000'/>"
         "<rect x='200' width='200' height='150' fill='#00ff00'/>"
         "<rect y='150' width='200' height='150' fill='#0000ff'/>"
         "<rect x='200' y='150' width='200' height='150' fill='#ffff00'/>" +
         Repeat("</g>", 150) + "</svg>";
}
