# Checks the dynamic symbol table of the algorithm library: every exported algorithm class is
# there, the library's internal helpers are not.
#
# Variables: LIBRARY (path of libAlgorithm.so), NM (the nm program).

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE symbols
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

set(required
    "CImageAlgorithmDeskew::Excute"
    "CImageAlgorithmFindOuterContour::Excute"
    "CImageAlgorithmFindAutoCutLine::GetAuotCutLineCenterPoint"
    "CImageAlgorithmRemoveBlackBorder::Excute"
    "CImageAlgorithmDespeckle::Excute"
    "CImageAlgorithmRemovePinhole::Excute"
    "CImageAlgorithmRemoveMark::Excute"
    "CImageAlgorithmRemoveStamp::Excute"
    "CImageAlgorithmFindTable::Excute"
    "CImageAlgorithmFindMainRegion::Draw"
    "CImageAlgorithmDenoise::Excute"
    "CImageAlgorithmFindNoise::Excute"
    "CImageAlgorithmCommon::IsBinaryImage"
    "CImageRecognizeTool::RecognizeIllustrationr")
foreach(symbol ${required})
    string(FIND "${symbols}" "${symbol}(" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "${LIBRARY} does not export ${symbol}")
    endif()
endforeach()

# Internal helpers live in namespace algorithm, in anonymous namespaces or in file-local
# classes of the load handling and the recognition context.
set(forbidden
    " algorithm::"
    "(anonymous namespace)"
    "LibraryLifetime"
    "RecognitionContextSlot")
foreach(pattern ${forbidden})
    string(FIND "${symbols}" "${pattern}" position)
    if(NOT position EQUAL -1)
        string(SUBSTRING "${symbols}" ${position} 160 context)
        message(FATAL_ERROR "${LIBRARY} exports an internal symbol matching '${pattern}': ${context}")
    endif()
endforeach()
message(STATUS "exported symbols are limited to the public classes")
