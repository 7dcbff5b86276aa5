/*
 * Parses URI references into five components, resolves them against an optional base and converts
 * them to and from native paths. Nearly all constructors and setters end in the set overload that
 * takes a base: it clears the texts, splits the input and calls resolve, which merges the base,
 * normalises the path, assembles the text and decides validity. A "#id" given by pointer and
 * length takes a shorter route to the same result. Setters of single components assemble a full
 * text and parse it again, which keeps components and assembled text in step.
 */
#include "base/URI.h"

#include "base/ConstantInit.h"
#include "base/FileSystem.h"
#include "base/RegexHolder.h"
#include "base/StringUtils.h"
#include "base/WindowsNames.h"

#include <cstring>
#include <utility>
#include <vector>

namespace Orvane {

ORVANE_STRING_CONSTINIT const std::string URI::SCHEME_FILE = "file";
ORVANE_STRING_CONSTINIT const URI URI::INVALID{};

namespace {

// Each expression is compiled on the first call that needs it and kept until unload.
const RegexHolder& uriReferenceExpression()
{
    // RFC 3986, appendix B.
    static const RegexHolder holder("^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\\?([^#]*))?(#(.*))?");
    return holder;
}

const RegexHolder& directoryFileExpression()
{
    // The greedy first group runs to the last "/", so "/a/b.c/d" gives "/a/b.c/" and "d". Without
    // a "/" it takes no part and the whole text is the file name.
    static const RegexHolder holder("(.*/)?(.*)?");
    return holder;
}

const RegexHolder& baseExtensionExpression()
{
    // The base name stops at the first ".", not the last: "a.tar.gz" gives "a" and, in group 3,
    // "tar.gz", while ".cfg" gives an empty base name and "cfg".
    static const RegexHolder holder("([^.]*)?(\\.(.*))?");
    return holder;
}

// Stores a group that took part in the match; leaves the output alone otherwise.
void takeGroup(const RegexGroups& groups, std::size_t index, std::string& out)
{
    if (index < groups.size() && groups[index])
        out.assign(groups[index]->data(), groups[index]->size());
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// towlower in the "C" locale: only A to Z change.
char16_t toLowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Percent-encoding of a native path: besides what percentEncode covers, "%",
// "#" and "?" are encoded, or a file named "a#1.png" would turn into a path and
// a fragment and a literal "%41" would decode to "A".
std::string encodeNativePath(const std::string& text)
{
    std::string result;
    result.reserve(text.size() * 3);
    for (char c : text) {
        // A plain char may be signed. As an unsigned value the byte 0xC3 passes the 0x80 test, and
        // its halves 12 and 3 index the digit table to give "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x80 || c == '%' || c == '#' || c == '?') {
            result += '%';
            result += kHexDigits[byte >> 4];
            result += kHexDigits[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

char* skipSlashes(char* p)
{
    while (*p == '/')
        ++p;
    return p;
}

char* segmentEnd(char* p)
{
    while (*p && *p != '/')
        ++p;
    return p;
}

bool isDotDot(const char* begin, const char* end)
{
    return end - begin == 2 && begin[0] == '.' && begin[1] == '.';
}

// Pass 1: drops "." segments and collapses runs of "/" after a segment.
// Returns false when only slashes are left, which ends the normalisation.
bool removeDotSegments(char* path)
{
    char* const begin = skipSlashes(path);
    if (!*begin)
        return false;
    char* read = begin;
    char* write = begin;
    // The write position never gets ahead of the read position, so the text is compacted within
    // its own buffer; the ranges can overlap, hence memmove. "a/./b//c" becomes "a/b/c".
    while (*read) {
        char* end = segmentEnd(read);
        if (end - read == 1 && *read == '.') {
            read = end;
            while (*read == '/')
                ++read;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(end - read);
        std::memmove(write, read, length);
        write += length;
        read = end;
        if (*read == '/') {
            *write++ = '/';
            while (*read == '/')
                ++read;
        }
    }
    *write = '\0';
    return true;
}

// Pass 2: removes each "segment/.." pair.
void removeDoubleDotSegments(char* path)
{
    char* current = skipSlashes(path);
    if (!*current)
        return;
    // In "/a/b/../../c" the pair "b/.." goes first and leaves "/a/../c"; stepping back to "a" lets
    // the next round remove "a/..", which leaves "/c".
    for (;;) {
        char* currentEnd = segmentEnd(current);
        if (!*currentEnd)
            return;
        char* next = currentEnd + 1;
        char* nextEnd = segmentEnd(next);
        // A ".." that had nothing to remove cannot itself be removed by the ".." after it, so
        // "../../a" keeps both.
        if (isDotDot(current, currentEnd) || !isDotDot(next, nextEnd)) {
            current = next;
            continue;
        }
        // When the pair ends the path, the cut keeps the slash in front of it: "/a/b/.." becomes
        // "/a/".
        if (!*nextEnd) {
            *current = '\0';
            return;
        }
        char* rest = nextEnd + 1;
        std::memmove(current, rest, std::strlen(rest) + 1);
        // Step back to the segment before, unless that means reaching the
        // first byte of the buffer.
        char* back = current;
        while (back > path) {
            --back;
            if (*back != '/')
                break;
        }
        if (back != path) {
            while (back > path && back[-1] != '/')
                --back;
            current = back;
        }
    }
}

// Pass 3: an absolute path cannot climb above its root.
void removeLeadingDoubleDots(char* path)
{
    if (*path != '/')
        return;
    char* p = path;
    // Three characters are skipped per round, which leaves the next "/" in place: "/../../a"
    // becomes "/a". The test of p[3] keeps a name such as "..a" whole, and the checks stop at the
    // terminator before reading past it.
    while (p[0] == '/' && p[1] == '.' && p[2] == '.' && (p[3] == '/' || p[3] == '\0'))
        p += 3;
    if (p != path)
        std::memmove(path, p, std::strlen(p) + 1);
}

}  // namespace

URI::URI(const std::string& uriReference)
{
    set(uriReference);
}

URI::URI(const char* uriReference)
{
    if (uriReference)
        set(std::string(uriReference));
}

URI::URI(const char* uriReference, std::size_t length)
{
    if (uriReference && length > 0)
        set(uriReference, length);
}

URI::URI(const std::string& path, const std::string& fragment)
{
    set(assemble(std::string(), std::string(), path, std::string(), fragment));
}

URI::URI(const URI& baseUri, const std::string& uriReference)
{
    set(uriReference, &baseUri);
}

void URI::set(const std::string& uriReference, const URI* baseUri)
{
    // The reference or the base may be this URI's own texts; keep copies
    // before clearing.
    std::string reference = uriReference;
    URI baseCopy;
    if (baseUri == this) {
        baseCopy = *this;
        baseUri = &baseCopy;
    }
    // The components must be empty before parsing, because parseUriReference does not touch the
    // outputs of absent ones; an old query would otherwise survive.
    reset();
    mInputString = reference;
    if (parseUriReference(reference, mScheme, mAuthority, mPath, mQuery, mFragment))
        resolve(baseUri);
    else
        mIsValid = false;
}

void URI::set(const char* uriReference)
{
    set(std::string(uriReference ? uriReference : ""));
}

void URI::set(const char* uriReference, std::size_t length)
{
    // No base can be passed here, so a leading "#" may take the short route; with a base the same
    // text would have to inherit the base's path.
    if (uriReference && length > 0 && uriReference[0] == '#')
        setFragmentOnly(uriReference, length);
    else
        set(uriReference ? std::string(uriReference, length) : std::string());
}

void URI::setFragmentOnly(const char* uriReference, std::size_t length)
{
    // Most references in a document are "#id": no base, nothing to match or
    // normalise, and the assembled text is the input itself. The input may be
    // one of this URI's own texts, so it is taken first and the rest from it.
    mInputString.assign(uriReference, length);
    mScheme.clear();
    mAuthority.clear();
    mPath.clear();
    mQuery.clear();
    mFragment.assign(mInputString, 1);
    // A lone "#" leaves no fragment, so the text is empty and the URI not valid, just as assemble
    // and resolve would have it.
    if (mFragment.empty())
        mUriString.clear();
    else
        mUriString = mInputString;
    mIsValid = !mFragment.empty();
}

// The parts are joined into a new string before any member is cleared, so setScheme and setPath
// can pass this URI's own members. The joined text also becomes the input string.
void URI::set(const std::string& scheme, const std::string& authority, const std::string& path,
              const std::string& query, const std::string& fragment)
{
    set(assemble(scheme, authority, path, query, fragment));
}

void URI::setScheme(const std::string& scheme)
{
    set(scheme, mAuthority, mPath, mQuery, mFragment);
}

// The extension must bring its own ".": "/d", "f" and ".png" give "/d/f.png". The result is parsed
// again, so a "#" or "?" in a name has to be percent-encoded beforehand to stay in the path.
void URI::setPath(const std::string& directory, const std::string& baseName, const std::string& extension)
{
    const std::string path = addTrailingSlash(directory) + baseName + extension;
    set(mScheme, mAuthority, path, mQuery, mFragment);
}

void URI::setPathFile(const std::string& fileName)
{
    setPath(getPathDir(), fileName, std::string());
}

void URI::reset()
{
    mUriString.clear();
    mInputString.clear();
    mScheme.clear();
    mAuthority.clear();
    mPath.clear();
    mQuery.clear();
    mFragment.clear();
}

// The first component present decides what the base supplies: with a scheme nothing, with an
// authority only the scheme, otherwise both of these and, for an empty or relative path, the path
// or its directory.
void URI::resolve(const URI* baseUri)
{
    if (!mScheme.empty()) {
        normalizePath(mPath);
    } else if (!mAuthority.empty()) {
        normalizePath(mPath);
        if (baseUri)
            mScheme = baseUri->mScheme;
    } else {
        if (mPath.empty()) {
            if (baseUri) {
                mPath = baseUri->mPath;
                if (mQuery.empty())
                    mQuery = baseUri->mQuery;
            }
        } else if (mPath[0] == '/') {
            normalizePath(mPath);
        } else if (baseUri) {
            // With the base path "/doc/main.xml", "../a.png" joins to "/doc/../a.png" and ends as
            // "/a.png". Without a base a relative path is not normalised, so the "./" and "../"
            // written by makeRelativeTo survive.
            if (!baseUri->mAuthority.empty() && baseUri->mPath.empty())
                mPath = "/" + mPath;
            else
                mPath = baseUri->getPathDir() + mPath;
            normalizePath(mPath);
        }
        if (baseUri) {
            mAuthority = baseUri->mAuthority;
            mScheme = baseUri->mScheme;
        }
    }
    mUriString = assemble(mScheme, mAuthority, mPath, mQuery, mFragment);
    mIsValid = !mPath.empty() || !mFragment.empty();
}

std::string URI::getPathDir() const
{
    std::string dir, baseName, extension;
    splitPath(mPath, dir, baseName, extension);
    return dir;
}

std::string URI::getPathFileBase() const
{
    std::string dir, baseName, extension;
    splitPath(mPath, dir, baseName, extension);
    return baseName;
}

std::string URI::getPathFile() const
{
    std::string dir, baseName, extension;
    splitPath(mPath, dir, baseName, extension);
    if (!extension.empty())
        return baseName + "." + extension;
    return baseName;
}

// The directory is taken off first, so that a "." in a directory name cannot be mistaken for the
// start of the extension.
void URI::splitPath(const std::string& path, std::string& dir, std::string& baseName, std::string& extension)
{
    dir.clear();
    baseName.clear();
    extension.clear();
    RegexGroups groups;
    if (directoryFileExpression().match(path, groups) != RegexResult::Match)
        return;
    takeGroup(groups, 1, dir);
    std::string fileName;
    takeGroup(groups, 2, fileName);
    if (baseExtensionExpression().match(fileName, groups) != RegexResult::Match)
        return;
    takeGroup(groups, 1, baseName);
    takeGroup(groups, 3, extension);
}

std::string URI::addTrailingSlash(const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return path;
    return path + "/";
}

bool URI::parseUriReference(const std::string& uriReference, std::string& scheme, std::string& authority,
                            std::string& path, std::string& query, std::string& fragment)
{
    if (!uriReference.empty() && uriReference[0] == '#') {
        fragment = uriReference.substr(1);
        return true;
    }
    RegexGroups groups;
    if (uriReferenceExpression().match(uriReference, groups) != RegexResult::Match)
        return false;
    takeGroup(groups, 2, scheme);
    takeGroup(groups, 4, authority);
    takeGroup(groups, 5, path);
    takeGroup(groups, 7, query);
    takeGroup(groups, 9, fragment);
    return true;
}

std::string URI::assemble(const std::string& scheme, const std::string& authority, const std::string& path,
                          const std::string& query, const std::string& fragment)
{
    std::string result;
    result.reserve(scheme.size() + authority.size() + path.size() + query.size() + fragment.size() + 5);
    if (!scheme.empty()) {
        result += scheme;
        result += "://";
    } else if (!authority.empty()) {
        // Without the "//" the authority would read back as the start of a path.
        result += "//";
    }
    result += authority;
    // Under an authority a path must start at the root; glued on directly it
    // would read back as part of the authority ("//srv" + "a.png").
    if (!authority.empty() && !path.empty() && path.front() != '/')
        result += '/';
    result += path;
    if (!query.empty()) {
        result += '?';
        result += query;
    }
    if (!fragment.empty()) {
        result += '#';
        result += fragment;
    }
    return result;
}

void URI::normalizePath(char* path)
{
    if (!path)
        return;
    // This pass has to run first: the next one takes any segment before ".." as its partner, so in
    // "a/./.." it would remove the "." and leave "a/".
    if (!removeDotSegments(path))
        return;
    removeDoubleDotSegments(path);
    removeLeadingDoubleDots(path);
}

void URI::normalizePath(std::string& path)
{
    // The passes only shorten the text, so its own length plus a terminator is enough room. The
    // result is read back up to the first NUL, which drops whatever follows an embedded one.
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    normalizePath(buffer.data());
    path.assign(buffer.data());
}

std::string URI::percentEncode(const std::string& text)
{
    std::vector<char> buffer(text.size() * 3);
    std::size_t used = 0;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // "%" is kept, so text that is already encoded is not encoded twice: "a b%20" becomes
        // "a%20b%20".
        if (byte <= 0x20 || byte >= 0x80) {
            buffer[used++] = '%';
            buffer[used++] = kHexDigits[byte >> 4];
            buffer[used++] = kHexDigits[byte & 0x0F];
        } else {
            buffer[used++] = c;
        }
    }
    return std::string(buffer.data(), used);
}

std::string URI::percentDecode(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a final "%4" is copied as it stands. Decoded
        // output is not read again: "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string URI::nativePathToUri(const std::string& nativePath, SystemType type)
{
    std::string path = nativePath;
    if (type == WINDOWS) {
        // A long-form name is the plain name it stands for; its "?" is no server.
        std::optional<std::string> plain = Files::plainName(nativePath);
        if (!plain)
            return std::string();
        path = *std::move(plain);
        // Without the leading "/", "C:" would be parsed as a scheme. "C:\a b" ends as "/C:/a%20b".
        if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':')
            path.insert(path.begin(), '/');
        StringUtils::replaceAll(path, "\\", "/");
    }
    return encodeNativePath(path);
}

std::string URI::toNativePath(SystemType type) const
{
    if (!mScheme.empty() && mScheme != SCHEME_FILE)
        return std::string();
    if (type != WINDOWS)
        return percentDecode(mPath);
    std::string prefix;
    // "localhost" is this machine, no server.
    if (!mAuthority.empty() && !WindowsNames::isLocalHost(mAuthority))
        prefix = "\\\\" + mAuthority;
    std::string path = mPath;
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/')
        path.erase(0, 1);
    // Takes back the "/" that nativePathToUri puts before a drive: "/C:/a" becomes "C:/a".
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':')
        path.erase(0, 1);
    StringUtils::replaceAll(path, "/", "\\");
    // Decoding comes after the separators are replaced, so an encoded "%2F" decodes to "/" and is
    // not turned into a backslash.
    return percentDecode(prefix + path);
}

bool URI::makeRelativeTo(const URI& uri, bool ignoreCase)
{
    // These are compared exactly; ignoreCase applies to the paths alone.
    if (mScheme != uri.mScheme || mAuthority != uri.mAuthority)
        return false;

    const WideString thisPath = StringUtils::utf8ToWide(mPath);
    const WideString otherPath = StringUtils::utf8ToWide(uri.mPath);

    // Paths that share no "/" count their first characters as the common slash.
    std::size_t lastCommonSlash = 0;
    // For "/doc/img/a.png" relative to "/doc/xml/b.xml" the last common slash is at index 4. One
    // "/" remains in the other path, so one level is climbed and the result is "../img/a.png".
    for (std::size_t i = 0; i < thisPath.size(); ++i) {
        if (i >= otherPath.size())
            break;
        char16_t a = thisPath[i];
        char16_t b = otherPath[i];
        if (ignoreCase) {
            a = toLowerAscii(a);
            b = toLowerAscii(b);
        }
        if (a != b)
            break;
        if (a == u'/')
            lastCommonSlash = i;
    }

    std::size_t levels = 0;
    for (std::size_t i = lastCommonSlash + 1; i < otherPath.size(); ++i)
        if (otherPath[i] == u'/')
            ++levels;

    WideString relative;
    if (levels == 0) {
        // The "./" also keeps a first segment such as "a:b" from being read as a scheme.
        relative = u"./";
    } else {
        for (std::size_t i = 0; i < levels; ++i)
            relative += u"../";
    }
    // The bound matters for an empty path, where append would throw on a start position past the
    // end. The text comes from this path, so its own letter case is kept.
    if (lastCommonSlash + 1 < thisPath.size())
        relative.append(thisPath, lastCommonSlash + 1, WideString::npos);

    // Converted before set is called, so an exception leaves the URI as it was.
    const std::string relativePath = StringUtils::wideToUtf8(relative);
    set(assemble(std::string(), std::string(), relativePath, mQuery, mFragment));
    return true;
}

URI URI::getRelativeTo(const URI& uri, bool& success, bool ignoreCase) const
{
    URI copy(*this);
    success = copy.makeRelativeTo(uri, ignoreCase);
    return copy;
}

}  // namespace Orvane
