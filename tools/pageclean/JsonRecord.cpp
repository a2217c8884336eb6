/*
 * Renders a PageRecord as one line of JSON by string concatenation. ToJsonLine writes the page's
 * fixed fields, the content guard's fields when present, the outputs, and then one object per
 * detector built by DetectorText. Every string goes through JsonString and every fractional number
 * through Number, each field with its own precision.
 */
#include "JsonRecord.h"

#include <cmath>
#include <cstdio>

namespace pageclean {
namespace {

// JSON has no NaN or infinity, so those become null; otherwise the format fixes the decimals, e.g.
// 1.6923 with the default "%.3f" gives "1.692".
std::string Number(double value, const char* format = "%.3f") {
    if (!std::isfinite(value)) return "null";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Joins the written items with ", " in the list's order; an empty list gives "[]".
template <typename List, typename Writer>
std::string Array(const List& list, Writer write) {
    std::string out = "[";
    bool first = true;
    for (const auto& item : list) {
        if (!first) out += ", ";
        first = false;
        out += write(item);
    }
    return out + "]";
}

// An optional '-' then digits only, at most 11 characters in all: "-42" passes, "-" and "1.5" do
// not.
bool IsInteger(const std::string& text) {
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > digits && text.size() < 12 &&
           text.find_first_not_of("0123456789", digits) == std::string::npos;
}

std::string RectText(const cv::Rect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + "]";
}

std::string DetectorText(const DetectorResult& d) {
    std::string out = "{\"found\": " + std::string(d.found ? "true" : "false") +
                      ", \"ms\": " + Number(d.milliseconds, "%.2f");
    if (!d.error.empty()) out += ", \"error\": " + JsonString(d.error);
    // The detector's own list is always named when it ran to an answer, so readers find
    // "circles": [] rather than guessing what an absent key means.
    const bool answered = d.found;
    if (d.angle) out += ", \"angle\": " + Number(*d.angle);
    if (!d.rects.empty() || (answered && d.shape == FindingShape::Regions))
        out += ", \"regions\": " + Array(d.rects, RectText);
    // cells has no answered rule: the key appears only when there are sub-rectangles.
    if (!d.subRects.empty()) out += ", \"cells\": " + Array(d.subRects, RectText);
    if (!d.circles.empty() || (answered && d.shape == FindingShape::Circles))
        out += ", \"circles\": " + Array(d.circles, [](const cv::Vec3f& c) {
                   return "[" + Number(c[0], "%.1f") + ", " + Number(c[1], "%.1f") + ", " +
                          Number(c[2], "%.1f") + "]";
               });
    // One line is written as a single "line" array; two or more as "lines", a list of such arrays.
    if (d.lines.size() == 1) {
        const cv::Vec4i& l = d.lines.front();
        out += ", \"line\": [" + std::to_string(l[0]) + ", " + std::to_string(l[1]) + ", " +
               std::to_string(l[2]) + ", " + std::to_string(l[3]) + "]";
    } else if (!d.lines.empty()) {
        out += ", \"lines\": " + Array(d.lines, [](const cv::Vec4i& l) {
                   return "[" + std::to_string(l[0]) + ", " + std::to_string(l[1]) + ", " +
                          std::to_string(l[2]) + ", " + std::to_string(l[3]) + "]";
               });
    }
    if (!d.points.empty() || (answered && d.shape == FindingShape::Corners))
        out += ", \"corners\": " + Array(d.points, [](const cv::Point2f& p) {
                   return "[" + Number(p.x, "%.1f") + ", " + Number(p.y, "%.1f") + "]";
               });
    // A guarded detector always carries both "erased" and "kept", even when empty; each kept
    // region comes with the reason it was left.
    if (d.guarded) {
        out += ", \"erased\": " + Array(d.erased, RectText);
        out +=
            ", \"kept\": " + Array(d.kept, [](const KeptFinding& k) {
                return "{\"region\": " + RectText(k.region) + ", \"reason\": " + JsonString(k.reason) + "}";
            });
    }
    for (const auto& v : d.values) {
        // Extra values follow the fixed keys: "true", "false" and short integers go in bare, so
        // {"vertical", "true"} becomes "vertical": true, and any other text is quoted.
        const bool literal = v.second == "true" || v.second == "false" || IsInteger(v.second);
        out += ", " + JsonString(v.first) + ": " + (literal ? v.second : JsonString(v.second));
    }
    return out + "}";
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Copy a well-formed UTF-8 sequence; replace a stray byte so the record stays valid JSON.
        const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(text, i, length);
            // Skips the continuation bytes already copied; the loop's own ++i moves past the last.
            i += length - 1;
        } else {
            out += "\\ufffd";
        }
    }
    return out + "\"";
}

std::string ToJsonLine(const PageRecord& record) {
    // page is written 1-based from the 0-based pageIndex; error is null unless Failed() holds and
    // skipped is null when empty, but both keys always appear.
    std::string out =
        "{\"input\": " + JsonString(record.input) + ", \"item\": " + std::to_string(record.item) +
        ", \"stem\": " + JsonString(record.outputStem) +
        ", \"page\": " + std::to_string(record.pageIndex + 1) +
        ", \"pages\": " + std::to_string(record.pageCount) + ", \"width\": " + std::to_string(record.cols) +
        ", \"height\": " + std::to_string(record.rows) +
        ", \"channels\": " + std::to_string(record.channels) +
        ", \"ms\": " + Number(record.milliseconds, "%.1f") +
        ", \"peak_mb\": " + Number(record.peakMegabytes, "%.0f") +
        ", \"error\": " + (record.Failed() ? JsonString(record.error) : std::string("null")) +
        ", \"skipped\": " + (record.skipped.empty() ? std::string("null") : JsonString(record.skipped));
    out += ", \"notes\": " + Array(record.notes, JsonString);
    // A negative erasedContentShare leaves out review, erasedContentShare and guard together.
    if (record.erasedContentShare >= 0.0) {
        out += ", \"review\": " + Array(record.review, JsonString);
        out += ", \"erasedContentShare\": " + Number(record.erasedContentShare, "%.5f");
        // Nested so that every reader that sets timings aside by their "ms" key sets this one aside too.
        out += ", \"guard\": {\"ms\": " + Number(record.guardMilliseconds, "%.1f") + "}";
    }
    out += ", \"outputs\": " + Array(record.outputs, JsonString);
    out += ", \"detectors\": {";
    bool first = true;
    for (const auto& d : record.detectors) {
        if (!first) out += ", ";
        first = false;
        out += JsonString(d.name) + ": " + DetectorText(d);
    }
    // The two braces close the detectors object and the record; no newline is added.
    return out + "}}";
}

}  // namespace pageclean
