# The C interface (include/pexmoor.h, src/capi/) as a shared library,
# libpexmoor.so or pexmoor.dll with its import library, over the core, the
# study and the design logic. It exports the interface's functions alone;
# the libraries under it are built position-independent and with the same
# floating-point flags as the programs, so that its numbers are theirs.
enable_language(C)
# Without interposition the position-independent code is that of the
# programs' position-independent executables: calls within the library stay
# direct and inlined.
foreach(library pexmoor_numeric pexmoor_platform pexmoor_core pexmoor_study pexmoor_design)
  set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${library} PRIVATE
    $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-fno-semantic-interposition>)
endforeach()
# g++ 12 finds a false -Wrestrict in "text" + std::string once the code is
# position-independent (a known fault of that compiler); the strings are
# sound.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(pexmoor_design PRIVATE -Wno-restrict)
endif()

add_library(pexmoor_shared SHARED ${PROJECT_SOURCE_DIR}/src/capi/pexmoor.cpp)
target_link_libraries(pexmoor_shared PRIVATE pexmoor_design)
target_compile_options(pexmoor_shared PRIVATE
  $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-fno-semantic-interposition>)
target_include_directories(pexmoor_shared PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                                 $<INSTALL_INTERFACE:include>)
set_target_properties(pexmoor_shared PROPERTIES
  OUTPUT_NAME pexmoor
  EXPORT_NAME pexmoor
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
pexmoor_warnings(pexmoor_shared)
if(WIN32)
  # pexmoor.dll and its import library libpexmoor.dll.a; the C++ and thread
  # runtimes linked in, so that the DLL needs nothing beside it.
  set_target_properties(pexmoor_shared PROPERTIES PREFIX "" RUNTIME_OUTPUT_NAME pexmoor)
  target_link_options(pexmoor_shared PRIVATE -static)
else()
  # Only pexmoor_* leaves the library, whatever the static libraries under
  # it or the C++ library's templates would export.
  target_link_options(pexmoor_shared PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/pexmoor.map
                                             -Wl,--exclude-libs,ALL)
  # Every symbol resolved when the library is made (a sanitizer's runtime
  # comes with the program instead).
  if(NOT PEXMOOR_SANITIZE AND NOT PEXMOOR_TSAN)
    target_link_options(pexmoor_shared PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(pexmoor_shared PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/pexmoor.map)
endif()

# The example of the README: plain C, pexmoor.h alone, the shared library.
# Not in the ARM64 cross build, whose programs are all linked statically so
# that qemu-aarch64 runs them without an ARM64 root folder.
if(NOT CMAKE_CROSSCOMPILING OR WIN32)
  add_executable(pexmoor_example ${PROJECT_SOURCE_DIR}/examples/peaks.c)
  target_link_libraries(pexmoor_example PRIVATE pexmoor_shared)
  target_compile_options(pexmoor_example PRIVATE -Wall -Wextra -Werror -std=c99 -pedantic)
  if(WIN32)
    target_link_options(pexmoor_example PRIVATE -static)
  endif()
endif()

# find_package(pexmoor): pexmoor::pexmoor, the library and its header; and
# the programs.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
install(TARGETS pexmoor pexmoor-plot pexmoor-sweep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pexmoor_shared EXPORT pexmoorTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/pexmoor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT pexmoorTargets NAMESPACE pexmoor:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pexmoor)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pexmoorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pexmoorConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pexmoor)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pexmoorConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pexmoorConfig.cmake ${PROJECT_BINARY_DIR}/pexmoorConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pexmoor)

if(PEXMOOR_TESTS AND NOT CMAKE_CROSSCOMPILING)
  # The example prints the worked case's peaks.
  add_test(NAME CApi.Example COMMAND pexmoor_example)
  set_tests_properties(CApi.Example PROPERTIES PASS_REGULAR_EXPRESSION "pexmoor 1\\.0\\.0.*status ok")
  # Nothing but the interface's functions is exported.
  add_test(NAME CApi.ExportsOnlyTheInterface
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/capi/check_exports.sh $<TARGET_FILE:pexmoor_shared>
            ${PROJECT_SOURCE_DIR}/include/pexmoor.h)
  # The install rules and find_package(pexmoor), from another project (built
  # without a sanitizer, so not where the library has one).
  if(NOT PEXMOOR_SANITIZE AND NOT PEXMOOR_TSAN)
    add_test(NAME CApi.FindPackage
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/capi/find_package.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
    set_tests_properties(CApi.FindPackage PROPERTIES PASS_REGULAR_EXPRESSION "pexmoor 1\\.0\\.0.*status ok")
  endif()
  # Callers on several threads at once (run under ThreadSanitizer too).
  add_executable(pexmoor_capi_tests ${PROJECT_SOURCE_DIR}/tests/capi/capi_test.cpp)
  target_link_libraries(pexmoor_capi_tests PRIVATE pexmoor_shared GTest::gtest GTest::gtest_main Threads::Threads)
  pexmoor_warnings(pexmoor_capi_tests)
  gtest_discover_tests(pexmoor_capi_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

  # The Python package's tests, in the virtual environment test.sh makes in
  # the build folder (skipped, and said so, where there is none). Not for
  # the sanitizer builds: Python cannot load their library.
  if(NOT PEXMOOR_SANITIZE AND NOT PEXMOOR_TSAN)
    add_test(NAME Python.Package
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/capi/run_pytest.sh ${PROJECT_BINARY_DIR}/venv
              ${PROJECT_SOURCE_DIR}/python/tests)
    set_tests_properties(Python.Package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
      ENVIRONMENT "PEXMOOR_LIBRARY=$<TARGET_FILE:pexmoor_shared>;PEXMOOR_EXE=$<TARGET_FILE:pexmoor>;PEXMOOR_SWEEP_EXE=$<TARGET_FILE:pexmoor-sweep>")
  endif()
endif()

# The arithmetic of one case through the interface, for bench/python_bench.py.
if(PEXMOOR_BENCH AND NOT WIN32 AND NOT PEXMOOR_SANITIZE AND NOT PEXMOOR_TSAN AND NOT CMAKE_CROSSCOMPILING)
  add_executable(pexmoor_capi_peaks_bench ${PROJECT_SOURCE_DIR}/bench/capi_peaks_bench.c)
  target_link_libraries(pexmoor_capi_peaks_bench PRIVATE pexmoor_shared)
  target_compile_options(pexmoor_capi_peaks_bench PRIVATE -Wall -Wextra -Werror -std=c99)
endif()
