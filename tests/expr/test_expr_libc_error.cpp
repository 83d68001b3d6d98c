// A program that links the library and also calls the C library's error(3).
// qel.h declares the variable error, so error(3) cannot be declared in this
// file under its own name; the declaration below names the function by its
// link name, exactly what a call of error() in another file of the program
// resolves to. Were the variable's link name "error", the call would land on
// the variable (or the link would fail).
#include "qel.h"

#include <gtest/gtest.h>

extern "C" void libc_error(int status, int errnum, const char* format, ...) __asm__("error");

namespace {

TEST(ExprLibcError, VariableAndFunctionAreDistinct) {
    EXPECT_NE(static_cast<const void*>(&error), reinterpret_cast<const void*>(&libc_error));
    mpz_t r;
    mpz_init(r);
    EXPECT_EQ(iEvalExprMPZ(r, "sqrt(-9)"), 0);
    EXPECT_STREQ(error, "cannot take square root of negative numbers");
    mpz_clear(r);
}

TEST(ExprLibcError, CLibraryErrorStillWorks) {
    // error(3) prints "program: message" and exits with the status given.
    EXPECT_EXIT(libc_error(3, 0, "gap file %s unreadable", "x.txt"), ::testing::ExitedWithCode(3),
                "gap file x\\.txt unreadable");
    // With status 0 it returns; the evaluator's message is untouched.
    error = "kept";
    testing::internal::CaptureStderr();
    libc_error(0, 0, "note %d", 7);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("note 7"), std::string::npos);
    EXPECT_STREQ(error, "kept");
}

} // namespace
