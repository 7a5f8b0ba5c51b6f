# Optimisation of the libraries on the hot paths. Calls inside a library
# bind to its own functions (nothing replaces them from outside), so the
# compiler may inline them; and, where the toolchain supports it, the
# library is optimised across its sources. Not for Windows builds, the
# sanitizer build or the fuzzing build (clang's thin LTO crashes the system
# linker there).
include(CheckIPOSupported)
check_ipo_supported(RESULT QUIRE_IPO_SUPPORTED OUTPUT QUIRE_IPO_MESSAGE LANGUAGES CXX)

function(quire_optimise target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
  if(QUIRE_IPO_SUPPORTED AND NOT WIN32 AND NOT QUIRE_SANITIZE AND NOT QUIRE_FUZZ
     AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
  endif()
endfunction()
