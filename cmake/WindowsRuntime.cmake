# What the Windows programs need beside them: Qt's DLLs and plugins and the
# MinGW runtime DLLs. They are copied into the build's bin and tests folders,
# so that the programs and tests start there under Wine as they would
# installed, and installed into bin\ with the programs.
#
# Sets SERVO_WINDOWS_DLLS (beside the programs) and SERVO_WINDOWS_PLUGINS
# (folder/file.dll under Qt's plugins).

set(SERVO_WINDOWS_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The MinGW runtime ${dll} was not found")
  endif()
  list(APPEND SERVO_WINDOWS_DLLS ${found})
endforeach()

if(NOT QT6_INSTALL_PREFIX)
  message(FATAL_ERROR "Qt for Windows was not found")
endif()
foreach(module Core Gui Widgets)
  list(APPEND SERVO_WINDOWS_DLLS ${QT6_INSTALL_PREFIX}/bin/Qt6${module}.dll)
endforeach()
# The Windows platform and style for the programs; the offscreen platform
# lets the window's tests run without a display, as on Linux.
set(SERVO_WINDOWS_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(test_plugins platforms/qoffscreen.dll)

foreach(folder ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/tests)
  file(COPY ${SERVO_WINDOWS_DLLS} DESTINATION ${folder})
  foreach(plugin ${SERVO_WINDOWS_PLUGINS} ${test_plugins})
    get_filename_component(sub ${plugin} DIRECTORY)
    file(COPY ${QT6_INSTALL_PREFIX}/plugins/${plugin} DESTINATION ${folder}/${sub})
  endforeach()
endforeach()
file(COPY ${QT6_INSTALL_PREFIX}/bin/Qt6Test.dll DESTINATION ${CMAKE_BINARY_DIR}/tests)
