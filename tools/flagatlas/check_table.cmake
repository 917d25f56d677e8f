# Runs the flag tool into a scratch folder and fails when its glyph table differs from the one
# committed under assets/flags/ (the atlas is out of date, or the tool changed what it makes).
execute_process(COMMAND "${TOOL}" "${FLAGS_DIR}" "${CODES}" "${OUT}" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "flagatlas failed (${made})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/flags.json" "${COMMITTED}"
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "assets/flags/flags.json is not what tools/flagatlas makes: run it again")
endif()
