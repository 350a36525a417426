# The code the library calls: the entry points that our lunasvg patches
# (cmake/lunasvg-patches/) declare or include, user_language.cpp for
# 0005-switch and filter_hooks.cpp (interface in filter_hooks.h) for
# 0008-filter-effects and 0009-mix-blend-mode. Built into lunasvg with the
# filter engine (top CMakeLists.txt); none of it includes a header of the
# library, so all of it builds with our warnings.
set(DORPANE_LUNASVG_HOOK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter_hooks.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/user_language.cpp)
# The document budget (interface in budget_hooks.h) that 0007-work-budget and
# the patches after it charge, with its cost table: built into plutovg, the
# lowest library that charges it, so that both libraries link to it.
set(DORPANE_BUDGET_HOOK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/budget.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/budget_costs.cpp)
