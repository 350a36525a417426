# The code the library calls: the entry points that our lunasvg patches
# (cmake/lunasvg-patches/) declare or include. Built into lunasvg with the
# filter engine (top CMakeLists.txt): user_language.cpp (interface in
# language_hooks.h) for 0004-switch, filter_hooks.cpp and filter_region.cpp
# (interfaces in filter_hooks.h, filter_region.h) for 0010-filter-effects
# and 0011-mix-blend-mode, css_text.cpp for 0002-style-comment and
# 0017-style-type, paint_order.cpp for 0022-paint-order,
# text_shaping_hooks.cpp and css_font_features.cpp (interface in
# text_shaping_hooks.h, over HarfBuzz) for 0048-text-shaping,
# text_metrics_hooks.cpp (interface in text_metrics_hooks.h) for the
# baselines, baseline shifts and decorations of the text patches after it,
# text_path_hooks.cpp (interface in text_path_hooks.h) for 0051-text-path,
# transform_origin.cpp (transform_origin_hooks.h) for
# 0055-paint-server-transform-origin, and picture_inflate.cpp
# (picture_hooks.h, over zlib) for 0059-svgz-pictures, text_runs.cpp
# (interface in text_runs.h) for 0071-shaping-across-elements,
# vertical_text.cpp (interface in vertical_text.h) for
# 0073-upright-vertical-text, and font_size_keywords.cpp (interface in
# font_size_keywords.h) for 0075-font-size-keywords.
# None of it includes a header of the library, so all of it builds with our
# warnings.
set(DORPANE_LUNASVG_HOOK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter_hooks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/user_language.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/filter_region.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/css_text.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/paint_order.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/text_shaping_hooks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/css_font_features.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/text_metrics_hooks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/text_path_hooks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/transform_origin.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/picture_inflate.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/text_runs.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/vertical_text.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/font_size_keywords.cpp)
# Built into plutovg, the lower of the two libraries that call them, so that
# both link to them: the document budget (interface in budget_hooks.h) that
# 0006-budget-drawing, 0007-budget-document, 0008-nesting-limits and the
# patches after them charge, with its cost table (budget_costs.cpp) and its
# C++ form for lunasvg (budget_checks.h), the checked allocations of
# 0028-checked-allocations and 0029-checked-font-allocations
# (allocation_hooks.h), and the font folders and the family a font-family
# list draws in (font_hooks.h) that 0005-font-folders and 0020-font-fallbacks
# ask for, and the font weights as numbers (font_weight_hooks.h) of
# 0074-font-weights.
set(DORPANE_PLUTOVG_HOOK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/budget.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/budget_costs.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/checked_allocation.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/font_sources.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/font_weight.cpp)
