/*
 * Checks the URI class from parsing a reference to producing a native file name. A reference is
 * split into scheme, authority, path, query and fragment, resolved against an optional base, and
 * put together again as text. The setters tested here send that text through the parser again, so
 * what assemble writes decides what a later parse finds. Other tests cover relative paths, the
 * mapping between native names and file URIs, and percent coding. Long-form names are also given
 * to Files::acceptsName, which has to agree. The last test uses the RegexHolder counter to show
 * that repeated use compiles nothing new.
 */
#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/RegexHolder.h"
#include "base/URI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orvane::URI;
namespace Files = Orvane::Files;

namespace {

// An empty string stands for both an absent and an empty component; the URI keeps no difference
// between them, as "a?" turning into "a" shows.
struct Parts {
    std::string scheme, authority, path, query, fragment;
};

void expectParts(const URI& uri, const Parts& p, const std::string& what)
{
    EXPECT_EQ(uri.getScheme(), p.scheme) << what;
    EXPECT_EQ(uri.getAuthority(), p.authority) << what;
    EXPECT_EQ(uri.getPath(), p.path) << what;
    EXPECT_EQ(uri.getQuery(), p.query) << what;
    EXPECT_EQ(uri.getFragment(), p.fragment) << what;
    // The full text must equal the parts assembled again, which catches a component that is right
    // in its getter but stale in the text.
    EXPECT_EQ(uri.getURIString(), URI::assemble(p.scheme, p.authority, p.path, p.query, p.fragment)) << what;
}

}  // namespace

TEST(BaseURI, ParsesReferencesIntoComponents)
{
    struct Case {
        std::string reference;
        Parts parts;
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"", {}, "", false},
        {"#", {}, "", false},
        {"#node", {"", "", "", "", "node"}, "#node", true},
        {"#a#b?c", {"", "", "", "", "a#b?c"}, "#a#b?c", true},
        {"C:/x/y.dae", {"C", "", "/x/y.dae", "", ""}, "C:///x/y.dae", true},
        {"mailto:joe", {"mailto", "", "joe", "", ""}, "mailto://joe", true},
        {"res://h/a/./b/../c?q#f", {"res", "h", "/a/c", "q", "f"}, "res://h/a/c?q#f", true},
        {"file:///C:/d/doc.dae", {"file", "", "/C:/d/doc.dae", "", ""}, "file:///C:/d/doc.dae", true},
        {"http://h", {"http", "h", "", "", ""}, "http://h", false},
        {"http://h?q", {"http", "h", "", "q", ""}, "http://h?q", false},
        {"./a/../b", {"", "", "./a/../b", "", ""}, "./a/../b", true},
        {"a?", {"", "", "a", "", ""}, "a", true},
        {"?q", {"", "", "", "q", ""}, "?q", false},
        // A negated class takes a line feed, "." does not.
        {"a\nb#x\ny", {"", "", "a\nb", "", "x"}, "a\nb#x", true},
        {"p%20q#f%41", {"", "", "p%20q", "", "f%41"}, "p%20q#f%41", true},
    };
    for (const auto& c : cases) {
        // The text forms, and a set over a URI that had every part, give the same URI.
        URI reused("res://h/a?q#f");
        reused.set(c.reference.data(), c.reference.size());
        URI again(c.reference);
        // Feeds the URI its own input text, so the old text must be read before it is overwritten.
        again.set(again.getInputURIString().data(), again.getInputURIString().size());
        const URI forms[] = {URI(c.reference), URI(c.reference.data(), c.reference.size()), reused, again};
        for (const URI& uri : forms) {
            expectParts(uri, c.parts, c.reference);
            EXPECT_EQ(uri.getURIString(), c.text) << c.reference;
            EXPECT_EQ(uri.getInputURIString(), c.reference) << c.reference;
            EXPECT_EQ(uri.isValid(), c.valid) << c.reference;
        }
    }
}

TEST(BaseURI, ParseUriReferenceLeavesAbsentComponentsUntouched)
{
    std::string scheme = "S", authority = "A", path = "P", query = "Q", fragment = "F";
    EXPECT_TRUE(URI::parseUriReference("#frag", scheme, authority, path, query, fragment));
    // The path is also left alone: an empty path counts as absent.
    EXPECT_EQ(scheme + authority + path + query, "SAPQ");
    EXPECT_EQ(fragment, "frag");

    EXPECT_TRUE(URI::parseUriReference("x/y", scheme, authority, path, query, fragment));
    EXPECT_EQ(scheme, "S");
    EXPECT_EQ(authority, "A");
    EXPECT_EQ(path, "x/y");
    EXPECT_EQ(query, "Q");
    EXPECT_EQ(fragment, "frag");
}

