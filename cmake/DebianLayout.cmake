# Run by CPack on its staging tree before it builds the .deb: the layout that
# Debian's policy asks of a package and a plain install does not need (what
# dh_compress and dh_installchangelogs would do). The man page and the
# changelog compressed with gzip -9n (no name or time stamp inside, so the
# package is reproducible), the licence as the copyright file.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/ellipse-envelope)

function(gzip_into source target)
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: status ${status}")
  endif()
endfunction()

set(man ${root}/share/man/man1/ellipse-envelope.1)
gzip_into(${man} ${man}.gz)
file(REMOVE ${man})
gzip_into(${CPACK_ELLIPSE_CHANGELOG} ${doc}/changelog.gz)
file(RENAME ${doc}/LICENSE ${doc}/copyright)
