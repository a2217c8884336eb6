/*
 * Opens the finder's protected steps and state to tests, so each step (preprocess, joint
 * filtering, outer rects, postprocess) runs alone and tests can set scale or earlier tables
 * directly.
 */
#pragma once

// Test view of table detection: its protected steps and lists.

#include "Algorithm.h"

// The using-declarations only widen access and add no state; the inherited constructors build a
// probe like the finder itself.
struct TableStepsProbe : CImageAlgorithmFindTable {
    using CImageAlgorithmFindTable::cellInfos;
    using CImageAlgorithmFindTable::CImageAlgorithmFindTable;
    using CImageAlgorithmFindTable::ConnectNeighborJoints;
    using CImageAlgorithmFindTable::FilterTableCells;
    using CImageAlgorithmFindTable::FilterTableJoints;
    using CImageAlgorithmFindTable::FilterTableMask;
    using CImageAlgorithmFindTable::FindTableOuterRects;
    using CImageAlgorithmFindTable::Postprocess;
    using CImageAlgorithmFindTable::Preprocess;
    using CImageAlgorithmFindTable::scale;
    using CImageAlgorithmFindTable::subTableParents;
    using CImageAlgorithmFindTable::tables;
};
