# What every target of the tree is compiled with: C++20 and the warnings we
# keep at zero. Each target links kym_options PRIVATE; kym_check_options()
# refuses to configure a tree in which one does not.
#
# Sanitizers and fuzzing instrumentation are not set here: the presets that
# want them (asan, fuzz) set CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS.
option(KYM_WERROR "Treat compiler warnings as errors" OFF)

# ISO C++, not the compiler's dialect, for every target.
set(CMAKE_CXX_EXTENSIONS OFF)

# Position-independent code for the whole tree, so that the libraries can be
# linked into a shared object (the Python module); the support layer's
# thread-local report stream needs it there.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(kym_options INTERFACE)
target_compile_features(kym_options INTERFACE cxx_std_20)
target_compile_options(kym_options INTERFACE -Wall -Wextra $<$<BOOL:${KYM_WERROR}>:-Werror>)

# Fails the configuration when a target that compiles sources under `dir`
# (recursively) does not link kym_options.
function(kym_check_options dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(NOT libraries MATCHES "(^|;|:)kym_options(>|;|$)")
        message(FATAL_ERROR "${target} (${dir}) does not link kym_options")
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kym_check_options(${subdir})
  endforeach()
endfunction()
