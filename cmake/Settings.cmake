# Every build setting of the program lives here.

# The three addresses the footer and the page badge open. A relative address
# is resolved against the folder that holds the program, where the user manual
# is installed next to it.
set(SERVO_WEB_SITE_URL "manual.html" CACHE STRING "Address opened by the footer icon")
set(SERVO_WEB_SITE_URL2 "manual.html#commands" CACHE STRING "Address opened by the footer web address")
set(SERVO_SOCIAL_URL "manual.html#messages" CACHE STRING "Address opened by the badge on the parameter page")

# Firmware files are encrypted with a 16-byte key made of 16 copies of this byte.
set(SERVO_FIRMWARE_KEY_BYTE "0x5A" CACHE STRING "The byte that fills the firmware key")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
add_library(servo_settings INTERFACE)
target_include_directories(servo_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
