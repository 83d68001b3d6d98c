// voxa --sum FILE...: adds the JSON results of --count over adjacent ranges
// [FROM, x] (e.g. the parts of a cluster run) into the result over their
// union, with the estimates computed anew for it. The ranges must tile it
// exactly, under one convention; the counts add up exactly.
#include "counts.h"
#include "modes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr const char* kSynopsis = "voxa --sum FILE...";

struct Part {
    std::string file;
    qel::Mpz from, x;
    std::string convention;
    int precision = 0;
    std::map<std::string, std::string> counts; // series key -> count
};

std::string key_of(const std::string& name, const std::string& pattern) {
    return name + " " + pattern;
}

std::string text_field(const nlohmann::json& j, const char* name, const std::string& file) {
    if (!j.is_object() || !j.contains(name) || !j[name].is_string())
        throw UsageError(file + ": not a voxa --count JSON result (no \"" + name + "\")");
    return j[name].get<std::string>();
}

void read_integer(mpz_ptr z, const std::string& text, const std::string& what) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        mpz_set_str(z, text.c_str(), 10) != 0)
        throw UsageError(what + " is not a decimal integer: " + text);
}

std::unique_ptr<Part> read_part(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError("cannot read " + file);
    std::stringstream s;
    s << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(s.str(), nullptr, false);
    if (j.is_discarded()) throw UsageError(file + ": not JSON");
    auto holder = std::make_unique<Part>();
    Part& p = *holder;
    p.file = file;
    if (text_field(j, "mode", file) != "count")
        throw UsageError(file + ": not the result of --count");
    read_integer(p.from, text_field(j, "from", file), file + ": from");
    read_integer(p.x, text_field(j, "x", file), file + ": x");
    p.convention = text_field(j, "convention", file);
    const std::string prec = text_field(j, "precision", file);
    p.precision = std::atoi(prec.c_str());
    if (!j.contains("rows") || !j["rows"].is_array())
        throw UsageError(file + ": not a voxa --count JSON result (no rows)");
    for (const auto& row : j["rows"]) {
        const std::string name = text_field(row, "series", file);
        const std::string pattern = text_field(row, "pattern", file);
        if (!row.contains("count") || !row["count"].is_string())
            throw UsageError(file + ": " + key_of(name, pattern) + " has no count");
        qel::Mpz check;
        read_integer(check, row["count"].get<std::string>(), file + ": count");
        p.counts[key_of(name, pattern)] = row["count"].get<std::string>();
    }
    return holder;
}

class SumMode : public Mode {
  public:
    void add_options(CLI::App& app) override { app.add_flag("--sum", chosen_); }
    bool chosen(const Context&) const override { return chosen_; }
    const char* usage() const override {
        return "  voxa --sum FILE...  [-p BITS]\n"
               "      adds JSON results of --count --from over adjacent ranges into\n"
               "      the result over their union (estimates computed anew); the\n"
               "      ranges must tile it exactly, under one convention\n";
    }
    int run(Context& ctx) override {
        if (ctx.operands.empty()) throw UsageError(std::string("usage: ") + kSynopsis);
        std::vector<std::unique_ptr<Part>> held;
        for (const auto& f : ctx.operands) held.push_back(read_part(f));
        std::sort(held.begin(), held.end(),
                  [](const auto& a, const auto& b) { return mpz_cmp(a->from, b->from) < 0; });
        std::vector<const Part*> parts;
        for (const auto& h : held) parts.push_back(h.get());
        qel::Mpz next;
        for (size_t i = 0; i < parts.size(); ++i) {
            const Part& p = *parts[i];
            if (p.convention != parts[0]->convention)
                throw UsageError(p.file + ": convention " + p.convention + ", not " +
                                 parts[0]->convention);
            if (i > 0 && mpz_cmp(p.from, next) != 0)
                throw UsageError(p.file + ": its range starts at " + Cell::integer(p.from.v).value +
                                 ", the previous one ends at " +
                                 Cell::integer(parts[i - 1]->x.v).value +
                                 " (the ranges must be adjacent, without gap or overlap)");
            mpz_add_ui(next, p.x, 1);
        }
        ctx.convention = parts[0]->convention == "first" ? Convention::first : Convention::all;
        int p = ctx.precision;
        if (!p)
            for (const Part* part : parts) p = std::max(p, part->precision);
        if (p < kMinBits || p > kMaxBits) p = kDefaultBits;
        if (mpz_cmp_ui(parts.back()->x.v, 2) < 0) throw UsageError("the union ends below 2");
        int status = 0;
        Output out = count_output(
            ctx, parts.front()->from, parts.back()->x, p, status, [&](const Series& s) {
                Count c;
                qel::Mpz total, v;
                for (const Part* part : parts) {
                    auto it = part->counts.find(key_of(s.name, s.pattern));
                    if (it == part->counts.end())
                        throw UsageError(part->file + ": no count of " + key_of(s.name, s.pattern));
                    mpz_set_str(v, it->second.c_str(), 10);
                    mpz_add(total, total, v);
                }
                c.ok = true;
                c.value = Cell::integer(total.v).value;
                return c;
            });
        out.meta.push_back({"parts", std::to_string(parts.size())});
        write_output(ctx, out);
        return status;
    }

  private:
    bool chosen_ = false;
};

} // namespace

std::unique_ptr<Mode> make_sum_mode() {
    return std::make_unique<SumMode>();
}
