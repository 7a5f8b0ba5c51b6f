# Sanitizer settings that only clang needs.
#
# Fuzzing instruments every library for coverage, so that the fuzzer sees the
# branches taken inside the engine, and runs everything under AddressSanitizer
# and UndefinedBehaviorSanitizer; only the fuzz programs link libFuzzer itself.
if(QUIRE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUIRE_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# clang links the sanitizer runtime into programs only, which leaves the
# shared libraries (linked with --no-undefined) with unresolved sanitizer
# symbols. Everything takes the shared runtime instead, found through the
# run path.
if((QUIRE_SANITIZE OR QUIRE_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                  OUTPUT_VARIABLE QUIRE_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
  add_link_options(-shared-libsan "LINKER:-rpath,${QUIRE_SANITIZER_RUNTIME_DIR}")
endif()
