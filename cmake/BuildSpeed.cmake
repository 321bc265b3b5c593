# How the build spends less compile and link time; none of it changes what a program does.
#
# Batched translation units: each library and test program compiles its files a few at a time as one
# unit, so a header many of them include (the JSON library, gtest, glm, the standard library) is
# read, parsed and instantiated once a batch instead of once a file. A file's own names in an
# anonymous namespace or `static` meet the other files' of its batch, so they are kept unique, and a
# `using namespace` at file scope reaches the files after it in its batch.
# TOVREN_UNITY=OFF builds file by file, which is what to use to see that every file includes what it
# uses; TOVREN_UNITY_BATCH sets how many files go together (fewer means more parallel steps).
option(TOVREN_UNITY "Compile each target's files in batches (faster builds)" ON)
set(TOVREN_UNITY_BATCH 16 CACHE STRING "Files per batched translation unit")
if(TOVREN_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TOVREN_UNITY_BATCH})
  # GCC takes every file a batch includes for a header, and warns of a type from its anonymous
  # namespace held by a coroutine frame as it would in a header shared by several files.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TOVREN_WARNINGS -Wno-subobject-linkage)
  endif()
endif()

# The linker: lld when there is one (tools/setup.sh installs it on Debian), several times faster
# than GNU ld on the big test programs; the compiler's default linker when there is none, or with
# TOVREN_LLD=OFF. The web build has its own (wasm-ld).
if(NOT EMSCRIPTEN)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" TOVREN_HAVE_LLD)
  option(TOVREN_LLD "Link with lld" ${TOVREN_HAVE_LLD})
  if(TOVREN_LLD AND TOVREN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
