cmake_minimum_required(VERSION 3.22)
# An install of the build folder runs the examples from the install: the programs
# are installed stripped, with the README, the news, the reference documents, the
# sample project, its time-interval and refinement variants and the source of the
# example hook library. The installed kez runs a copy of the installed sample and
# of each variant, laid as the README says, to "Done"; the hook library compiled
# from the installed source as the README says stops a run where it is told to.
# Run by make test, after the build.
# Usage: cmake -DBINARY_DIR=<build folder> -DSCRATCH=<empty folder to use>
#              -DREADELF=<readelf> -DCXX=<C++ compiler> -P install_check.cmake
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
        share/doc/KezII/docs/kez-gui.png share/doc/KezII/docs/input-files.md
        share/doc/KezII/examples/sample/Param.txt share/doc/KezII/examples/sample/Town.dta
        share/doc/KezII/examples/intervals/Param.txt share/doc/KezII/examples/intervals/README.md
        share/doc/KezII/examples/refine/Param.txt share/doc/KezII/examples/refine/AddCount.txt
        share/doc/KezII/examples/refine/README.md share/doc/KezII/examples/hooks/kez_example_hooks.cpp)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# Every document the installed README names ("docs/...") is installed beside it.
file(READ ${doc}/README.md readme)
string(REGEX MATCHALL "docs/[A-Za-z0-9_.-]*[A-Za-z0-9_-]" cited "${readme}")
list(REMOVE_DUPLICATES cited)
foreach(document ${cited})
  if(NOT EXISTS ${doc}/${document})
    message(FATAL_ERROR "the installed README cites ${document}, which is not installed")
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

# Runs the installed kez on the project folder `folder` from a folder of its own
# (with the environment settings that follow the folder, if any) and checks the
# exit status and the History's last line.
function(run_installed folder expected_status expected_last)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${prefix}/bin/kez ${folder}
                  WORKING_DIRECTORY ${SCRATCH}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "the installed kez ended with ${status} on ${folder}, not ${expected_status}:\n${out}\n${err}")
  endif()
  file(STRINGS ${folder}/Reports/History.txt history)
  list(GET history -1 last)
  if(NOT last MATCHES "${expected_last}")
    message(FATAL_ERROR "the History of ${folder} does not end \"${expected_last}\": ${last}")
  endif()
  set(history ${history} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/overlay_folder.cmake)

# A copy of the installed sample, run from a folder of its own by the installed kez.
file(COPY ${doc}/examples/sample DESTINATION ${SCRATCH})
run_installed(${SCRATCH}/sample 0 "^Done")

# The variants laid as the README says: the time-interval variant's files over a
# copy of the sample (its "Param.txt" replaces the sample's), the refinement
# variant's files over another copy with its "Param.txt" lines after the sample's.
overlay(${doc}/examples/sample ${SCRATCH}/intervals)
overlay(${doc}/examples/intervals ${SCRATCH}/intervals)
run_installed(${SCRATCH}/intervals 0 "^Done")
if(NOT EXISTS ${SCRATCH}/intervals/Reports/Output4.dta)
  message(FATAL_ERROR "the installed time-interval variant wrote no Output4.dta")
endif()
overlay(${doc}/examples/sample ${SCRATCH}/refine)
overlay(${doc}/examples/refine ${SCRATCH}/refine)
file(READ ${doc}/examples/sample/Param.txt sample_lines)
file(READ ${doc}/examples/refine/Param.txt refine_lines)
file(WRITE ${SCRATCH}/refine/Param.txt "${sample_lines}${refine_lines}")
run_installed(${SCRATCH}/refine 0 "^Done")
list(FILTER history INCLUDE REGEX "^Begin refinement")
if(history STREQUAL "")
  message(FATAL_ERROR "the installed refinement variant refined nothing")
endif()

# The example hook library compiled from the installed source, as the README's
# command does, beside the installed kez: told to stop after the path building,
# the run ends "Terminated" with the hook named and exit status 1.
execute_process(COMMAND ${CXX} -shared -fPIC -O2 -o ${prefix}/bin/libkezlib64.so
                        ${doc}/examples/hooks/kez_example_hooks.cpp
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed hook example does not compile (${status}): ${errors}")
endif()
run_installed(${SCRATCH}/sample 1 "^Terminated" KEZ_HOOK_STOP=PostPaths)
list(FIND history "PostPaths termination." hooked)
if(hooked EQUAL -1)
  message(FATAL_ERROR "the hooked run's History does not name \"PostPaths termination.\"")
endif()
file(REMOVE_RECURSE ${SCRATCH})
