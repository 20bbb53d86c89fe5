set(KELVARA_WARNINGS -Wall -Wextra)
# In a unity build every source file is an included one, and gcc takes a class of a source file
# built on a type of that file's anonymous namespace for one of a header.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KELVARA_WARNINGS $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# One library per top-level folder, built from every source file below it, so new classes
# only need their files added.
# Sources of one system only sit in win32/ folders (Windows) or are named in EXCLUDE (their
# counterparts on the other side), so that everything above them stays shared.
function(kelvara_add_library name folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  if(NOT WIN32)
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/(.*/)?win32/")
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/${excluded}$")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${KELVARA_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
    if(KELVARA_LIBRARY_PCH)
      target_precompile_headers(${name} PRIVATE <algorithm> <cmath> <cstdint> <cstdio> <cstring>
                                <functional> <map> <memory> <string> <utility> <vector>)
      # The headers are C++ ones: C files go without, and so outside the C++ files' unity sources
      # too (a unity build would precompile them for its C source as well).
      list(FILTER sources INCLUDE REGEX "\\.c$")
      if(sources)
        set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                                    SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
      endif()
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
  endif()
endfunction()