// RFC 3986 section 5.4 against the base http://a/b/c/d;p?q. Where this system
// differs on purpose the row says so.
TEST(BaseURI, ResolvesTheRfc3986Examples)
{
    const URI base("http://a/b/c/d;p?q");
    struct Case {
        std::string reference;
        std::string expected;
    };
    // What survives of the base shrinks with what the reference brings: "" and "#s" keep path and
    // query, "?y" keeps the path, "g" the directory, "/g" the authority and "//g" the scheme
    // alone. For "../../g" the directory "/b/c/" is joined to give "/b/c/../../g", which becomes
    // "/g"; further ".." steps at the root are dropped.
    const std::vector<Case> cases = {
        // Normal examples.
        {"g:h", "g://h"},  // a scheme is always followed by "://"
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // Abnormal examples.
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http://g"},  // strict reading, and "://" after the scheme
    };
    for (const auto& c : cases) {
        const URI uri(base, c.reference);
        EXPECT_EQ(uri.getURIString(), c.expected) << c.reference;
        // Resolution changes the parts, not the recorded input, which stays the bare reference.
        EXPECT_EQ(uri.getInputURIString(), c.reference);
    }
}

TEST(BaseURI, ResolvesAgainstFileAndAuthorityBases)
{
    const URI doc("file:///C:/d/doc.dae");
    EXPECT_EQ(URI(doc, "#node").getURIString(), "file:///C:/d/doc.dae#node");
    EXPECT_TRUE(URI(doc, "#node").isValid());
    EXPECT_EQ(URI(doc, "../t/a.png").getURIString(), "file:///C:/t/a.png");
    // An authority in the reference replaces the base's path as well; its own path is still
    // normalised.
    EXPECT_EQ(URI(doc, "//srv/x/../y").getURIString(), "file://srv/y");

    const URI server("http://srv");
    // The base has an authority and an empty path, so a "/" has to be put in front; otherwise the
    // name would run into the host as "srva.png".
    const URI onServer(server, "a.png");
    EXPECT_EQ(onServer.getPath(), "/a.png");
    EXPECT_EQ(onServer.getURIString(), "http://srv/a.png");

    const URI withQuery("http://h/p/doc?x=1");
    const URI empty(withQuery, "");
    EXPECT_EQ(empty.getPath(), "/p/doc");
    EXPECT_EQ(empty.getQuery(), "x=1");
    EXPECT_EQ(URI(withQuery, "?y").getQuery(), "y");
    // The fragment never comes from the base.
    EXPECT_EQ(URI(URI("a/b#f"), "c").getURIString(), "a/c");

    // A relative base directory leaves a relative result, normalised.
    EXPECT_EQ(URI(URI("d/e/doc.dae"), "../x").getURIString(), "d/x");
    // Without base a relative reference is not normalised.
    URI noBase;
    noBase.set("./a/../b", nullptr);
    EXPECT_EQ(noBase.getPath(), "./a/../b");
}

TEST(BaseURI, NormalisesPaths)
{
    struct Case {
        std::string path;
        std::string expected;
    };
    // A ".." normally removes the segment before it: "x/../y/./z/.." loses "x", the "." and "z"
    // and ends as "y/". With nothing left to remove, ".." is dropped in a path starting with "/"
    // and kept in a relative one, so "/../a" gives "/a" but "../a" stays. A leading "//" survives
    // while later double slashes shrink to one. "..." is an ordinary name.
    const std::vector<Case> cases = {
        {"a/./b", "a/b"},
        {"a/.", "a/"},
        {"//a//b", "//a/b"},
        {"a/b/..", "a/"},
        {"a/..", ""},
        {"../a", "../a"},
        {"/../a", "/a"},
        {"/..", ""},
        {"/../../a/..", "/"},
        {"a/../../b", "../b"},
        {"a/b/../..", "a/.."},  // the step back never returns to a one-byte first segment
        {"ab/c/../..", ""},
        {"/a/b/../..", "/"},
        {"/a/b/../../c", "/c"},
        {"", ""},
        {"/", "/"},
        {"///", "///"},
        {".", ""},
        {"./", ""},
        {"./a", "a"},
        {"a/.//./b", "a/b"},
        {"a//b/../c", "a/c"},
        {"/C:/d/../t/a.png", "/C:/t/a.png"},
        {"x/../y/./z/..", "y/"},
        {"../../a/b/../c", "../../a/c"},
        {"a/.../b", "a/.../b"},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        URI::normalizePath(path);
        EXPECT_EQ(path, c.expected) << c.path;

        // The char pointer form rewrites its buffer in place and gets no size, so it needs
        // writable memory ending in NUL. There is no spare room here: the result must not be
        // longer than the input.
        std::vector<char> buffer(c.path.begin(), c.path.end());
        buffer.push_back('\0');
        URI::normalizePath(buffer.data());
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.path;
    }
    URI::normalizePath(static_cast<char*>(nullptr));
}

