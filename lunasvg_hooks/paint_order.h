/* The order in which a shape paints its fill, stroke and markers, read from
 * a paint-order value for our lunasvg patch 0022-paint-order; answered by
 * paint_order.cpp. */
#ifndef DORPANE_PAINT_ORDER_H
#define DORPANE_PAINT_ORDER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The layers, in the order the library numbers them. */
enum { DORPANE_PAINT_FILL, DORPANE_PAINT_STROKE, DORPANE_PAINT_MARKERS, DORPANE_PAINT_LAYERS };

/* Fills order (first painted first) from value (length bytes): "normal", or
 * the layers named first, each once, then the others in the normal order
 * (fill, stroke, markers). Anything else, a layer named twice included, is
 * the normal order. */
void dorpane_paint_order(const char* value, size_t length, unsigned char order[DORPANE_PAINT_LAYERS]);

#ifdef __cplusplus
}
#endif

#endif
