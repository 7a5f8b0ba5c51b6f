# Installs the build into a scratch prefix, then builds the example host in
# examples/host against it, with CMake (MODE cmake) or with pkg-config and
# the compiler alone (MODE pkgconfig), and runs it on the plant worksheet.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
set(flags "")
if(SANITIZE)
  set(flags "-fsanitize=address,undefined")
endif()

if(NOT EXISTS ${prefix}/include/dllquire/CQuire.h)
  message(FATAL_ERROR "the headers are not installed under include/dllquire")
endif()

if(MODE STREQUAL "cmake")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${HOST_DIR} -B ${WORK_DIR}/build
                          -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${flags}"
                          "-DCMAKE_EXE_LINKER_FLAGS=${flags}"
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "configure failed: ${rc}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "build failed: ${rc}")
  endif()
  set(host ${WORK_DIR}/build/host)
else()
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
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(host ${WORK_DIR}/host)
  execute_process(COMMAND ${CXX} -std=c++17 ${flags} ${HOST_DIR}/host.cpp ${pc}
                          -Wl,-rpath,${libdir} -o ${host}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "compiling with pkg-config failed: ${rc}")
  endif()
  execute_process(COMMAND readelf -d ${libdir}/libdllquire.so OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "SONAME[^\n]*libdllquire\\.so\\.0")
    message(FATAL_ERROR "libdllquire.so has no SONAME libdllquire.so.0:\n${dynamic}")
  endif()
endif()

execute_process(COMMAND ${host} ${PLANT} B47 12 B14 ${WORK_DIR}/plant-12.qsf
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT out MATCHES "B14 = [0-9]+\\.[0-9][0-9]" OR NOT EXISTS ${WORK_DIR}/plant-12.qsf)
  message(FATAL_ERROR "host run failed: ${rc} ${out} ${err}")
endif()
message(STATUS "host: ${out}")
