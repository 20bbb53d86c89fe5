# Windows programs built here run on the build machine under Wine: the tests (ctest) and the data
# generators (custom commands), through a launcher that gives them the build folder's own Wine
# prefix (never the user's) and, while the tests' virtual display runs, that display.
set(KELVARA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
find_program(KELVARA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KELVARA_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KELVARA_XVFB NAMES Xvfb NO_CMAKE_FIND_ROOT_PATH)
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
