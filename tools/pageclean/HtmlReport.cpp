/*
 * Builds the batch report's HTML text in a single string. Every name, reason and message from the
 * records passes through HtmlEscape, and picture paths pass through UrlPath. RenderReport orders
 * the pages, totals each detector's counts for the summary boxes, and writes one table row per
 * page. FindingText phrases one detector's result, and GuardText adds, for guarded detectors, what
 * was erased and what was kept and why. Picture file names come from PageStem, which appends the
 * page number for multi-page inputs.
 */
#include "HtmlReport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "PageDetector.h"

namespace pageclean {
namespace {

// Formats one double into a 64-byte buffer.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// OpenCV scalars are in BGR order, so channels are written in reverse: (255, 0, 128) becomes
// #8000ff.
std::string ColourCss(const cv::Scalar& bgr) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(bgr[2]), static_cast<int>(bgr[1]),
                  static_cast<int>(bgr[0]));
    return text;
}

// Checks in order: error, nothing found, an angle (1.5 gives "+1.50&deg;"), a list of named
// values, and otherwise a count with the number of cells. The angle text carries an HTML entity
// and the values are escaped here, so the caller inserts non-error text unescaped.
std::string FindingText(const DetectorResult& d) {
    if (!d.error.empty()) return "error: " + d.error;
    if (!d.found) return "none";
    if (d.angle) return Format("%+.2f&deg;", *d.angle);
    if (d.shape == FindingShape::Values) {
        std::string values;
        for (const auto& v : d.values)
            values += (values.empty() ? "" : ", ") + HtmlEscape(v.first + " " + v.second);
        return values;
    }
    std::string text = std::to_string(d.Count());
    if (!d.subRects.empty()) text += " (" + std::to_string(d.subRects.size()) + " cells)";
    return text;
}

// What clean made of a detector's findings: counts, and the reasons findings were kept.
std::string GuardText(const DetectorResult& d) {
    // Angle detectors show only their first kept reason and no counts.
    if (d.angle)
        return d.kept.empty() ? "" : "<div class=\"kept\">" + HtmlEscape(d.kept.front().reason) + "</div>";
    // std::map groups identical reasons and sorts them alphabetically, giving lines such as "3 ×
    // outside the page".
    std::map<std::string, size_t> reasons;
    for (const auto& k : d.kept) ++reasons[k.reason];
    std::string text = "<div class=\"kept\">" + std::to_string(d.erased.size()) + " erased";
    if (!d.kept.empty()) text += ", " + std::to_string(d.kept.size()) + " kept:";
    text += "</div>";
    for (const auto& r : reasons)
        text += "<div class=\"kept\">&nbsp;&nbsp;" + std::to_string(r.second) + " &times; " +
                HtmlEscape(r.first) + "</div>";
    return text;
}

