# cmake -DPROGRAM=... -DSCALER=... -DICON=... -DSIZE=... -P MakeIcon.cmake
# The program draws its final picture for c = 0.5 headless (the README's
# picture); the scaler turns its centred square into the icon.
get_filename_component(folder ${ICON} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${folder}/entry.txt "0.5\n")
execute_process(COMMAND ${PROGRAM} --headless --export ${folder}/picture.png
  INPUT_FILE ${folder}/entry.txt OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program could not draw the icon's picture (status ${status})")
endif()
execute_process(COMMAND ${SCALER} ${folder}/picture.png ${ICON} ${SIZE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the icon could not be scaled (status ${status})")
endif()
