# Fails when the verification's sources name a writer or a writer's helper,
# or when verify_core is linked with a writer's library: a comparison that
# called the code it checks would pass on the same mistake.
file(GLOB sources "${VERIFY_DIR}/*.h" "${VERIFY_DIR}/*.cpp")
set(forbidden
  choiceIdentifier writeMenuStatement menuStatement unquotableContent warnIfUnquotable
  formatReal realText realInitialText writeFieldDefinition findHeaderDeclaration
  declarationText cutAtPaddingBlank storedFieldName fieldPrompt textOutput
  darrowRun tobrinRun mevaskRun quernelRun pellumRun parseReport
  dbMenuStatement.h dbTextOutput.h extractorRun.h generator.h fieldBlock.h headerScan.h
  fieldNames.h pellumRun.h reportIo.h)
foreach(source ${sources})
  file(READ "${source}" text)
  foreach(name ${forbidden})
    string(REGEX MATCH "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]" found "${text}")
    if(found)
      message(FATAL_ERROR "${source} names ${name}, which belongs to a writer")
    endif()
  endforeach()
endforeach()
file(READ "${VERIFY_DIR}/CMakeLists.txt" build)
string(REGEX MATCH "target_link_libraries\\(verify_core[^)]*\\)" links "${build}")
foreach(library quernel_core extractors_core pellum_core)
  string(FIND "${links}" "${library}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "verify_core links ${library}")
  endif()
endforeach()
