#include "exporter/ExportHelpers.h"

#include "base/StringUtils.h"
#include "exporter/ExportSession.h"
#include "hostlink/HostText.h"

namespace Tavrin {

std::string hostPath(const char16_t* text)
{
    try {
        return nativeFileName(text);
    } catch (const Orvane::Exception& e) {
        throw ExportWriteException(e.getType(), e.getMessage());
    }
}

Orvane::URI fileUriOfNativePath(const std::string& utf8Path)
{
    Orvane::URI uri(Orvane::URI::nativePathToUri(utf8Path));
    if (uri.getScheme().empty())
        uri.set(Orvane::URI::SCHEME_FILE, uri.getAuthority(), uri.getPath(), uri.getQuery(), uri.getFragment());
    return uri;
}

Orvane::URI fragment(const std::string& id)
{
    return Orvane::URI("", id);
}

}  // namespace Tavrin
