# Installed-package check of the algorithm library (see InstalledPackageCheck.cmake).
set(PACKAGE Algorithm)
set(INSTALL_COMPONENT "")
set(PUBLIC_HEADERS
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
set(FORBIDDEN_INCLUDES "internal|[a-z]+/detail")
set(EXTRA_INSTALLED "")
set(CONSUMER_PROGRAM algorithm_consumer)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/cmake/InstalledPackageCheck.cmake)
