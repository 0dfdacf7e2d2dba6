# The libraries that only some formats need are loaded by the programs when
# first used (lib/core/shared_library.h), not linked: quorvin_font compiles
# against their headers and gets their sonames, read from the libraries
# found here, as QUORVIN_<NAME>_SONAME.  QUORVIN_DLOPENED_SONAMES lists them
# for the package's Depends, which dpkg-shlibdeps cannot see, and
# QUORVIN_DLOPENED_FILES the files they name here.

# The soname of the first shared library among `libraries` (a link list).
function(quorvin_soname variable libraries)
  foreach(library ${libraries})
    if(library MATCHES "\\.so(\\.|$)" AND EXISTS "${library}")
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${library}" OUTPUT_VARIABLE dump
        RESULT_VARIABLE status ERROR_QUIET)
      if(status EQUAL 0 AND dump MATCHES "SONAME +([^ \n]+)")
        set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "cannot find the soname of ${libraries}")
endfunction()

add_library(quorvin_loaded_libraries INTERFACE)
set(QUORVIN_DLOPENED_SONAMES)
set(QUORVIN_DLOPENED_FILES)
foreach(entry
    "ZLIB|ZLIB::ZLIB|${ZLIB_LIBRARIES}"
    "LIBDEFLATE|PkgConfig::LIBDEFLATE|${LIBDEFLATE_LINK_LIBRARIES}"
    "LZMA|LibLZMA::LibLZMA|${LIBLZMA_LIBRARIES}"
    "BZIP2|BZip2::BZip2|${BZIP2_LIBRARIES}"
    "ZSTD|PkgConfig::ZSTD|${ZSTD_LINK_LIBRARIES}"
    "FREETYPE|Freetype::Freetype|${FREETYPE_LIBRARIES}"
    "EXPAT|EXPAT::EXPAT|${EXPAT_LIBRARIES}"
    "WOFF2ENC|PkgConfig::WOFF2ENC|${WOFF2ENC_LINK_LIBRARIES}"
    "PNG|PkgConfig::LIBPNG|${LIBPNG_LINK_LIBRARIES}")
  string(REPLACE "|" ";" parts "${entry}")
  list(POP_FRONT parts name target)
  # What is left of the entry is the link list (';' separated again).
  quorvin_soname(soname "${parts}")
  target_compile_definitions(quorvin_loaded_libraries INTERFACE
    QUORVIN_${name}_SONAME="${soname}")
  target_include_directories(quorvin_loaded_libraries INTERFACE
    $<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>)
  list(APPEND QUORVIN_DLOPENED_SONAMES ${soname})
  # The file itself, for finding its package.
  list(GET parts 0 library)
  get_filename_component(directory "${library}" DIRECTORY)
  get_filename_component(real "${directory}/${soname}" REALPATH)
  list(APPEND QUORVIN_DLOPENED_FILES "${real}")
endforeach()
target_link_libraries(quorvin_loaded_libraries INTERFACE ${CMAKE_DL_LIBS})

# The WOFF2 encoder has a C++ interface: its functions are looked up by
# the names the compiler gives them, read from the library (the overloads
# woff.cpp calls: the size of data and length, the conversion with params).
function(quorvin_cxx_symbol variable library pattern)
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only "${library}" OUTPUT_VARIABLE symbols
    RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND symbols MATCHES "[ \n]T (${pattern})\n")
    target_compile_definitions(quorvin_loaded_libraries INTERFACE
      ${variable}="${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "cannot find ${pattern} in ${library}")
  endif()
endfunction()
list(GET WOFF2ENC_LINK_LIBRARIES 0 woff2enc_library)
quorvin_cxx_symbol(QUORVIN_WOFF2_MAX_SIZE_SYMBOL "${woff2enc_library}"
  "_ZN5woff222MaxWOFF2CompressedSizeEPKh[a-z]")
quorvin_cxx_symbol(QUORVIN_WOFF2_CONVERT_SYMBOL "${woff2enc_library}"
  "_ZN5woff217ConvertTTFToWOFF2E[A-Za-z0-9_]*WOFF2ParamsE")

# Linked directly by what calls these libraries itself: the tests, which
# make and check compressed and OpenType data with them.
add_library(quorvin_linked_libraries INTERFACE)
target_link_libraries(quorvin_linked_libraries INTERFACE Freetype::Freetype ZLIB::ZLIB
  LibLZMA::LibLZMA BZip2::BZip2 PkgConfig::ZSTD PkgConfig::LIBDEFLATE EXPAT::EXPAT
  PkgConfig::WOFF2ENC PkgConfig::LIBPNG)
