# cmake -DSOURCE=web -DICONS=... -DPAGE=... -P stamp_page.cmake
# The build's hash covers every file of the page; the page and its service
# worker carry it, so that a new build is a new cache and new script names.
set(files ${SOURCE}/index.html ${SOURCE}/sw.js ${SOURCE}/manifest.json ${ICONS}/icon-192.png
  ${ICONS}/icon-480.png ${PAGE}/ellipse-envelope.js ${PAGE}/ellipse-envelope.wasm)
set(hashes "")
foreach(file ${files})
  file(SHA256 ${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 build)
foreach(name index.html sw.js)
  file(READ ${SOURCE}/${name} text)
  string(REPLACE "@ELLIPSE_BUILD@" ${build} text "${text}")
  file(WRITE ${PAGE}/${name} "${text}")
endforeach()
file(COPY ${SOURCE}/manifest.json ${ICONS}/icon-192.png ${ICONS}/icon-480.png DESTINATION ${PAGE})
