# The whole program for 64-bit Windows: the toolchain of the window-free
# build, with Qt and hidapi built for MinGW-w64 by scripts/build-windows-deps
# (their folders given as SERVO_WINDOWS_QT and SERVO_WINDOWS_HIDAPI) and
# Debian's moc, rcc and uic. The programs take the MinGW runtime as DLLs,
# the same ones Qt's DLLs use, instead of linking it in.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "")

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SERVO_WINDOWS_QT SERVO_WINDOWS_HIDAPI)
list(APPEND CMAKE_FIND_ROOT_PATH ${SERVO_WINDOWS_QT} ${SERVO_WINDOWS_HIDAPI})
list(APPEND CMAKE_PREFIX_PATH ${SERVO_WINDOWS_QT} ${SERVO_WINDOWS_HIDAPI})
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Programs run during the build (sfwtool packs the sample firmware) use the
# build's own Wine prefix, as its tests do, never the user's.
if(SERVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
      WINEDEBUG=-all ${SERVO_WINE})
endif()
