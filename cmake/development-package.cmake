# The C++ package for programs that play the game in-process: `cmake --install` puts the core
# library, its headers and a CMake package beside the game, all in the install component
# Development, so that another project's
#
#   find_package(marrowen CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE marrowen::agent)
#
# builds against marrowen::Session (#include <marrowen/agent/session.h>) with nothing to define
# by hand. The layout, under the prefix:
#
#   include/marrowen/<folder>/*.h           the core's headers, as they sit in src/
#   include/marrowen/marrowen_version.h     the version, written when the build is configured
#   lib/libmarrowen_core.a                  the core (static)
#   lib/cmake/marrowen/                     marrowenConfig.cmake, its version file, the targets
#
# The game's own rules (the program, its manual page, the README) stay in the default
# component: `cmake --install BUILD --component Development` installs the C++ package alone, and
# -DMARROWEN_INSTALL_DEVELOPMENT=OFF leaves it out of `cmake --install` altogether (the Debian
# package, which holds the game alone, is built so).

option(MARROWEN_INSTALL_DEVELOPMENT
       "Install the core library, its headers and the CMake package (component Development)" ON)

add_library(marrowen::agent ALIAS marrowen_core)
set_target_properties(marrowen_core PROPERTIES EXPORT_NAME agent)
# The headers need C++20 of whoever includes them.
target_compile_features(marrowen_core PUBLIC cxx_std_20)

# Outside the tree the version comes from a header of its own (the build itself passes it as a
# definition).
set(MARROWEN_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
file(CONFIGURE OUTPUT ${MARROWEN_PACKAGE_DIR}/marrowen_version.h CONTENT
     "// The version of the installed headers and library, written when the build was configured.
#pragma once

#define MARROWEN_VERSION \"@PROJECT_VERSION@\"
" @ONLY)

if(NOT MARROWEN_INSTALL_DEVELOPMENT)
  return()
endif()

set(MARROWEN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/marrowen)
set(MARROWEN_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/marrowen)

# The headers of every folder of the core (src/levels.txt names them).
foreach(folder ${MARROWEN_CORE_FOLDERS})
  install(DIRECTORY src/${folder}/ DESTINATION ${MARROWEN_INSTALL_HEADERDIR}/${folder}
          COMPONENT Development FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${MARROWEN_PACKAGE_DIR}/marrowen_version.h DESTINATION ${MARROWEN_INSTALL_HEADERDIR}
        COMPONENT Development)

# The headers include each other as "folder/name.h": include/marrowen is on the path, and
# include/ beside it for <marrowen/agent/session.h>.
target_include_directories(marrowen_core INTERFACE
                           $<INSTALL_INTERFACE:${MARROWEN_INSTALL_HEADERDIR}>
                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS marrowen_core EXPORT marrowenTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(EXPORT marrowenTargets NAMESPACE marrowen:: DESTINATION ${MARROWEN_INSTALL_CMAKEDIR}
        COMPONENT Development)

include(CMakePackageConfigHelpers)
file(CONFIGURE OUTPUT ${MARROWEN_PACKAGE_DIR}/marrowenConfig.cmake CONTENT
     "# marrowen @PROJECT_VERSION@: the game's core for programs that play it.
#   find_package(marrowen CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE marrowen::agent)
include(\${CMAKE_CURRENT_LIST_DIR}/marrowenTargets.cmake)
" @ONLY)
# The snapshots and the agent interface may change from one minor version to the next.
write_basic_package_version_file(${MARROWEN_PACKAGE_DIR}/marrowenConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${MARROWEN_PACKAGE_DIR}/marrowenConfig.cmake
              ${MARROWEN_PACKAGE_DIR}/marrowenConfigVersion.cmake
        DESTINATION ${MARROWEN_INSTALL_CMAKEDIR} COMPONENT Development)
