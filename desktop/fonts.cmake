# The IPA fonts the printed forms are measured with (IPAPMincho, IPAGothic, IPAPGothic) travel
# in fonts/ beside the executables, with their licence, so that a system without them prints
# the same. They are taken from the installed fonts-ipafont packages (or TESORIN_IPA_FONT_DIRS).
set(TESORIN_IPA_FONT_DIRS
  /usr/share/fonts/opentype/ipafont-mincho /usr/share/fonts/opentype/ipafont-gothic
  /usr/share/fonts/truetype/ipafont-mincho /usr/share/fonts/truetype/ipafont-gothic
  CACHE STRING "Folders holding ipamp.ttf, ipag.ttf and ipagp.ttf")
# Debian's copyright file holds the IPA Font License Agreement in full.
set(TESORIN_IPA_LICENSE_FILE /usr/share/doc/fonts-ipafont-gothic/copyright
  CACHE FILEPATH "The IPA fonts' licence, shipped beside them as IPA_Font_License.txt")

set(tesorin_font_files)
foreach(font ipamp.ttf ipag.ttf ipagp.ttf)
  find_file(TESORIN_FONT_${font} ${font} PATHS ${TESORIN_IPA_FONT_DIRS} NO_DEFAULT_PATH)
  if(TESORIN_FONT_${font})
    list(APPEND tesorin_font_files ${TESORIN_FONT_${font}})
  else()
    message(WARNING "${font} not found (package fonts-ipafont): the program relies on the system's fonts")
  endif()
endforeach()

set(tesorin_font_commands)
if(tesorin_font_files)
  if(NOT EXISTS "${TESORIN_IPA_LICENSE_FILE}")
    message(FATAL_ERROR "The IPA fonts may only be shipped with their licence: set TESORIN_IPA_LICENSE_FILE")
  endif()
  set(tesorin_font_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tesorin_font_files} ${CMAKE_BINARY_DIR}/bin/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TESORIN_IPA_LICENSE_FILE}
            ${CMAKE_BINARY_DIR}/bin/fonts/IPA_Font_License.txt)
endif()
add_custom_target(tesorin_fonts ALL ${tesorin_font_commands}
  COMMENT "Copying the IPA fonts beside the executables")
