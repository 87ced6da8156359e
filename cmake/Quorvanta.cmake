# Helpers shared by the library, test and benchmark folders.

# qv_add_library(<folder> <sources...>): the static library quorvanta_<folder>.
function(qv_add_library name)
  add_library(quorvanta_${name} STATIC ${ARGN})
  target_include_directories(quorvanta_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
endfunction()

# qv_add_test(<library> <sources...>): one GoogleTest executable per library.
function(qv_add_test lib)
  set(target quorvanta_${lib}_tests)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE quorvanta_${lib} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    QV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    QV_SHARED_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata"
    QV_SHARED_REFDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/refdata")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# The data files that the program reads from its own folder are copied beside the executables.
function(qv_copy_data)
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/*")
  list(FILTER data_files EXCLUDE REGEX "/README\\.md$")
  # The reference patterns are the source of the example database built in tools/, not copied.
  list(FILTER data_files EXCLUDE REGEX "/data/refdata/")
  set(outputs "")
  foreach(f IN LISTS data_files)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/data" "${f}")
    add_custom_command(OUTPUT "${QV_BIN_DIR}/${rel}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${QV_BIN_DIR}/${rel}"
      DEPENDS "${f}" VERBATIM)
    list(APPEND outputs "${QV_BIN_DIR}/${rel}")
  endforeach()
  add_custom_target(quorvanta_data ALL DEPENDS ${outputs})
endfunction()
