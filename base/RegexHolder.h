// Holder of one compiled regular expression (PCRE2, 8-bit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace Orvane {

// Capture groups of a match, index 0 being the whole match; a group that took
// no part is empty. The views point into the matched subject.
using RegexGroups = std::vector<std::optional<std::string_view>>;

// Outcome of matching a subject.
enum class RegexResult {
    Match,
    NoMatch,
    Error,  // the pattern failed to compile, or the matcher reported an error
};

// One compiled pattern, kept for the holder's lifetime. Meant to live in a
// function-local static so the pattern is compiled once, on first use:
//     static const Orvane::RegexHolder holder("(.*/)?(.*)?");
// Compiled with no option flags and the default tables; a pattern that fails
// to compile stays null and every match with it reports Error.
class RegexHolder {
public:
    // Compiles `pattern` now.
    explicit RegexHolder(std::string_view pattern);
    RegexHolder(const RegexHolder&) = delete;
    RegexHolder& operator=(const RegexHolder&) = delete;
    virtual ~RegexHolder();

    // The compiled pattern, null when compilation failed.
    const pcre2_real_code_8* getPattern() const { return mPattern; }
    // True once a compilation has been stored (even a failed one).
    bool isCompiled() const { return mCompiled; }

    // Matches `subject` byte-wise from offset 0 (not anchored unless the pattern
    // is) and fills `groups` on a match; `groups` is cleared otherwise.
    RegexResult match(std::string_view subject, RegexGroups& groups) const;
    // True when the pattern matches somewhere in `subject`.
    bool matches(std::string_view subject) const;

    // Number of patterns compiled by every holder of the process so far; lets
    // tests check that each expression is compiled only once.
    static std::uint64_t compileCount();

private:
    pcre2_real_code_8* mPattern = nullptr;
    bool mCompiled = false;
};

}  // namespace Orvane
