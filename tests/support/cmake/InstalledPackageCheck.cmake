# Shared steps of the installed-package checks: install a build tree (or one component of it)
# into WORK_DIR/prefix, check the installed header tree and package file, then configure, build
# and run a consumer program that finds the package the way other programs do.
#
# The including script sets:
#   PACKAGE              package name (find_package name, include/<PACKAGE> folder)
#   INSTALL_COMPONENT    component to install, or empty for the whole build
#   PUBLIC_HEADERS       headers that must be installed, relative to include/<PACKAGE>
#   FORBIDDEN_INCLUDES   regular expression of include roots no public header may use
#   EXTRA_INSTALLED      further file names that must be installed somewhere below the prefix
#   CONSUMER_PROGRAM     name of the consumer executable
# and passes on the command line: BUILD_DIR, CONSUMER_SOURCE_DIR, WORK_DIR, GENERATOR,
# BUILD_TYPE, CXX_COMPILER, CONSUMER_FLAGS (compile and link flags, may be empty).

foreach(var BUILD_DIR CONSUMER_SOURCE_DIR WORK_DIR GENERATOR CXX_COMPILER PACKAGE CONSUMER_PROGRAM)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "the installed-package check needs ${var}")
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

set(component_args "")
if(NOT "${INSTALL_COMPONENT}" STREQUAL "")
    set(component_args --component ${INSTALL_COMPONENT})
endif()
run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${component_args})

# The public header tree: the listed headers, no internal/ folder, and no public header that
# reaches into a private or third-party include root it must not need.
set(include_root ${prefix}/include/${PACKAGE})
foreach(header ${PUBLIC_HEADERS})
    if(NOT EXISTS ${include_root}/${header})
        message(FATAL_ERROR "installed header missing: ${include_root}/${header}")
    endif()
endforeach()
if(EXISTS ${include_root}/internal)
    message(FATAL_ERROR "the private folder internal/ was installed: ${include_root}/internal")
endif()
file(GLOB_RECURSE installed_headers ${include_root}/*.h)
foreach(header ${installed_headers})
    if(header MATCHES "/detail/")
        message(FATAL_ERROR "a subsystem's private detail/ header was installed: ${header}")
    endif()
    file(STRINGS ${header} private_includes REGEX "#[ \t]*include[ \t]*[\"<](${FORBIDDEN_INCLUDES})/")
    if(private_includes)
        message(FATAL_ERROR "public header ${header} includes a private header: ${private_includes}")
    endif()
endforeach()

foreach(name ${PACKAGE}Config.cmake ${EXTRA_INSTALLED})
    file(GLOB_RECURSE found ${prefix}/*/${name})
    if(NOT found)
        message(FATAL_ERROR "${name} was not installed below ${prefix}")
    endif()
endforeach()

run_step("configuring the consumer" ${CMAKE_COMMAND}
    -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON)
run_step("building the consumer" ${CMAKE_COMMAND} --build ${consumer_build})
run_step("running the consumer" ${consumer_build}/${CONSUMER_PROGRAM})
message(STATUS "installed package ${PACKAGE} works")
