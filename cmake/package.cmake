# `cpack -G DEB` (or plain `cpack`) in the build folder makes
# kymconvert_<version>_<architecture>.deb from what `cmake --install` installs,
# under /usr: the programs, their manual pages, the library with its headers,
# CMake package and pkg-config file, the Python module, and the changelog and
# copyright file that a Debian package carries (cmake/debian/).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kymconvert)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converters of a site's binary definition file and reports to ASCII definitions")
set(KYM_DEFAULT_CONTACT "kymconvert maintainers <kymconvert-maintainers@example.org>")
set(CPACK_PACKAGE_CONTACT "${KYM_DEFAULT_CONTACT}"
    CACHE STRING "Maintainer field of the Debian package")
# The former default, whose mail host the package checks refuse, is nobody's
# choice: a build folder configured with it gets the new default.
if(CPACK_PACKAGE_CONTACT STREQUAL "kymconvert maintainers <kymconvert@localhost>")
  set(CPACK_PACKAGE_CONTACT "${KYM_DEFAULT_CONTACT}"
      CACHE STRING "Maintainer field of the Debian package" FORCE)
endif()

# The programs and static libraries are stripped, and the manual pages and the
# changelog compressed, in the staging tree (see debian/finishStaging.cmake):
# a plain `cmake --install` keeps them as built.
find_program(KYM_GZIP gzip REQUIRED)
set(CPACK_KYM_STRIP ${CMAKE_STRIP})
set(CPACK_KYM_GZIP ${KYM_GZIP})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "darrow, tobrin and mevask write the driver table, the device table and the
global menus of a binary definition file; quernel writes the definition of
one record type; pellum turns a short-form report into a database file;
ostrel converts a whole site in one command, with a manifest of what it did;
orvane shows what a binary definition file holds and every problem in it.

Also holds the database definition library (static) with its headers, a CMake
package and a pkg-config file, for programs of a site's own.")
# The dependencies are those of the programs' shared libraries, with the
# versions their symbols need, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for one version of the interpreter (its file
# name carries that version's ABI), so the package needs exactly that one.
if(KYM_PYTHON)
  math(EXPR KYM_PYTHON_NEXT_MINOR "${Python_VERSION_MINOR} + 1")
  set(KYM_PYTHON_VERSION ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR})
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${KYM_PYTHON_VERSION}), python3 (<< ${Python_VERSION_MAJOR}.${KYM_PYTHON_NEXT_MINOR})")
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

The Python module kymconvert gives the library and the programs to scripts.")
endif()

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/finishStaging.cmake)
# A native package: its version is the project's, and the changelog's latest
# entry must be of that version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog KYM_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT KYM_CHANGELOG_HEAD MATCHES "^kymconvert \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with \"${KYM_CHANGELOG_HEAD}\", "
                      "not with an entry of version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)

include(CPack)
