#include "hostlink/HostText.h"

#include <vector>

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/URI.h"

namespace Tavrin {

std::u16string toWideString(const std::string& text)
{
    std::u16string wide;
    wide.reserve(text.size());
    // The text ends at its first NUL, as the host's texts do.
    for (char c : text) {
        if (c == '\0')
            break;
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return wide;
}

std::optional<std::u16string> utf8ToWideExactly(const std::string& text)
{
    return Orvane::Files::wideName(text);
}

std::optional<std::string> wideToUtf8Exactly(const std::u16string& text)
{
    return Orvane::Files::utf8Name(text);
}

std::u16string utf8ToWideString(const std::string& text)
{
    // Shown text ends at its first NUL, as the host's texts do.
    const std::string shown(text.c_str());
    if (auto wide = Orvane::StringUtils::tryUtf8ToWide(shown))
        return *std::move(wide);
    return Orvane::StringUtils::ansiToWide(shown);
}

std::string utf8WithStrayUnitsShown(const std::u16string& text)
{
    Orvane::WideString wide(text);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            wide[i] = u'\uFFFD';
    }
    return Orvane::StringUtils::wideToUtf8(wide);
}

std::string hostName(const char16_t* text)
{
    return text ? hostName(Orvane::WideString(text)) : std::string();
}

std::string hostName(const std::u16string& text)
{
    // Names are the user's data: a stray surrogate must not cost the whole name.
    return utf8WithStrayUnitsShown(text);
}

std::string nativeFileName(const char16_t* name)
{
    const Orvane::WideString wide(name ? name : u"");
    if (auto native = wideToUtf8Exactly(wide))
        return *std::move(native);
    throw Orvane::Exception(4, "The file name \"" + utf8WithStrayUnitsShown(wide) +
                                   "\" cannot be converted without loss: it holds a lone surrogate.");
}

std::u16string hostFileName(const std::string& nativePath)
{
    if (auto wide = utf8ToWideExactly(nativePath))
        return *std::move(wide);
    const bool cut = nativePath.find('\0') != std::string::npos;
    throw Orvane::Exception(3, "The file name \"" + std::string(nativePath.c_str()) +
                                   (cut ? "\" cannot be converted without loss: it holds a NUL."
                                        : "\" cannot be converted without loss: it is not UTF-8 text."));
}

std::string pluginConfigFilePath(const char16_t* folder, const std::string& fileName)
{
    std::string native = nativeFileName(folder);
    // Hosts give the folder without its trailing separator; resolved as it
    // stands, the file name would replace the folder's last segment.
    if (!native.empty() && native.back() != '\\' && native.back() != '/')
        native += '\\';
    // A long-form folder that stands for no plain name is no folder of a URI: the
    // file's name keeps it, for the file calls to refuse by name.
    if (!Orvane::Files::plainName(native))
        return native + fileName;
    Orvane::URI folderUri(Orvane::URI::nativePathToUri(native));
    return Orvane::URI(folderUri, fileName).toNativePath();
}

}  // namespace Tavrin
