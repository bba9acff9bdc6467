# Helpers that keep each layer's build file to one line or two.
#
# A layer is a folder under src/ whose .cpp files form one static library
# `vorelian_<name>` (slashes become underscores). Its tests live in the same
# folder under tests/: files ending in _test.cpp are `unit`, _gui_test.cpp are
# `gui` (run under Xvfb), _backend_test.cpp are `backend` (start the stand-in
# server). Adding a source or test file needs no build-file change.

include(GoogleTest)

# vorelian_camada(<name> [DEPENDE <targets...>])
function(vorelian_camada nome)
  cmake_parse_arguments(ARG "" "" "DEPENDE" ${ARGN})
  string(REPLACE "/" "_" alvo "vorelian_${nome}")
  file(GLOB fontes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${alvo} STATIC ${fontes})
  target_include_directories(${alvo} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${alvo} PUBLIC ${ARG_DEPENDE})
  set_property(GLOBAL APPEND PROPERTY VORELIAN_CAMADAS ${alvo})
endfunction()

# vorelian_testes(<layer> [DEPENDE <targets...>])
# One executable per label found among the folder's test files.
function(vorelian_testes nome)
  cmake_parse_arguments(ARG "" "" "DEPENDE" ${ARGN})
  string(REPLACE "/" "_" base "${nome}")
  file(GLOB todos CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(rotulo unit gui backend)
    set(fontes "")
    foreach(f ${todos})
      get_filename_component(n ${f} NAME)
      if(n MATCHES "_gui_test\\.cpp$")
        set(r gui)
      elseif(n MATCHES "_backend_test\\.cpp$")
        set(r backend)
      else()
        set(r unit)
      endif()
      if(r STREQUAL rotulo)
        list(APPEND fontes ${f})
      endif()
    endforeach()
    if(fontes)
      set(exe "testes_${base}_${rotulo}")
      add_executable(${exe} ${fontes})
      target_link_libraries(${exe} PRIVATE vorelian_teste_suporte ${ARG_DEPENDE})
      if(rotulo STREQUAL "gui")
        # Each gui test on its own display (see tests/xvfb-proprio).
        set_target_properties(${exe} PROPERTIES
          CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/xvfb-proprio)
      endif()
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        # Listing a large sanitizer-built program can take seconds on a busy machine.
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${rotulo} ENVIRONMENT "VORELIAN_TESTE_BUILD=${CMAKE_BINARY_DIR}")
    endif()
  endforeach()
endfunction()