TEST(BaseURI, MakesPathsRelative)
{
    struct Case {
        std::string self;
        std::string other;
        bool ignoreCase;
        std::string expected;
    };
    // The paths are compared up to their last common "/". For "/C:/t/a.png" against
    // "/C:/d/doc.dae" that leaves "t/a.png" and "d/doc.dae"; the one "/" left in the second gives
    // one "../". With no climb needed the result starts with "./", and query and fragment stay
    // attached. When case counts, "/C:/D/a.png" and "/c:/d/doc.dae" share just the first "/",
    // hence two steps up.
    const std::vector<Case> cases = {
        {"file:///C:/t/a.png", "file:///C:/d/doc.dae", false, "../t/a.png"},
        {"file:///C:/d/a.png", "file:///C:/d/doc.dae", false, "./a.png"},
        {"file:///C:/d/sub/a.png", "file:///C:/d/doc.dae", false, "./sub/a.png"},
        {"/C:/D/a.png", "/c:/d/doc.dae", true, "./a.png"},
        {"/C:/D/a.png", "/c:/d/doc.dae", false, "../../C:/D/a.png"},
        {"file:///C:/d/a.png?x#f", "file:///C:/d/doc.dae", false, "./a.png?x#f"},
        {"/a/b/c.png", "/x/y/z/doc.dae", false, "../../../a/b/c.png"},
        {"/d/\xC3\xA9.png", "/d/doc.dae", false, "./\xC3\xA9.png"},
        // Only A to Z fold: É and é stay different.
        {"/d/\xC3\x89/a", "/d/\xC3\xA9/doc", true, "../\xC3\x89/a"},
        // No common "/": the first characters stand in for it.
        {"ab/c", "xy/z", false, "../b/c"},
        // An empty path keeps nothing of its own; only the climb is left.
        {"", "/d/doc.dae", false, "../"},
    };
    for (const auto& c : cases) {
        URI uri(c.self);
        EXPECT_TRUE(uri.makeRelativeTo(URI(c.other), c.ignoreCase)) << c.self;
        EXPECT_EQ(uri.getURIString(), c.expected) << c.self << " against " << c.other;
        EXPECT_TRUE(uri.getScheme().empty());
        EXPECT_TRUE(uri.getAuthority().empty());

        // Starts as the opposite of the expected value, so the call has to write it.
        bool success = false;
        const URI copy = URI(c.self).getRelativeTo(URI(c.other), success, c.ignoreCase);
        EXPECT_TRUE(success);
        EXPECT_EQ(copy.getURIString(), c.expected);
    }
}

TEST(BaseURI, MakeRelativeRefusesOtherSchemesAndAuthorities)
{
    // ignoreCase does not reach the scheme: the "FILE" row is refused although true is passed. A
    // missing scheme does not match "file" either.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file:///C:/a.png", "http:///C:/doc.dae"},
        {"file://srv/a.png", "file://other/doc.dae"},
        {"file:///C:/a.png", "FILE:///C:/doc.dae"},
        {"/C:/a.png", "file:///C:/doc.dae"},
    };
    for (const auto& [self, other] : cases) {
        URI uri(self);
        EXPECT_FALSE(uri.makeRelativeTo(URI(other), true)) << self;
        EXPECT_EQ(uri.getURIString(), URI(self).getURIString());
        EXPECT_EQ(uri.getInputURIString(), self);

        bool success = true;
        const URI copy = URI(self).getRelativeTo(URI(other), success, false);
        EXPECT_FALSE(success);
        // On failure the returned copy is the unchanged URI, so callers must look at success and
        // not at the text.
        EXPECT_EQ(copy.getURIString(), URI(self).getURIString());
    }
}

TEST(BaseURI, MakeRelativeThrowsOnInvalidUtf8AndKeepsTheUri)
{
    // The first path has a lead byte followed by "." instead of a continuation byte, the second an
    // encoded surrogate. The failure carries the same type and message as a failed
    // StringUtils::utf8ToWide.
    for (const std::string bad : {"/d/\xC3.png", "/d/\xED\xA0\x80"}) {
        URI uri("file://" + bad);
        const std::string before = uri.getURIString();
        try {
            uri.makeRelativeTo(URI("file:///d/doc.dae"), false);
            ADD_FAILURE() << "no exception";
        } catch (const Orvane::Exception& e) {
            EXPECT_EQ(e.getType(), 3);
            EXPECT_EQ(e.getMessage(), "Could not convert from UTF8 to wide string.");
        }
        // The exception must leave the URI as it was, so no part may change before the conversion
        // succeeds.
        EXPECT_EQ(uri.getURIString(), before);

        bool success = true;
        EXPECT_THROW(URI("file:///d/doc.dae").getRelativeTo(URI("file://" + bad), success), Orvane::Exception);
    }
}

