// paint-order read into the order of a shape's layers (interface in
// paint_order.h). Built into lunasvg.
#include <string_view>

#include "lunasvg_hooks/paint_order.h"

namespace {

// Splits the value into words at white space and turns each word into its index in this table, so
// the names must stay in the order of the DORPANE_PAINT_ constants. Layers left unnamed are added
// after the named ones.
constexpr std::string_view kLayerNames[DORPANE_PAINT_LAYERS] = {"fill", "stroke", "markers"};

// The white space the library's attribute values are read with.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void Normal(unsigned char order[DORPANE_PAINT_LAYERS]) {
  for (int layer = 0; layer < DORPANE_PAINT_LAYERS; ++layer) order[layer] = static_cast<unsigned char>(layer);
}

}  // namespace

extern "C" void dorpane_paint_order(const char* value, size_t length,
                                    unsigned char order[DORPANE_PAINT_LAYERS]) {
  bool named[DORPANE_PAINT_LAYERS] = {};
  int count = 0;
  std::string_view input(value, length);
  for (;;) {
    while (!input.empty() && IsSpace(input.front())) input.remove_prefix(1);
    if (input.empty()) break;
    size_t end = 0;
    while (end < input.size() && !IsSpace(input[end])) ++end;
    const std::string_view word = input.substr(0, end);
    input.remove_prefix(end);
    int layer = 0;
    while (layer < DORPANE_PAINT_LAYERS && word != kLayerNames[layer]) ++layer;
    // The word "normal" matches no layer name and so ends here too. Refusing a repeat also keeps
    // count from passing the end of order, and Normal overwrites any entries already stored.
    if (layer == DORPANE_PAINT_LAYERS || named[layer]) return Normal(order);
    named[layer] = true;
    order[count++] = static_cast<unsigned char>(layer);
  }
  // For "markers" the loop above stored 2 and this one adds 0 and 1, giving 2, 0, 1. An empty
  // value names nothing and gets 0, 1, 2.
  for (int layer = 0; layer < DORPANE_PAINT_LAYERS; ++layer) {
    if (!named[layer]) order[count++] = static_cast<unsigned char>(layer);
  }
}
