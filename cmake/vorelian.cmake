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

# Shared modules of our own (see src/plataforma/sistema/modulo_dinamico.h):
# the code that calls a large library, loaded on first use instead of at
# start-up. They are built into the folder of the executable `vorelian`,
# which finds them beside itself; every other executable of the build (tests,
# benchmarks, fuzz targets) gets links to them beside itself.
set(VORELIAN_PASTA_MODULOS ${CMAKE_BINARY_DIR}/src)

# vorelian_modulo(<layer> <module name> FONTES <files...> [DEPENDE <targets...>])
# Builds lib<module name>.so from the layer folder's modulo/*.cpp plus FONTES
# (relative to the layer folder: code it shares with the executable, which
# holds no state). Only its table, `vorelian_modulo_*`, is exported. The
# layer's library depends on it, so whatever links the layer builds it.
function(vorelian_modulo camada nome)
  cmake_parse_arguments(ARG "" "" "FONTES;DEPENDE" ${ARGN})
  string(REPLACE "/" "_" camada_alvo "vorelian_${camada}")
  string(REPLACE "-" "_" alvo "${nome}")
  file(GLOB fontes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/modulo/*.cpp)
  list(TRANSFORM ARG_FONTES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${alvo} MODULE ${fontes} ${ARG_FONTES})
  target_include_directories(${alvo} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${alvo} PRIVATE ${ARG_DEPENDE})
  set(mapa ${PROJECT_SOURCE_DIR}/cmake/modulo.map)
  target_link_options(${alvo} PRIVATE -Wl,--version-script=${mapa})
  if(NOT VORELIAN_SANITIZE AND NOT VORELIAN_FUZZ)
    # Sanitizer and fuzzer runtimes come with the executable.
    target_link_options(${alvo} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${alvo} PROPERTIES
    OUTPUT_NAME ${nome}
    LIBRARY_OUTPUT_DIRECTORY ${VORELIAN_PASTA_MODULOS}
    LINK_DEPENDS ${mapa})
  add_dependencies(${camada_alvo} ${alvo})
  set_property(GLOBAL APPEND PROPERTY VORELIAN_MODULOS_NOMES lib${nome}.so)
endfunction()

# Links to every module beside each executable under `pasta` (recursively)
# that is built outside the modules' folder. Call once, at the end.
function(vorelian_modulos_ao_lado pasta)
  get_property(nomes GLOBAL PROPERTY VORELIAN_MODULOS_NOMES)
  get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(alvo ${alvos})
    get_target_property(tipo ${alvo} TYPE)
    get_target_property(saida ${alvo} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT saida)
      get_target_property(saida ${alvo} BINARY_DIR)
    endif()
    if(tipo STREQUAL "EXECUTABLE" AND NOT saida STREQUAL VORELIAN_PASTA_MODULOS)
      foreach(nome ${nomes})
        file(CREATE_LINK ${VORELIAN_PASTA_MODULOS}/${nome} ${saida}/${nome} SYMBOLIC)
      endforeach()
    endif()
  endforeach()
  get_property(subpastas DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
  foreach(subpasta ${subpastas})
    vorelian_modulos_ao_lado(${subpasta})
  endforeach()
endfunction()
