#include "exporter/ExportOptions.h"

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/URI.h"
#include "base/Utils.h"
#include "exporter/ExportHelpers.h"
#include "host/sdk/Interface.h"
#include "hostlink/HostText.h"
#include "hostlink/Module.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Tavrin {

const char* const ExportOptions::INI_FILE_NAME = "Vellanor.ini";

namespace {

// The host's plug-in configuration directory (GetDir).
constexpr int APP_PLUGCFG_DIR = 9;
const char* const SECTION_LINE = "[Vellanor]\r\n";

const char* const KEY_NORMALS = "normals";
const char* const KEY_TRIANGULATE = "triangulate";
const char* const KEY_XREFS = "xrefs";
const char* const KEY_TANGENTS = "tangents";
const char* const KEY_ANIMATIONS = "animations";
const char* const KEY_SAMPLE_ANIM = "sampleAnim";
const char* const KEY_CREATE_CLIP = "createClip";
const char* const KEY_BAKE_MATRICES = "bakeMatrices";
const char* const KEY_RELATIVE_PATHS = "relativePaths";
const char* const KEY_CHECK_ANIMATED = "checkIfAnimationIsAnimated";
const char* const KEY_ANIM_START = "animStart";
const char* const KEY_ANIM_END = "animEnd";
const char* const KEY_COPY_IMAGES = "copyImages";
const char* const KEY_USER_PROPERTIES = "exportUserdefinedProperties";

bool isLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Leading decimal integer with strtol semantics, saturated to 32 bits as on
// the platform whose long has 32 bits.
int leadingInteger(const char* text)
{
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Whether `text` (leading blanks skipped) is a whole number, within 32 bits
// when `inRange`, and nothing else but the blanks and carriage return that
// end a line.
bool isWholeNumber(const std::string& text, bool inRange)
{
    std::size_t end = text.size();
    while (end > 0 && isLineBlank(text[end - 1]))
        --end;
    std::size_t at = (end > 0 && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (at == end)
        return false;
    for (std::size_t i = at; i < end; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    if (!inRange)
        return true;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
}

// A value as a message shows it: without the line's end, control characters
// as \xNN, a long one cut (at a character's start) and ended with "...".
std::string shownValue(const std::string& text)
{
    constexpr std::size_t SHOWN = 64;
    std::size_t end = text.size();
    while (end > 0 && isLineBlank(text[end - 1]))
        --end;
    bool cut = end > SHOWN;
    if (cut) {
        end = SHOWN;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    }
    std::string shown;
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += char(c);
        }
    }
    return cut ? shown + "..." : shown;
}

using FilePtr = Orvane::Files::File;

FilePtr openNative(const std::string& nativePath, bool write)
{
    if (nativePath.empty())
        return nullptr;
    return write ? Orvane::Files::openForWriting(nativePath) : Orvane::Files::openForReading(nativePath);
}

bool isOtherThanAFile(const std::string& nativePath)
{
    return !nativePath.empty() && Orvane::Utils::fileKind(nativePath) == Orvane::Utils::FileKind::OTHER;
}

}  // namespace

ExportOptions::ExportOptions(Interface* maxInterface) : mMaxInterface(maxInterface) {}

ExportOptions::~ExportOptions() = default;

void ExportOptions::copy(const ExportOptions& other)
{
    *this = other;
}

std::string ExportOptions::iniPath() const
{
    if (!mMaxInterface)
        return {};
    return pluginConfigFilePath(mMaxInterface->GetDir(APP_PLUGCFG_DIR), INI_FILE_NAME);
}

std::string ExportOptions::formerIniPath() const
{
    if (!mMaxInterface)
        return {};
    Orvane::URI folder(Orvane::URI::nativePathToUri(nativeFileName(mMaxInterface->GetDir(APP_PLUGCFG_DIR))));
    // Resolved as it stood: without a trailing separator the name replaced
    // the folder's last segment.
    Orvane::URI file(folder, INI_FILE_NAME);
    return file.toNativePath();
}

std::string ExportOptions::correctAnimationRange(int sceneStart, int sceneEnd)
{
    const int ticksPerFrame = GetTicksPerFrame() > 0 ? GetTicksPerFrame() : 1;
    auto frames = [ticksPerFrame](int from, int to) {
        char text[96];
        std::snprintf(text, sizeof text, "frames %g to %g", double(from) / ticksPerFrame, double(to) / ticksPerFrame);
        return std::string(text);
    };
    std::string said;
    if (mAnimationStart > mAnimationEnd) {
        said = "its start lay after its end (" + frames(mAnimationStart, mAnimationEnd) + "), so they were swapped";
        std::swap(mAnimationStart, mAnimationEnd);
    }
    if (sceneStart > sceneEnd)
        return said.empty() ? said : "The animation range was corrected: " + said + ".";
    // A range that misses the scene's altogether would leave a single frame: the scene's is taken.
    const bool misses = mAnimationEnd < sceneStart || mAnimationStart > sceneEnd;
    const int start = misses ? sceneStart : std::clamp(mAnimationStart, sceneStart, sceneEnd);
    const int end = misses ? sceneEnd : std::clamp(mAnimationEnd, sceneStart, sceneEnd);
    const bool quietEnd = mAnimationEnd == INT_MAX && mAnimationStart == start;
    if ((start != mAnimationStart || end != mAnimationEnd) && !quietEnd)
        said += std::string(said.empty() ? "" : "; ") + frames(mAnimationStart, mAnimationEnd) +
                " reach outside the scene's range (" + frames(sceneStart, sceneEnd) + "), so it was limited to " +
                frames(start, end);
    mAnimationStart = start;
    mAnimationEnd = end;
    return said.empty() ? said : "The animation range was corrected: " + said + ".";
}

std::vector<std::string> ExportOptions::readIni(const std::string& contents)
{
    std::vector<std::string> unreadable;
    // The file is read as one NUL-terminated text.
    std::string text(contents.c_str());
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        std::size_t keyStart = 0;
        while (keyStart < line.size() && isLineBlank(line[keyStart]))
            ++keyStart;
        if (keyStart == line.size())
            continue;
        std::size_t equals = line.find('=', keyStart);
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(keyStart, equals - keyStart);
        std::size_t valueStart = equals + 1;
        while (valueStart < line.size() && isLineBlank(line[valueStart]))
            ++valueStart;
        if (valueStart == line.size())
            continue;
        const std::string valueText = line.substr(valueStart);
        int value = leadingInteger(valueText.c_str());
        bool flag = value != 0;
        // The value stays as read; the user learns what it was read as. Any
        // whole number is a flag's on or off; a time saturates.
        auto named = [&](bool isFlag) {
            if (isWholeNumber(valueText, !isFlag))
                return;
            std::string text = "The option " + key + " \"" + shownValue(valueText) + "\" in " + INI_FILE_NAME +
                               " is not a whole number";
            text += isFlag ? ": it is read as " + std::to_string(value) + ", which turns the option " +
                                 (flag ? "on." : "off.")
                           : " of ticks from -2147483648 to 2147483647: it is read as " + std::to_string(value) + ".";
            unreadable.push_back(std::move(text));
        };

        bool* flagOption = nullptr;
        if (key == KEY_NORMALS)
            flagOption = &mNormals;
        else if (key == KEY_TRIANGULATE)
            flagOption = &mTriangulate;
        else if (key == KEY_XREFS)
            flagOption = &mIncludeXRefs;
        else if (key == KEY_TANGENTS)
            flagOption = &mTangents;
        else if (key == KEY_ANIMATIONS)
            flagOption = &mAnimations;
        else if (key == KEY_SAMPLE_ANIM)
            flagOption = &mSampleAnimation;
        else if (key == KEY_CREATE_CLIP)
            flagOption = &mCreateClip;
        else if (key == KEY_BAKE_MATRICES)
            flagOption = &mBakeMatrices;
        else if (key == KEY_RELATIVE_PATHS)
            flagOption = &mRelativePaths;
        else if (key == KEY_CHECK_ANIMATED)
            flagOption = &mCheckIfAnimationIsAnimated;
        else if (key == KEY_COPY_IMAGES)
            flagOption = &mCopyImages;
        else if (key == KEY_USER_PROPERTIES)
            flagOption = &mUserDefinedProperties;
        if (flagOption) {
            *flagOption = flag;
            named(true);
        } else if (key == KEY_ANIM_START || key == KEY_ANIM_END) {
            (key == KEY_ANIM_START ? mAnimationStart : mAnimationEnd) = value;
            named(false);
        }
    }
    return unreadable;
}

