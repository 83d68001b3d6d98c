#include "output.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace gapcheck {

std::string short_start(const std::string& start) {
    if (start.size() <= 80) return start;
    return start.substr(0, 40) + "..." + start.substr(start.size() - 20);
}

namespace {

using nlohmann::json;

json record_json(const Item& item, const Result& r) {
    json j = {
        {"seq", item.seq},
        {"file", item.file},
        {"line", item.line},
        {"layout", item.layout},
        {"gap", item.read ? json(item.fields.gap) : json(nullptr)},
        {"start", short_start(item.start)},
        {"digits", r.digits ? json(r.digits) : json(nullptr)},
        {"merit", r.merit >= 0 ? json(std::round(r.merit * 1e6) / 1e6) : json(nullptr)},
        {"status", status_name(r.status)},
        {"level", level_name(r.level)},
        {"reason", r.reason},
        {"seconds", std::round(r.seconds * 1e6) / 1e6},
    };
    return j;
}

json run_json(const RunInfo& run) {
    return {{"files", run.files},
            {"shard", {{"index", run.shard_index}, {"count", run.shard_count}}},
            {"endpoints", run.endpoints},
            {"interior", run.interior},
            {"max_digits", run.max_digits},
            {"threads", run.threads}};
}

json summary_json(const Summary& s) {
    return {{"records", s.records},
            {"ok", s.ok},
            {"failed", s.failed},
            {"skipped", s.skipped},
            {"seconds", std::round(s.seconds * 1e3) / 1e3}};
}

std::string csv_field(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Text and CSV cells of a record, from its JSON.
std::string cell(const json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_float()) {
        char text[40];
        std::snprintf(text, sizeof text, "%.6f", v.get<double>());
        return text;
    }
    return v.dump();
}

class TextWriter : public Writer {
  public:
    explicit TextWriter(std::FILE* out) : out_(out) {}
    void begin(const RunInfo&) override {}
    void record(const Item& item, const Result& r) override { line(record_json(item, r)); }
    void line(const json& j) {
        std::string where = cell(j["file"]) + ":" + cell(j["line"]);
        std::fprintf(out_, "%-28s %-7s %-9s gap %-9s %8s digits", where.c_str(),
                     cell(j["status"]).c_str(), cell(j["level"]).c_str(), cell(j["gap"]).c_str(),
                     cell(j["digits"]).c_str());
        const std::string reason = cell(j["reason"]);
        if (!reason.empty()) std::fprintf(out_, "  %s", reason.c_str());
        std::fputc('\n', out_);
    }
    void end(const Summary& s) override {
        std::fprintf(
            out_, "%llu records: %llu ok, %llu failed, %llu skipped\n",
            static_cast<unsigned long long>(s.records), static_cast<unsigned long long>(s.ok),
            static_cast<unsigned long long>(s.failed), static_cast<unsigned long long>(s.skipped));
    }

  private:
    std::FILE* out_;
};

const char* kCsvColumns[] = {"seq",    "file",  "line",   "layout", "gap",    "start",
                             "digits", "merit", "status", "level",  "reason", "seconds"};

class CsvWriter : public Writer {
  public:
    explicit CsvWriter(std::FILE* out) : out_(out) {}
    void begin(const RunInfo&) override {
        std::string head;
        for (const char* c : kCsvColumns) head += std::string(head.empty() ? "" : ",") + c;
        std::fprintf(out_, "%s\n", head.c_str());
    }
    void record(const Item& item, const Result& r) override { line(record_json(item, r)); }
    void line(const json& j) {
        std::string row;
        bool first = true;
        for (const char* c : kCsvColumns) {
            if (!first) row += ',';
            first = false;
            row += csv_field(j.contains(c) ? cell(j[c]) : "");
        }
        std::fprintf(out_, "%s\n", row.c_str());
    }
    void end(const Summary&) override {}

