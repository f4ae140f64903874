# `cpack -G DEB` (or plain `cpack`) in the build folder makes
# kymconvert_<version>_<architecture>.deb from what `cmake --install` installs,
# under /usr: the programs, their manual pages, the library with its
# headers, CMake package and pkg-config file, and the Python module.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kymconvert)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converters of a site's binary definition file and reports to ASCII definitions")
set(CPACK_PACKAGE_CONTACT "kymconvert maintainers <kymconvert@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_STRIP_FILES ON) # programs only: CMake never strips a static library

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "darrow, tobrin and mevask write the driver table, the device table and the
global menus of a binary definition file; quernel writes the definition of
one record type; pellum turns a short-form report into a database file;
ostrel converts a whole site in one command, with a manifest of what it did.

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

include(CPack)
