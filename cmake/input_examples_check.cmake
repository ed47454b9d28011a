cmake_minimum_required(VERSION 3.22)
# Every example file of docs/input-files.md is read as the page says: laid into
# a copy of the example project it names (the sample, or the sample with the
# time-interval or refinement variant's files), with its switch on, the run
# ends "Done" (exit status 0), and its reports differ from those of the same
# project with the switch off.
# Usage: cmake -DSOURCE_DIR=<source tree> -DKEZ=<kez program> -DSCRATCH=<empty folder to use>
#              -P input_examples_check.cmake

set(page ${SOURCE_DIR}/docs/input-files.md)
file(READ ${page} page_text)

# The n-th (from 1) ``` block after the heading `marker` of the page.
function(example marker n out)
  string(FIND "${page_text}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/input-files.md has no \"${marker}\"")
  endif()
  string(SUBSTRING "${page_text}" ${at} -1 text)
  foreach(i RANGE 1 ${n})
    string(FIND "${text}" "```\n" open)
    if(open EQUAL -1)
      message(FATAL_ERROR "docs/input-files.md: no example ${n} after \"${marker}\"")
    endif()
    math(EXPR open "${open} + 4")
    string(SUBSTRING "${text}" ${open} -1 text)
    string(FIND "${text}" "```" close)
    string(SUBSTRING "${text}" 0 ${close} block)
    math(EXPR close "${close} + 3")
    string(SUBSTRING "${text}" ${close} -1 text)
  endforeach()
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/overlay_folder.cmake)

# A copy of the example project `variant` in `folder`, laid as make demo does.
function(lay variant folder)
  file(REMOVE_RECURSE ${folder})
  overlay(${SOURCE_DIR}/examples/sample ${folder})
  if(variant STREQUAL "intervals")
    overlay(${SOURCE_DIR}/examples/intervals ${folder})
  elseif(variant STREQUAL "refine")
    overlay(${SOURCE_DIR}/examples/refine ${folder})
    file(READ ${SOURCE_DIR}/examples/sample/Param.txt sample_lines)
    file(READ ${SOURCE_DIR}/examples/refine/Param.txt refine_lines)
    file(WRITE ${folder}/Param.txt "${sample_lines}${refine_lines}")
  endif()
endfunction()

