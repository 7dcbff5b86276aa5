#include "warehouse/WarehouseSettings.h"

#include "warehouse/GoogleWarehouse.h"

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "host/sdk/Interface.h"
#include "hostlink/HostText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrin {
namespace {

// One warning in the host's log, under the utility's title.
void logWarning(const std::u16string& text)
{
    GetCOREInterface()->Log()->LogEntry(SYSLOG_WARN, NO_DIALOG, kWarehouseTitle, u"%s", text.c_str());
}

constexpr const char* kFileName = "VellanorWarehouse.ini";
constexpr const char* kSection = "VellanorWarehouse";

std::string withoutBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Section names and keys as Windows reads them: in any case.
bool sameKey(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The file's text as UTF-8: UTF-16 (either order) by its byte-order mark,
// else UTF-8, with or without its mark, as Windows reads such files.
std::string settingsText(const std::string& bytes)
{
    const bool little = bytes.rfind("\xFF\xFE", 0) == 0;
    if (little || bytes.rfind("\xFE\xFF", 0) == 0) {
        std::u16string wide;
        wide.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            wide += char16_t(little ? first | (second << 8) : (first << 8) | second);
        }
        return utf8WithStrayUnitsShown(wide);
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return bytes.substr(3);
    return bytes;
}

// Calls `take` with each "key=value" line of the [VellanorWarehouse] section,
// key and value without the blanks around them. False when the file holds no
// such section.
bool readSection(const std::string& text, const std::function<void(const std::string& key, const std::string& value)>& take)
{
    bool inSection = false;
    bool found = false;
    // As Windows reads such files: the first of a repeated key counts.
    std::vector<std::string> taken;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = withoutBlanks(line);
        if (!line.empty() && line[0] == '[') {
            inSection = line.back() == ']' && sameKey(withoutBlanks(line.substr(1, line.size() - 2)), kSection);
            found = found || inSection;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos || equals == 0)
            continue;
        std::string key = withoutBlanks(line.substr(0, equals));
        if (std::any_of(taken.begin(), taken.end(), [&key](const std::string& k) { return sameKey(k, key); }))
            continue;
        take(key, withoutBlanks(line.substr(equals + 1)));
        taken.push_back(std::move(key));
    }
    return found;
}

// The file is there but cannot be read: errno tells why.
void warnUnreadableFile(const std::string& settings)
{
    const int error = errno;
    // A name Windows' rules refuse is told as refused, not as a cause the file calls gave.
    if (const char* refusal = Orvane::Files::refusalOf(settings))
        logWarning(u"The settings file " + utf8ToWideString(settings) + u" " + utf8ToWideString(refusal) +
                   u": the default settings are used.");
    else
        logWarning(u"The settings file " + utf8ToWideString(settings) + u" could not be read (" +
                   utf8ToWideString(std::strerror(error ? error : EIO)) + u"): the default settings are used.");
}

// Reads the settings file and hands its section's lines to `take`; a file
// without the section is named in the log.
void readSettings(const std::function<void(const std::string& key, const std::string& value)>& take)
{
    const MCHAR* dir = GetCOREInterface()->GetDir(APP_PLUGCFG_DIR);
    if (!dir || !*dir)
        return;
    std::string settings;
    try {
        settings = pluginConfigFilePath(dir, kFileName);
    } catch (const Orvane::Exception&) {
        // A folder with no lossless name holds no settings file of ours.
        return;
    }
    namespace files = Orvane::Files;
    // A pipe would hold the host until something writes to it: only a regular file is read.
    const files::Kind kind = files::kindOf(settings);
    if (kind != files::Kind::REGULAR && kind != files::Kind::MISSING) {
        logWarning(u"The settings file " + utf8ToWideString(settings) +
                   u" is not a regular file: the default settings are used.");
        return;
    }
    // What seems missing may be there and not be readable (a loop of links,
    // a name Windows refuses): only a file that is not there is no news.
    errno = 0;
    const files::File in = files::openForReading(settings);
    if (!in) {
        if (errno != ENOENT)
            warnUnreadableFile(settings);
        return;
    }
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        bytes.append(buffer, n);
    if (std::ferror(in.get())) {
        warnUnreadableFile(settings);
        return;
    }
    if (!readSection(settingsText(bytes), take))
        logWarning(u"The settings file " + utf8ToWideString(settings) + u" holds no [" + utf8ToWideString(kSection) +
                   u"] section: the default settings are used.");
}

// A whole number from 1 to `max`, else 0.
std::uint64_t positiveNumber(const std::string& text, std::uint64_t max)
{
    if (text.empty() || text.size() > 12)
        return 0;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + std::uint64_t(c - '0');
    }
    return n <= max ? n : 0;
}


