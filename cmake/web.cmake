# Programs of the web build that run under node (the headless game, the test binaries): the
# host's files as they are, the process's environment passed in.
function(rp_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sENVIRONMENT=node -sTOTAL_STACK=8388608
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/cmake/node_environment.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/node_environment.js)
endfunction()
