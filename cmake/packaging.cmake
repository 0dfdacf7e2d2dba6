# Installing like a Debian program: the manual pages compressed, the desktop
# entry, the icon, the app-defaults file, the AppStream metainfo, the
# copyright file and the changelog; and CPack's Debian package
# (cmake --build BUILD --target package: quorvin_VERSION_ARCH.deb) and source
# tarball (--target package_source: quorvin-VERSION.tar.gz).
set(QUORVIN_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# Compressed as Debian compresses them: gzip -9, without a time stamp.
function(quorvin_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND gzip -9nc ${source} > ${target}
    DEPENDS ${source} VERBATIM)
endfunction()
set(QUORVIN_GZIPPED
  ${CMAKE_BINARY_DIR}/packaging/quorvin.1.gz
  ${CMAKE_BINARY_DIR}/packaging/quorvin-convert.1.gz
  ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
quorvin_gzip(${CMAKE_SOURCE_DIR}/doc/quorvin.1 ${CMAKE_BINARY_DIR}/packaging/quorvin.1.gz)
quorvin_gzip(${CMAKE_SOURCE_DIR}/doc/quorvin-convert.1
  ${CMAKE_BINARY_DIR}/packaging/quorvin-convert.1.gz)
quorvin_gzip(${QUORVIN_PACKAGING}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(quorvin_gzipped ALL DEPENDS ${QUORVIN_GZIPPED})

install(FILES ${CMAKE_BINARY_DIR}/packaging/quorvin-convert.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUORVIN_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(QUORVIN_BUILD_GUI)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/quorvin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${QUORVIN_PACKAGING}/quorvin.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${QUORVIN_PACKAGING}/quorvin.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
  install(FILES ${QUORVIN_PACKAGING}/quorvin.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${QUORVIN_PACKAGING}/org.quorvin.Quorvin.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # /etc/X11/app-defaults for a system install (prefix /usr, as the package
  # has it), PREFIX/etc/X11/app-defaults otherwise; decided when installing,
  # for the prefix CPack installs into.
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(quorvin_sysconfdir /etc)
    else()
      set(quorvin_sysconfdir \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL \"${QUORVIN_PACKAGING}/Quorvin.ad\"
      DESTINATION \"\${quorvin_sysconfdir}/X11/app-defaults\" RENAME Quorvin)
  ")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The quorvin developers")
set(CPACK_PACKAGE_CONTACT "The quorvin developers <developers@quorvin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of BDF bitmap fonts")
# Installed under /usr, with its files of /etc beside: through DESTDIR, as
# they lie outside the prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION fonts)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees the libraries the programs link, not those they load
# when first needed (cmake/sonames.cmake): each of those is depended on as
# the shlibs file of the package that holds it says, as dpkg-shlibdeps
# would have it.
find_program(QUORVIN_DPKG_QUERY dpkg-query)
set(QUORVIN_LOADED_DEPENDS)
if(QUORVIN_DPKG_QUERY)
  foreach(soname file IN ZIP_LISTS QUORVIN_DLOPENED_SONAMES QUORVIN_DLOPENED_FILES)
    get_filename_component(name "${file}" NAME)
    execute_process(COMMAND ${QUORVIN_DPKG_QUERY} -S "*/${name}" OUTPUT_VARIABLE owner
      RESULT_VARIABLE status ERROR_QUIET)
    string(REGEX MATCH "^([^:, ]+)" package "${owner}")
    if(NOT status EQUAL 0 OR NOT package)
      message(WARNING "no Debian package holds ${file}: the package will not depend on it")
      continue()
    endif()
    # libbz2.so.1.0 is "libbz2 1.0" in a shlibs file.
    string(REGEX REPLACE "\\.so\\..*$" "" library "${soname}")
    string(REGEX REPLACE "^.*\\.so\\." "" version "${soname}")
    execute_process(COMMAND ${QUORVIN_DPKG_QUERY} --control-show ${package} shlibs
      OUTPUT_VARIABLE shlibs ERROR_QUIET)
    string(REPLACE "." "\\." version_pattern "${version}")
    if(shlibs MATCHES "(^|\n)${library}[ \t]+${version_pattern}[ \t]+([^\n]+)")
      list(APPEND QUORVIN_LOADED_DEPENDS "${CMAKE_MATCH_2}")
    else()
      list(APPEND QUORVIN_LOADED_DEPENDS "${package}")
    endif()
  endforeach()
endif()
list(JOIN QUORVIN_LOADED_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unicode-data, xfonts-base")
# The extended description, under the summary; CPack indents it.
set(CPACK_PACKAGE_DESCRIPTION "quorvin edits BDF bitmap fonts, with 2- and 4-bit gray fonts besides the
usual 1-bit ones, on X11 with Motif: a paged grid of the glyphs of each
font, cut, copy and paste of glyph ranges within and between fonts and
running programs, a bitmap editor per glyph, transforms, properties,
metrics and XLFD names.

It reads console (PSF), Windows (FNT, FON), TeX (PK, GF), OpenType, PCF and
X server fonts, and writes BDF, PSF, HEX, PCF and OpenType bitmap fonts.
quorvin-convert offers the conversions and glyph operations on the
command line.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${QUORVIN_PACKAGING}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME quorvin-${PROJECT_VERSION})
# Build trees, the version control's files and editors' leftovers.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/"
  "/_CPack_Packages/" "~$" "\\\\.swp$")
include(CPack)
