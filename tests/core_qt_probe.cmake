# Builds core_qt_probe, which includes <QString> with the core's settings,
# and passes only when that build fails for want of the header alone: a probe
# that builds means the core reaches Qt, and any other error (a slip in the
# probe, a broken core) proves nothing.
# Run as: cmake -DBUILD_DIR=<build tree> [-DPROBE=<probe target>] -P core_qt_probe.cmake
if(NOT PROBE)
  set(PROBE core_qt_probe)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${PROBE} built: its library's include paths reach Qt.\n${output}")
endif()
# GCC: "QString: No such file or directory"; clang: "'QString' file not found".
string(REGEX MATCHALL "[^\n]*error:[^\n]*" errors "${output}")
list(LENGTH errors count)
if(NOT count EQUAL 1 OR NOT errors MATCHES "QString(: No such file or directory|' file not found)")
  message(FATAL_ERROR "${PROBE} failed, but not only for want of <QString>:\n${output}")
endif()
message(STATUS "The core cannot reach <QString>: ${errors}")
