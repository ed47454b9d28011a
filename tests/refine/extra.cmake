# The refinement sample runs the kez program on a copy of the Town.
if(TARGET refine_sample_run_test)
  add_dependencies(refine_sample_run_test kez)
  target_compile_definitions(refine_sample_run_test PRIVATE KEZ_PROGRAM="$<TARGET_FILE:kez>")
endif()