std::string ExportOptions::iniText() const
{
    std::string text = SECTION_LINE;
    auto line = [&text](const char* key, int value) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += "\r\n";
    };
    line(KEY_NORMALS, mNormals);
    line(KEY_TRIANGULATE, mTriangulate);
    line(KEY_XREFS, mIncludeXRefs);
    line(KEY_TANGENTS, mTangents);
    line(KEY_ANIMATIONS, mAnimations);
    line(KEY_SAMPLE_ANIM, mSampleAnimation);
    line(KEY_CREATE_CLIP, mCreateClip);
    line(KEY_BAKE_MATRICES, mBakeMatrices);
    line(KEY_RELATIVE_PATHS, mRelativePaths);
    line(KEY_CHECK_ANIMATED, mCheckIfAnimationIsAnimated);
    line(KEY_ANIM_START, mAnimationStart);
    line(KEY_ANIM_END, mAnimationEnd);
    line(KEY_COPY_IMAGES, mCopyImages);
    line(KEY_USER_PROPERTIES, mUserDefinedProperties);
    return text;
}

void ExportOptions::loadIni()
{
    std::string path = iniPath();
    errno = 0;
    FilePtr file = openNative(path, false);
    // No name at all (no host) is no file either.
    int error = path.empty() ? ENOENT : errno;
    // Options saved beside the folder by earlier versions are not lost.
    if (!file && error == ENOENT && formerIniPath() != path) {
        path = formerIniPath();
        errno = 0;
        file = openNative(path, false);
        error = path.empty() ? ENOENT : errno;
    }
    // A pipe would hold the export until something writes to it, a folder has no size.
    if (!file && isOtherThanAFile(path)) {
        if (mMaxInterface)
            tellUser(mMaxInterface, TRUE, SYSLOG_WARN,
                     u"The options file " + utf8ToWideString(path) +
                         u" is not a regular file: the default options are used.");
        return;
    }
    if (!file) {
        // Only a file that is not there is no news.
        if (error != ENOENT)
            tellUnreadable(path, error);
        return;
    }
    // Read to its end: no size is taken in a long, which has 32 bits on Windows.
    std::string contents;
    char buffer[16 * 1024];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        contents.append(buffer, got);
    if (std::ferror(file.get())) {
        tellUnreadable(path, errno);
        return;
    }
    file.reset();
    for (const std::string& text : readIni(contents))
        if (mMaxInterface)
            tellUser(mMaxInterface, TRUE, SYSLOG_WARN, utf8ToWideString(text));
}

