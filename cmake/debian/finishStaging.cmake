# Run by CPack on the staging tree, after the install and before the package is
# made: does what a Debian package build does to installed files, so that the
# package holds what the distribution's own packages hold.
#  - programs lose their symbols, shared objects (the Python module) their
#    debugging sections and symbols not needed to load them, static libraries
#    their debugging sections
#    (with deterministic archive headers), and both the compiler's notes;
#  - manual pages and the changelog are compressed, without a name or a time
#    stamp in the gzip header, so that the same tree gives the same bytes.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed: ${status}")
  endif()
endfunction()

file(GLOB programs LIST_DIRECTORIES false "${root}/bin/*")
foreach(program IN LISTS programs)
  run("${CPACK_KYM_STRIP}" --remove-section=.comment --remove-section=.note "${program}")
endforeach()

file(GLOB_RECURSE modules LIST_DIRECTORIES false "${root}/*.so")
foreach(module IN LISTS modules)
  run("${CPACK_KYM_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note
      "${module}")
endforeach()

file(GLOB_RECURSE archives LIST_DIRECTORIES false "${root}/*.a")
foreach(archive IN LISTS archives)
  run("${CPACK_KYM_STRIP}" --strip-debug --remove-section=.comment --remove-section=.note
      --enable-deterministic-archives "${archive}")
endforeach()

file(GLOB_RECURSE pages LIST_DIRECTORIES false "${root}/share/man/*.[1-9]")
file(GLOB changelogs LIST_DIRECTORIES false "${root}/share/doc/*/changelog")
foreach(file IN LISTS pages changelogs)
  run("${CPACK_KYM_GZIP}" -9nf "${file}")
endforeach()
