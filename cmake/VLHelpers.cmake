# Helpers shared by every component's CMakeLists.txt.
#
#   vl_component(vl_opc SOURCES a.cpp b.cpp DEPS vl_base PRIVATE_DEPS PkgConfig::LIBZIP QT Core
#                TESTS tests/opc_tests.cpp)
# declares a static library and, with TESTS, its GoogleTest executable `<name>_tests`.
#
#   vl_test(NAME x_tests SOURCES tests/x.cpp DEPS vl_x [QT Gui])
# declares one more test executable, discovered by ctest.

if(VL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

function(vl_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
endfunction()

function(_vl_qt_targets out)
  set(result)
  foreach(module IN LISTS ARGN)
    list(APPEND result Qt6::${module})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(vl_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS;QT;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  vl_apply_warnings(${T_NAME})
  _vl_qt_targets(qt_libs ${T_QT})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} vl_testsupport GTest::gtest_main GTest::gmock ${qt_libs})
  target_include_directories(${T_NAME} PRIVATE "${CMAKE_SOURCE_DIR}")
  # Only one environment entry survives the discovery script (it joins the property list), so the
  # shared folder, the source tree and the test-output folder reach the tests as compiled-in
  # defaults (tests/support, tests/oracles), which the same variables can still override.
  set(label_properties)
  if(T_LABELS)
    set(label_properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 600
      ${label_properties})
  # The executables whose tests run threads are listed for the ThreadSanitizer stage of scripts/test.
  if("threads" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY VL_THREAD_TEST_TARGETS ${T_NAME})
    get_property(thread_targets GLOBAL PROPERTY VL_THREAD_TEST_TARGETS)
    string(REPLACE ";" "\n" thread_lines "${thread_targets}")
    file(WRITE "${CMAKE_BINARY_DIR}/thread-test-targets.txt" "${thread_lines}\n")
  endif()
endfunction()

function(vl_component name)
  cmake_parse_arguments(C "" "" "SOURCES;DEPS;PRIVATE_DEPS;QT;TESTS;TEST_DEPS;TEST_QT" ${ARGN})
  add_library(${name} STATIC ${C_SOURCES})
  vl_apply_warnings(${name})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  _vl_qt_targets(qt_libs ${C_QT})
  # Qt stays private: its headers never reach the model layer through a platform component.
  target_link_libraries(${name} PUBLIC ${C_DEPS} PRIVATE ${C_PRIVATE_DEPS} ${qt_libs})
  if(C_TESTS AND VL_BUILD_TESTS)
    vl_test(NAME ${name}_tests SOURCES ${C_TESTS} DEPS ${name} ${C_TEST_DEPS} QT ${C_TEST_QT})
  endif()
endfunction()

# Embeds a file's bytes into a target. Generates
#   std::span<const std::byte> <symbol>();
# declared in "<symbol>.h" in the build folder (on the target's include path).
function(vl_embed target symbol file)
  set(gen_dir "${CMAKE_BINARY_DIR}/generated/embed")
  file(MAKE_DIRECTORY "${gen_dir}")
  set(src "${gen_dir}/${symbol}.cpp")
  set(hdr "${gen_dir}/${symbol}.h")
  get_filename_component(abs "${file}" ABSOLUTE)
  file(WRITE "${hdr}.in" "#pragma once\n#include <cstddef>\n#include <span>\nstd::span<const std::byte> ${symbol}();\n")
  configure_file("${hdr}.in" "${hdr}" COPYONLY)
  # The file's hash goes into the compiled text so that a compiler cache never serves the old bytes
  # (it does not read the .incbin file); a change of the file configures again.
  file(SHA256 "${abs}" content_hash)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${abs}")
  file(WRITE "${src}.in"
"#include \"${symbol}.h\"\n"
"// The bytes of ${file}, placed by the assembler.\n"
"__asm__(\"# content ${content_hash}\\n\"\n"
"        \".section .rodata\\n\"\n"
"        \".global ${symbol}_begin\\n\"\n"
"        \".balign 16\\n\"\n"
"        \"${symbol}_begin:\\n\"\n"
"        \".incbin \\\"${abs}\\\"\\n\"\n"
"        \".global ${symbol}_end\\n\"\n"
"        \"${symbol}_end:\\n\"\n"
"        \".byte 0\\n\"\n"
"        \".previous\\n\");\n"
"extern \"C\" const std::byte ${symbol}_begin[];\n"
"extern \"C\" const std::byte ${symbol}_end[];\n"
"std::span<const std::byte> ${symbol}() { return {${symbol}_begin, ${symbol}_end}; }\n")
  configure_file("${src}.in" "${src}" COPYONLY)
  set_source_files_properties("${src}" PROPERTIES OBJECT_DEPENDS "${abs}")
  target_sources(${target} PRIVATE "${src}")
  target_include_directories(${target} PUBLIC "${gen_dir}")
endfunction()

# A libFuzzer target, built only with VL_FUZZ (clang):
#   vl_fuzzer(NAME rtf_fuzzer SOURCES fuzz/rtf_fuzzer.cpp DEPS vl_textsvc COVERAGE vl_textsvc
#             SEEDS fuzz/seeds/rtf [QT Gui])
# COVERAGE names the libraries whose own code the fuzzer steers by (compiled with
# -fsanitize=fuzzer-no-link). With tests on, ctest replays every seed once (`<name>_seeds`), so a
# finding that was fixed stays fixed; seeds are small files committed beside the fuzzer.
function(vl_fuzzer)
  cmake_parse_arguments(F "" "NAME;SEEDS" "SOURCES;DEPS;COVERAGE;QT" ${ARGN})
  if(NOT VL_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VL_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  foreach(lib IN LISTS F_COVERAGE)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(${F_NAME} ${F_SOURCES})
  _vl_qt_targets(qt_libs ${F_QT})
  target_link_libraries(${F_NAME} PRIVATE ${F_DEPS} ${qt_libs})
  target_include_directories(${F_NAME} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  if(F_SEEDS AND VL_BUILD_TESTS)
    get_filename_component(seeds "${F_SEEDS}" ABSOLUTE)
    # -runs=0 runs every file of the seed folder once and stops.
    add_test(NAME ${F_NAME}_seeds COMMAND ${F_NAME} -runs=0 "${seeds}")
    set_tests_properties(${F_NAME}_seeds PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()
