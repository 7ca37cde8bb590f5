# Every build setting of the program lives here.

# The three addresses the footer and the page badge open. A relative address
# is resolved against the folder that holds the program, where the user manual
# is installed next to it.
set(SERVO_WEB_SITE_URL "manual.html" CACHE STRING "Address opened by the footer icon")
set(SERVO_WEB_SITE_URL2 "manual.html#commands" CACHE STRING "Address opened by the footer web address")
set(SERVO_SOCIAL_URL "manual.html#messages" CACHE STRING "Address opened by the badge on the parameter page")

# Installed, the manual lives in the shared documentation folder rather than
# beside the program; the program looks there too, by this path from its own
# folder.
include(GNUInstallDirs)
set(SERVO_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/servo-programmer")
file(RELATIVE_PATH SERVO_DOC_DIR_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/servo-programmer")

# Firmware files are encrypted with a 16-byte key made of 16 copies of this byte.
set(SERVO_FIRMWARE_KEY_BYTE "0x5A" CACHE STRING "The byte that fills the firmware key")

# The servo's boot loader only answers a boot query and only lets go on a boot
# exit that open with these bytes. They must match the boot loader.
set(SERVO_BOOT_QUERY_GUARD "0x55,0xAA,0x5A,0xA5" CACHE STRING
    "The four guard bytes of the boot query, comma-separated")
set(SERVO_BOOT_EXIT_GUARD "0xA5,0x5A,0x55" CACHE STRING
    "The three guard bytes that open the boot exit payload, comma-separated")
set(_servo_byte "0[xX][0-9A-Fa-f][0-9A-Fa-f]?")
if(NOT SERVO_BOOT_QUERY_GUARD MATCHES "^${_servo_byte},${_servo_byte},${_servo_byte},${_servo_byte}$")
  message(FATAL_ERROR "SERVO_BOOT_QUERY_GUARD must be four bytes such as 0x55,0xAA,0x5A,0xA5")
endif()
if(NOT SERVO_BOOT_EXIT_GUARD MATCHES "^${_servo_byte},${_servo_byte},${_servo_byte}$")
  message(FATAL_ERROR "SERVO_BOOT_EXIT_GUARD must be three bytes such as 0xA5,0x5A,0x55")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
add_library(servo_settings INTERFACE)
target_include_directories(servo_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)

# Which hidapi the adapter link uses, and whether udev tells it of adapters
# plugged in and out. Linux has two hidapi libraries: hidraw (through the
# kernel's HID driver) and libusb (straight to the USB device, as on the
# BSDs). macOS and the BSDs have one, found as "hidapi" when the named one is
# missing, and no udev: the link then looks for adapters once a second.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_servo_hidapi_default hidraw)
  set(_servo_udev_default ON)
else()
  set(_servo_hidapi_default libusb)
  set(_servo_udev_default OFF)
endif()
set(SERVO_HIDAPI_BACKEND "${_servo_hidapi_default}" CACHE STRING
    "hidapi backend on POSIX systems: hidraw or libusb")
set_property(CACHE SERVO_HIDAPI_BACKEND PROPERTY STRINGS hidraw libusb)
if(NOT SERVO_HIDAPI_BACKEND MATCHES "^(hidraw|libusb)$")
  message(FATAL_ERROR "SERVO_HIDAPI_BACKEND must be hidraw or libusb")
endif()
option(SERVO_WITH_UDEV "Hear of adapters through a udev monitor (else a rescan every second)"
       ${_servo_udev_default})