void ExportOptions::tellUnreadable(const std::string& path, int error) const
{
    if (!mMaxInterface)
        return;
    // A name Windows' rules refuse is told as refused, not as a cause the file calls gave.
    if (const char* refusal = Orvane::Files::refusalOf(path))
        tellUser(mMaxInterface, TRUE, SYSLOG_WARN,
                 u"The options file " + utf8ToWideString(path) + u" " + utf8ToWideString(refusal) +
                     u": the default options are used.");
    else
        tellUser(mMaxInterface, TRUE, SYSLOG_WARN,
                 u"The options file " + utf8ToWideString(path) + u" could not be read (" +
                     utf8ToWideString(std::strerror(error ? error : EIO)) + u"): the default options are used.");
}

void ExportOptions::saveIni() const
{
    // Only a regular file is written: loadIni has named anything else at its
    // place, once.
    const std::string path = iniPath();
    if (isOtherThanAFile(path))
        return;
    // Written whole beside the file, then put in its place: a save that fails
    // leaves the options saved before.
    std::string part;
    errno = 0;
    FilePtr file;
    if (!path.empty() && !Orvane::Files::acceptsName(path)) {
        errno = EINVAL;
    } else if (!path.empty()) {
        removeLeftPartFiles(path);
        file = newPartFile(path, part);
    }
    int error = errno;
    const bool made = file != nullptr;
    bool saved = made;
    if (saved) {
        const std::string text = iniText();
        saved = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
        error = errno;
        // What the buffer held reaches the file only as it closes.
        if (std::fclose(file.release()) != 0 && saved) {
            saved = false;
            error = errno;
        }
    }
    if (saved) {
        saved = Orvane::Files::moveFile(part, path, true);
        error = errno;
    }
    if (made && !saved)
        Orvane::Files::removeFile(part);
    const char* refusal = Orvane::Files::refusalOf(path);
    if (!saved && mMaxInterface)
        tellUser(mMaxInterface, TRUE, SYSLOG_WARN,
                 u"The options could not be saved to " + utf8ToWideString(path.empty() ? INI_FILE_NAME : path) +
                     (refusal ? u", which " + utf8ToWideString(refusal)
                              : u" (" + utf8ToWideString(std::strerror(error ? error : EIO)) + u")") +
                     u": the next export starts from the options saved before.");
}

}  // namespace Tavrin
