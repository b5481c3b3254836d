# Build conventions shared by every layer, test suite and tool.

set(TABRIX_SRC_DIR ${CMAKE_SOURCE_DIR}/src)
# Real test data written by other programs lives beside the project; tests
# read it from there and skip visibly when it is absent.
get_filename_component(TABRIX_TESTDATA_DIR ${CMAKE_SOURCE_DIR}/../shared/testdata ABSOLUTE)

function(tabrix_apply_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports a false overlap inside libstdc++ for "literal" + string
    # once inlined at -O2; the warning is noise there and hides real ones.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TABRIX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TABRIX_FUZZ)
    # Coverage for libFuzzer in every library; only the fuzz targets link the
    # fuzzer's own main.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# tabrix_layer(<name> LIBS ... [EXCLUDE <folder>...]): the static library
# tabrix_<name> made of every .cpp under src/<name>/ (new files are picked up
# at the next build), leaving out the sub-folders named (their own targets).
function(tabrix_layer name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${TABRIX_SRC_DIR}/${name}/*.cpp)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${TABRIX_SRC_DIR}/${name}/${folder}/")
  endforeach()
  if(sources)
    add_library(tabrix_${name} STATIC ${sources})
    target_include_directories(tabrix_${name} PUBLIC ${TABRIX_SRC_DIR})
    target_link_libraries(tabrix_${name} PUBLIC ${ARG_LIBS})
    tabrix_apply_options(tabrix_${name})
    if(TABRIX_SANITIZE OR TABRIX_FUZZ)
      target_link_options(tabrix_${name} INTERFACE -fsanitize=address,undefined)
    endif()
  else()
    # A layer with no code yet still links, so that its dependants build.
    add_library(tabrix_${name} INTERFACE)
    target_include_directories(tabrix_${name} INTERFACE ${TABRIX_SRC_DIR})
    target_link_libraries(tabrix_${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()
