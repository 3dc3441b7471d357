# vistel_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose include root is src/ (so headers are included as
# "platform/core/object.h", "content/vistel_data_file.h").
function(vistel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(VISTEL_LIBFUZZER)
    # Coverage for libFuzzer's guidance, in the libraries the fuzz targets exercise.
    # clang 14 cannot place UBSan's function-type prologue beside this coverage in
    # coroutines, hence -fno-sanitize=function in the `clang` preset.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vistel_test(name SOURCES ... DEPS ... [LABELS ...])
# One GoogleTest program; every test case runs in its own process under CTest,
# so class-wide state never leaks from one case to the next.
function(vistel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  # Discovered tests take their properties as one flat list, so every property value must
  # be a single item: one label, and the two folders through two properties.
  list(GET labels 0 label)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${label}"
               ENVIRONMENT "VISTEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "VISTEL_BIN_DIR=set:${CMAKE_BINARY_DIR}/bin")
endfunction()

# vistel_bench(name SOURCES ... DEPS ...): one Google Benchmark program, run by `./dev bench`.
function(vistel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
