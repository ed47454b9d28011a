# The example hook library, built for the tests of the kez front end, in folders
# of its own: kez loads "libkezlib64.so" only from its own folder, so a library
# beside the build's kez would hook every run of it.
foreach(variant complete incomplete)
  add_library(kezlib64_${variant} SHARED ${PROJECT_SOURCE_DIR}/examples/hooks/kez_example_hooks.cpp)
  set_target_properties(kezlib64_${variant} PROPERTIES
    OUTPUT_NAME kezlib64
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/hook-libraries/${variant})
endforeach()
target_compile_definitions(kezlib64_incomplete PRIVATE KEZ_HOOKS_WITHOUT_PRERUN)

# A library loaded into kez (LD_PRELOAD) that holds it still before its main, for
# the tests of a signal in its first moments.
add_library(kez_pause_at_start MODULE ${CMAKE_CURRENT_LIST_DIR}/pause_at_start.cpp)
if(TARGET run_kez_command_test)
  add_dependencies(run_kez_command_test kez kezlib64_complete kezlib64_incomplete kez_pause_at_start)
  target_compile_definitions(run_kez_command_test PRIVATE
    KEZ_PROGRAM="$<TARGET_FILE:kez>"
    KEZ_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_complete>"
    KEZ_INCOMPLETE_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_incomplete>"
    KEZ_PAUSE_LIBRARY="$<TARGET_FILE:kez_pause_at_start>")
endif()
if(TARGET run_user_hooks_test)
  add_dependencies(run_user_hooks_test kezlib64_complete kezlib64_incomplete)
  target_compile_definitions(run_user_hooks_test PRIVATE
    KEZ_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_complete>"
    KEZ_INCOMPLETE_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_incomplete>")
endif()

# A library loaded into kez (LD_PRELOAD) that kills it at a chosen write of a
# chosen file, for the tests of what a killed run leaves.
add_library(kez_kill_at_write MODULE ${CMAKE_CURRENT_LIST_DIR}/kill_at_write.cpp)
if(TARGET run_killed_run_outputs_test)
  add_dependencies(run_killed_run_outputs_test kez kez_kill_at_write)
  target_compile_definitions(run_killed_run_outputs_test PRIVATE
    KEZ_PROGRAM="$<TARGET_FILE:kez>"
    KEZ_KILL_LIBRARY="$<TARGET_FILE:kez_kill_at_write>")
endif()
if(TARGET run_kez_error_output_test)
  add_dependencies(run_kez_error_output_test kez)
  target_compile_definitions(run_kez_error_output_test PRIVATE KEZ_PROGRAM="$<TARGET_FILE:kez>")
endif()
if(TARGET run_input_kinds_test)
  add_dependencies(run_input_kinds_test kez)
  target_compile_definitions(run_input_kinds_test PRIVATE KEZ_PROGRAM="$<TARGET_FILE:kez>")
endif()
if(TARGET run_kept_texts_test)
  add_dependencies(run_kept_texts_test kez)
  target_compile_definitions(run_kept_texts_test PRIVATE KEZ_PROGRAM="$<TARGET_FILE:kez>")
endif()

# A library loaded into kez (LD_PRELOAD) that holds it still at a chosen step of
# its setting aside and putting back in a chosen folder, for the tests of a
# second run on the folders a live run holds.
add_library(kez_stop_at_call MODULE ${CMAKE_CURRENT_LIST_DIR}/stop_at_call.cpp)
# A hook library whose PostRun forks a child that outlives the run, in a folder
# of its own (kez loads it only from its own folder).
add_library(kezlib64_forking SHARED ${CMAKE_CURRENT_LIST_DIR}/forking_hooks.cpp)
set_target_properties(kezlib64_forking PROPERTIES
  OUTPUT_NAME kezlib64
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/hook-libraries/forking)
if(TARGET run_live_run_folders_test)
  add_dependencies(run_live_run_folders_test kez kez_stop_at_call kezlib64_forking)
  target_compile_definitions(run_live_run_folders_test PRIVATE
    KEZ_PROGRAM="$<TARGET_FILE:kez>"
    KEZ_STOP_LIBRARY="$<TARGET_FILE:kez_stop_at_call>"
    KEZ_FORKING_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_forking>")
endif()
