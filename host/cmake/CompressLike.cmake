# Run by a build step of EmbedAssets.cmake: SOURCE compressed into OUTPUT, unless it has the content of
# TWIN_SOURCE, whose compressed copy TWIN_OUTPUT is then taken as it is.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE} ${TWIN_SOURCE} RESULT_VARIABLE differs)
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
if(differs EQUAL 0)
  file(COPY_FILE ${TWIN_OUTPUT} ${OUTPUT})
  # A fresh time, so the build does not see the copy as older than its source.
  file(TOUCH ${OUTPUT})
else()
  execute_process(COMMAND ${BROTLI} --quality=11 --force --no-copy-stat --output=${OUTPUT} ${SOURCE}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
