# Installs a build tree into WORK_DIR/prefix, checks the installed header tree, then builds and
# runs the consumer program against the installed package.
#
# Variables: BUILD_DIR, CONSUMER_SOURCE_DIR, WORK_DIR, GENERATOR, BUILD_TYPE, CXX_COMPILER,
# CONSUMER_FLAGS (compile and link flags for the consumer, may be empty).

foreach(var BUILD_DIR CONSUMER_SOURCE_DIR WORK_DIR GENERATOR CXX_COMPILER)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "CheckInstall.cmake needs -D${var}=...")
    endif()
endforeach()
if("${BUILD_TYPE}" STREQUAL "")
    set(BUILD_TYPE Release)
endif()

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer-build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run_step what)
    execute_process(COMMAND ${ARGN}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
endfunction()

run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The public header tree: the umbrella header and the subsystem headers, no internal/ folder,
# and no public header that reaches into internal/.
set(include_root ${prefix}/include/Algorithm)
foreach(header
        Algorithm.h
        frame/AlgorithmExport.h
        common/CImageAlgorithmCommon.h
        geometry/CImageAlgorithmDeskew.h
        geometry/CImageAlgorithmFindAutoCutLine.h
        removal/CImageAlgorithmRemoveMark.h
        layout/CImageAlgorithmFindMainRegion.h
        layout/TableCellBuildInfo.h
        denoise/CImageAlgorithmFindNoise.h
        recognition/CImageRecognizeTool.h)
    if(NOT EXISTS ${include_root}/${header})
        message(FATAL_ERROR "installed header missing: ${include_root}/${header}")
    endif()
endforeach()
if(EXISTS ${include_root}/internal)
    message(FATAL_ERROR "the private folder internal/ was installed: ${include_root}/internal")
endif()
file(GLOB_RECURSE installed_headers ${include_root}/*.h)
foreach(header ${installed_headers})
    file(STRINGS ${header} private_includes REGEX "#[ \t]*include[ \t]*[\"<]internal/")
    if(private_includes)
        message(FATAL_ERROR "public header ${header} includes a private header: ${private_includes}")
    endif()
endforeach()

file(GLOB_RECURSE package_config ${prefix}/*/AlgorithmConfig.cmake)
if(NOT package_config)
    message(FATAL_ERROR "AlgorithmConfig.cmake was not installed below ${prefix}")
endif()

run_step("configuring the consumer" ${CMAKE_COMMAND}
    -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON)
run_step("building the consumer" ${CMAKE_COMMAND} --build ${consumer_build})
run_step("running the consumer" ${consumer_build}/algorithm_consumer)
message(STATUS "installed package works")
