// orvane-script-run FILE FUNCTION NUMBER: compiles a script file with the script interpreter,
// calls one of its functions with a number as the host calls a script, and prints
// "OK <function>(<argument>) result=<value> ms=<milliseconds>" (the call alone, not the parse),
// or "FAIL <file>: <reason>" with exit status 1.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/GReporter.h"
#include "script/VsFunction.h"
#include "script/VsOperators.h"
#include "script/VsParseTree.h"
#include "script/VsRunGuard.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE FUNCTION NUMBER\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::printf("FAIL %s: cannot read\n", argv[1]);
        return 1;
    }
    GReporter reporter;
    GReporter::current = &reporter;
    VsParseTree program(nullptr);
    program.setReporter(&reporter);
    if (program.parse(text.c_str(), int(text.size()), argv[1]) != 1) {
        std::printf("FAIL %s: parse error\n", argv[1]);
        return 1;
    }
    program.resolveFunctionCalls();
    VsFunctionDef* function = program.findFunction(argv[2]);
    if (!function) {
        std::printf("FAIL %s: no function %s\n", argv[1], argv[2]);
        return 1;
    }
    VsRunGuard::setTimeLimit(600);
    VsExprList arguments;
    arguments.append(new VsConstant(std::atof(argv[3])));
    VsRef<VsFunctionCall> call(new VsFunctionCall(function, arguments));
    VsContext context {call.get(), nullptr, nullptr, 0};
    VsValue result;
    const auto start = std::chrono::steady_clock::now();
    call->evaluate(result, &context, nullptr);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    GString value;
    result.getString(nullptr, value);
    std::printf("OK %s(%s) result=%s ms=%.1f\n", argv[2], argv[3], value.getString(), ms);
    return 0;
}
