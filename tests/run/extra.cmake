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

if(TARGET run_kez_command_test)
  add_dependencies(run_kez_command_test kez kezlib64_complete kezlib64_incomplete)
  target_compile_definitions(run_kez_command_test PRIVATE
    KEZ_PROGRAM="$<TARGET_FILE:kez>"
    KEZ_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_complete>"
    KEZ_INCOMPLETE_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_incomplete>")
endif()
if(TARGET run_user_hooks_test)
  add_dependencies(run_user_hooks_test kezlib64_complete kezlib64_incomplete)
  target_compile_definitions(run_user_hooks_test PRIVATE
    KEZ_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_complete>"
    KEZ_INCOMPLETE_HOOK_LIBRARY="$<TARGET_FILE:kezlib64_incomplete>")
endif()
