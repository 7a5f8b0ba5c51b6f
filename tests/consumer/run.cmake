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
if(SANITIZE)
  set(flags "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined"
            "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
endif()
set(cross "")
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
  set(cross -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Ddllquire_DIR=${prefix}/lib/cmake/dllquire)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build
                        -DCMAKE_PREFIX_PATH=${prefix} ${flags} ${cross}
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
