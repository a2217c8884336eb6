#pragma once

// The page-cleaning and analysis library: every exported class, enumeration and record.
//
// Life cycle of an algorithm class: construct, call Excute once with the page, read the
// findings through the getters (they return copies), destroy. Excute answers false for an
// empty image without changing the object. Images are cv::Mat, 8-bit, one channel (grey or
// binary 0/255) or three channels stored blue-green-red.

#include "common/CImageAlgorithmCommon.h"
#include "denoise/CImageAlgorithmDenoise.h"
#include "denoise/CImageAlgorithmFindNoise.h"
#include "denoise/Denoise_Type.h"
#include "denoise/IDenoise.h"
#include "frame/AlgorithmExport.h"
#include "frame/AnalysisHooks.h"
#include "geometry/CImageAlgorithmDeskew.h"
#include "geometry/CImageAlgorithmFindAutoCutLine.h"
#include "geometry/CImageAlgorithmFindOuterContour.h"
#include "layout/CImageAlgorithmFindMainRegion.h"
#include "layout/CImageAlgorithmFindTable.h"
#include "layout/FindMainRegionOption.h"
#include "layout/TableCellBuildInfo.h"
#include "recognition/CImageRecognizeTool.h"
#include "recognition/Text_Rotate_Direction.h"
#include "removal/CImageAlgorithmDespeckle.h"
#include "removal/CImageAlgorithmRemoveBlackBorder.h"
#include "removal/CImageAlgorithmRemoveMark.h"
#include "removal/CImageAlgorithmRemovePinhole.h"
#include "removal/CImageAlgorithmRemoveStamp.h"
