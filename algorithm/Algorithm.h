#pragma once

// The page-cleaning and analysis library: every exported class, enumeration and record.
//
// Life cycle of an algorithm class: construct, call Excute once with the page, read the
// findings through the getters (they return copies), destroy. Excute answers false for an
// empty image without changing the object. Images are cv::Mat, 8-bit, one channel (grey or
// binary 0/255) or three channels stored blue-green-red.

#include "frame/AlgorithmExport.h"
#include "common/CImageAlgorithmCommon.h"
#include "geometry/CImageAlgorithmDeskew.h"
