# The Windows program as a player gets it: Kelvara-windows-x64.zip in the build folder, holding a
# folder Kelvara/ with kelvara.exe (linked statically: it needs only the system's own DLLs), the
# packed data (game.rfa and archive.cfg with its password) and a short read-me.
#   cmake --build --preset windows --target kelvara_zip
# The packer is built for Windows and packs the build's res/ under Wine, as the tests run. The
# password is made once for this build folder (package/archive.cfg) and kept for later zips.
set(KELVARA_PACKAGE_ROOT ${CMAKE_BINARY_DIR}/package)
set(KELVARA_PACKAGE_DIR ${KELVARA_PACKAGE_ROOT}/Kelvara)
set(KELVARA_ZIP ${CMAKE_BINARY_DIR}/Kelvara-windows-x64.zip)
add_custom_target(kelvara_zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELVARA_PACKAGE_DIR} ${KELVARA_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVARA_PACKAGE_DIR}
  COMMAND kelvara_packer --settings ${KELVARA_PACKAGE_ROOT}/archive.cfg --create-settings
          --root ${KELVARA_BIN_DIR} --output ${KELVARA_PACKAGE_DIR}/game.rfa res
  COMMAND ${CMAKE_COMMAND} -E copy ${KELVARA_PACKAGE_ROOT}/archive.cfg $<TARGET_FILE:kelvara>
          ${PROJECT_SOURCE_DIR}/main/win32/ReadMe.txt ${KELVARA_PACKAGE_DIR}
  # The player's copy goes without the symbol and debug sections (a third of its size); the crash
  # report's stack dump needs only the unwind tables and module names, which stay.
  COMMAND ${CMAKE_STRIP} --strip-all ${KELVARA_PACKAGE_DIR}/$<TARGET_FILE_NAME:kelvara>
  COMMAND ${CMAKE_COMMAND} -E chdir ${KELVARA_PACKAGE_ROOT} ${CMAKE_COMMAND} -E tar cf ${KELVARA_ZIP} --format=zip Kelvara
  COMMENT "Making Kelvara-windows-x64.zip"
  VERBATIM)
add_dependencies(kelvara_zip kelvara kelvara_packer kelvara_assets)
