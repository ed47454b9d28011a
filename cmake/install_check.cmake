cmake_minimum_required(VERSION 3.22)
# An install of the build folder runs the sample from the install: the programs
# are installed stripped, with the README, the news, the reference documents and
# the sample project, and the installed kez runs a copy of the installed sample
# to "Done". Run by make test, after the build.
# Usage: cmake -DBINARY_DIR=<build folder> -DSCRATCH=<empty folder to use>
#              -DREADELF=<readelf> -P install_check.cmake
file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix} --strip
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}): ${errors}")
endif()

set(doc ${prefix}/share/doc/KezII)
foreach(installed bin/kez share/doc/KezII/README.md share/doc/KezII/NEWS.md
        share/doc/KezII/docs/network-format.md share/doc/KezII/docs/parameters.md
        share/doc/KezII/docs/kez-gui.png share/doc/KezII/examples/sample/Param.txt
        share/doc/KezII/examples/sample/Town.dta)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# Stripped: no symbol table left in the installed program.
execute_process(COMMAND ${READELF} -S ${prefix}/bin/kez OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf cannot read the installed kez")
endif()
if(sections MATCHES "\\.symtab|\\.debug_info")
  message(FATAL_ERROR "the installed kez is not stripped")
endif()

# A copy of the installed sample, run from a folder of its own by the installed kez.
file(COPY ${doc}/examples/sample DESTINATION ${SCRATCH})
execute_process(COMMAND ${prefix}/bin/kez ${SCRATCH}/sample
                WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed kez ended with ${status}:\n${out}\n${err}")
endif()
file(STRINGS ${SCRATCH}/sample/Reports/History.txt history)
list(GET history -1 last)
if(NOT last MATCHES "^Done")
  message(FATAL_ERROR "the installed sample's History does not end \"Done\": ${last}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
