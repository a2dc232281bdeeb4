# The zip for Windows users (scripts/windows.sh builds it):
#   cmake --build build-windows --target windows_zip
# ellipse-envelope-VERSION-windows-x86_64.zip holds one folder: the exe (a
# console program: double-clicked, it opens its console, then its window),
# the README and the man page as text, and the licence, with Windows line
# ends so that any editor shows them.
find_program(ELLIPSE_GROFF groff REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(ELLIPSE_TOP ${CMAKE_CURRENT_LIST_DIR}/..)
set(zip_name ellipse-envelope-${CMAKE_PROJECT_VERSION}-windows-x86_64)
set(stage ${CMAKE_BINARY_DIR}/zip/${zip_name})
set(ELLIPSE_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${zip_name}.zip)
set(text_tool ${CMAKE_CURRENT_LIST_DIR}/WindowsText.cmake)
add_custom_command(OUTPUT ${ELLIPSE_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ellipse-envelope> ${stage}/ellipse-envelope.exe
  COMMAND ${CMAKE_STRIP} --strip-debug ${stage}/ellipse-envelope.exe
  COMMAND ${CMAKE_COMMAND} -DIN=${ELLIPSE_TOP}/README.md -DOUT=${stage}/README.txt -P ${text_tool}
  COMMAND ${CMAKE_COMMAND} -DIN=${ELLIPSE_TOP}/LICENSE -DOUT=${stage}/LICENSE.txt -P ${text_tool}
  COMMAND ${CMAKE_COMMAND} -DIN=${ELLIPSE_TOP}/docs/ellipse-envelope.1 -DOUT=${stage}/ellipse-envelope.txt
    -DGROFF=${ELLIPSE_GROFF} -P ${text_tool}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ELLIPSE_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
    ${CMAKE_COMMAND} -E tar cf ${ELLIPSE_WINDOWS_ZIP} --format=zip ${zip_name}
  DEPENDS ellipse-envelope ${ELLIPSE_TOP}/README.md ${ELLIPSE_TOP}/LICENSE
    ${ELLIPSE_TOP}/docs/ellipse-envelope.1 ${text_tool}
  COMMENT "Packing ${zip_name}.zip" VERBATIM)
add_custom_target(windows_zip DEPENDS ${ELLIPSE_WINDOWS_ZIP})
