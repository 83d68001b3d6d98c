// libFuzzer target for voxa's option modes' command line: the bytes, cut at
// newlines into arguments, go through CLI11 with the common options and the
// mode flags, then every operand through the integer reader (the 1e12 rule
// and iEvalExprMPZ) and the precision reader. Bad input must end in a
// CLI::ParseError or a UsageError, never in a crash; a precision comes back
// within 32..320; text without an exponent token passes the rule unchanged.
#include "expr_internal.h"
#include "modes.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> args{"voxa"};
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            args.push_back(cur);
            cur.clear();
        } else if (c != '\0') {
            cur += c;
        }
    }
    args.push_back(cur);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());

    Context ctx;
    CLI::App app("voxa", "voxa");
    bool help = false, version = false, nth = false, table = false, sum = false;
    add_common_options(app, ctx, help, version);
    app.add_flag("--nth", nth);
    app.add_flag("--table", table);
    app.add_flag("--sum", sum);
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError&) {
        return 0;
    }
    for (size_t i = 0; i < ctx.operands.size(); ++i) {
        const std::string& text = ctx.operands[i];
        const std::string expanded = expand_exponents(text);
        if (text.find_first_of("eE") == std::string::npos && expanded != text) std::abort();
        // Valid but slow texts (11!!, 2^4294967295) are left out by the
        // evaluator's work budget, as in fuzz_expr.
        {
            const std::string prepared = qel::expr::prepare_text(expanded.c_str());
            qel::expr::ExprTree tree;
            expr_node* root = nullptr;
            qel::expr::parse(prepared.c_str(), tree, &root);
            if (root && !qel::expr::within_budget(root, 1 << 20)) continue;
        }
        mpz_t z;
        mpz_init(z);
        try {
            parse_integer(z, text, "x");
        } catch (const UsageError&) {
        }
        mpz_clear(z);
        try {
            const int p = take_precision(ctx, i);
            if (p < kMinBits || p > kMaxBits) std::abort();
        } catch (const UsageError&) {
        }
    }
    return 0;
}
