# pexmoor-sweep, the companion that answers a study on the engine (the
# libraries pexmoor_study and pexmoor_design, in the top CMakeLists.txt); its
# own code, the command line, pictures, report and merge, is pexmoor_sweep
# (src/sweep/). Nothing of pexmoor's uses it.

file(GLOB SWEEP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/sweep/*.cpp)
add_library(pexmoor_sweep STATIC ${SWEEP_SOURCES})
target_link_libraries(pexmoor_sweep PUBLIC pexmoor_design pexmoor_companion)
pexmoor_warnings(pexmoor_sweep)

pexmoor_companion_program(pexmoor-sweep sweep_main.cpp pexmoor_sweep)

file(GLOB SWEEP_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/sweep_*_test.cpp)
if(PEXMOOR_TESTS AND SWEEP_TEST_SOURCES AND NOT CMAKE_CROSSCOMPILING)
  # The PNG check of the rendered pictures inflates with zlib.
  find_package(ZLIB REQUIRED)
  add_executable(pexmoor_sweep_tests ${SWEEP_TEST_SOURCES})
  # openpty, for the progress on a terminal, is in libutil.
  target_link_libraries(pexmoor_sweep_tests PRIVATE pexmoor_sweep GTest::gtest GTest::gtest_main ZLIB::ZLIB util)
  pexmoor_warnings(pexmoor_sweep_tests)
  # The sweep's tests run children as the plot's tests do (tests/plot_harness.h).
  target_compile_definitions(pexmoor_sweep_tests PRIVATE PEXMOOR_EXE="$<TARGET_FILE:pexmoor>"
                                                         PEXMOOR_PLOT_EXE="$<TARGET_FILE:pexmoor-plot>"
                                                         PEXMOOR_SWEEP_EXE="$<TARGET_FILE:pexmoor-sweep>")
  add_dependencies(pexmoor_sweep_tests pexmoor pexmoor-plot pexmoor-sweep)
  # The table of wrong options and slips is driven through the command line
  # and the C interface alike (tests/sweep_faces_test.cpp).
  target_link_libraries(pexmoor_sweep_tests PRIVATE pexmoor_shared)
  target_compile_definitions(pexmoor_sweep_tests PRIVATE
    PEXMOOR_OPTION_MESSAGES="${PROJECT_SOURCE_DIR}/tests/option_messages.txt")
  gtest_discover_tests(pexmoor_sweep_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

# The rule by which CI compares the tables of two platforms, as a program
# (.ci/companions.bash); built beside the programs it compares.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(pexmoor_sweep_tables_agree ${PROJECT_SOURCE_DIR}/tests/tools/sweep_tables_agree.cpp)
  target_link_libraries(pexmoor_sweep_tables_agree PRIVATE pexmoor_numeric)
  pexmoor_warnings(pexmoor_sweep_tables_agree)
endif()

# The peaks by recurrence against the closed form at every step, and both
# against the tables kept in tests/sweep_tables, built on every platform (for
# the cross builds, run by their CI scripts under wine or qemu-aarch64).
add_executable(pexmoor_sweep_both_ways ${PROJECT_SOURCE_DIR}/tests/tools/sweep_both_ways.cpp)
target_link_libraries(pexmoor_sweep_both_ways PRIVATE pexmoor_sweep)
pexmoor_warnings(pexmoor_sweep_both_ways)
if(WIN32 OR CMAKE_CROSSCOMPILING)
  target_link_options(pexmoor_sweep_both_ways PRIVATE -static)
endif()
if(PEXMOOR_TESTS AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME SweepTables.BothWaysAndKept
           COMMAND pexmoor_sweep_both_ways ${PROJECT_SOURCE_DIR}/tests/sweep_tables/studies.txt
                   ${PROJECT_SOURCE_DIR}/tests/sweep_tables)
endif()

if(PEXMOOR_BENCH AND NOT PEXMOOR_SANITIZE AND NOT PEXMOOR_TSAN AND NOT CMAKE_CROSSCOMPILING)
  add_executable(pexmoor_sweep_bench ${PROJECT_SOURCE_DIR}/bench/sweep_bench.cpp)
  target_link_libraries(pexmoor_sweep_bench PRIVATE pexmoor_sweep)
  pexmoor_warnings(pexmoor_sweep_bench)
  target_compile_definitions(pexmoor_sweep_bench PRIVATE PEXMOOR_EXE="$<TARGET_FILE:pexmoor>"
                                                         PEXMOOR_PLOT_EXE="$<TARGET_FILE:pexmoor-plot>"
                                                         PEXMOOR_SWEEP_EXE="$<TARGET_FILE:pexmoor-sweep>"
                                                         PEXMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(pexmoor_sweep_bench pexmoor pexmoor-plot pexmoor-sweep)
endif()