  private:
    std::FILE* out_;
};

// {"program": "gapcheck", "version": 1, "run": {...}, "records": [...],
//  "summary": {...}}, the records written one at a time.
class JsonWriter : public Writer {
  public:
    explicit JsonWriter(std::FILE* out) : out_(out) {}
    void begin(const RunInfo& run) override {
        std::fprintf(out_, "{\"program\":\"gapcheck\",\"version\":1,\"run\":%s,\"records\":[",
                     run_json(run).dump().c_str());
    }
    void record(const Item& item, const Result& r) override { raw(record_json(item, r)); }
    void raw(const json& j) {
        std::fprintf(out_, "%s\n%s", first_ ? "" : ",", j.dump().c_str());
        first_ = false;
    }
    void end(const Summary& s) override {
        std::fprintf(out_, "\n],\"summary\":%s}\n", summary_json(s).dump().c_str());
    }

  private:
    std::FILE* out_;
    bool first_ = true;
};

} // namespace

std::unique_ptr<Writer> make_writer(Format format, std::FILE* out) {
    switch (format) {
    case Format::csv:
        return std::make_unique<CsvWriter>(out);
    case Format::json:
        return std::make_unique<JsonWriter>(out);
    default:
        return std::make_unique<TextWriter>(out);
    }
}

int merge_shards(const std::vector<std::string>& paths, Format format, std::FILE* out) {
    std::vector<json> records;
    json run;
    std::set<unsigned> seen;
    unsigned count = 0;
    for (const std::string& path : paths) {
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "gapcheck: %s: cannot be opened\n", path.c_str());
            return 2;
        }
        json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || doc.value("program", "") != "gapcheck" ||
            !doc.contains("run") || !doc.contains("records") || !doc["records"].is_array() ||
            !doc["run"].contains("shard")) {
            std::fprintf(stderr, "gapcheck: %s: not a JSON report of gapcheck\n", path.c_str());
            return 2;
        }
        const json& shard = doc["run"]["shard"];
        const unsigned k = shard.value("index", 0u), n = shard.value("count", 0u);
        if (count == 0) {
            count = n;
            run = doc["run"];
        }
        json a = doc["run"], b = run;
        a.erase("shard");
        b.erase("shard");
        a.erase("threads");
        b.erase("threads");
        if (n != count || a != b) {
            std::fprintf(stderr,
                         "gapcheck: %s: shard of another run (files, options or N differ)\n",
                         path.c_str());
            return 2;
        }
        if (k < 1 || k > n || !seen.insert(k).second) {
            std::fprintf(stderr, "gapcheck: %s: shard %u/%u %s\n", path.c_str(), k, n,
                         k < 1 || k > n ? "is out of range" : "comes twice");
            return 2;
        }
        for (json& r : doc["records"]) records.push_back(std::move(r));
    }
    if (count == 0 || seen.size() != count) {
        for (unsigned k = 1; k <= count; ++k)
            if (!seen.count(k))
                std::fprintf(stderr, "gapcheck: shard %u/%u is missing\n", k, count);
        return 2;
    }
    std::stable_sort(records.begin(), records.end(), [](const json& a, const json& b) {
        return a.value("seq", uint64_t{0}) < b.value("seq", uint64_t{0});
    });
    Summary summary;
    for (const json& r : records) {
        const std::string s = r.value("status", "fail");
        summary.add(s == "ok" ? Status::ok : s == "skipped" ? Status::skipped : Status::fail);
        summary.seconds += r.value("seconds", 0.0);
    }
    run["shard"] = {{"index", 1}, {"count", 1}};
    run["merged"] = count;
    if (format == Format::json) {
        std::fprintf(out, "{\"program\":\"gapcheck\",\"version\":1,\"run\":%s,\"records\":[",
                     run.dump().c_str());
        bool first = true;
        for (const json& r : records) {
            std::fprintf(out, "%s\n%s", first ? "" : ",", r.dump().c_str());
            first = false;
        }
        std::fprintf(out, "\n],\"summary\":%s}\n", summary_json(summary).dump().c_str());
    } else if (format == Format::csv) {
        CsvWriter w(out);
        w.begin(RunInfo{});
        for (const json& r : records) w.line(r);
    } else {
        TextWriter w(out);
        for (const json& r : records) w.line(r);
        w.end(summary);
    }
    return summary.failed ? 1 : 0;
}

} // namespace gapcheck
