// Static calls from the game into the Java activity that hosts it. On the desktop there is no
// Java side: every call is recorded so that tests can read what the game asked of the activity.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pf {

using JavaArgument = std::variant<int, bool, std::string, std::int64_t>;

struct JavaCall {
    std::string className;
    std::string methodName;
    std::string signature;  // JNI form, e.g. "(Ljava/lang/String;)V"
    std::vector<JavaArgument> arguments;

    bool operator==(const JavaCall&) const = default;
};

class JavaBridge {
public:
    // Calls a static method that returns nothing; false when the method could not be reached,
    // in which case nothing was called (and nothing is recorded).
    static bool callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature, std::vector<JavaArgument> arguments);

    // Tests: the calls made so far, oldest first.
    static const std::vector<JavaCall>& calls();
    static void clearCalls();
    // Tests: the next `count` calls fail as an unreachable method would.
    static void failNextCalls(int count);
    // Tests: no calls recorded and no failures pending.
    static void reset();
};

}  // namespace pf
