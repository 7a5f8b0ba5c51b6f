# Settings of the Windows build (MinGW-w64, see mingw-w64-x86_64.cmake).

# Programs and DLLs share one folder, where Windows looks for a program's
# DLLs first: the tests and quire.exe run from the build tree as they are.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# The C runtime's localtime_r and gmtime_r, which MinGW-w64 declares only on
# request.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# The libraries are called by their own names: dllquire.dll, sheetfile.dll,
# roster.dll, resultslink.dll (import libraries keep the usual lib*.dll.a).
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# A cross build finds packages only under the target's root, where Debian
# puts no MinGW build of CLI11. CLI11 is headers only, so the system's copy
# serves; it is copied into a folder of its own, as adding the system's
# /usr/include would put the build system's C library headers before the
# target's.
if(CMAKE_CROSSCOMPILING AND EXISTS /usr/include/CLI/CLI.hpp AND NOT CLI11_DIR)
  set(cli11_dir ${PROJECT_BINARY_DIR}/cross-packages/CLI11)
  file(COPY /usr/include/CLI DESTINATION ${cli11_dir}/include)
  file(WRITE ${cli11_dir}/CLI11Config.cmake
"if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"${cli11_dir}/include\")
endif()
")
  set(CLI11_DIR ${cli11_dir} CACHE PATH "CLI11 for the cross build")
endif()
