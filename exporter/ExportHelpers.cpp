#include "exporter/ExportHelpers.h"

#include "base/StringUtils.h"
#include "exporter/ExportSession.h"
#include "plugin/Plugin.h"

namespace Tavrin {

std::string hostName(const char16_t* text)
{
    return text ? hostName(Orvane::WideString(text)) : std::string();
}

std::string hostName(const std::u16string& text)
{
    // Names are the user's data: a stray surrogate must not cost the whole name.
    return utf8WithStrayUnitsShown(text);
}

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

bool isPolygonMeshClass(const Class_ID& id)
{
    return id == EPOLYOBJ_CLASS_ID || id.PartA() == POLYOBJ_CLASS_ID.PartA();
}

bool isTriangleMeshClass(const Class_ID& id)
{
    // The editable mesh shares no id with the triangle object but its first part.
    constexpr ULONG EDITABLE_MESH_PART_A = 0xe44f10b3;
    return id.PartA() == EDITABLE_MESH_PART_A || id.PartA() == TRIOBJ_CLASS_ID.PartA();
}

}  // namespace Tavrin
