# pexmoor-plot, the companion that draws a run's time histories. Its code is
# the library pexmoor_plot (src/plot/); it uses the core library's number
# rendering, and the core library never uses it.

# What the companions share: outputs written whole, axis ticks, SVG text.
# Their platform parts are one file each for POSIX and Windows.
file(GLOB COMPANION_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/companion/*.cpp)
list(FILTER COMPANION_SOURCES EXCLUDE REGEX "_(posix|windows)\\.cpp$")
if(WIN32)
  file(GLOB COMPANION_PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/companion/*_windows.cpp)
else()
  file(GLOB COMPANION_PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/companion/*_posix.cpp)
endif()
list(APPEND COMPANION_SOURCES ${COMPANION_PLATFORM_SOURCES})
add_library(pexmoor_companion STATIC ${COMPANION_SOURCES})
target_link_libraries(pexmoor_companion PUBLIC pexmoor_numeric pexmoor_platform)
pexmoor_warnings(pexmoor_companion)

# A companion program: its main and the platform's entry point, which hands
# it the command line in UTF-8 (on Windows from wmain, hence -municode) and
# binary standard streams. Linked statically on Windows, as pexmoor.exe is.
function(pexmoor_companion_program target main library)
  if(WIN32)
    set(entry ${PROJECT_SOURCE_DIR}/app/companion_entry_windows.cpp)
  else()
    set(entry ${PROJECT_SOURCE_DIR}/app/companion_entry_posix.cpp)
  endif()
  add_executable(${target} ${PROJECT_SOURCE_DIR}/app/${main} ${entry})
  target_link_libraries(${target} PRIVATE ${library})
  pexmoor_warnings(${target})
  if(WIN32)
    target_link_options(${target} PRIVATE -static -municode)
  endif()
endfunction()

file(GLOB PLOT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/plot/*.cpp)
add_library(pexmoor_plot STATIC ${PLOT_SOURCES})
# The plot reads pexmoor's files through their formats (record/formats.h)
# and renders numbers as pexmoor does; it links nothing of pexmoor's run.
# --until reads a time as the sweep reads a duration, and the report's options
# take the sweep's grammar of values (pexmoor_study); --srs reads the
# spectrum's options as the sweep does (design/reading.h, pexmoor_design).
target_link_libraries(pexmoor_plot PUBLIC pexmoor_companion pexmoor_design)
pexmoor_warnings(pexmoor_plot)

pexmoor_companion_program(pexmoor-plot plot_main.cpp pexmoor_plot)

if(PEXMOOR_TESTS AND NOT CMAKE_CROSSCOMPILING)
  # The PNG check of the rendered picture inflates with zlib.
  find_package(ZLIB REQUIRED)
  file(GLOB PLOT_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/plot_*_test.cpp)
  add_executable(pexmoor_plot_tests ${PLOT_TEST_SOURCES})
  target_link_libraries(pexmoor_plot_tests PRIVATE pexmoor_plot GTest::gtest GTest::gtest_main ZLIB::ZLIB)
  pexmoor_warnings(pexmoor_plot_tests)
  target_compile_definitions(pexmoor_plot_tests PRIVATE PEXMOOR_EXE="$<TARGET_FILE:pexmoor>"
                                                        PEXMOOR_PLOT_EXE="$<TARGET_FILE:pexmoor-plot>")
  add_dependencies(pexmoor_plot_tests pexmoor pexmoor-plot)
  gtest_discover_tests(pexmoor_plot_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

if(PEXMOOR_BENCH AND NOT PEXMOOR_SANITIZE AND NOT PEXMOOR_TSAN AND NOT CMAKE_CROSSCOMPILING)
  add_executable(pexmoor_plot_bench ${PROJECT_SOURCE_DIR}/bench/plot_bench.cpp)
  target_link_libraries(pexmoor_plot_bench PRIVATE pexmoor_plot)
  pexmoor_warnings(pexmoor_plot_bench)
  target_compile_definitions(pexmoor_plot_bench PRIVATE PEXMOOR_EXE="$<TARGET_FILE:pexmoor>"
                                                        PEXMOOR_PLOT_EXE="$<TARGET_FILE:pexmoor-plot>")
  add_dependencies(pexmoor_plot_bench pexmoor pexmoor-plot)
endif()
