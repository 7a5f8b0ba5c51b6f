# The outside C libraries the project builds on, each as one target name that
# every user links:
#   quire::utf8proc    Unicode character iteration and case mapping
#   quire::csv         RFC 4180 delimited text (libcsv)
#   quire::xlsxwriter  the .xlsx workbook writer
#   quire::sqlite3     SQLite, for cross builds only (Linux builds use
#                      find_package(SQLite3) in resultslink/)
# On Linux they come from Debian's -dev packages. A cross build finds none of
# them there; it builds a library from its Debian source package instead when
# scripts/windows-sources has unpacked it into QUIRE_THIRD_PARTY_DIR (the
# writer's zlib comes from Debian's libz-mingw-w64-dev).
# QUIRE_HAVE_<NAME> tells whether the target exists in this build.
include_guard(GLOBAL)
find_package(PkgConfig QUIET)

set(QUIRE_THIRD_PARTY_DIR "${CMAKE_SOURCE_DIR}/build-deps/src" CACHE PATH
    "Unpacked Debian source packages of the outside libraries (cross builds)")

function(quire_system_library name pkg header lib)
  set(found OFF)
  if(NOT CMAKE_CROSSCOMPILING)
    if(PKG_CONFIG_FOUND AND pkg)
      pkg_check_modules(QUIRE_PC_${name} QUIET IMPORTED_TARGET GLOBAL ${pkg})
      if(QUIRE_PC_${name}_FOUND)
        add_library(quire::${name} ALIAS PkgConfig::QUIRE_PC_${name})
        set(found ON)
      endif()
    endif()
    if(NOT found)
      find_path(QUIRE_${name}_INCLUDE ${header})
      find_library(QUIRE_${name}_LIB ${lib})
      if(QUIRE_${name}_INCLUDE AND QUIRE_${name}_LIB)
        add_library(quire_${name} INTERFACE IMPORTED GLOBAL)
        target_include_directories(quire_${name} INTERFACE ${QUIRE_${name}_INCLUDE})
        target_link_libraries(quire_${name} INTERFACE ${QUIRE_${name}_LIB})
        add_library(quire::${name} ALIAS quire_${name})
        set(found ON)
      endif()
    endif()
  endif()
  set(QUIRE_HAVE_${name} ${found} PARENT_SCOPE)
endfunction()

# A static library from a source package's C files (cross builds).
function(quire_source_library name folder_glob)
  file(GLOB dirs LIST_DIRECTORIES true "${QUIRE_THIRD_PARTY_DIR}/${folder_glob}")
  list(LENGTH dirs n)
  if(n EQUAL 0)
    set(QUIRE_HAVE_${name} OFF PARENT_SCOPE)
    return()
  endif()
  list(GET dirs 0 dir)
  set(sources ${ARGN})
  list(TRANSFORM sources PREPEND "${dir}/")
  add_library(quire_${name}_src STATIC ${sources})
  target_include_directories(quire_${name}_src SYSTEM PUBLIC ${dir})
  set_target_properties(quire_${name}_src PROPERTIES C_VISIBILITY_PRESET hidden
                        POSITION_INDEPENDENT_CODE ON)
  add_library(quire::${name} ALIAS quire_${name}_src)
  set(QUIRE_HAVE_${name} ON PARENT_SCOPE)
endfunction()

quire_system_library(utf8proc libutf8proc utf8proc.h utf8proc)
if(NOT QUIRE_HAVE_utf8proc)
  quire_source_library(utf8proc "utf8proc-*" utf8proc.c)
  if(QUIRE_HAVE_utf8proc)
    target_compile_definitions(quire_utf8proc_src PUBLIC UTF8PROC_STATIC)
  endif()
endif()

quire_system_library(csv "" csv.h csv)
if(NOT QUIRE_HAVE_csv)
  quire_source_library(csv "libcsv-*" libcsv.c)
  if(QUIRE_HAVE_csv)
    target_compile_options(quire_csv_src PRIVATE -w)
  endif()
endif()

quire_system_library(xlsxwriter xlsxwriter xlsxwriter.h xlsxwriter)
# A cross build: the writer with its bundled zip and temporary-file code,
# on the cross compiler's own zlib (libz-mingw-w64-dev).
if(NOT QUIRE_HAVE_xlsxwriter AND CMAKE_CROSSCOMPILING)
  file(GLOB dirs LIST_DIRECTORIES true "${QUIRE_THIRD_PARTY_DIR}/libxlsxwriter-*")
  find_library(QUIRE_CROSS_ZLIB NAMES libz.a z)
  if(dirs AND QUIRE_CROSS_ZLIB)
    list(GET dirs 0 dir)
    file(GLOB sources ${dir}/src/*.c)
    list(APPEND sources ${dir}/third_party/minizip/ioapi.c ${dir}/third_party/minizip/zip.c
         ${dir}/third_party/tmpfileplus/tmpfileplus.c ${dir}/third_party/md5/md5.c)
    add_library(quire_xlsxwriter_src STATIC ${sources})
    target_include_directories(quire_xlsxwriter_src SYSTEM PUBLIC ${dir}/include)
    target_compile_definitions(quire_xlsxwriter_src PRIVATE NOCRYPT NOUNCRYPT USE_FILE32API)
    target_compile_options(quire_xlsxwriter_src PRIVATE -w)
    target_link_libraries(quire_xlsxwriter_src PUBLIC ${QUIRE_CROSS_ZLIB})
    add_library(quire::xlsxwriter ALIAS quire_xlsxwriter_src)
    set(QUIRE_HAVE_xlsxwriter ON)
  endif()
endif()

# SQLite's one-file source, which scripts/windows-sources makes; extensions
# are never loaded from disk.
set(QUIRE_HAVE_sqlite3 OFF)
if(CMAKE_CROSSCOMPILING)
  quire_source_library(sqlite3 "sqlite3-*" sqlite3.c)
  if(QUIRE_HAVE_sqlite3)
    target_compile_definitions(quire_sqlite3_src PRIVATE SQLITE_THREADSAFE=1
                               SQLITE_OMIT_LOAD_EXTENSION=1 SQLITE_DQS=0)
    target_compile_options(quire_sqlite3_src PRIVATE -w)
  endif()
endif()

foreach(lib utf8proc csv xlsxwriter)
  if(NOT QUIRE_HAVE_${lib})
    message(STATUS "${lib} not found: the features built on it are left out of this build")
  endif()
endforeach()
