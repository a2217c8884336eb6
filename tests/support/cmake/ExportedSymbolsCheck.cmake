# Shared steps of the exported-symbol checks: the dynamic symbol table of LIBRARY holds every
# REQUIRED_SYMBOLS entry (as "name(") and nothing that matches FORBIDDEN_SYMBOLS.
#
# Command line: LIBRARY (path of the shared library), NM (the nm program). The including
# script sets REQUIRED_SYMBOLS and FORBIDDEN_SYMBOLS.

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE symbols
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

foreach(symbol ${REQUIRED_SYMBOLS})
    string(FIND "${symbols}" "${symbol}(" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "${LIBRARY} does not export ${symbol}")
    endif()
endforeach()

foreach(pattern ${FORBIDDEN_SYMBOLS})
    string(FIND "${symbols}" "${pattern}" position)
    if(NOT position EQUAL -1)
        string(SUBSTRING "${symbols}" ${position} 160 context)
        message(FATAL_ERROR "${LIBRARY} exports an internal symbol matching '${pattern}': ${context}")
    endif()
endforeach()
message(STATUS "exported symbols of ${LIBRARY} are limited to the public interface")
