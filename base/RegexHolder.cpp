#include "base/RegexHolder.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <atomic>
#include <memory>

namespace Orvane {
namespace {

std::atomic<std::uint64_t> compilations{0};

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

RegexHolder::RegexHolder(std::string_view pattern)
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // The error text and offset are of no use to callers: a failed pattern just never matches.
    const char* text = pattern.data() ? pattern.data() : "";
    mPattern = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text), pattern.size(), 0, &errorCode,
                             &errorOffset, nullptr);
    mCompiled = true;
    compilations.fetch_add(1, std::memory_order_relaxed);
}

RegexHolder::~RegexHolder()
{
    if (mCompiled)
        pcre2_code_free(mPattern);
}

RegexResult RegexHolder::match(std::string_view subject, RegexGroups& groups) const
{
    groups.clear();
    if (!mPattern)
        return RegexResult::Error;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(mPattern, nullptr));
    if (!data)
        return RegexResult::Error;
    const char* text = subject.data() ? subject.data() : "";
    const int rc = pcre2_match(mPattern, reinterpret_cast<PCRE2_SPTR>(text), subject.size(), 0, 0,
                               data.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH)
        return RegexResult::NoMatch;
    if (rc <= 0)
        return RegexResult::Error;

    std::uint32_t captureCount = 0;
    pcre2_pattern_info(mPattern, PCRE2_INFO_CAPTURECOUNT, &captureCount);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    groups.resize(captureCount + 1);
    // Groups from rc on took no part in the match.
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rc) && i <= captureCount; ++i) {
        const PCRE2_SIZE begin = ovector[2 * i];
        const PCRE2_SIZE end = ovector[2 * i + 1];
        if (begin != PCRE2_UNSET && end != PCRE2_UNSET && begin <= end)
            groups[i] = subject.substr(begin, end - begin);
    }
    return RegexResult::Match;
}

bool RegexHolder::matches(std::string_view subject) const
{
    RegexGroups groups;
    return match(subject, groups) == RegexResult::Match;
}

std::uint64_t RegexHolder::compileCount()
{
    return compilations.load(std::memory_order_relaxed);
}

}  // namespace Orvane
