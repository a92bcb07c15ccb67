# The Debian package (cpack -G DEB), laid out as Debian lays out games when configured with
#   -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
# (tools/release does): the program in /usr/games, the manual page gzipped in section 6, the
# README in /usr/share/doc/marrowen.

set(CPACK_PACKAGE_NAME marrowen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Marrow Works")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text adventure for the 80-column terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Walk a castle's map, pick up weapons, armour, keys, food and magic\n"
       "scrolls, fight monsters, unlock doors and rise in level until you carry\n"
       "the CUP OF JUSTICE. A single-player game in coloured text; the 20 best\n"
       "results are kept in a high-score file.")
set(CPACK_PACKAGE_CONTACT "Marrow Works <marrowen@marrowworks.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library versions the program needs, read from the program itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian keeps manual pages compressed; the staged tree is fixed up before it is packed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip-manual-pages.cmake)
include(CPack)
