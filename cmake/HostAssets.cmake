# The data tree of the Windows build: the generators in tools/ run on the build machine only, so
# the res/ folder (hand-written XML and generated images, sounds, fonts, movies) is copied from a
# Linux build that made it (the gcc-optimised one by default, which the test script builds first).
set(KELVARA_HOST_RES ${PROJECT_SOURCE_DIR}/build/gcc-optimised/bin/res CACHE PATH
    "res/ folder of a Linux build whose kelvara_assets target was built")
if(NOT EXISTS ${KELVARA_HOST_RES}/xml)
  message(WARNING "${KELVARA_HOST_RES} holds no data tree: build a Linux preset's kelvara_assets "
                  "target first (cmake --build --preset gcc-optimised --target kelvara_assets), or "
                  "point KELVARA_HOST_RES at one")
endif()
add_custom_target(kelvara_assets ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KELVARA_HOST_RES} ${KELVARA_BIN_DIR}/res
  COMMENT "Copying the host build's res/ beside the Windows programs")

# The video tests compare what the player shows with the frames the movie maker paints: its
# library is built here too, without the generator.
add_library(kelvara_moviemaker STATIC ${PROJECT_SOURCE_DIR}/tools/movies/MovieMaker.cpp)
target_include_directories(kelvara_moviemaker PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(kelvara_moviemaker PRIVATE ${KELVARA_WARNINGS})
target_link_libraries(kelvara_moviemaker PUBLIC PkgConfig::OGG PkgConfig::VORBIS PkgConfig::THEORA)
