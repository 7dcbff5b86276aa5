#include "exporter/ExportOptions.h"

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/URI.h"
#include "base/Utils.h"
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

void ExportOptions::readIni(const std::string& contents)
{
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
        int value = leadingInteger(line.c_str() + valueStart);
        bool flag = value != 0;

        if (key == KEY_NORMALS)
            mNormals = flag;
        else if (key == KEY_TRIANGULATE)
            mTriangulate = flag;
        else if (key == KEY_XREFS)
            mIncludeXRefs = flag;
        else if (key == KEY_TANGENTS)
            mTangents = flag;
        else if (key == KEY_ANIMATIONS)
            mAnimations = flag;
        else if (key == KEY_SAMPLE_ANIM)
            mSampleAnimation = flag;
        else if (key == KEY_CREATE_CLIP)
            mCreateClip = flag;
        else if (key == KEY_BAKE_MATRICES)
            mBakeMatrices = flag;
        else if (key == KEY_RELATIVE_PATHS)
            mRelativePaths = flag;
        else if (key == KEY_CHECK_ANIMATED)
            mCheckIfAnimationIsAnimated = flag;
        else if (key == KEY_ANIM_START)
            mAnimationStart = value;
        else if (key == KEY_ANIM_END)
            mAnimationEnd = value;
        else if (key == KEY_COPY_IMAGES)
            mCopyImages = flag;
        else if (key == KEY_USER_PROPERTIES)
            mUserDefinedProperties = flag;
    }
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
    FilePtr file = openNative(path, false);
    // Options saved beside the folder by earlier versions are not lost.
    if (!file && !isOtherThanAFile(path) && formerIniPath() != path) {
        path = formerIniPath();
        file = openNative(path, false);
    }
    // A pipe would hold the export until something writes to it, a folder has no size.
    if (!file && isOtherThanAFile(path)) {
        if (mMaxInterface)
            tellUser(mMaxInterface, TRUE, SYSLOG_WARN,
                     u"The options file " + utf8ToWideString(path) +
                         u" is not a regular file: the default options are used.");
        return;
    }
    if (!file)
        return;
    // Read to its end: no size is taken in a long, which has 32 bits on Windows.
    std::string contents;
    char buffer[16 * 1024];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        contents.append(buffer, got);
    if (std::ferror(file.get()))
        return;
    file.reset();
    readIni(contents);
}

void ExportOptions::saveIni() const
{
    // Only a regular file is written: loadIni has named anything else at its place.
    FilePtr file = openNative(iniPath(), true);
    if (!file)
        return;
    std::string text = iniText();
    std::fwrite(text.data(), 1, text.size(), file.get());
}

}  // namespace Tavrin
