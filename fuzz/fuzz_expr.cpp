// libFuzzer target: any byte string, cut at its first NUL as a C caller's
// text would be, goes through iEvalExprMPZ and iEvalExprMPZMaxDigits. The
// entry points must keep their result conventions: code 0 exactly when the
// prepared text parses (or, for the limited entry, parses and stays inside
// the limit, else code 2), code 1 with iGlobalError set and a result of 0
// otherwise. Results beyond 2^32 bits (12!!, 9371#^435465030) are refused
// by the evaluator's size guard and run; valid texts that are merely slow
// (11!!, 2^4294967295, nextprime of a big number) are left out of the
// unlimited entry by the evaluator's work-budget estimate, so that time and
// memory limits report faults, not big numbers. The limited entry runs on
// every input: its own estimate must keep it fast.
#include "expr_internal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check_codes(int code, bool parses, mpz_srcptr r) {
    if (code == 1 && parses) std::abort();
    if (code != 1 && !parses) std::abort();
    if (code != 0 && (iGlobalError != 1 || mpz_sgn(r) != 0)) std::abort();
    if (code == 0 && iGlobalError == 1 && error == nullptr) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* c_text = text.c_str(); // ends at the first NUL

    bool parses;
    bool cheap;
    {
        const std::string prepared = qel::expr::prepare_text(c_text);
        qel::expr::ExprTree tree;
        expr_node* root = nullptr;
        qel::expr::parse(prepared.c_str(), tree, &root);
        parses = root != nullptr;
        cheap = !parses || qel::expr::within_budget(root, 1 << 20);
    }

    mpz_t r;
    mpz_init_set_ui(r, 7);
    // 20000 digits: values up to 66438 bits
    const int limited = iEvalExprMPZMaxDigits(r, c_text, 20000);
    check_codes(limited, parses, r);
    if (cheap) {
        const int code = iEvalExprMPZ(r, c_text);
        if (code == 2) std::abort();
        check_codes(code, parses, r);
    }
    mpz_clear(r);
    return 0;
}