# Runs kez on `folder` with `lines` appended to its "Param.txt" (later lines
# win); sets status and totals (the History's "Total VHT" lines).
function(run folder lines)
  file(APPEND ${folder}/Param.txt "${lines}")
  execute_process(COMMAND ${KEZ} ${folder} auto WORKING_DIRECTORY ${SCRATCH}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  # The run's end line; the sample's automatic conversions may add lines after it
  # (the switch off can leave them without their source, and kez then ends with
  # status 4: the run itself ended "Done").
  file(STRINGS ${folder}/Reports/History.txt ends REGEX "^(Done|Terminated)")
  if(NOT (result EQUAL 0 OR result EQUAL 4) OR NOT ends MATCHES "^Done")
    message(FATAL_ERROR "${folder} ended with ${result}, \"${ends}\": ${errors}")
  endif()
  # What the run wrote: every report but the History and the files of single
  # path workers, by name and contents.
  set(found)
  file(GLOB reports RELATIVE ${folder}/Reports ${folder}/Reports/*)
  list(SORT reports)
  foreach(name ${reports})
    if(name MATCHES "^(History\\.txt|Distance[0-9].*|HighDis[0-9].*)$")
      continue()
    endif()
    file(MD5 ${folder}/Reports/${name} hash)
    list(APPEND found "${name}=${hash}")
  endforeach()
  set(totals "${found}" PARENT_SCOPE)
endfunction()

# check(<heading> <block> <file> <variant> <switch lines on> <switch lines off>)
function(check marker n file variant on off)
  example("${marker}" ${n} block)
  set(with ${SCRATCH}/with)
  set(without ${SCRATCH}/without)
  lay(${variant} ${with})
  lay(${variant} ${without})
  file(WRITE ${with}/${file} "${block}")
  # A further rate set: set 4's rates with 10 more trips per household in every
  # row (a 1 written before the trips: 7.00 becomes 17.00).
  foreach(extra ${ARGN})
    file(STRINGS ${with}/PRATES4.TXT rows)
    set(rates "")
    foreach(row ${rows})
      string(REGEX MATCH "^[0-9.]+\t[0-9.]+\t" head "${row}")
      string(LENGTH "${head}" n)
      string(SUBSTRING "${row}" ${n} -1 tail)
      string(APPEND rates "${head}1${tail}\n")
    endforeach()
    file(WRITE ${with}/${extra} "${rates}")
  endforeach()
  run(${with} "${on}")
  set(totals_with "${totals}")
  run(${without} "${off}")
  if(totals_with STREQUAL totals)
    message(FATAL_ERROR "the example \"${file}\" of \"${marker}\" changes nothing")
  endif()
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(T "\t")
check("### \"AddVTrips.txt\"" 1 AddVTrips.txt sample "GetVehicleTrips[1]${T}Y\n" "GetVehicleTrips[1]${T}N\n")
check("### \"AddPTrips.txt\"" 1 AddPTrips.txt sample "GetPersonTrips[1]${T}Y\n" "GetPersonTrips[1]${T}N\n")
check("### \"AddKTrips\"" 1 AddKTrips.txt sample "AddODKFactors[1]${T}Y\n" "AddODKFactors[1]${T}N\n")
check("### \"AddFTrips.txt\"" 1 AddFTrips.txt sample "AddFTrips[1]${T}Y\n" "AddFTrips[1]${T}N\n")
check("### \"AddDTrips.txt\"" 1 AddDTrips.txt refine "AddDTrips[1]${T}Y\nTableRefine[1]${T}N\n" "TableRefine[1]${T}N\n")
check("### \"AddPsAs.txt\"" 1 AddPsAs.txt sample "AddPsAndAs[1]${T}Y\n" "AddPsAndAs[1]${T}N\n")
check("### \"AddHTime.txt\"" 1 AddHTime.txt sample "AddHTimes[1]${T}Y\n" "AddHTimes[1]${T}N\n")
check("### \"AddHTime.txt\"" 1 AddTTime.txt sample "AddTTimes[1]${T}Y\n" "AddTTimes[1]${T}N\n")
check("### \"AddMTrips.txt\"" 1 AddMTrips.txt sample "AddMTrips[1]${T}Y\n" "AddMTrips[1]${T}N\n")
check("### \"AddETime.txt\"" 1 AddETime.txt sample "AddETimes[1]${T}Y\n" "AddETimes[1]${T}N\n")
check("### \"AddETime.txt\"" 1 AddCTime.txt sample "AddCTimes[1]${T}Y\n" "AddCTimes[1]${T}N\n")
check("### \"AddPenalty.txt\"" 1 AddBase.txt sample "AddBase[1]${T}Y\n" "AddBase[1]${T}N\n")
check("### \"AddCount.txt\"" 1 AddSplits.txt refine "AddSplits[1]${T}Y\n" "AddSplits[1]${T}N\n")
check("### \"AddCapacity.txt\"" 1 AddCapacity.txt intervals "AddCapacity[1]${T}Y\n" "AddCapacity[1]${T}N\n")
check("### \"AddCapacity.txt\"" 2 AddTiming.txt intervals "AddTiming[1]${T}Y\n" "AddTiming[1]${T}N\n")
check("### \"AddRoute.txt\"" 1 AddRoute.txt sample "AddTransitRoutes[1]${T}Y\n" "AddTransitRoutes[1]${T}N\n")
# Zones Z6 and Z7 take their production rates from set 3.
check("### \"AddParam.txt\"" 1 AddParam.txt sample "AddParams[1]${T}Y\n" "AddParams[1]${T}N\n" PRATES3.TXT)
file(REMOVE_RECURSE ${SCRATCH})
