# Installs the build into a scratch prefix, then builds the example host of
# examples/host against it, with CMake and find_package(dllquire) (MODE
# cmake) or with pkg-config and the compiler alone (MODE pkgconfig), and runs
# it on the plant worksheet: open, change an input, recalculate, read, save.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
if(NOT EXISTS ${prefix}/include/dllquire/CQuire.h)
  message(FATAL_ERROR "the headers are not installed under include/dllquire")
endif()
set(flags "")
set(link_flags "")
if(SANITIZE)
  set(flags "-fsanitize=address,undefined")
  set(link_flags "${flags}")
  if(SANITIZER_RUNTIME_DIR)  # clang: the shared runtime the engine was linked with
    string(APPEND link_flags " -shared-libsan -Wl,-rpath,${SANITIZER_RUNTIME_DIR}")
  endif()
endif()

if(MODE STREQUAL "pkgconfig")
  if(TOOLCHAIN)
    message(STATUS "a cross build is linked through CMake only")
    return()
  endif()
  file(GLOB pcdirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "${pcdirs}")
  execute_process(COMMAND pkg-config --cflags --libs dllquire OUTPUT_VARIABLE pc
                  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc)
    message(FATAL_ERROR "pkg-config does not know dllquire: ${rc}")
  endif()
  execute_process(COMMAND pkg-config --variable=libdir dllquire OUTPUT_VARIABLE libdir
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(pc UNIX_COMMAND "${pc}")
  separate_arguments(link_flags UNIX_COMMAND "${link_flags}")
  set(host ${WORK_DIR}/host)
  execute_process(COMMAND ${CXX_COMPILER} -std=c++17 ${link_flags} ${HOST_DIR}/host.cpp ${pc}
                          -Wl,-rpath,${libdir} -o ${host}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "compiling with pkg-config failed: ${rc}")
  endif()
  execute_process(COMMAND readelf -d ${libdir}/libdllquire.so OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "SONAME[^\n]*libdllquire\\.so\\.0")
    message(FATAL_ERROR "libdllquire.so has no SONAME libdllquire.so.0:\n${dynamic}")
  endif()
else()
  set(options -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
  # Flags are passed only when there are any, so that a toolchain's own stay.
  if(flags)
    list(APPEND options "-DCMAKE_CXX_FLAGS=${flags}")
  endif()
  if(link_flags)
    list(APPEND options "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}")
  endif()
  if(TOOLCHAIN AND NOT IS_ABSOLUTE ${TOOLCHAIN})
    # Given relative to the build folder or, failing that, the source tree.
    if(EXISTS ${BUILD_DIR}/${TOOLCHAIN})
      set(TOOLCHAIN ${BUILD_DIR}/${TOOLCHAIN})
    else()
      get_filename_component(TOOLCHAIN ${HOST_DIR}/../../${TOOLCHAIN} ABSOLUTE)
    endif()
  endif()
  if(TOOLCHAIN)
    # A cross build's package search is confined to the target's root: name
    # the package folder directly.
    list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -Ddllquire_DIR=${prefix}/lib/cmake/dllquire)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${HOST_DIR} -B ${WORK_DIR}/build
                          -DCMAKE_PREFIX_PATH=${prefix} ${options}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "configure failed: ${rc}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "build failed: ${rc}")
  endif()
  # A Windows host finds the DLLs beside its program.
  file(GLOB dlls ${prefix}/bin/*.dll)
  if(dlls)
    file(COPY ${dlls} DESTINATION ${WORK_DIR}/build)
  endif()
  set(host ${WORK_DIR}/build/host)
  if(EXISTS ${host}.exe)
    set(host ${host}.exe)
  endif()
endif()

# The host works on a copy, in its own folder.
file(COPY ${PLANT} DESTINATION ${WORK_DIR})
get_filename_component(plant ${PLANT} NAME)
execute_process(COMMAND ${EMULATOR} ${host} ${plant} B47 12 B14 plant-12.qsf
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT out MATCHES "B14 = [0-9]+\\.[0-9][0-9]" OR NOT EXISTS ${WORK_DIR}/plant-12.qsf)
  message(FATAL_ERROR "host run failed: ${rc} ${out} ${err}")
endif()
message(STATUS "host: ${out}")
