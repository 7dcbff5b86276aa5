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
    for (unsigned long long n = 1;; ++n) {
        std::string candidate = converted + "_" + std::to_string(n);
        if (mIds.insert(candidate).second)
            return candidate;
    }
}

}  // namespace Orvane
