# Installs the build into a fresh prefix and checks what the desktop and the program need:
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/lib/tesorin")
foreach(file "${program}/tesorin" "${program}/tesorin-cli" "${program}/sql/create_DB.sql"
             "${program}/sql/mig9to10.sql" "${program}/manual/index.html"
             "${PREFIX}/share/icons/hicolor/scalable/apps/tesorin.svg"
             "${PREFIX}/share/applications/tesorin.desktop")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

foreach(name tesorin tesorin-cli)
  if(NOT IS_SYMLINK "${PREFIX}/bin/${name}")
    message(FATAL_ERROR "no link ${PREFIX}/bin/${name}")
  endif()
  file(REAL_PATH "${PREFIX}/bin/${name}" target)
  file(REAL_PATH "${program}/${name}" expected)
  if(NOT target STREQUAL expected)
    message(FATAL_ERROR "${PREFIX}/bin/${name} points at ${target}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/tesorin.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Tesorin" "Icon=tesorin"
             "Exec=\"${program}/tesorin\"" "Path=${program}"
             "Comment=建設業の一括有期事業報告書・総括表・開始届を作成します")
  string(FIND "${entry}" "${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "tesorin.desktop lacks: ${line}\n${entry}")
  endif()
endforeach()
if(entry MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "tesorin.desktop has an unreplaced placeholder:\n${entry}")
endif()

# The installed tools find their scripts through the link.
execute_process(COMMAND "${PREFIX}/bin/tesorin-cli" --db "${PREFIX}/check.fdb" init
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed tesorin-cli cannot create a database: ${error}")
endif()
execute_process(COMMAND "${PREFIX}/bin/tesorin-cli" --db "${PREFIX}/check.fdb" version
                OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version STREQUAL "10")
  message(FATAL_ERROR "the installed database reports version '${version}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
