#pragma once
// Sanitizer defaults for the test programs, compiled in so that they hold
// however a test is started. UBSan findings stop the test; leak reports are
// off because the toolkit and the Firebird engine keep allocations until the
// process ends.
// Included by exactly one main per test program.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "detect_leaks=0:halt_on_error=1";
}
extern "C" __attribute__((used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
