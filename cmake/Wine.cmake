# Windows programs built here run on the build machine under Wine: the tests (ctest) and the data
# generators (custom commands), through a launcher that gives them the build folder's own Wine
# prefix (never the user's) and, while the tests' virtual display runs, that display.
set(KELVARA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
# The build machine's folders as the Windows programs name them: the prefix's drive Z: is its
# root. Wine takes a bare "/work/..." too, but as a Unix name, which it turns back into a drive
# name by testing every folder above it, at each file opened or looked up: most of the tests'
# file system time.
set(KELVARA_HOST_DRIVE "Z:")
find_program(KELVARA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KELVARA_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KELVARA_XVFB NAMES Xvfb NO_CMAKE_FIND_ROOT_PATH)
# Holds Wine's desktop apart from the tests' output while their display is up (see its source).
set(KELVARA_WINE_DESKTOP ${CMAKE_BINARY_DIR}/kelvara-wine-desktop.exe)
add_executable(kelvara_wine_desktop ${PROJECT_SOURCE_DIR}/scripts/wine/WineDesktop.cpp)
set_target_properties(kelvara_wine_desktop PROPERTIES OUTPUT_NAME kelvara-wine-desktop
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_options(kelvara_wine_desktop PRIVATE ${KELVARA_WARNINGS})
# Marks the display's windows shown and withdrawn as a window manager would (see its source): a
# program of the build machine, made with its own C compiler beside the cross-build.
find_program(KELVARA_HOST_CC NAMES cc gcc NO_CMAKE_FIND_ROOT_PATH)
set(KELVARA_WINDOW_STATES ${CMAKE_BINARY_DIR}/kelvara-window-states)
if(KELVARA_HOST_CC)
  add_custom_command(OUTPUT ${KELVARA_WINDOW_STATES}
    COMMAND ${KELVARA_HOST_CC} -O2 -Wall -Wextra -std=c11 -o ${KELVARA_WINDOW_STATES}
            ${PROJECT_SOURCE_DIR}/scripts/wine/WindowStates.c -lX11
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/wine/WindowStates.c
    COMMENT "Building the virtual display's window states keeper")
  add_custom_target(kelvara_window_states ALL DEPENDS ${KELVARA_WINDOW_STATES})
else()
  message(WARNING "No C compiler for the build machine: the tests' windows wait for a window manager")
endif()
if(NOT KELVARA_WINE OR NOT KELVARA_WINESERVER)
  message(WARNING "Wine was not found: the Windows programs cannot run here (scripts/install-deps.sh)")
endif()
configure_file(${PROJECT_SOURCE_DIR}/scripts/wine/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
configure_file(${PROJECT_SOURCE_DIR}/scripts/wine/wine-display.sh.in ${CMAKE_BINARY_DIR}/wine-display.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
