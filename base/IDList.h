// Uniquifier for the ids written into a document.
#pragma once

#include <map>
#include <set>
#include <string>

namespace Orvane {

// The ids handed out so far, each passed through a conversion function first
// (the exporter installs StringUtils::checkID).
class IDList {
public:
    // Applied to every id before it is recorded.
    using ConversionFunction = std::string (*)(const std::string&);

    // The list starts empty and keeps `conversionFunction` for its lifetime.
    explicit IDList(ConversionFunction conversionFunction);
    virtual ~IDList();

    // Converts and records `id`. A converted id already taken comes back with
    // "_" and the first free counter from 1 appended (and is recorded) when
    // `returnConverted` is true; when false the id itself is returned unchanged
    // and a taken id records nothing.
    std::string addId(const std::string& id, bool returnConverted = true);

private:
    ConversionFunction mConversionFunction;
    std::set<std::string> mIds;
    // Per converted id handed out more than once, the counter to try first: every one
    // below it is taken, as ids are never given back.
    std::map<std::string, unsigned long long> mNextCounters;
};

}  // namespace Orvane
