#pragma once

#include <cstdint>

// What CImageAlgorithmFindMainRegion looks for. The library reads the value as an integer:
// 0 or negative finds tables only, 1 tables and content blocks, 2 tables and the main body,
// 3 or more all three.
enum FindMainRegionOption : std::int32_t {
    FIND_TABLES_ONLY = 0,
    FIND_TABLES_AND_CONTENTS = 1,
    FIND_TABLES_AND_MAIN_BODY = 2,
    FIND_ALL_REGIONS = 3,
};
