// The path a text is laid out along, as straight pieces with the distance
// each starts at, so that a glyph's place is one binary search however long
// the path is (text_path_hooks.h).
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "lunasvg_hooks/budget_hooks.h"
#include "lunasvg_hooks/text_path_hooks.h"

namespace {

struct Piece {
  float x0, y0, x1, y1;
  float start;   // distance along the path where it begins
  float length;
};

// A curve is cut into at most this many pieces: enough that a glyph's
// direction follows the curve within a fraction of a degree at any size a
// drawing asks for, and a bound on the work one curve can cost.
constexpr int kMostPiecesPerCurve = 64;

}  // namespace

struct dorpane_text_path {
  std::vector<Piece> pieces;
  float length = 0;
  float x = 0, y = 0;              // the pen
  float startX = 0, startY = 0;    // the subpath's first point
  dorpane_budget_t* budget = nullptr;
  unsigned long long held = 0;     // bytes held against the budget
  bool spent = false;
};

namespace {

// Room for count more pieces, held against the budget first; false (and the
// path keeps what it has) once the budget refuses it.
bool Reserve(dorpane_text_path& path, size_t count) {
  if (path.spent || !dorpane_budget_charge(DORPANE_WORK_PATH_POINTS, count)) {
    path.spent = true;
    return false;
  }
  const size_t wanted = path.pieces.size() + count;
  if (wanted <= path.pieces.capacity()) return true;
  const size_t capacity = std::max(wanted, path.pieces.capacity() * 2);
  const unsigned long long more = (capacity - path.pieces.capacity()) * sizeof(Piece);
  if (!dorpane_budget_hold(more)) {
    path.spent = true;
    return false;
  }
  path.held += more;
  try {
    path.pieces.reserve(capacity);
  } catch (const std::bad_alloc&) {
    path.spent = true;
    return false;
  }
  return true;
}

// A piece of no length has no direction; it adds nothing to the distance.
void AddPiece(dorpane_text_path& path, float x, float y) {
  const float length = std::hypot(x - path.x, y - path.y);
  if (length > 0 && std::isfinite(length)) {
    path.pieces.push_back({path.x, path.y, x, y, path.length, length});
    path.length += length;
  }
  path.x = x;
  path.y = y;
}

// The piece whose span holds distance (the last one that starts at or
// before it).
const Piece& PieceAt(const dorpane_text_path& path, float distance) {
  auto after = std::upper_bound(path.pieces.begin(), path.pieces.end(), distance,
                                [](float d, const Piece& piece) { return d < piece.start; });
  return after == path.pieces.begin() ? path.pieces.front() : *(after - 1);
}

}  // namespace

extern "C" {

dorpane_text_path* dorpane_text_path_create(void) {
  auto* path = new (std::nothrow) dorpane_text_path;
  if (path != nullptr) path->budget = dorpane_budget_current();
  return path;
}

void dorpane_text_path_destroy(dorpane_text_path* path) {
  if (path == nullptr) return;
  dorpane_budget_release(path->budget, path->held);
  delete path;
}

void dorpane_text_path_move_to(dorpane_text_path* path, float x, float y) {
  // A move keeps no piece but is walked all the same.
  if (!path->spent && !dorpane_budget_charge(DORPANE_WORK_PATH_POINTS, 1)) path->spent = true;
  path->x = path->startX = x;
  path->y = path->startY = y;
}

void dorpane_text_path_line_to(dorpane_text_path* path, float x, float y) {
  if (Reserve(*path, 1)) AddPiece(*path, x, y);
}

void dorpane_text_path_cubic_to(dorpane_text_path* path, float x1, float y1, float x2, float y2,
                                float x, float y) {
  // How far the curve bends (its second differences) against how long its
  // control polygon is: pieces within a four-thousandth of the curve's size.
  const float x0 = path->x, y0 = path->y;
  const float bend = std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                              std::hypot(x1 - 2 * x2 + x, y1 - 2 * y2 + y));
  const float size = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) +
                     std::hypot(x - x2, y - y2);
  int count = 1;
  if (size > 0 && std::isfinite(bend) && std::isfinite(size)) {
    const float wanted = std::ceil(std::sqrt(0.75f * bend / (2.5e-4f * size)));
    count = int(std::clamp(wanted, 1.f, float(kMostPiecesPerCurve)));
  }
  if (!Reserve(*path, size_t(count))) return;
  for (int i = 1; i <= count; ++i) {
    const float t = float(i) / float(count), u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    AddPiece(*path, a * x0 + b * x1 + c * x2 + d * x, a * y0 + b * y1 + c * y2 + d * y);
  }
}

void dorpane_text_path_close(dorpane_text_path* path) {
  dorpane_text_path_line_to(path, path->startX, path->startY);
}

float dorpane_text_path_length(const dorpane_text_path* path) { return path->length; }

bool dorpane_text_path_place_glyph(const dorpane_text_path* path, float pen, float advance,
                                   float shift, dorpane_path_point* origin) {
  const float middle = pen + advance / 2;
  if (path->pieces.empty() || !std::isfinite(middle) || middle < 0 || middle > path->length)
    return false;
  const Piece& piece = PieceAt(*path, middle);
  const float dx = (piece.x1 - piece.x0) / piece.length, dy = (piece.y1 - piece.y0) / piece.length;
  const float along = std::min(middle - piece.start, piece.length);
  // Half the advance back along the direction, and across it: (-dy, dx)
  // is the direction turned a quarter clockwise, toward growing y.
  origin->x = piece.x0 + dx * (along - advance / 2) - dy * shift;
  origin->y = piece.y0 + dy * (along - advance / 2) + dx * shift;
  origin->angle = std::atan2(dy, dx) * 180.f / 3.14159265358979f;
  return true;
}

dorpane_path_point dorpane_text_path_glyph_end(dorpane_path_point origin, float advance) {
  const float radians = origin.angle * 3.14159265358979f / 180.f;
  return {origin.x + std::cos(radians) * advance, origin.y + std::sin(radians) * advance,
          origin.angle};
}

dorpane_path_point dorpane_text_path_upright(dorpane_path_point lying, float advance, float shift,
                                             float ascent, float descent) {
  const float radians = lying.angle * 3.14159265358979f / 180.f;
  const float along = advance / 2 + (ascent + descent) / 2;
  const float across = advance / 2 - shift;  // the lying glyph's shift undone
  return {lying.x + std::cos(radians) * along - std::sin(radians) * across,
          lying.y + std::sin(radians) * along + std::cos(radians) * across, lying.angle - 90};
}

bool dorpane_text_upright_in_vertical(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

}  // extern "C"
