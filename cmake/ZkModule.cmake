# Helpers that make a module, a test, a benchmark or a fuzz target a few lines.
#
#   zk_library(<target> [SOURCES ...] [DEPS ...] [QT])
#       A static library of the .cpp/.c files in the calling directory and below
#       (or the SOURCES given). Includes are written from the repository root:
#       #include "platform/core/Error.h".
#   zk_test(<target> [SOURCES ...] [DEPS ...] [QT])
#       A GoogleTest binary registered with CTest (sources default to the
#       .cpp files of the calling directory). Every test process gets a fresh
#       private HOME and XDG tree; with QT it also gets a QApplication on the
#       offscreen platform before the first test runs.
#   zk_bench(<target> SOURCES ... [DEPS ...])
#   zk_fuzz(<target> SOURCES ... [DEPS ...])

set(ZK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# Build type "Sanitize": AddressSanitizer + UndefinedBehaviorSanitizer. Line
# tables only (-g1): reports keep file and line, and the tree is half the size.
set(CMAKE_C_FLAGS_SANITIZE "-O1 -g1" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g1" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "" CACHE STRING "" FORCE)
mark_as_advanced(CMAKE_C_FLAGS_SANITIZE CMAKE_CXX_FLAGS_SANITIZE
                 CMAKE_EXE_LINKER_FLAGS_SANITIZE CMAKE_SHARED_LINKER_FLAGS_SANITIZE)
if(ZK_FUZZ)
  # Libraries linked into fuzz targets carry coverage instrumentation too.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  add_compile_options(${ZK_SANITIZE_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

function(zk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 reports -Wrestrict falsely on std::string appends when optimising.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()

function(zk_library target)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_QT)
    target_link_libraries(${target} PUBLIC Qt6::Core)
  endif()
  zk_warnings(${target})
endfunction()

function(zk_test target)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_QT)
    set(main zk_testmain_qt)
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  else()
    set(main zk_testmain)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} ${main} GTest::gmock GTest::gtest)
  zk_warnings(${target})
  # The time-outs only turn a hang into a failure: under the sanitizers on a
  # loaded machine the longest test has taken 400 s (40 s alone).
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZK_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZK_BINARY_DIR=${PROJECT_BINARY_DIR}"
      TIMEOUT 2400)
endfunction()

function(zk_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  zk_warnings(${target})
endfunction()

function(zk_fuzz target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  zk_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY ZK_FUZZ_TARGETS ${target})
endfunction()
