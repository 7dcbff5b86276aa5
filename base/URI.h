// URI references: parsing, resolution, normalisation, relative forms and
// conversion to and from native Windows paths.
#pragma once

#include <cstddef>
#include <string>

namespace Orvane {

// A URI reference held as its assembled text, the text it was set from and its
// five components (empty and absent are the same). All text is 8-bit.
// A plain value type.
class URI {
public:
    // Selector of the native-path conversions; WINDOWS applies the Windows
    // rules (drive letters, backslashes, UNC), any other value skips them.
    enum SystemType : int { WINDOWS = 1 };

    // "file".
    static const std::string SCHEME_FILE;
    // All texts empty, not valid.
    static const URI INVALID;

    // Empty and not valid.
    constexpr URI() = default;
    // Parses `uriReference` without base.
    explicit URI(const std::string& uriReference);
    // A null text gives the empty URI.
    explicit URI(const char* uriReference);
    // Exactly `length` bytes; a null text or a length of 0 gives the empty URI.
    URI(const char* uriReference, std::size_t length);
    // Parses the text assembled from `path` and `fragment`; a path whose text
    // before its first ":" holds no "/", "?" or "#" is read as a scheme.
    URI(const std::string& path, const std::string& fragment);
    // Parses `uriReference` and resolves it against `baseUri`.
    URI(const URI& baseUri, const std::string& uriReference);
    // Empty texts are made, not copied, without a call: many URIs are copies of an empty
    // one (a record of attributes starts as a copy of its default record).
    URI(const URI& other)
        : mUriString(copyOf(other.mUriString)), mInputString(copyOf(other.mInputString)),
          mScheme(copyOf(other.mScheme)), mAuthority(copyOf(other.mAuthority)), mPath(copyOf(other.mPath)),
          mQuery(copyOf(other.mQuery)), mFragment(copyOf(other.mFragment)), mIsValid(other.mIsValid) {}
    URI(URI&&) = default;
    URI& operator=(const URI&) = default;
    URI& operator=(URI&&) = default;

    // Parses `uriReference`, resolves it against `baseUri` (when given) and
    // normalises the path as RFC 3986 section 5.2 describes (with this system's rules).
    void set(const std::string& uriReference, const URI* baseUri = nullptr);
    // The same on a NUL-terminated text (null counts as "").
    void set(const char* uriReference);
    // The same on exactly `length` bytes.
    void set(const char* uriReference, std::size_t length);
    // Sets the assembled text of the five parts; they are parsed and normalised again.
    void set(const std::string& scheme, const std::string& authority, const std::string& path,
             const std::string& query, const std::string& fragment);
    // Replaces the scheme, keeping the other components.
    void setScheme(const std::string& scheme);
    // Replaces the path by directory + "/" (when missing) + base name + extension, joined as given.
    void setPath(const std::string& directory, const std::string& baseName, const std::string& extension);
    // Replaces the file name of the path, keeping its directory.
    void setPathFile(const std::string& fileName);
    // Clears the seven texts; the valid flag keeps its value.
    void reset();

    // The assembled reference.
    const std::string& getURIString() const { return mUriString; }
    // The text the URI was last set from.
    const std::string& getInputURIString() const { return mInputString; }
    // Scheme without ":".
    const std::string& getScheme() const { return mScheme; }
    // Authority without "//".
    const std::string& getAuthority() const { return mAuthority; }
    // Path, resolved and normalised.
    const std::string& getPath() const { return mPath; }
    // Query without "?".
    const std::string& getQuery() const { return mQuery; }
    // Fragment without "#".
    const std::string& getFragment() const { return mFragment; }
    // True when the path or the fragment is non-empty.
    bool isValid() const { return mIsValid; }

    // Directory of the path, up to and including its last "/".
    std::string getPathDir() const;
    // File name of the path up to its first ".".
    std::string getPathFileBase() const;
    // File name of the path: base name, then "." and the extension when there is one.
    std::string getPathFile() const;

    // Splits a path into directory (up to and including the last "/"), base name
    // (file name up to its first ".") and extension (after that ".").
    static void splitPath(const std::string& path, std::string& dir, std::string& baseName, std::string& extension);
    // Appends "/" to a non-empty path that does not end in one.
    static std::string addTrailingSlash(const std::string& path);
    // Splits a reference with the expression of RFC 3986 appendix B; outputs of
    // components that are absent are left untouched. False on a matcher error.
    static bool parseUriReference(const std::string& uriReference, std::string& scheme, std::string& authority,
                                  std::string& path, std::string& query, std::string& fragment);
    // scheme "://" authority path "?" query "#" fragment, each separator only with its
    // part; an authority without scheme is preceded by "//", and a path that does
    // not start with "/" gets one after an authority.
    static std::string assemble(const std::string& scheme, const std::string& authority, const std::string& path,
                                const std::string& query, const std::string& fragment);
    // Removes "." and ".." segments and repeated slashes, in place.
    static void normalizePath(std::string& path);
    // The same on a NUL-terminated buffer; null is ignored.
    static void normalizePath(char* path);
    // Encodes bytes 0x00-0x20 and 0x80-0xFF as "%XX"; every other byte is kept.
    static std::string percentEncode(const std::string& text);
    // Decodes every "%" followed by two hex digits; everything else is copied.
    static std::string percentDecode(const std::string& text);
    // Turns a native path into URI path text (not a URI): drive paths get a
    // leading "/", backslashes become "/", and the result is percent-encoded,
    // "%", "#" and "?" included so that they stay part of the path. A name in
    // Windows' long form is its plain name's ("\\?\C:\a" is "C:\a",
    // "\\?\UNC\server\share" is "\\server\share"); a long form that stands
    // for no plain name (Files::plainName) gives "", which names no file.
    static std::string nativePathToUri(const std::string& nativePath, SystemType type = WINDOWS);

    // The native path of a file URI (an empty scheme counts as "file"); "" for
    // any other scheme.
    std::string toNativePath(SystemType type = WINDOWS) const;
    // Rewrites this URI relative to `uri` (which names a file). False, and no
    // change, when scheme or authority differ. Throws Orvane::Exception (types 3
    // and 4) on paths that are not valid UTF-8; the URI is then unchanged.
    bool makeRelativeTo(const URI& uri, bool ignoreCase = false);
    // A copy made relative to `uri`; `success` receives makeRelativeTo's result
    // and the copy is unchanged when it is false. Throws as makeRelativeTo does.
    URI getRelativeTo(const URI& uri, bool& success, bool ignoreCase = false) const;

private:
    static std::string copyOf(const std::string& text) { return text.empty() ? std::string() : text; }
    // set on a reference that starts with "#" and has no base.
    void setFragmentOnly(const char* uriReference, std::size_t length);
    // Last step of every set: resolution against the base, assembly, valid flag.
    void resolve(const URI* baseUri);

    std::string mUriString;
    std::string mInputString;
    std::string mScheme;
    std::string mAuthority;
    std::string mPath;
    std::string mQuery;
    std::string mFragment;
    bool mIsValid = false;
};

}  // namespace Orvane
