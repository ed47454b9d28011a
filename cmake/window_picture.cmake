cmake_minimum_required(VERSION 3.22)
# The picture of the window in the README (docs/kez-gui.png) and the window's
# sources it was made from: `make screenshot` writes the fingerprint of the
# sources beside the picture (MODE=WRITE); `make test` checks that the window's
# sources have not changed since (MODE=CHECK), so that a change to the window
# makes the picture again.
# Usage: cmake -DSOURCE_DIR=<source tree> -DMODE=WRITE|CHECK -P window_picture.cmake
file(GLOB_RECURSE window RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/app/kez-gui/*.cpp ${SOURCE_DIR}/app/kez-gui/*.h
  ${SOURCE_DIR}/src/ui/*.cpp ${SOURCE_DIR}/src/ui/*.h)
list(SORT window)
set(text "")
foreach(file ${window})
  file(SHA256 ${SOURCE_DIR}/${file} hash)
  string(APPEND text "${hash}  ${file}\n")
endforeach()
string(SHA256 fingerprint "${text}")
set(stamp ${SOURCE_DIR}/docs/kez-gui.sources)
if(MODE STREQUAL "WRITE")
  file(WRITE ${stamp} "${fingerprint}\n")
  return()
endif()
if(NOT EXISTS ${stamp})
  message(FATAL_ERROR "docs/kez-gui.sources is missing: run make screenshot")
endif()
file(STRINGS ${stamp} made LIMIT_COUNT 1)
if(NOT made STREQUAL fingerprint)
  message(FATAL_ERROR "The window's sources (app/kez-gui/, src/ui/) changed since docs/kez-gui.png was made: run make screenshot and commit the picture")
endif()
message(STATUS "docs/kez-gui.png was made from the window's present sources")
