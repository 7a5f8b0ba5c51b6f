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
