cmake_minimum_required(VERSION 3.22)
# The README's smallest project runs as the README says: its "Param.txt" lines,
# the sample's network and intersection tables and the example "AddVTrips.txt"
# of docs/input-files.md load trips in a run that ends "Done" (status 0) with
# "Output.dta" and "MOE.txt", leaves "KezContl.txt" and "VolHour.txt" beside its
# inputs and saves "Param.txt"; without `Mask`, `IntermediateMask` or
# `LoadTraffic` the run loads the same ("Total VHT" unchanged), and without any
# other of its lines it does not (refused, or another "Total VHT", or none).
# Without `Output` it ends "Done" with no loaded network, and the line before
# "Done" says so.
# Usage: cmake -DSOURCE_DIR=<source tree> -DKEZ=<kez program> -DSCRATCH=<empty folder to use>
#              -P readme_project_check.cmake

# The first ``` block after the line holding `marker` in `file`.
function(block_after file marker out)
  file(READ ${file} text)
  string(FIND "${text}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} does not hold \"${marker}\"")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(FIND "${text}" "```\n" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "${file}: no example after \"${marker}\"")
  endif()
  math(EXPR open "${open} + 4")
  string(SUBSTRING "${text}" ${open} -1 text)
  string(FIND "${text}" "```" close)
  string(SUBSTRING "${text}" 0 ${close} text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

block_after(${SOURCE_DIR}/README.md "The smallest project that loads trips" param_block)
block_after(${SOURCE_DIR}/docs/input-files.md "### \"AddVTrips.txt\"" trips_block)
string(REGEX REPLACE "\n$" "" param_block "${param_block}")
string(REPLACE ";" "\\;" param_block "${param_block}")
string(REPLACE "\n" ";" param_lines "${param_block}")

set(project ${SCRATCH}/project)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${project})
file(GLOB tables ${SOURCE_DIR}/examples/sample/HCM*.txt)
file(COPY ${SOURCE_DIR}/examples/sample/Town.dta ${tables} DESTINATION ${project})
file(WRITE ${project}/AddVTrips.txt "${trips_block}")

# Runs the project with the lines `lines` (a list) as its "Param.txt"; sets
# status, vht (the History's first "Total VHT" line, empty when none), last and
# before_last (the History's last two lines) and reports (the folder the History
# went to).
function(run_project lines)
  file(REMOVE_RECURSE ${project}/Reports ${project}/Temp)
  file(GLOB left ${project}/*.txt ${project}/*.dta ${project}/*.tmp)
  foreach(f ${left})
    get_filename_component(name ${f} NAME)
    if(NOT name MATCHES "^(Town\\.dta|HCM.*\\.txt|AddVTrips\\.txt)$")
      file(REMOVE ${f})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${project}/Reports ${project}/Temp)
  string(REPLACE ";" "\n" text "${lines}")
  file(WRITE ${project}/Param.txt "${text}\n")
  execute_process(COMMAND ${KEZ} ${project} auto WORKING_DIRECTORY ${SCRATCH}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  set(where ${project}/Reports)
  if(NOT EXISTS ${where}/History.txt)
    set(where ${project})
  endif()
  set(first "")
  if(EXISTS ${where}/History.txt)
    file(STRINGS ${where}/History.txt totals REGEX "^Total VHT = ")
    list(LENGTH totals n)
    if(n GREATER 0)
      list(GET totals 0 first)
    endif()
    file(STRINGS ${where}/History.txt history)
    list(GET history -1 last)
    list(GET history -2 before_last)
    set(last "${last}" PARENT_SCOPE)
    set(before_last "${before_last}" PARENT_SCOPE)
  endif()
  set(status ${result} PARENT_SCOPE)
  set(vht "${first}" PARENT_SCOPE)
  set(reports ${where} PARENT_SCOPE)
endfunction()

run_project("${param_lines}")
if(NOT status EQUAL 0 OR NOT last MATCHES "^Done")
  message(FATAL_ERROR "the README's smallest project ended with ${status}: ${last}")
endif()
foreach(output Output.dta MOE.txt)
  if(NOT EXISTS ${project}/Reports/${output})
    message(FATAL_ERROR "the README's smallest project wrote no Reports/${output}")
  endif()
endforeach()
# What it leaves in the project folder beside its inputs: "KezContl.txt" and
# "VolHour.txt", as the README says.
file(GLOB beside RELATIVE ${project} ${project}/*)
list(REMOVE_ITEM beside Town.dta AddVTrips.txt Param.txt Reports Temp)
list(FILTER beside EXCLUDE REGEX "^HCM.*\\.txt$")
list(SORT beside)
if(NOT beside STREQUAL "KezContl.txt;VolHour.txt")
  message(FATAL_ERROR "the README's smallest project left in its folder: ${beside}")
endif()
# Its lines are read as written: the run saves "Param.txt" with every key, as the
# writer writes it, in place of the few lines above.
file(READ ${project}/Param.txt saved LIMIT 12 HEX)
if(NOT saved STREQUAL "4d6f64656c5b315d09450d0a")  # "Model[1]<TAB>E<CR><LF>", the writer's first line
  message(FATAL_ERROR "the README's smallest project's \"Param.txt\" was not saved by its run")
endif()
if(vht STREQUAL "" OR vht STREQUAL "Total VHT = 0")
  message(FATAL_ERROR "the README's smallest project loaded no trips: \"${vht}\"")
endif()
set(no_network_line "^No loaded network was written: Output = \"\" \\(not Y\\)")
if(before_last MATCHES "^No loaded network")
  message(FATAL_ERROR "the README's smallest project says: ${before_last}")
endif()
set(full_vht "${vht}")

# One line left out at a time.
foreach(line ${param_lines})
  string(REGEX MATCH "^[A-Za-z0-9]+" key "${line}")
  set(fewer ${param_lines})
  list(REMOVE_ITEM fewer "${line}")
  run_project("${fewer}")
  set(same FALSE)
  if(status EQUAL 0 AND vht STREQUAL full_vht)
    set(same TRUE)
  endif()
  if(key MATCHES "^(Mask|IntermediateMask|LoadTraffic)$")
    if(NOT same)
      message(FATAL_ERROR "without ${key} the project ran otherwise (${status}, \"${vht}\", not \"${full_vht}\")")
    endif()
  elseif(same)
    message(FATAL_ERROR "the README's smallest project runs the same without ${key}")
  endif()
  if(key STREQUAL "Output")
    if(NOT status EQUAL 0 OR NOT last MATCHES "^Done" OR NOT before_last MATCHES "${no_network_line}")
      message(FATAL_ERROR "without Output the run ended ${status} with \"${before_last}\", \"${last}\"")
    endif()
    foreach(output Output.dta MOE.txt)
      if(EXISTS ${project}/Reports/${output})
        message(FATAL_ERROR "without Output the run wrote Reports/${output}")
      endif()
    endforeach()
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
