#pragma once

// The JSON record of one page, written as one line (JSON Lines), so that records of a large
// batch can be appended, streamed and joined across shards with ordinary tools.
//
// {"input": "scans/p1.png", "item": 1, "stem": "p1", "page": 1, "pages": 1, "width": 2479, "height": 3508,
// "channels": 1,
//  "ms": 412.3, "error": null, "skipped": null, "notes": [], "outputs": ["out/p1.png"],
//  "detectors": {"skew": {"found": true, "ms": 9.1, "angle": 1.69},
//                "borders": {"found": true, "ms": 80.2, "regions": [[0, 0, 120, 3508]]},
//                "holes": {"found": true, "ms": 30.0, "circles": [[130.5, 700.0, 38.2]]},
//                "outline": {"found": true, "ms": 50.1, "corners": [[x, y], ...]},
//                "cutline": {"found": true, "ms": 60.7, "line": [x1, y1, x2, y2], "vertical": true},
//                "tables": {"found": true, "ms": 40.0, "regions": [...], "cells": [...]}}}
//
// clean adds, per detector it judged, "erased": [regions] and "kept": [{"region": [...], "reason":
// "part of a text line"}], and per page "review": [reasons a person should look at it],
// "erasedContentShare" (share of the content's ink erased) and "guard": {"ms": ...} (the content
// guard's own time).
//
// Coordinates are pixels of the input page; "page" counts from 1 within a multi-page file; "item" is
// the place of the input file in the whole input list (the same in every shard of a batch, so the
// records of the shards join in input order) and "stem" the name its outputs are written under.
// "skipped" says why a page was left alone ("outputs exist" with --skip-existing, or the
// earlier mention of a file named twice); its "outputs" are then the files already there.

#include <string>

#include "PageFindings.h"

namespace pageclean {

std::string ToJsonLine(const PageRecord& record);

// The text as a JSON string literal, quotes included (UTF-8 passes through; control characters
// and invalid bytes are escaped).
std::string JsonString(const std::string& text);

}  // namespace pageclean
