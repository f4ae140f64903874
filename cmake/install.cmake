# What `cmake --install` puts under the prefix: the programs of the suite, the
# database definition library with the support layer it links, their headers,
# a CMake package (find_package(kymconvert CONFIG), targets kym::dbstatic and
# kym::plinth), a pkg-config file (kymconvert.pc) and the manual pages.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# A new program of the suite adds its target here and its page to man/.
set(KYM_PROGRAMS darrow tobrin mevask quernel pellum ostrel orvane)
install(TARGETS ${KYM_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Headers go to include/kym/, so that names such as postfix.h stay out of the
# top of the include tree; programs still write #include "dbStaticLib.h".
set(KYM_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kym)
set(KYM_PUBLIC_HEADER_DIRS ${PROJECT_SOURCE_DIR}/library/include/
                           ${PROJECT_SOURCE_DIR}/plinth/include/)
install(DIRECTORY ${KYM_PUBLIC_HEADER_DIRS} DESTINATION ${KYM_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

install(TARGETS dbstatic plinth EXPORT kymconvertTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${KYM_INCLUDEDIR})

set(KYM_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kymconvert)
install(EXPORT kymconvertTargets NAMESPACE kym:: DESTINATION ${KYM_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kymconvertConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kymconvertConfig.cmake
                              INSTALL_DESTINATION ${KYM_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kymconvertConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kymconvertConfig.cmake
              ${PROJECT_BINARY_DIR}/kymconvertConfigVersion.cmake
        DESTINATION ${KYM_CMAKEDIR})

# The pkg-config file finds its prefix from where it lies, so an installed
# tree can be moved (or unpacked from the package anywhere) and still used.
file(RELATIVE_PATH KYM_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KYM_PC_TO_PREFIX ${KYM_PC_TO_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kymconvert.pc.in ${PROJECT_BINARY_DIR}/kymconvert.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kymconvert.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# One page per program, written by hand in mdoc: man/<program>.1.
list(TRANSFORM KYM_PROGRAMS PREPEND ${PROJECT_SOURCE_DIR}/man/ OUTPUT_VARIABLE KYM_MAN_PAGES)
list(TRANSFORM KYM_MAN_PAGES APPEND .1)
install(FILES ${KYM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog, in the Debian changelog format, and the copyright file, in the
# machine-readable format; the package compresses the changelog.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
