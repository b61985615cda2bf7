# Installs the build into a fresh prefix and checks that the desktop finds
# what it needs there. Run by CTest with -DCONSTRUCCION=<build dir>
# -DPREFIJO=<empty dir>.
file(REMOVE_RECURSE "${PREFIJO}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${CONSTRUCCION}" --prefix "${PREFIJO}"
                RESULT_VARIABLE resultado OUTPUT_QUIET)
if(NOT resultado EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${resultado}")
endif()
foreach(f bin/varidazir bin/varidazir-cli share/applications/varidazir.desktop
          share/mime/packages/varidazir-tr4.xml share/icons/hicolor/scalable/apps/varidazir.svg
          share/varidazir/demo.tr4)
  if(NOT EXISTS "${PREFIJO}/${f}")
    message(FATAL_ERROR "${f} was not installed")
  endif()
endforeach()
file(READ "${PREFIJO}/share/applications/varidazir.desktop" entrada)
if(NOT entrada MATCHES "MimeType=application/x-tomb-raider-4-level;")
  message(FATAL_ERROR "the desktop entry does not open .tr4 levels")
endif()
find_program(VALIDAR desktop-file-validate)
if(NOT VALIDAR)
  message("desktop-file-validate is not installed: skipped")
  return()
endif()
execute_process(COMMAND "${VALIDAR}" "${PREFIJO}/share/applications/varidazir.desktop"
                RESULT_VARIABLE resultado OUTPUT_VARIABLE salida ERROR_VARIABLE salida)
if(NOT resultado EQUAL 0 OR NOT salida STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${salida}")
endif()
