# pt_install_package_config(NAME <package> [COMPONENT <component>])
#
# Installs the package files that make `find_package(<package>)` work: the exported targets
# (export set <package>Targets, namespace <package>::), <package>Config.cmake configured from
# cmake/<package>Config.cmake.in, and a version file (same major version is compatible).
function(pt_install_package_config)
    cmake_parse_arguments(ARG "" "NAME;COMPONENT" "" ${ARGN})
    set(destination ${CMAKE_INSTALL_LIBDIR}/cmake/${ARG_NAME})
    set(component_args "")
    if(ARG_COMPONENT)
        set(component_args COMPONENT ${ARG_COMPONENT})
    endif()
    install(EXPORT ${ARG_NAME}Targets
        NAMESPACE ${ARG_NAME}::
        DESTINATION ${destination} ${component_args})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/${ARG_NAME}Config.cmake.in
        ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}Config.cmake
        INSTALL_DESTINATION ${destination})
    write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}ConfigVersion.cmake
        VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
    install(FILES
        ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}Config.cmake
        ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}ConfigVersion.cmake
        DESTINATION ${destination} ${component_args})
endfunction()
