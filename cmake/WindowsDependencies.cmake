# The Windows build's libraries: cross-built by scripts/windows-deps.sh into KELVARA_WINDOWS_DEPS
# (the windows preset puts it in the build folder): only those the layers built here link, made
# here when the prefix lacks one. The script keeps a prefix whose source versions are current;
# configure with -DKELVARA_WINDOWS_DEPS_CHECK=ON (once) or run it to check them.
if(NOT KELVARA_WINDOWS_DEPS)
  set(KELVARA_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps)
endif()
set(KELVARA_WINDOWS_LIBRARIES pugixml)
if("engine" IN_LIST KELVARA_LAYERS)
  list(APPEND KELVARA_WINDOWS_LIBRARIES zlib minizip libpng libjpeg-turbo freetype libogg libvorbis
       libtheora)
endif()
if(KELVARA_TESTS)
  list(APPEND KELVARA_WINDOWS_LIBRARIES googletest)
endif()
if(KELVARA_BENCH)
  list(APPEND KELVARA_WINDOWS_LIBRARIES benchmark)
endif()
set(deps_missing ${KELVARA_WINDOWS_DEPS_CHECK})
if(EXISTS ${KELVARA_WINDOWS_DEPS}/.stamp AND EXISTS ${KELVARA_WINDOWS_DEPS}/.libraries)
  file(STRINGS ${KELVARA_WINDOWS_DEPS}/.libraries deps_held)
  foreach(library ${KELVARA_WINDOWS_LIBRARIES})
    if(NOT library IN_LIST deps_held)
      set(deps_missing ON)
    endif()
  endforeach()
else()
  set(deps_missing ON)
endif()
unset(KELVARA_WINDOWS_DEPS_CHECK CACHE)
if(deps_missing)
  list(JOIN KELVARA_WINDOWS_LIBRARIES " " deps_names)
  message(STATUS "Cross-building ${deps_names} into ${KELVARA_WINDOWS_DEPS} where needed")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh ${KELVARA_WINDOWS_DEPS}
                          ${KELVARA_WINDOWS_LIBRARIES}
                  RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps.sh failed (${deps_result})")
  endif()
endif()
list(PREPEND CMAKE_PREFIX_PATH ${KELVARA_WINDOWS_DEPS})
list(APPEND CMAKE_FIND_ROOT_PATH ${KELVARA_WINDOWS_DEPS})

# pkg-config reads the prefix's own descriptions only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${KELVARA_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(pugixml REQUIRED)
if("engine" IN_LIST KELVARA_LAYERS)
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(Freetype REQUIRED)
  # Static: its gzip support needs zlib after it on the link line.
  set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
  # Static libraries: those that use vorbis come before it on the link line.
  pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis)
  pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec theoraenc)
endif()
if(KELVARA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVARA_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The system libraries the Win32 layer calls (mingw-w64's import libraries).
set(KELVARA_WIN32_LIBS opengl32 gdi32 user32 winmm dsound dxguid ole32 shell32 advapi32
    dbghelp psapi)
