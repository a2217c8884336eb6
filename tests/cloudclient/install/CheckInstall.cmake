# Installs the cloud client (component VornelYunInterface) of a build tree into WORK_DIR/prefix,
# checks the installed header tree, then builds and runs the consumer program against it.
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

run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    --component VornelYunInterface)

# The public header tree: the umbrella header and the part headers, no internal/ folder, and no
# public header that reaches into internal/ or needs curlpp's headers.
set(include_root ${prefix}/include/VornelYunInterface)
foreach(header
        VornelYunInterface.h
        session/VornelYunExport.h
        session/VornelYunOS.h
        session/VornelYunNetwork.h
        service/IVornelYunService.h
        service/CVornelYunService.h
        service/YunResultMsg.h
        account/YunAccountInfo.h
        account/VornelYunUserAccountService.h)
    if(NOT EXISTS ${include_root}/${header})
        message(FATAL_ERROR "installed header missing: ${include_root}/${header}")
    endif()
endforeach()
if(EXISTS ${include_root}/internal)
    message(FATAL_ERROR "the private folder internal/ was installed: ${include_root}/internal")
endif()
file(GLOB_RECURSE installed_headers ${include_root}/*.h)
foreach(header ${installed_headers})
    file(STRINGS ${header} private_includes REGEX "#[ \t]*include[ \t]*[\"<](internal|curlpp|curl|json|openssl)/")
    if(private_includes)
        message(FATAL_ERROR "public header ${header} includes a private header: ${private_includes}")
    endif()
endforeach()

file(GLOB_RECURSE package_config ${prefix}/*/VornelYunInterfaceConfig.cmake)
if(NOT package_config)
    message(FATAL_ERROR "VornelYunInterfaceConfig.cmake was not installed below ${prefix}")
endif()
file(GLOB_RECURSE sample_settings ${prefix}/*/VornelYunInterface.conf)
if(NOT sample_settings)
    message(FATAL_ERROR "the sample settings file was not installed below ${prefix}")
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
run_step("running the consumer" ${consumer_build}/vornelyun_consumer)
message(STATUS "installed package works")
