# Build cost: unity builds and a fast linker.
#
# Unity (jumbo) builds. A sanitized debug compile spends most of its time generating the code of
# the same inline functions and templates (the standard library's, GoogleTest's, Qt's) in every
# translation unit, not in parsing headers (a precompiled header saves almost nothing here). A
# target's sources are therefore compiled in batches of QV_UNITY_BATCH_SIZE files, one
# translation unit a batch, which halves the build's CPU time. File-local names (anonymous
# namespaces, `static`) must then be unique within a target: a clash shows as a compile error.
# QV_UNITY_BUILD=OFF compiles each source on its own (for checking that every file includes
# what it uses).
option(QV_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
# Batches of sixteen take a fifth less CPU time than batches of eight; the heaviest sanitized
# batch of test files needs about 1.8 GB, so that a parallel build of eight jobs fits a machine of
# 24 GB.
set(QV_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per translation unit of the unity build")
if(QV_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
else()
  set(CMAKE_UNITY_BUILD OFF)
endif()

# The linker. The sanitized test build links some 150 programs and libraries full of debug
# information; mold (Debian package mold) links them several times faster than the default
# linker. Builds without the sanitizers keep the system linker: mold 1.x writes packed relative
# relocations without the C library's version mark for them, which the dynamic loader refuses,
# and the release program's start wants them packed (CMakeLists.txt). Where the compiler cannot
# use mold, the default linker stays.
if(QV_SANITIZE)
  set(qv_fast_linker_default ON)
else()
  set(qv_fast_linker_default OFF)
endif()
option(QV_FAST_LINKER "Link with mold where the compiler can use it (default: sanitized builds)"
       ${qv_fast_linker_default})
set(QV_LINKER_MOLD OFF)
if(QV_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=mold" QV_LINKER_MOLD_WORKS)
  if(QV_LINKER_MOLD_WORKS)
    set(QV_LINKER_MOLD ON)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
