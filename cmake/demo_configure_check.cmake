cmake_minimum_required(VERSION 3.22)
# make demo configures kez alone: with GoogleTest and Qt 6 out of reach the
# configuration still succeeds and holds kez but neither the tests nor the window.
# Run by make test.
# Usage: cmake -DSOURCE_DIR=<source tree> -DSCRATCH=<build folder to use>
#              -DMAKE=<make> -P demo_configure_check.cmake
file(REMOVE_RECURSE ${SCRATCH})
# Run as a test of make test: none of that make's variables reach this one.
set(ENV{MAKEFLAGS} "")
set(ENV{MFLAGS} "")
set(ENV{MAKELEVEL} "")
execute_process(
  COMMAND ${MAKE} --no-print-directory -C ${SOURCE_DIR} configure-demo BUILD_DIR=${SCRATCH}
          "CMAKE_ARGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make configure-demo failed without GoogleTest and Qt 6:\n${out}\n${err}")
endif()
file(READ ${SCRATCH}/build.ninja ninja)
if(NOT ninja MATCHES "build kez:")
  message(FATAL_ERROR "the demo configuration has no kez")
endif()
if(ninja MATCHES "build kez-gui:" OR ninja MATCHES "build [a-z_0-9]+_test:")
  message(FATAL_ERROR "the demo configuration holds the window or tests")
endif()
file(REMOVE_RECURSE ${SCRATCH})
