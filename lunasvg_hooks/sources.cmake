# The code the library calls: the entry points that our lunasvg patches
# (cmake/lunasvg-patches/) declare or include, user_language.cpp for
# 0005-switch and filter_hooks.cpp (interface in filter_hooks.h) for
# 0008-filter-effects and 0009-mix-blend-mode, text_shaping_hooks.cpp and
# css_font_features.cpp (interface in text_shaping_hooks.h, over HarfBuzz)
# for 0950-text-shaping. Built into lunasvg with the
# filter engine (top CMakeLists.txt); none of it includes a header of the
# library, so all of it builds with our warnings.
set(DORPANE_LUNASVG_HOOK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter_hooks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/user_language.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/text_shaping_hooks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/css_font_features.cpp)
