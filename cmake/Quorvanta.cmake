# Helpers shared by the library, test and benchmark folders.

# qv_add_library(<folder> <sources...>): the static library quorvanta_<folder>.
function(qv_add_library name)
  add_library(quorvanta_${name} ${ARGN})
  target_include_directories(quorvanta_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
endfunction()

# The shared data that tests and benchmarks read: real instrument files (testdata/scans/) and the
# calculated reference patterns (refdata/). It lies beside the source tree unless QV_SHARED_DIR
# names another folder.
set(QV_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH
    "Folder holding the shared test data (testdata/scans/ and refdata/)")
get_filename_component(QV_SHARED_DIR "${QV_SHARED_DIR}" ABSOLUTE)

# Stops the configuration with a clear message when the shared data are missing, so that a plain
# clone without them fails here and not as "file not found" in a dozen tests.
function(qv_require_shared_data)
  foreach(sub testdata/scans refdata)
    if(NOT IS_DIRECTORY "${QV_SHARED_DIR}/${sub}")
      message(FATAL_ERROR
        "The shared test data were not found: ${QV_SHARED_DIR}/${sub} is missing.\n"
        "Put the shared folder (with testdata/scans/ and refdata/) beside the source tree, "
        "pass -DQV_SHARED_DIR=<that folder>, or configure with -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF.")
    endif()
  endforeach()
endfunction()

# Hard limit of one test executable's run: a reader that loops on bad input fails here instead
# of hanging the test run. The largest programs take two minutes on a quiet machine and more than
# five on two busy cores.
set(QV_TEST_TIMEOUT 900)


# The folders of the test files: tests/data and the shared instrument and reference files.
function(qv_test_data_definitions target)
  target_compile_definitions(${target} PRIVATE
    QV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    QV_SHARED_TESTDATA_DIR="${QV_SHARED_DIR}/testdata"
    QV_SHARED_REFDATA_DIR="${QV_SHARED_DIR}/refdata")
endfunction()

# qv_add_test(<library> <sources...>): one GoogleTest executable per library.
function(qv_add_test lib)
  set(target quorvanta_${lib}_tests)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE quorvanta_${lib} GTest::gtest GTest::gtest_main GTest::gmock)
  qv_test_data_definitions(${target})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT ${QV_TEST_TIMEOUT})
endfunction()

# The data files that the program reads from its own folder are copied beside the executables.
function(qv_copy_data)
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/*")
  list(FILTER data_files EXCLUDE REGEX "/README\\.md$")
  # The reference patterns are the source of the example database built in tools/, not copied.
  list(FILTER data_files EXCLUDE REGEX "/data/refdata/")
  # The pictures are compiled into the resources (src/ui/common).
  list(FILTER data_files EXCLUDE REGEX "/data/icons/")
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
