# The studio, pexmoor-studio.html: the engine compiled to WebAssembly with
# emscripten by scripts/build-studio.sh, in a folder of its own (studio/ in
# the build folder). Never part of `all`: `cmake --build build --target
# studio`. Without em++ the target stops with a message saying what to
# install.
find_program(PEXMOOR_EMXX em++)
if(PEXMOOR_EMXX)
  add_custom_target(studio
    COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/build-studio.sh" "${CMAKE_BINARY_DIR}/studio"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    COMMENT "The studio, built with emscripten: ${CMAKE_BINARY_DIR}/studio/pexmoor-studio.html"
    USES_TERMINAL VERBATIM)
else()
  message(STATUS "The studio (target studio) needs emscripten: em++ not found")
  add_custom_target(studio
    COMMAND "${CMAKE_COMMAND}" -E echo
            "studio: em++ not found: install emscripten (apt-get install emscripten node-acorn) and configure again"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
endif()
