# Windows x86-64 with Debian's mingw-w64 (the posix thread model, for std::thread and friends).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELVARA_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KELVARA_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVARA_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVARA_MINGW_HOST}-windres)
set(CMAKE_AR ${KELVARA_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KELVARA_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

# Headers and libraries come from the mingw-w64 runtime and from the prefix of cross-built
# libraries only, never from the build machine; programs (the generators) from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KELVARA_MINGW_HOST} ${KELVARA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVARA_WINDOWS_DEPS)

# Every program stands alone: no runtime DLLs of the compiler to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