// The only styling of the page. The classes failed, review, kept, sw, ms, err, notes, thumb and
// summary are those the generated markup uses.
const char* kStyle = R"(body{font:14px/1.4 system-ui,sans-serif;margin:24px;color:#222;background:#fafafa}
h1{font-size:22px;margin:0 0 4px}table{border-collapse:collapse;width:100%;background:#fff}
td,th{border-bottom:1px solid #ddd;padding:6px 8px;vertical-align:top;text-align:left}
th{background:#f0f0f0;position:sticky;top:0}.failed{background:#fdecea}.thumb img{max-width:220px;max-height:220px;border:1px solid #ccc}
.summary{display:flex;gap:24px;flex-wrap:wrap;margin:12px 0 20px}.summary div{background:#fff;border:1px solid #ddd;padding:8px 14px;border-radius:4px}
.summary b{display:block;font-size:20px}.sw{display:inline-block;width:10px;height:10px;margin-right:4px;border-radius:2px}
.ms{color:#777;font-size:12px}td.thumb{white-space:nowrap}.review{background:#fff6df}.kept{color:#666;font-size:12px}
figure{display:inline-block;margin:0 0 0 8px}figure img{max-width:220px;max-height:220px;border:1px solid #ccc}figcaption{font-size:11px;color:#777}.err{color:#b00020;font-weight:600}.notes{color:#555;font-size:12px})";

}  // namespace

// Replaces the five characters that HTML treats as markup, so text can stand both in element
// content and in quoted attributes.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PageStem(const PageRecord& record) {
    // Single-page files keep the bare stem. The fifth page of a multi-page file gets "-p005"; past
    // page 999 the number simply grows longer.
    if (record.pageCount <= 1) return record.outputStem;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-p%03d", record.pageIndex + 1);
    return record.outputStem + suffix;
}

std::string ReportPictureName(const PageRecord& record) { return "pages/" + PageStem(record) + ".png"; }
std::string ReportThumbnailName(const PageRecord& record) { return "thumbs/" + PageStem(record) + ".jpg"; }
std::string ReportCleanedName(const PageRecord& record) {
    return "thumbs/" + PageStem(record) + "-cleaned.jpg";
}
std::string ReportErasedName(const PageRecord& record) { return "pages/" + PageStem(record) + "-erased.png"; }

// Paths inside href/src are percent-encoded byte by byte where they are not plain.
static std::string UrlPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string RenderReport(const std::vector<PageRecord>& records, const BatchSummary& summary) {
    // Sorting pointers reorders rows without copying the records.
    std::vector<const PageRecord*> order;
    for (const auto& r : records) order.push_back(&r);
    // Failed pages first, then the pages to review, each group in input order.
    auto rank = [](const PageRecord* r) { return r->Failed() ? 0 : r->NeedsReview() ? 1 : 2; };
    // stable_sort keeps input order inside each group.
    std::stable_sort(order.begin(), order.end(),
                     [&](const PageRecord* a, const PageRecord* b) { return rank(a) < rank(b); });
    size_t toReview = 0;
    // A failed page that also needs review counts only as failed.
    for (const auto& r : records) toReview += !r.Failed() && r.NeedsReview() ? 1 : 0;
    const bool clean = summary.command == "clean";

    std::map<std::string, size_t> totals, erasedTotals, keptTotals;
    for (const auto& r : records)
        for (const auto& d : r.detectors)
            if (!d.angle && d.shape != FindingShape::Values) {
                totals[d.name] += d.Count();
                erasedTotals[d.name] += d.erased.size();
                keptTotals[d.name] += d.kept.size();
            }

    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>pageclean "
        "report</title><style>";
    html += kStyle;
    html += "</style></head><body>\n<h1>pageclean " + HtmlEscape(summary.command) +
            " report</h1>\n<div class=\"summary\">";
    html += "<div><b>" + std::to_string(summary.pages) + "</b>pages</div>";
    html += "<div><b>" + std::to_string(summary.failed) + "</b>failed</div>";
    // The review box appears only for clean, highlighted when any page needs review.
    if (clean)
        html += std::string("<div") + (toReview > 0 ? " class=\"review\"" : "") + "><b>" +
                std::to_string(toReview) + "</b>to review</div>";
    size_t skipped = 0;
    for (const auto& r : records) skipped += r.skipped.empty() ? 0 : 1;
    if (skipped > 0) html += "<div><b>" + std::to_string(skipped) + "</b>skipped</div>";
    // A batch joined from shards that ran apart has no wall time of its own, so no rate.
    if (summary.seconds > 0)
        html += "<div><b>" + Format("%.2f", summary.pages / summary.seconds) + "</b>pages/s (" +
                std::to_string(summary.jobs) + " jobs)</div>";
    // Summary boxes follow AllDetectors' order. A detector without any totals gets no box, and
    // names not among AllDetectors never get one.
    for (const auto& detector : AllDetectors()) {
        auto it = totals.find(detector->Name());
        if (it == totals.end()) continue;
        // clean says what became of the findings, analyse how many there were.
        const std::string count =
            clean ? std::to_string(erasedTotals[it->first]) + " / " + std::to_string(keptTotals[it->first])
                  : std::to_string(it->second);
        html += "<div><b>" + count +
                "</b><span class=\"sw\" style=\"background:" + ColourCss(detector->Colour()) + "\"></span>" +
                HtmlEscape(detector->Label()) + (clean ? " erased / kept" : "") + "</div>";
    }
    html +=
        "</div>\n<table><thead><tr><th>page</th><th>picture</th><th>findings</th><th>time</th></tr></"
        "thead><tbody>\n";
    for (const PageRecord* r : order) {
        // The row class follows the same precedence as the sort: failed over review.
        html += r->Failed() ? "<tr class=\"failed\">" : r->NeedsReview() ? "<tr class=\"review\">" : "<tr>";
        std::string name = r->input;
        if (r->pageCount > 1)
            name +=
                " (page " + std::to_string(r->pageIndex + 1) + " of " + std::to_string(r->pageCount) + ")";
        html += "<td><span class=\"page\">" + HtmlEscape(name) + "</span>";
        // Dimensions are shown only when known (cols > 0).
        if (r->cols > 0)
            html += "<div class=\"ms\">" + std::to_string(r->cols) + " &times; " + std::to_string(r->rows) +
                    "</div>";
        if (r->Failed()) html += "<div class=\"err\">" + HtmlEscape(r->error) + "</div>";
        for (const auto& why : r->review) html += "<div class=\"err\">review: " + HtmlEscape(why) + "</div>";
        // A negative share means none was measured. 0.0123 is shown as "1.23 %".
        if (r->erasedContentShare >= 0.0)
            html += "<div class=\"ms\">" + Format("%.2f", 100.0 * r->erasedContentShare) +
                    " % of the content's ink erased</div>";
        for (const auto& note : r->notes) html += "<div class=\"notes\">" + HtmlEscape(note) + "</div>";
        html += "</td><td class=\"thumb\">";
        // Failed pages get no pictures, since their names would point at files the row cannot
        // vouch for.
        if (!r->Failed()) {
            html += "<a href=\"" + UrlPath(ReportPictureName(*r)) + "\"><img loading=\"lazy\" alt=\"" +
                    HtmlEscape(name) + "\" src=\"" + UrlPath(ReportThumbnailName(*r)) + "\"></a>";
            // The cleaned and erased pictures appear only for clean pages whose share was
            // measured.
            if (clean && r->erasedContentShare >= 0.0)
                html += "<figure><img loading=\"lazy\" alt=\"cleaned\" src=\"" +
                        UrlPath(ReportCleanedName(*r)) +
                        "\"><figcaption>cleaned</figcaption></figure><figure><a href=\"" +
                        UrlPath(ReportErasedName(*r)) + "\"><img loading=\"lazy\" alt=\"erased\" src=\"" +
                        UrlPath(ReportErasedName(*r)) +
                        "\"></a><figcaption>erased (magenta)</figcaption></figure>";
        }
        html += "</td><td>";
        for (const auto& d : r->detectors) {
            const PageDetector* detector = FindDetector(d.name);
            // A name FindDetector does not know falls back to grey and the raw name.
            const std::string colour = detector ? ColourCss(detector->Colour()) : "#888";
            html += "<div><span class=\"sw\" style=\"background:" + colour + "\"></span>" +
                    HtmlEscape(detector ? detector->Label() : d.name) + ": " +
                    (d.error.empty() ? FindingText(d)
                                     : "<span class=\"err\">" + HtmlEscape(FindingText(d)) + "</span>") +
                    "</div>";
            if (d.guarded) html += GuardText(d);
        }
        html += "</td><td class=\"ms\">";
        // One line per detector's time, then the page's total in bold.
        for (const auto& d : r->detectors)
            html += HtmlEscape(d.name) + " " + Format("%.0f ms", d.milliseconds) + "<br>";
        html += "<b>" + Format("%.0f ms", r->milliseconds) + "</b></td></tr>\n";
    }
    html += "</tbody></table>\n</body></html>\n";
    return html;
}

}  // namespace pageclean
