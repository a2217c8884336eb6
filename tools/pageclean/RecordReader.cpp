/*
 * Turns one JSON record line into a ReadRecord: the page fields, and for each detector a
 * DetectorResult holding its shape, geometry, what clean made of it and its remaining values.
 * ParseRecordLine requires an object with a string "input" and an integer "page", gives absent
 * fields defaults, then converts each member of "detectors" through ToDetector. jsoncpp hands
 * members back by name, so the detectors and each detector's values are afterwards re-sorted by
 * where their keys stand in the raw line.
 */
#include "RecordReader.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

#include "JsonRecord.h"

namespace pageclean {
namespace {

cv::Rect ToRect(const Json::Value& v) {
    // Anything but a four-element array gives an empty rectangle, so a malformed box still keeps
    // its place in the list.
    if (!v.isArray() || v.size() != 4) return {};
    return {v[0].asInt(), v[1].asInt(), v[2].asInt(), v[3].asInt()};
}

cv::Vec4i ToLine(const Json::Value& v) {
    if (!v.isArray() || v.size() != 4) return {};
    return {v[0].asInt(), v[1].asInt(), v[2].asInt(), v[3].asInt()};
}

// The detector's keys that carry its findings; everything else it wrote is a further value.
bool IsFindingKey(const std::string& key) {
    return key == "found" || key == "ms" || key == "error" || key == "angle" || key == "regions" ||
           key == "cells" || key == "circles" || key == "line" || key == "lines" || key == "corners" ||
           key == "erased" || key == "kept";
}

// Booleans, integers and strings come out as plain text; any other value (a fractional number, an
// array, an object) is written as compact one-line JSON.
std::string ScalarText(const Json::Value& v) {
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isIntegral()) return std::to_string(v.asLargestInt());
    if (v.isString()) return v.asString();
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, v);
}

DetectorResult ToDetector(const std::string& name, const Json::Value& v) {
    DetectorResult d;
    d.name = name;
    d.found = v.get("found", false).asBool();
    d.milliseconds = v.get("ms", 0.0).asDouble();
    if (v.isMember("error") && v["error"].isString()) d.error = v["error"].asString();
    // The shape is set by the last matching key in this sequence: a detector with both "angle" and
    // "regions" counts as Regions, and one with "corners" as Corners whatever else it carries;
    // "cells" fills subRects without changing the shape.
    d.shape = FindingShape::Values;
    if (v.isMember("angle") && v["angle"].isNumeric()) {
        d.angle = v["angle"].asDouble();
        d.shape = FindingShape::Angle;
    }
    if (v.isMember("regions")) {
        d.shape = FindingShape::Regions;
        for (const auto& r : v["regions"]) d.rects.push_back(ToRect(r));
    }
    for (const auto& r : v["cells"]) d.subRects.push_back(ToRect(r));
    if (v.isMember("circles")) {
        d.shape = FindingShape::Circles;
        for (const auto& c : v["circles"])
            if (c.isArray() && c.size() == 3)
                d.circles.emplace_back(c[0].asFloat(), c[1].asFloat(), c[2].asFloat());
    }
    if (v.isMember("line")) {
        d.shape = FindingShape::Line;
        d.lines.push_back(ToLine(v["line"]));
    }
    if (v.isMember("lines")) {
        d.shape = FindingShape::Line;
        for (const auto& l : v["lines"]) d.lines.push_back(ToLine(l));
    }
    if (v.isMember("corners")) {
        d.shape = FindingShape::Corners;
        for (const auto& p : v["corners"])
            if (p.isArray() && p.size() == 2) d.points.emplace_back(p[0].asFloat(), p[1].asFloat());
    }
    // What clean made of the findings.
    if (v.isMember("erased") || v.isMember("kept")) {
        // Marks that clean handled this detector, even when both lists are empty.
        d.guarded = true;
        for (const auto& r : v["erased"]) d.erased.push_back(ToRect(r));
        for (const auto& k : v["kept"])
            if (k.isObject()) d.kept.push_back({ToRect(k["region"]), k.get("reason", "").asString()});
    }
    for (const auto& key : v.getMemberNames())
        if (!IsFindingKey(key)) d.values.emplace_back(key, ScalarText(v[key]));
    return d;
}

}  // namespace

bool ParseRecordLine(const std::string& line, ReadRecord& out, std::string& error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    if (!reader->parse(line.data(), line.data() + line.size(), &root, &parseError)) {
        error = "not JSON: " + parseError;
        return false;
    }
    if (!root.isObject() || !root["input"].isString() || !root["page"].isIntegral()) {
        error = "not a page record (no \"input\" and \"page\")";
        return false;
    }
    // Reset only once the line is known to be a record, so a failed parse leaves out as it was.
    out = ReadRecord{};
    out.line = line;
    PageRecord& r = out.record;
    r.input = root["input"].asString();
    // The line's page is one-based and the record's is zero-based: "page": 1 becomes pageIndex 0.
    r.pageIndex = root["page"].asInt() - 1;
    r.pageCount = root.get("pages", 1).asInt();
    r.outputStem = root.get("stem", "").asString();
    r.cols = root.get("width", 0).asInt();
    r.rows = root.get("height", 0).asInt();
    r.channels = root.get("channels", 0).asInt();
    r.milliseconds = root.get("ms", 0.0).asDouble();
    r.peakMegabytes = root.get("peak_mb", 0.0).asDouble();
    if (root["error"].isString()) r.error = root["error"].asString();
    for (const auto& n : root["notes"]) r.notes.push_back(n.asString());
    for (const auto& o : root["outputs"]) r.outputs.push_back(o.asString());
    for (const auto& why : root["review"]) r.review.push_back(why.asString());
    if (root["erasedContentShare"].isNumeric()) r.erasedContentShare = root["erasedContentShare"].asDouble();
    if (root["guard"].isObject()) r.guardMilliseconds = root["guard"].get("ms", 0.0).asDouble();
    const Json::Value& detectors = root["detectors"];
    if (detectors.isObject()) {
        for (const auto& name : detectors.getMemberNames())
            r.detectors.push_back(ToDetector(name, detectors[name]));
        // The parsed objects forget the order their writer chose (the order the detectors ran, the
        // order of their values); the line still has it.
        const size_t start = line.find("\"detectors\"");
        // Matches a key as the writer put it, quoted and followed by a colon and a space. A key
        // not found gives npos and sorts after every found one; the stable sort keeps those in
        // name order.
        auto position = [&](const std::string& key, size_t from) {
            return line.find(JsonString(key) + ": ", from);
        };
        std::stable_sort(r.detectors.begin(), r.detectors.end(),
                         [&](const DetectorResult& a, const DetectorResult& b) {
                             return position(a.name, start) < position(b.name, start);
                         });
        for (auto& d : r.detectors) {
            // Value keys are searched from this detector's own name onward, so they are matched
            // inside its object rather than an earlier detector's.
            const size_t from = position(d.name, start);
            std::stable_sort(d.values.begin(), d.values.end(), [&](const auto& a, const auto& b) {
                return position(a.first, from) < position(b.first, from);
            });
        }
    }
    r.item = root.get("item", 0).asUInt64();
    if (root["skipped"].isString()) r.skipped = root["skipped"].asString();
    // Any non-empty "skipped" text marks the record as skipped for the merger.
    out.skipped = !r.skipped.empty();
    return true;
}

}  // namespace pageclean
