# cmake -DPAGE=... -DZIP=... -DREADME=... -P zip_page.cmake
# The page's files in a folder of their own with the README, zipped.
get_filename_component(folder ${ZIP} DIRECTORY)
set(staging ${folder}/zip-staging)
set(name ellipse-envelope-page)
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${staging}/${name})
file(COPY ${PAGE}/index.html ${PAGE}/ellipse-envelope.js ${PAGE}/ellipse-envelope.wasm ${PAGE}/sw.js
  ${PAGE}/manifest.json ${PAGE}/icon-192.png ${PAGE}/icon-480.png ${README} DESTINATION ${staging}/${name})
file(REMOVE ${ZIP}.part)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP}.part --format=zip ${name}
  WORKING_DIRECTORY ${staging} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${ZIP}.part)
  message(FATAL_ERROR "the page could not be zipped (status ${status})")
endif()
file(RENAME ${ZIP}.part ${ZIP})
file(REMOVE_RECURSE ${staging})
