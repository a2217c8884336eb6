#pragma once

// The classes the document noise finder gives an ink blob before a region denoiser judges it.
// They are plain enumerations with an int base: the finder's exported members and the denoisers'
// priming take and give them as int.

namespace algorithm {

// Size of a blob by its ink pixels and box.
enum BlobSize : int {
    kTinyBlob = 0,      // noise without further tests
    kSmallBlob = 1,     //
    kMediumBlob = 2,    //
    kLargeBlob = 3,     //
    kTooLargeBlob = 4,  // never noise
};

// Place of a blob against the content blocks of the page.
enum ContentRelation : int {
    kInsideContent = 0,    // inside the deciding block (the reference)
    kAcrossContent = 1,    // overlapping it without lying inside
    kBesideContent = 2,    // on the same rows as a block, within reach
    kAwayFromContent = 3,  // away from every block
};

// Place of a blob against the tables of the page.
enum TableRelation : int {
    kInsideTable = 0,      // inside a table (the reference)
    kInsideSmallCell = 1,  // inside a small cell of a table (the reference)
    kAcrossTable = 2,      // across a table's edge
    kOutsideTables = 3,    // outside every table, or a speck in a page-sized frame of few cells
};

}  // namespace algorithm
