# The Windows program folder: what travels beside tesorin.exe and tesorin-cli.exe. The same files
# are copied into bin/ of the build, so that the test programs run there as in the installed folder.
#   TESORIN_QT_DIR        the Qt for Windows (CMAKE_PREFIX_PATH)
#   TESORIN_FBCLIENT_DIR  the Firebird client for Windows (bin/fbclient.dll and its licences)
set(TESORIN_FBCLIENT_DIR "" CACHE PATH "The Firebird client for Windows: bin/fbclient.dll, licences")
set(TESORIN_QT_TRANSLATIONS_DIR /usr/share/qt6/translations CACHE PATH "Qt's Japanese catalogues (qt6-translations-l10n)")
find_path(TESORIN_QT_DIR bin/Qt6Core.dll PATHS ${CMAKE_PREFIX_PATH} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
  OUTPUT_VARIABLE gcc_s OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(TESORIN_WINPTHREAD_DLL libwinpthread-1.dll PATHS /usr/${TESORIN_MINGW_PREFIX}/lib NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)

set(runtime_dlls ${stdcxx} ${gcc_s} ${TESORIN_WINPTHREAD_DLL} ${TESORIN_FBCLIENT_DIR}/bin/fbclient.dll)
foreach(module Core Gui Widgets Network PrintSupport)
  list(APPEND runtime_dlls ${TESORIN_QT_DIR}/bin/Qt6${module}.dll)
endforeach()
foreach(file IN LISTS runtime_dlls)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "Missing for the Windows program folder: ${file}")
  endif()
endforeach()
# windows: the program's windows; offscreen: the tool, which draws reports without a window.
set(plugin_files platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll
  imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll tls/qschannelbackend.dll)
set(translation_files ${TESORIN_QT_TRANSLATIONS_DIR}/qt_ja.qm ${TESORIN_QT_TRANSLATIONS_DIR}/qtbase_ja.qm)
set(firebird_licences ${TESORIN_FBCLIENT_DIR}/IDPL.txt ${TESORIN_FBCLIENT_DIR}/IPLicense.txt
  ${TESORIN_FBCLIENT_DIR}/README.license.usage.txt)

set(copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${runtime_dlls} ${TESORIN_QT_DIR}/bin/Qt6Test.dll
  ${CMAKE_BINARY_DIR}/bin)
foreach(plugin IN LISTS plugin_files)
  get_filename_component(folder ${plugin} DIRECTORY)
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TESORIN_QT_DIR}/plugins/${plugin} ${CMAKE_BINARY_DIR}/bin/${folder})
endforeach()
list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/translations
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${translation_files} ${CMAKE_BINARY_DIR}/bin/translations)
add_custom_target(tesorin_windows_runtime ALL ${copy_commands}
  COMMENT "Copying Qt, the compiler's runtime and the Firebird client beside the executables")
add_dependencies(tesorin tesorin_windows_runtime)
add_dependencies(tesorin-cli tesorin_windows_runtime)

install(FILES ${runtime_dlls} DESTINATION .)
foreach(plugin IN LISTS plugin_files)
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${TESORIN_QT_DIR}/plugins/${plugin} DESTINATION ${folder})
endforeach()
install(FILES ${translation_files} DESTINATION translations)
install(FILES ${firebird_licences} DESTINATION licenses/firebird)
# Qt is under the LGPL: its licence terms as the distribution gives them.
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION licenses/qt OPTIONAL)
