#include "plugin/Plugin.h"

#include "base/Constants.h"
#include "base/Exception.h"
#include "base/StringUtils.h"
#include "base/URI.h"

namespace Tavrin {
namespace {

HINSTANCE gModuleInstance = nullptr;

const char* const PRODUCT_WORD = "Vellanor";

}  // namespace

HINSTANCE getModuleInstance()
{
    return gModuleInstance;
}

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

std::u16string utf8ToWideString(const std::string& text)
{
    const std::string untilNul(text.c_str());
    try {
        return Orvane::StringUtils::utf8ToWide(untilNul);
    } catch (const Orvane::Exception&) {
        return toWideString(untilNul);
    }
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

std::string nativeFileName(const char16_t* name)
{
    const Orvane::WideString wide(name ? name : u"");
    try {
        return Orvane::StringUtils::wideToUtf8(wide);
    } catch (const Orvane::Exception& e) {
        throw Orvane::Exception(e.getType(), "The file name \"" + utf8WithStrayUnitsShown(wide) +
                                                 "\" cannot be converted without loss: it holds a lone surrogate.");
    }
}

std::u16string hostFileName(const std::string& nativePath)
{
    const std::string untilNul(nativePath.c_str());
    try {
        return Orvane::StringUtils::utf8ToWide(untilNul);
    } catch (const Orvane::Exception& e) {
        throw Orvane::Exception(e.getType(), "The file name \"" + untilNul +
                                                 "\" cannot be converted without loss: it is not UTF-8 text.");
    }
}

std::string pluginConfigFilePath(const char16_t* folder, const std::string& fileName)
{
    std::string native = nativeFileName(folder);
    // Hosts give the folder without its trailing separator; resolved as it
    // stands, the file name would replace the folder's last segment.
    if (!native.empty() && native.back() != '\\' && native.back() != '/')
        native += '\\';
    Orvane::URI folderUri(Orvane::URI::nativePathToUri(native));
    return Orvane::URI(folderUri, fileName).toNativePath();
}

const std::u16string& moduleDescription()
{
    // Built at load by initializePluginConstants; first use builds it too, so
    // a caller that runs before the load hook still gets the whole text.
    static const std::u16string description = [] {
        std::u16string text = toWideString(PRODUCT_WORD);
        text += u' ';
        text += toWideString(std::string(Orvane::VERSION_TEXT));
        if (!Orvane::REVISION_TEXT.empty()) {
            text += u' ';
            text += toWideString(std::string(Orvane::REVISION_TEXT));
        }
        return text;
    }();
    return description;
}

void initializePluginConstants()
{
    moduleDescription();
}

}  // namespace Tavrin

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        Tavrin::gModuleInstance = instance;
    return TRUE;
}
