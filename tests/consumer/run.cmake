# Installs the build into a scratch prefix, then configures, builds and runs
# a host project that finds the engine with find_package(dllquire).
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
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
    get_filename_component(TOOLCHAIN ${SOURCE_DIR}/../../${TOOLCHAIN} ABSOLUTE)
  endif()
endif()
if(TOOLCHAIN)
  # A cross build's package search is confined to the target's root: name
  # the package folder directly.
  list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                      -Ddllquire_DIR=${prefix}/lib/cmake/dllquire)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build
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
execute_process(COMMAND ${EMULATOR} ${host} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(rc OR NOT out MATCHES "ok")
  message(FATAL_ERROR "host run failed: ${rc} ${out}")
endif()