void warnUnreadable(const std::string& key, const std::string& value, const std::u16string& wanted,
                    const std::u16string& fallback)
{
    const std::u16string text = u"The setting " + utf8ToWideString(key) + u" \"" + utf8ToWideString(printableEntryName(value)) +
                                u"\" in VellanorWarehouse.ini is not " + wanted + u": the default " + fallback +
                                u" is used.";
    logWarning(text);
}

// `value` as a whole number from 1 to `max` times `unit`, else `fallback`
// and a warning.
template <class T>
void takeNumber(const std::string& key, const std::string& value, std::uint64_t max, std::uint64_t unit, T& field,
                T fallback)
{
    const std::uint64_t n = positiveNumber(value, max);
    field = n ? T(n * unit) : fallback;
    if (!n)
        warnUnreadable(key, value, u"a whole number from 1 to " + utf8ToWideString(std::to_string(max)),
                       utf8ToWideString(std::to_string(fallback / unit)));
}

}  // namespace

std::u16string warehouseStartPage(const std::u16string& host)
{
    return u"http://" + host + u"/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US";
}

WarehouseSettings warehouseSettings()
{
    WarehouseSettings s;
    const WarehouseLimits defaults;
    WarehouseLimits& limits = s.limits;
    constexpr std::uint64_t kMaxMB = std::uint64_t(1) << 30;
    constexpr std::uint64_t kMB = WarehouseLimits::kMB;
    readSettings([&](const std::string& key, const std::string& value) {
        if (sameKey(key, "host")) {
            // A host name and port only: no path, query or credentials.
            if (!value.empty() && value.find_first_of("/?#@\\ \t") == std::string::npos) {
                s.host.assign(value.begin(), value.end());
            } else {
                s.host = kDefaultWarehouseHost;
                warnUnreadable(key, value, u"a host name with an optional port", s.host);
            }
        } else if (sameKey(key, "downloadLimitMB")) {
            // The download's progress counts in 32 bits.
            takeNumber(key, value, 4095, kMB, limits.downloadBytes, defaults.downloadBytes);
        } else if (sameKey(key, "unpackLimitMB")) {
            takeNumber(key, value, kMaxMB, kMB, limits.unpackBytes, defaults.unpackBytes);
        } else if (sameKey(key, "entryLimitMB")) {
            takeNumber(key, value, kMaxMB, kMB, limits.entryBytes, defaults.entryBytes);
        } else if (sameKey(key, "entryCountLimit")) {
            takeNumber(key, value, 0xFFFFFFFFu, 1, limits.entryCount, defaults.entryCount);
        } else if (sameKey(key, "stallSeconds")) {
            takeNumber(key, value, 86400, 1, limits.stallSeconds, defaults.stallSeconds);
        } else if (sameKey(key, "stallBytes")) {
            takeNumber(key, value, 0xFFFFFFFFu, 1, limits.stallBytes, defaults.stallBytes);
        } else if (sameKey(key, "downloadSeconds")) {
            takeNumber(key, value, 86400, 1, limits.downloadSeconds, defaults.downloadSeconds);
        }
    });
    return s;
}

}  // namespace Tavrin
