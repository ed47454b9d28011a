# Tests of the desktop window's widgets (files ui/*_qtest.cpp), on Qt's offscreen
# platform: no display is needed. Each links the window library and runs under a
# main that creates the application as the program does.
if(TARGET kezgui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  file(GLOB KEZ_QT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*_qtest.cpp)
  foreach(src ${KEZ_QT_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(ui_${name} ${src} ${CMAKE_CURRENT_SOURCE_DIR}/ui/qt_test_main.cpp)
    target_link_libraries(ui_${name} PRIVATE kezgui kez_test_support GTest::gtest GTest::gmock Qt6::Test)
    gtest_discover_tests(ui_${name}
      PROPERTIES LABELS ui ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endforeach()

  if(TARGET ui_main_window_qtest)
    add_dependencies(ui_main_window_qtest kez-gui)
    target_compile_definitions(ui_main_window_qtest PRIVATE KEZ_GUI_PROGRAM="$<TARGET_FILE:kez-gui>")
  endif()

  # The start-up under a comma-decimal locale: the locale is compiled into the
  # build tree (no root needed) and the test points LOCPATH at it.
  set(KEZ_TEST_LOCALES ${CMAKE_BINARY_DIR}/locale)
  add_custom_command(OUTPUT ${KEZ_TEST_LOCALES}/de_DE.UTF-8/LC_NUMERIC
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEZ_TEST_LOCALES}
    COMMAND sh -c "localedef -i de_DE -f UTF-8 '${KEZ_TEST_LOCALES}/de_DE.UTF-8' || test -f '${KEZ_TEST_LOCALES}/de_DE.UTF-8/LC_NUMERIC'"
    VERBATIM)
  add_custom_target(kez_test_locales ALL DEPENDS ${KEZ_TEST_LOCALES}/de_DE.UTF-8/LC_NUMERIC)
  add_executable(ui_number_locale_test ${CMAKE_CURRENT_SOURCE_DIR}/ui/number_locale_qtcase.cpp)
  target_link_libraries(ui_number_locale_test PRIVATE kezgui kez_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(ui_number_locale_test PRIVATE KEZ_TEST_LOCALES="${KEZ_TEST_LOCALES}")
  add_dependencies(ui_number_locale_test kez_test_locales)
  gtest_discover_tests(ui_number_locale_test PROPERTIES LABELS ui DISCOVERY_TIMEOUT 60)
endif()
