# The actor and effect animations are drawn at build time by tools/animgen into the generated
# resource folder: biz/*.biz (packed groups), anim/<group>/<look>.json|.png (one sheet per look)
# and fonts/strike.fnt.
pkg_check_modules(ANIMGEN_CAIRO REQUIRED IMPORTED_TARGET cairo)

if(NOT DEFINED CLIENT_GEN_RES_DIR)
  set(CLIENT_GEN_RES_DIR ${CMAKE_BINARY_DIR}/gen/res)
endif()

add_executable(animgen ${PROJECT_SOURCE_DIR}/tools/animgen/main.cpp ${PROJECT_SOURCE_DIR}/tools/animgen/Draw.cpp
               ${PROJECT_SOURCE_DIR}/tools/animgen/Creatures.cpp)
target_link_libraries(animgen PRIVATE client_native CLI11::CLI11 PkgConfig::ANIMGEN_CAIRO)

set(ANIMGEN_STAMP ${CMAKE_BINARY_DIR}/gen/animgen.stamp)
# The font library keeps its caches to the end of the process: no leak report for the tool.
add_custom_command(OUTPUT ${ANIMGEN_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:animgen> ${CLIENT_GEN_RES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${ANIMGEN_STAMP}
  DEPENDS animgen
  COMMENT "Drawing the actor and effect animations"
  VERBATIM)
add_custom_target(animgen_run ALL DEPENDS ${ANIMGEN_STAMP})
