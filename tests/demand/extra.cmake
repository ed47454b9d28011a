# The allocation test checks the employment solution against ALGLIB's dense solver.
find_library(KEZ_ALGLIB alglib REQUIRED)
target_link_libraries(demand_land_use_allocation_test PRIVATE ${KEZ_ALGLIB})
