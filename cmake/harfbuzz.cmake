# HarfBuzz from the pinned source that cmake/fetch-harfbuzz.sh extracts,
# built as its one translation unit into a static library: OpenType shaping
# and glyph outlines only, with none of the optional back ends (FreeType,
# GLib, ICU, DirectWrite, Uniscribe), so the DLLs still import only system
# libraries. Its own flags, not our warnings.
set(DORPANE_HARFBUZZ_DIR ${PROJECT_SOURCE_DIR}/.cache/harfbuzz)
if(NOT EXISTS ${DORPANE_HARFBUZZ_DIR}/src/harfbuzz.cc)
  message(FATAL_ERROR "HarfBuzz sources missing: run cmake/setup.sh first")
endif()
add_library(harfbuzz STATIC ${DORPANE_HARFBUZZ_DIR}/src/harfbuzz.cc)
target_include_directories(harfbuzz SYSTEM PUBLIC ${DORPANE_HARFBUZZ_DIR}/src)
target_compile_options(harfbuzz PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
