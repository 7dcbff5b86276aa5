#include "base/IDList.h"

namespace Orvane {

IDList::IDList(ConversionFunction conversionFunction) : mConversionFunction(conversionFunction) {}

IDList::~IDList() = default;

std::string IDList::addId(const std::string& id, bool returnConverted)
{
    std::string converted = mConversionFunction ? mConversionFunction(id) : id;
    if (mIds.insert(converted).second)
        return returnConverted ? converted : id;
    if (!returnConverted)
        return id;
    // Candidates are not converted again: the suffix "_<n>" is already a valid name tail.
    unsigned long long& next = mNextCounters.try_emplace(converted, 1).first->second;
    for (;; ++next) {
        std::string candidate = converted + "_" + std::to_string(next);
        if (mIds.insert(candidate).second) {
            ++next;
            return candidate;
        }
    }
}

}  // namespace Orvane
