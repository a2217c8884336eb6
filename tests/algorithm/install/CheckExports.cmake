# Exported-symbol check of the algorithm library: every algorithm class is there; helpers in
# namespace algorithm, anonymous namespaces and the file-local classes of the load handling and
# the recognition context are not.
set(REQUIRED_SYMBOLS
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
    "CImageRecognizeTool::RecognizeIllustrationr"
    "RecognitionContext::Instance"
    "RecognitionContext::RotationClassifier"
    "NetHolder::Forward"
    "OcrEngine::ReadSingleWord")
set(FORBIDDEN_SYMBOLS
    " algorithm::"
    "(anonymous namespace)"
    "LibraryLifetime"
    "RecognitionContextSlot")
include(${CMAKE_CURRENT_LIST_DIR}/../../support/cmake/ExportedSymbolsCheck.cmake)