TEST(BaseURI, ConvertsNativePathsToUriPaths)
{
    struct Case {
        std::string native;
        std::string expected;
    };
    // A drive needs a letter before the colon and gets a leading "/": "c:" becomes "/c:", while
    // "1:\a" and "C" get none. "%" is encoded as "%25", so a file literally called "%41.png"
    // becomes "%2541.png" and is not later decoded to "A.png".
    const std::vector<Case> cases = {
        {"C:\\My Files\\a.png", "/C:/My%20Files/a.png"},
        {"\\\\srv\\share\\a.png", "//srv/share/a.png"},
        {"tex\\a.png", "tex/a.png"},
        {"c:", "/c:"},
        {"1:\\a", "1:/a"},
        {"C", "C"},
        {"D:/mixed\\slashes", "/D:/mixed/slashes"},
        {"C:\\caf\xC3\xA9.png", "/C:/caf%C3%A9.png"},
        // "%", "#" and "?" belong to the file name, not to URI syntax.
        {"C:\\tex\\a#1.png", "/C:/tex/a%231.png"},
        {"C:\\tex\\%41.png", "/C:/tex/%2541.png"},
        {"C:\\what?.png", "/C:/what%3F.png"},
        {"a\x7F" "b", "a\x7F" "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URI::nativePathToUri(c.native, URI::WINDOWS), c.expected) << c.native;

    // Other systems keep drive letters and backslashes.
    EXPECT_EQ(URI::nativePathToUri("C:\\a b#", static_cast<URI::SystemType>(0)), "C:\\a%20b%23");

    const URI unc(URI::nativePathToUri("\\\\srv\\share\\a.png"));
    EXPECT_EQ(unc.getAuthority(), "srv");
    EXPECT_EQ(unc.getPath(), "/share/a.png");
}

TEST(BaseURI, ConvertsFileUrisToNativePaths)
{
    struct Case {
        std::string uri;
        std::string expected;
    };
    // A scheme other than exactly "file" gives an empty string, even "File"; no scheme at all is
    // accepted. An authority becomes the server after "\\". Decoding happens once: "%2541%23"
    // gives "%41#". The "/" before "C:" goes away, but "/C" has no colon and keeps its separator.
    const std::vector<Case> cases = {
        {"file:///C:/My%20Files/a.png", "C:\\My Files\\a.png"},
        {"file://srv/share/a.png", "\\\\srv\\share\\a.png"},
        {"res://h/a", ""},
        {"File:///C:/a", ""},
        {"/C:/a/b.png", "C:\\a\\b.png"},
        {"tex/a.png", "tex\\a.png"},
        {"file:///usr/share/a", "\\usr\\share\\a"},
        {"file://srv", "\\\\srv"},
        // localhost, in any case, is this machine: no server.
        {"file://localhost/C:/a/b.png", "C:\\a\\b.png"},
        {"file://LocalHost/C:/a/b.png", "C:\\a\\b.png"},
        {"file://localhost/usr/a", "\\usr\\a"},
        {"file://localhost2/a", "\\\\localhost2\\a"},
        {"file://localhos/a", "\\\\localhos\\a"},
        {"file:///C:/x/%2541%23", "C:\\x\\%41#"},
        // One of two leading slashes goes, then the one before a drive letter.
        {"file:////C:/a/b.png", "C:\\a\\b.png"},
        {"file:///C", "\\C"},
        {"file:///C:", "C:"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URI(c.uri).toNativePath(URI::WINDOWS), c.expected) << c.uri;

    EXPECT_EQ(URI("file:///C:/a%20b").toNativePath(static_cast<URI::SystemType>(2)), "/C:/a b");
    EXPECT_EQ(URI("res://h/a").toNativePath(static_cast<URI::SystemType>(2)), "");
}

TEST(BaseURI, NativePathsSurviveTheRoundTrip)
{
    const std::vector<std::string> paths = {
        "C:\\My Files\\a.png", "C:\\tex\\a#1.png", "C:\\tex\\%41.png", "C:\\q\\what?.png",
        "D:\\caf\xC3\xA9\\100% done #2.tga", "\\\\srv\\share\\a b.png", "tex\\a#b.png",
    };
    for (const auto& path : paths) {
        URI uri(URI::nativePathToUri(path));
        // A scheme in front of a relative path would turn its first segment into an authority.
        if (uri.getPath().starts_with('/'))
            uri.setScheme(URI::SCHEME_FILE);
        // Without encoding, "a#1.png" would leave "1.png" in the fragment and the path would end
        // at "a".
        EXPECT_TRUE(uri.getFragment().empty()) << path;
        EXPECT_TRUE(uri.getQuery().empty()) << path;
        EXPECT_EQ(uri.toNativePath(), path) << uri.getURIString();
    }
}

// A name in Windows' long form is the plain name it stands for, a drive's or a share's
// (its "?" is no server); any other long form, and one whose plain name would name another
// file, names no file. The file calls refuse those alike.
TEST(BaseURI, LongFormNamesAreTheirPlainNames)
{
    // 3 + 250 + 1 + 40 + 6 = 300 characters, more than the 260 of MAX_PATH, a common reason to use
    // a long form.
    const std::string deep = "C:\\" + std::string(250, 'd') + "\\" + std::string(40, 'e') + "\\a.dae";
    struct Case {
        std::string native;
        std::string expected;  // "" for a long form that names no file
    };
    // What follows the prefix must be a drive with its "\" or UNC with both a server and a share.
    // The last rows rest on how Windows reads plain names: it resolves "." and "..", merges
    // separators, drops dots and spaces at the end of a name and can take "con.dae" for the
    // console device.
    const std::vector<Case> cases = {
        {"\\\\?\\C:\\dir\\a.dae", "/C:/dir/a.dae"},
        {"\\\\?\\c:\\dir\\caf\xC3\xA9 #1.dae", "/c:/dir/caf%C3%A9%20%231.dae"},
        {"\\\\?\\C:\\dir\\", "/C:/dir/"},
        {"\\\\?\\C:\\", "/C:/"},
        {"\\\\?\\UNC\\server\\share\\dir\\a.dae", "//server/share/dir/a.dae"},
        {"\\\\?\\unc\\server\\share\\a.dae", "//server/share/a.dae"},
        {"\\\\?\\UNC\\server\\share", "//server/share"},
        {"\\\\?\\UNC\\server\\share\\", "//server/share/"},
        {"\\\\?\\" + deep, URI::nativePathToUri(deep)},
        // Nothing else is a plain name's long form.
        {"\\\\?\\dir\\a.dae", ""},
        {"\\\\?\\\\dir\\a.dae", ""},
        {"\\\\?\\C:", ""},
        {"\\\\?\\C:dir\\a.dae", ""},
        {"\\\\?\\C:/dir/a.dae", ""},
        {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\a.dae", ""},
        {"\\\\?\\Volume{a2b3c4d5-0000-0000-0000-000000000000}\\a.dae", ""},
        {"\\\\?\\UNC\\server", ""},
        {"\\\\?\\UNC\\server\\", ""},
        {"\\\\?\\UNC\\\\share\\a.dae", ""},
        {"\\\\?\\UNCdir\\a.dae", ""},
        {"\\\\?\\", ""},
        // The long form takes these as they are; the plain name would read another file.
        {"\\\\?\\C:\\dir/a.dae", ""},
        {"\\\\?\\C:\\dir\\..\\a.dae", ""},
        {"\\\\?\\C:\\dir\\.\\a.dae", ""},
        {"\\\\?\\C:\\dir\\\\a.dae", ""},
        {"\\\\?\\C:\\dir\\a.dae.", ""},
        {"\\\\?\\C:\\dir \\a.dae", ""},
        {"\\\\?\\C:\\dir\\con.dae", ""},
        {"\\\\?\\UNC\\server\\share\\a.dae ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URI::nativePathToUri(c.native), c.expected) << c.native;
        // The two functions must give one verdict: an empty URI path for exactly those names in
        // the table that the file calls refuse.
        EXPECT_EQ(Files::acceptsName(c.native), !c.expected.empty()) << c.native;
    }

    // A long-form name and its plain name are one file's URI, a share's with its server.
    const URI share(URI::nativePathToUri("\\\\?\\UNC\\srv\\share\\a.png"));
    EXPECT_EQ(share.getAuthority(), "srv");
    EXPECT_EQ(share.toNativePath(), "\\\\srv\\share\\a.png");
    EXPECT_EQ(URI(URI::nativePathToUri("\\\\?\\C:\\a\\b.png")).toNativePath(), "C:\\a\\b.png");
    // A device's name is no long form: it stays the name the file calls refuse.
    EXPECT_FALSE(Files::acceptsName("\\\\.\\C:\\a.dae"));
    EXPECT_FALSE(Files::acceptsName("\\\\.\\COM1"));
    // Device and namespace prefixes are refused with either separator, and so are "\\." and "\\?"
    // with nothing after them.
    for (const char* device : {"\\\\.\\PhysicalDrive0", "\\\\.\\pipe\\scene.dae", "//./PhysicalDrive0",
                               "\\\\.", "\\\\?", "\\??\\C:\\a.dae"})
        EXPECT_FALSE(Files::acceptsName(device)) << device;
    // The long form with "/" is read with both separators, as Windows reads it.
    for (const char* slashed : {"//?/C:/a.dae", "\\\\?/C:\\a.dae"}) {
        EXPECT_TRUE(Files::acceptsName(slashed)) << slashed;
        EXPECT_EQ(URI::nativePathToUri(slashed), "/C:/a.dae") << slashed;
    }
    // A server of that name is a share's, not the namespace.
    EXPECT_TRUE(Files::acceptsName("\\\\.srv\\share\\a.dae"));
}

TEST(BaseURI, PercentCodesBytes)
{
    EXPECT_EQ(URI::percentDecode("100%"), "100%");
    EXPECT_EQ(URI::percentDecode("%zz"), "%zz");
    EXPECT_EQ(URI::percentDecode("%41%4a"), "AJ");
    EXPECT_EQ(URI::percentDecode("%4"), "%4");
    // A "%" without two hex digits after it is plain text. Here the first "%" is followed by "%4",
    // so it stays, and the second one decodes to "A".
    EXPECT_EQ(URI::percentDecode("%%41"), "%A");
    EXPECT_EQ(URI::percentDecode("%2541"), "%41");  // decoded once only
    EXPECT_EQ(URI::percentDecode("%00x"), std::string("\0x", 2));
    EXPECT_EQ(URI::percentDecode("%C3%a9"), "\xC3\xA9");

    // percentEncode leaves URI syntax alone, "%" included, so it is not enough for a file name;
    // nativePathToUri encodes "%", "#" and "?" as well.
    EXPECT_EQ(URI::percentEncode("a%b#c"), "a%b#c");
    EXPECT_EQ(URI::percentEncode("a b"), "a%20b");
    EXPECT_EQ(URI::percentEncode("?\x7F"), "?\x7F");
    EXPECT_EQ(URI::percentEncode(std::string("\0\x1F\x80\xFF", 4)), "%00%1F%80%FF");
    EXPECT_EQ(URI::percentEncode(""), "");

    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // "%" stays unencoded, but in this string "&" follows it, which is no hex digit, so decoding
    // leaves it and the count is still 256.
    EXPECT_EQ(URI::percentDecode(URI::percentEncode(all)).size(), 256u);
}

TEST(BaseURI, SplitsPathsIntoParts)
{
    struct Case {
        std::string path;
        std::string dir, fileBase, file, extension;
    };
    // The base name ends at the first dot of the last segment and the extension is the rest, so
    // "archive.tar.gz" splits into "archive" and "tar.gz". A dot in a directory is ignored, and
    // ".hidden" has an empty base.
    const std::vector<Case> cases = {
        {"/d/archive.tar.gz", "/d/", "archive", "archive.tar.gz", "tar.gz"},
        {"/d/name.", "/d/", "name", "name", ""},
        {"/d/", "/d/", "", "", ""},
        {"file.png", "", "file", "file.png", "png"},
        {"", "", "", "", ""},
        {"/a.b/c", "/a.b/", "c", "c", ""},
        {"/d/.hidden", "/d/", "", ".hidden", "hidden"},
    };
    for (const auto& c : cases) {
        // The markers must be overwritten even where the result is empty.
        std::string dir = "x", base = "x", extension = "x";
        URI::splitPath(c.path, dir, base, extension);
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(base, c.fileBase) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
    const URI uri("file:///d/archive.tar.gz");
    EXPECT_EQ(uri.getPathDir(), "/d/");
    EXPECT_EQ(uri.getPathFileBase(), "archive");
    EXPECT_EQ(uri.getPathFile(), "archive.tar.gz");
    // A dot with no extension after it is lost from the file name.
    EXPECT_EQ(URI("/d/name.").getPathFile(), "name");
    EXPECT_EQ(URI("/d/").getPathFile(), "");
}

TEST(BaseURI, SettersReparseTheWholeReference)
{
    URI uri("/C:/d/doc.dae");
    // The text is rebuilt and parsed again, which is why the input text changes too.
    uri.setScheme(URI::SCHEME_FILE);
    EXPECT_EQ(uri.getURIString(), "file:///C:/d/doc.dae");
    EXPECT_EQ(uri.getInputURIString(), "file:///C:/d/doc.dae");

    // A "/" is added between directory and name when missing, and the extension brings its own
    // dot: "/C:/e/./f" gives "/C:/e/f/img.png" once normalised.
    uri.setPath("/C:/e/./f", "img", ".png");
    EXPECT_EQ(uri.getURIString(), "file:///C:/e/f/img.png");
    uri.setPath("/C:/g/", "x", "");
    EXPECT_EQ(uri.getPath(), "/C:/g/x");
    uri.setPathFile("other.tga");
    EXPECT_EQ(uri.getURIString(), "file:///C:/g/other.tga");

    uri.set("s", "auth", "/p/../q", "k=v", "frag");
    EXPECT_EQ(uri.getURIString(), "s://auth/q?k=v#frag");

    // An empty path gets no slash, as that would turn a relative path into the root.
    EXPECT_EQ(URI::addTrailingSlash(""), "");
    EXPECT_EQ(URI::addTrailingSlash("a"), "a/");
    EXPECT_EQ(URI::addTrailingSlash("a/"), "a/");

    // Setting from the URI's own texts, or against itself, is safe.
    URI self("http://h/a/b");
    self.set(self.getURIString());
    EXPECT_EQ(self.getURIString(), "http://h/a/b");
    // The base is the object being written, so its parts must be read before they are replaced:
    // "/a/b" with "c" gives "/a/c".
    self.set("c", &self);
    EXPECT_EQ(self.getURIString(), "http://h/a/c");
    self.set(self.getPath());
    EXPECT_EQ(self.getURIString(), "/a/c");

    URI cleared("a#b");
    cleared.reset();
    EXPECT_EQ(cleared.getURIString(), "");
    EXPECT_EQ(cleared.getInputURIString(), "");
    EXPECT_EQ(cleared.getFragment(), "");
    EXPECT_TRUE(cleared.isValid());  // reset leaves the flag alone
}

// A reference with an authority but no scheme keeps its "//", so that setting
// it again (as every setter does) keeps the authority.
TEST(BaseURI, AuthorityWithoutSchemeSurvivesASetter)
{
    URI unc(URI::nativePathToUri("\\\\srv\\share\\a.png"));
    EXPECT_EQ(unc.getURIString(), "//srv/share/a.png");
    unc.setPathFile("b.png");
    EXPECT_EQ(unc.getAuthority(), "srv");
    EXPECT_EQ(unc.getPath(), "/share/b.png");
    EXPECT_EQ(unc.toNativePath(), "\\\\srv\\share\\b.png");
    EXPECT_EQ(URI::assemble("", "srv", "/p", "", ""), "//srv/p");
    // With a scheme the "//" is written even for an empty authority; parsed again, this text has
    // "p" as its authority.
    EXPECT_EQ(URI::assemble("s", "", "p", "", ""), "s://p");
}

// A relative path given to a setter of a URI with an authority goes under its
// root instead of being glued onto the authority.
TEST(BaseURI, SettersKeepAPathUnderTheAuthority)
{
    // The slash goes in when there is an authority and a non-empty path that lacks it; without it
    // the text would read back with host "srva.png".
    EXPECT_EQ(URI::assemble("s", "srv", "a.png", "q", "f"), "s://srv/a.png?q#f");
    EXPECT_EQ(URI::assemble("", "srv", "a.png", "", ""), "//srv/a.png");
    EXPECT_EQ(URI::assemble("s", "srv", "", "q", ""), "s://srv?q");
    EXPECT_EQ(URI::assemble("s", "srv", "/a", "", ""), "s://srv/a");

    struct Case {
        std::string uri;
        std::string directory, baseName, extension;
        std::string expected;
    };
    // The given directory replaces the old one: "images" and "x.png" make "images/x.png", which
    // goes under the root of "srv" in place of "/share/old.png". The query survives, and dot
    // segments are normalised.
    const std::vector<Case> cases = {
        {"file://srv", "", "a", ".png", "file://srv/a.png"},
        {"//srv", "", "a", ".png", "//srv/a.png"},
        {"file://srv/share/old.png", "images", "x", ".png", "file://srv/images/x.png"},
        {"http://h?k", "d/./e", "f", "", "http://h/d/e/f?k"},
    };
    for (const auto& c : cases) {
        URI uri(c.uri);
        const std::string authority = uri.getAuthority();
        uri.setPath(c.directory, c.baseName, c.extension);
        EXPECT_EQ(uri.getURIString(), c.expected) << c.uri;
        EXPECT_EQ(uri.getAuthority(), authority) << c.uri;
    }

    // A server alone gives an authority with an empty path, so setPathFile has no directory to
    // keep.
    URI server(URI::nativePathToUri("\\\\srv"));
    server.setPathFile("a.png");
    EXPECT_EQ(server.getAuthority(), "srv");
    EXPECT_EQ(server.getPath(), "/a.png");
    EXPECT_EQ(server.toNativePath(), "\\\\srv\\a.png");

    URI parts;
    // The relative path is put under "srv" and then normalised: "/x/../y.png" gives "/y.png".
    parts.set("file", "srv", "x/../y.png", "", "");
    EXPECT_EQ(parts.getURIString(), "file://srv/y.png");
}

TEST(BaseURI, ConstructorsAndConstants)
{
    EXPECT_EQ(URI::SCHEME_FILE, "file");
    EXPECT_FALSE(URI::INVALID.isValid());
    EXPECT_EQ(URI::INVALID.getURIString(), "");
    EXPECT_EQ(URI::INVALID.getInputURIString(), "");
    EXPECT_EQ(URI::INVALID.getPath(), "");

    EXPECT_FALSE(URI().isValid());
    EXPECT_FALSE(URI(static_cast<const char*>(nullptr)).isValid());
    EXPECT_FALSE(URI(static_cast<const char*>(nullptr), 5).isValid());
    EXPECT_FALSE(URI("abc", 0).isValid());
    // Has no NUL, and the "X" after the given length would show up in the text if the length were
    // ignored.
    const char unterminated[] = {'a', '/', 'b', 'X'};
    EXPECT_EQ(URI(unterminated, 3).getURIString(), "a/b");
    URI viaSet("old#x");
    viaSet.set(unterminated, 3);
    EXPECT_EQ(viaSet.getURIString(), "a/b");
    EXPECT_EQ(viaSet.getInputURIString(), "a/b");
    // Null clears the URI and its valid flag, unlike reset, which keeps the flag.
    viaSet.set(static_cast<const char*>(nullptr));
    EXPECT_EQ(viaSet.getURIString(), "");
    EXPECT_FALSE(viaSet.isValid());
    EXPECT_EQ(URI("x#y").getFragment(), "y");

    // Two strings mean path and fragment; with a URI first, the second argument is a reference to
    // resolve.
    const URI pathAndFragment("/d/doc.dae", "node");
    EXPECT_EQ(pathAndFragment.getURIString(), "/d/doc.dae#node");
    // The assembled text is parsed again: text before a ":" can turn into a scheme.
    const URI driveAndFragment("C:/d/doc.dae", "n");
    EXPECT_EQ(driveAndFragment.getScheme(), "C");
    EXPECT_EQ(driveAndFragment.getURIString(), "C:///d/doc.dae#n");

    URI copy = pathAndFragment;
    EXPECT_EQ(copy.getURIString(), pathAndFragment.getURIString());
    EXPECT_EQ(copy.getInputURIString(), pathAndFragment.getInputURIString());
    EXPECT_TRUE(copy.isValid());
}

// A copy holds every part of its source, whichever parts are empty: a full URI, one with
// only some parts, a fragment alone, the empty one.
TEST(BaseURI, CopiesHoldEveryPart)
{
    URI fragment;
    fragment.set("#n1", 3);
    for (const URI& source : {URI("http://user@host:8080/d/doc.dae?q=1#frag"), URI("file:///d/doc.dae"),
                              URI("doc.dae#x"), URI("?only"), fragment, URI()}) {
        const URI copy(source);
        EXPECT_EQ(copy.getURIString(), source.getURIString());
        EXPECT_EQ(copy.getInputURIString(), source.getInputURIString());
        // The parts are compared beside the texts, since a copy could hold the right text and
        // still lose a component.
        EXPECT_EQ(copy.getScheme(), source.getScheme());
        EXPECT_EQ(copy.getAuthority(), source.getAuthority());
        EXPECT_EQ(copy.getPath(), source.getPath());
        EXPECT_EQ(copy.getQuery(), source.getQuery());
        EXPECT_EQ(copy.getFragment(), source.getFragment());
        EXPECT_EQ(copy.isValid(), source.isValid());
    }
    EXPECT_EQ(URI(fragment).getFragment(), "n1");
    EXPECT_EQ(URI(URI("http://h/p?q#f")).getQuery(), "q");
}

TEST(BaseURI, CompilesEachExpressionOnce)
{
    // The first calls may compile the three expressions (or find them compiled).
    const auto before = Orvane::RegexHolder::compileCount();
    // Resolves against a base, and the next line splits a path, so the expressions the loop needs
    // are compiled before its count is taken.
    URI warm(URI("file:///C:/d/doc.dae"), "../a.png");
    warm.getPathFile();
    const auto afterFirstUse = Orvane::RegexHolder::compileCount();
    // At most three rather than exactly three, because earlier tests may have compiled some
    // already.
    EXPECT_LE(afterFirstUse - before, 3u);

    for (int i = 0; i < 200; ++i) {
        // Each round parses, resolves, sets and splits on new objects; an expression compiled per
        // object would raise the count.
        URI uri(URI("file:///C:/d/doc.dae"), "t/" + std::to_string(i) + ".png");
        uri.setPathFile("x.tga");
        EXPECT_FALSE(uri.getPathFileBase().empty());
        std::string dir, base, extension;
        URI::splitPath(uri.getPath(), dir, base, extension);
    }
    EXPECT_EQ(Orvane::RegexHolder::compileCount(), afterFirstUse);
}
