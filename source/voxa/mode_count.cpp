// voxa --count x [BitsPrec]: the counts of primes, twin pairs, triplets and
// quadruplets below x beside their estimates.
#include "estimates.h"
#include "modes.h"
#include "output.h"

namespace {

constexpr const char* kSynopsis = "voxa --count x [BitsPrec]";

class CountMode : public Mode {
  public:
    void add_options(CLI::App&) override {} // --count is a common option
    bool chosen(const Context& ctx) const override { return ctx.count; }
    const char* usage() const override {
        return "  voxa --count x [BitsPrec]\n"
               "      the counts below x beside the estimates\n";
    }
    int run(Context& ctx) override {
        require_operands(ctx, 1, 2, kSynopsis);
        const int p = take_precision(ctx, 1);
        qel::Mpz x;
        parse_integer(x, ctx.operands[0], "x");
        if (mpz_cmp_ui(x.v, 2) < 0) throw UsageError("x must be at least 2: " + ctx.operands[0]);
        Estimates e(p);
        e.at(x);
        const int d = digits_for(p);
        Output out;
        out.mode = "count";
        out.meta = {{"x", Cell::integer(x.v).value},
                    {"precision", std::to_string(p)},
                    {"convention", convention_name(ctx.convention)}};
        out.table.columns = {"series", "estimate"};
        out.table.add({Cell::label("primes"), Cell::real(e.li, d)});
        out.table.add({Cell::label("twins"), Cell::real(e.hl2, d)});
        out.table.add({Cell::label("triplets"), Cell::real(e.hl3, d)});
        out.table.add({Cell::label("quadruplets"), Cell::real(e.hl4, d)});
        write_output(ctx, out);
        return 0;
    }
};

} // namespace

std::unique_ptr<Mode> make_count_mode() {
    return std::make_unique<CountMode>();
}
