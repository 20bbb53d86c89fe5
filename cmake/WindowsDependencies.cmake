# The Windows build's libraries: cross-built by scripts/windows-deps.sh into KELVARA_WINDOWS_DEPS
# (the windows preset puts it in the build folder), made here when the prefix is missing. The
# script keeps a prefix whose source versions are current; run it again to check them.
if(NOT KELVARA_WINDOWS_DEPS)
  set(KELVARA_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps)
endif()
if(NOT EXISTS ${KELVARA_WINDOWS_DEPS}/.stamp)
  message(STATUS "Cross-building the libraries into ${KELVARA_WINDOWS_DEPS} (a few minutes)")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh ${KELVARA_WINDOWS_DEPS}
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
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(pugixml REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis vorbisfile vorbisenc)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec theoraenc)
if(KELVARA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVARA_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The system libraries the Win32 layer calls (mingw-w64's import libraries).
set(KELVARA_WIN32_LIBS opengl32 gdi32 user32 winmm dsound dxguid ole32 shell32 advapi32
    dbghelp psapi)
