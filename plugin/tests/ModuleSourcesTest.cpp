// The module's sources keep the rules no compiler checks on this machine: on
// Windows a narrow file name is read in the ANSI code page, so every file
// call goes through the file seam (base/FileSystem.h) and its wide calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const MODULE_FOLDERS[] = {"base",   "framework", "mathml",   "writer",    "parser", "loader",
                                      "hostlink", "exporter", "importer", "warehouse", "plugin"};

// Test code of a module folder reads and writes its own files as it likes.
bool isTestCode(const fs::path& relative)
{
    for (const fs::path& part : relative)
        if (part == "tests" || part == "testing" || part == "fuzz" || part == "data")
            return true;
    return false;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the text before `at` on its line is "#include".
bool isIncludeDirective(const std::string& text, std::size_t at)
{
    const std::size_t newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    static const std::regex include("^\\s*#\\s*include\\s*");
    return std::regex_match(text.substr(start, at - start), include);
}

// The code alone: comments and the contents of string and character literals
// become blanks, lines kept, so a word in a message or a comment is no call.
std::string codeOf(const std::string& text)
{
    std::string code = text;
    enum { CODE, LINE_COMMENT, BLOCK_COMMENT, STRING, CHARACTER, RAW } state = CODE;
    std::string rawEnd;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case CODE:
            if (c == '/' && next == '/') {
                state = LINE_COMMENT;
                code[i] = ' ';
            } else if (c == '/' && next == '*') {
                state = BLOCK_COMMENT;
                code[i] = ' ';
            } else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                                                    text[i - 1] == 'u' || text[i - 1] == '8' || text[i - 1] == 'L')) {
                const std::size_t open = text.find('(', i + 2);
                rawEnd = ")" + text.substr(i + 2, open - i - 2) + "\"";
                state = RAW;
                i = open;
            } else if (c == '"' && isIncludeDirective(text, i)) {
                // An included header's name is code: the rules read it.
                const std::size_t close = text.find_first_of("\"\n", i + 1);
                i = close == std::string::npos ? text.size() : close;
            } else if (c == '"') {
                state = STRING;
            } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) {
                state = CHARACTER;
            }
            break;
        case LINE_COMMENT:
            if (c == '\n')
                state = CODE;
            else
                code[i] = ' ';
            break;
        case BLOCK_COMMENT:
            if (c == '*' && next == '/') {
                code[i] = code[i + 1] = ' ';
                ++i;
                state = CODE;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case STRING:
        case CHARACTER:
            if (c == '\\') {
                code[i] = ' ';
                if (i + 1 < code.size() && next != '\n')
                    code[++i] = ' ';
            } else if ((state == STRING && c == '"') || (state == CHARACTER && c == '\'')) {
                state = CODE;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case RAW:
            if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
                i += rawEnd.size() - 1;
                state = CODE;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        }
    }
    return code;
}

// The code the Windows build compiles: the lines of an `#ifndef _WIN32` (or
// of the #else of an `#ifdef _WIN32`) become blank, lines kept. Any other
// condition counts as taken.
std::string windowsCode(const std::string& code)
{
    enum Taken { YES, NO, UNKNOWN };
    static const std::regex directive("^\\s*#\\s*(ifdef|ifndef|if|elif|else|endif)\\b(.*)$");
    static const std::regex windows("^\\s*(defined\\s*\\(\\s*_WIN32\\s*\\)|defined\\s+_WIN32|_WIN32)\\s*$");
    static const std::regex notWindows("^\\s*!\\s*(defined\\s*\\(\\s*_WIN32\\s*\\)|defined\\s+_WIN32|_WIN32)\\s*$");
    std::vector<std::pair<Taken, bool>> open;  // each open condition, and whether a branch was taken
    std::string out;
    std::size_t start = 0;
    while (start <= code.size()) {
        std::size_t end = code.find('\n', start);
        if (end == std::string::npos)
            end = code.size();
        const std::string line = code.substr(start, end - start);
        std::smatch m;
        bool blank = false;
        if (std::regex_match(line, m, directive)) {
            const std::string kind = m[1].str();
            const std::string condition = m[2].str();
            if (kind == "ifdef" || kind == "ifndef" || kind == "if") {
                Taken taken = UNKNOWN;
                if ((kind == "ifdef" && std::regex_match(condition, windows)) ||
                    (kind == "if" && std::regex_match(condition, windows)))
                    taken = YES;
                else if ((kind == "ifndef" && std::regex_match(condition, windows)) ||
                         (kind == "if" && std::regex_match(condition, notWindows)))
                    taken = NO;
                open.emplace_back(taken, taken == YES);
            } else if (!open.empty() && kind == "elif") {
                open.back().first = open.back().second ? NO : UNKNOWN;
            } else if (!open.empty() && kind == "else") {
                open.back().first = open.back().second ? NO : (open.back().first == NO ? YES : UNKNOWN);
            } else if (!open.empty() && kind == "endif") {
                open.pop_back();
            }
        } else {
            blank = std::any_of(open.begin(), open.end(), [](const auto& c) { return c.first == NO; });
        }
        out += blank ? std::string(line.size(), ' ') : line;
        if (end < code.size())
            out += '\n';
        start = end + 1;
    }
    return out;
}

struct Source {
    std::string name;  // from the repository root
    std::string code;
};

std::vector<Source> moduleSources()
{
    const fs::path root = VELLANOR_SOURCE_DIR;
    std::vector<Source> sources;
    for (const char* folder : MODULE_FOLDERS) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path relative = fs::relative(entry.path(), root);
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || isTestCode(relative) ||
                (extension != ".cpp" && extension != ".h" && extension != ".hpp" && extension != ".inc"))
                continue;
            sources.push_back(Source{relative.generic_string(), codeOf(readAll(entry.path()))});
        }
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
    return sources;
}

// "file:line: what" for every match of each rule.
std::vector<std::string> findings(const std::vector<Source>& sources,
                                  const std::vector<std::pair<std::string, std::regex>>& rules)
{
    std::vector<std::string> found;
    for (const Source& source : sources) {
        for (const auto& [what, pattern] : rules) {
            for (auto it = std::sregex_iterator(source.code.begin(), source.code.end(), pattern);
                 it != std::sregex_iterator(); ++it) {
                // A call that begins a line matches from the line break before it.
                auto at = static_cast<std::size_t>(it->position());
                if (source.code[at] == '\n')
                    ++at;
                const long line = 1 + std::count(source.code.begin(), source.code.begin() + long(at), '\n');
                found.push_back(source.name + ":" + std::to_string(line) + ": " + what);
            }
        }
    }
    return found;
}

std::string listed(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// A call, not a member of something else: "x.remove(" and "remove_if(" are no file calls.
std::regex call(const std::string& name)
{
    return std::regex("(^|[^.\\w>])(::)?(std::)?" + name + "\\s*\\(");
}

// Names too common to be calls unless asked of the C library by name.
std::regex globalCall(const std::string& name)
{
    return std::regex("(^|[^\\w:])(::|std::)" + name + "\\s*\\(");
}

TEST(ModuleSources, NoNarrowFileCallsOutsideTheSeam)
{
    const std::vector<std::pair<std::string, std::regex>> rules = {
        {"narrow open", call("(fopen|fopen_s|freopen|fdopen|open|open64|openat|creat|_open|_sopen|_sopen_s)")},
        {"narrow look", call("(stat|stat64|lstat|_access|_stat|_stat64|realpath)")},
        {"narrow look", globalCall("(access|faccessat|fstatat)")},
        {"narrow change", call("(remove|rename|unlink|unlinkat|mkdir|_mkdir|rmdir|_rmdir|chdir|renameat|renameat2)")},
        {"narrow change", globalCall("(truncate|link|symlink|mkfifo)")},
        {"narrow listing", call("(opendir|scandir|_findfirst|_findnext)")},
        {"std::filesystem", std::regex("std::filesystem|<filesystem>|\\bnamespace\\s+\\w+\\s*=\\s*std::filesystem")},
        {"std::fstream", std::regex("\\b(std::)?(basic_)?[io]?fstream\\b|<fstream>|\\bstd::filebuf\\b")},
        {"archive opened by name", call("(zzip_disk_open|zzip_open|zzip_dir_open|zzip_opendir|zzip_open_ext_io|"
                                         "zzip_dir_open_ext_io|zzip_disk_mmap)")},
        {"document opened by name",
         call("(xmlCreateURLParserCtxt|xmlCreateFileParserCtxt|xmlReadFile|xmlCtxtReadFile|xmlParseFile|"
              "xmlSAXParseFile|xmlSAXUserParseFile|xmlRecoverFile|xmlReaderForFile|xmlNewTextReaderFilename|"
              "xmlParserInputBufferCreateFilename|xmlOutputBufferCreateFilename|xmlSaveFile|xmlSaveFormatFile|"
              "htmlReadFile|htmlParseFile|xmlSchemaNewParserCtxt|xmlRelaxNGNewParserCtxt|gzopen)")},
        {"the stand-in's path mapping", std::regex("\\btoLocalPath\\b|host/win/FileSystemMap\\.h")},
    };
    const std::vector<std::string> found = findings(moduleSources(), rules);
    EXPECT_TRUE(found.empty()) << "file calls outside base/FileSystem.h (use the seam):\n" << listed(found);
}

// The wide calls too have one home, where names are checked and long ones take the long form.
TEST(ModuleSources, WindowsFileCallsOnlyInTheSeam)
{
    std::vector<Source> sources = moduleSources();
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [](const Source& s) { return s.name == "base/FileSystem.cpp"; }),
                  sources.end());
    const std::vector<std::string> found = findings(
        sources, {{"Windows file call",
                   call("(CreateFileW|CreateDirectoryW|RemoveDirectoryW|DeleteFileW|MoveFileW|MoveFileExW|CopyFileW|"
                        "GetFileAttributesW|GetFileAttributesExW|SetFileAttributesW|FindFirstFileW|FindNextFileW|"
                        "_wfopen|_wfopen_s|_wopen|_wsopen_s|_wstat|_wstat64|_wremove|_wrename|_wmkdir|_wrmdir)")}});
    EXPECT_TRUE(found.empty()) << "Windows file calls outside base/FileSystem.cpp (use the seam):\n" << listed(found);
}

// Every ...A call of Windows takes its names in the ANSI code page.
TEST(ModuleSources, NoAnsiWindowsCalls)
{
    // The calls with an A and a W form: every W call the stand-in declares, and
    // the A forms it has; the module can call no other.
    std::set<std::string> names;
    const std::regex wide("\\b([A-Z][A-Za-z0-9]+)[AW]\\s*\\(");
    for (const auto& entry : fs::directory_iterator(fs::path(VELLANOR_SOURCE_DIR) / "host" / "win")) {
        if (entry.path().extension() != ".h")
            continue;
        const std::string code = codeOf(readAll(entry.path()));
        for (auto it = std::sregex_iterator(code.begin(), code.end(), wide); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1].str());
    }
    ASSERT_TRUE(names.count("CreateFile") && names.count("CreateDirectory") && names.count("MessageBox"));
    std::string alternatives;
    for (const std::string& name : names)
        alternatives += (alternatives.empty() ? "" : "|") + name;
    const std::regex ansi("\\b(" + alternatives + ")A\\s*\\(");
    EXPECT_TRUE(std::regex_search(std::string("ok = ::CreateDirectoryA(name, nullptr);"), ansi));
    EXPECT_FALSE(std::regex_search(std::string("id.PartA(); CreateDirectoryW(name, nullptr);"), ansi));
    const std::vector<std::string> found = findings(moduleSources(), {{"ANSI call", ansi}});
    EXPECT_TRUE(found.empty()) << "calls that read names in the ANSI code page (use the W form):\n" << listed(found);
}

// What the Windows build compiles calls Windows itself and its C runtime: no
// stand-in header, no narrow file call of that runtime, and only its 64-bit
// file offsets (off_t is 32 bits there and long too).
const std::vector<std::pair<std::string, std::regex>>& windowsRules()
{
    static const std::vector<std::pair<std::string, std::regex>> rules = {
        {"stand-in header", std::regex("#\\s*include\\s*[\"<]host/win/")},
        {"narrow file offset", std::regex("\\b(off_t|off64_t|_off_t|_off64_t|fseeko|ftello|fseeko64|ftello64)\\b")},
        {"32-bit file offset", call("(fseek|ftell|fgetpos|fsetpos)")},
        {"narrow file call", call("(_fsopen|_unlink|_chdir|_chmod|_findfirst32|_findfirst64|_findfirsti64|_stat32|"
                                  "_stati64|_stat64i32|_access_s|_mktemp|_mktemp_s|tmpnam|tmpfile)")},
        {"ANSI call", std::regex("\\b(LoadLibrary|LoadLibraryEx|GetModuleFileName|GetModuleHandle|URLDownloadToFile|"
                                 "GetTempFileName|GetTempPath|FindFirstFileEx|CopyFile|SetFileAttributes|"
                                 "ShellExecute|SHGetFolderPath|CreateProcess|GetFullPathName|GetLongPathName|"
                                 "GetShortPathName)A\\s*\\(")},
    };
    return rules;
}

TEST(ModuleSources, WindowsBuildCallsWindowsItself)
{
    std::vector<Source> sources = moduleSources();
    for (Source& source : sources)
        source.code = windowsCode(source.code);
    const std::vector<std::string> found = findings(sources, windowsRules());
    EXPECT_TRUE(found.empty()) << "what the Windows build must not compile:\n" << listed(found);
}

// Only what the Windows build compiles counts, and each rule finds its kind.
TEST(ModuleSources, WindowsRulesReadWhatWindowsCompiles)
{
    struct Case {
        const char* code;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"#include \"host/win/WinApi.h\"\n", {"x.cpp:1: stand-in header"}},
        {"#ifdef _WIN32\n#include <windows.h>\n#else\n#include \"host/win/WinApi.h\"\n#endif\n", {}},
        {"#ifndef _WIN32\n#include \"host/win/WinApi.h\"\n#else\nLoadLibraryA(n);\n#endif\n", {"x.cpp:4: ANSI call"}},
        {"#if !defined(_WIN32)\noff_t o = ftello(f);\n#endif\n", {}},
        {"#if defined(_WIN32)\n#if X\n#else\noff_t o;\n#endif\n#endif\n", {"x.cpp:4: narrow file offset"}},
        {"#ifdef _WIN32\na();\n#elif 1\nfseeko(f, 0, 0);\n#endif\n", {}},
        {"x = ftello(f);\nstd::fseek(f, 0, SEEK_END);\n// off_t in a comment\n",
         {"x.cpp:1: narrow file offset", "x.cpp:2: 32-bit file offset"}},
        {"f = _fsopen(n, \"rb\", 0);\nseek.ftell(); _fseeki64(f, 0, 0);\n", {"x.cpp:1: narrow file call"}},
        {"const char* t = \"#include \\\"host/win/WinApi.h\\\"\";\n", {}},
    };
    for (const Case& c : cases) {
        const std::string code = windowsCode(codeOf(c.code));
        EXPECT_EQ(findings({Source{"x.cpp", code}}, windowsRules()), c.found) << c.code;
    }
}

// The rules find what they are for, and no word of a comment or a message.
TEST(ModuleSources, TheRulesFindCallsNotWords)
{
    const std::string code = codeOf("// fopen( in a comment\n"
                                    "const char* t = \"std::remove(x)\"; /* rename( */\n"
                                    "f = std::fopen(name, \"rb\");\n"
                                    "list.remove(x); text.remove_suffix(1); ::stat(p, &s);\n"
                                    "auto r = R\"x(open( )x\"; char q = '\"'; open (p);\n");
    const std::vector<std::string> found =
        findings({Source{"x.cpp", code}}, {{"open", call("(fopen|open)")}, {"change", call("(remove|rename)")},
                                           {"look", call("stat")}});
    EXPECT_EQ(found, (std::vector<std::string>{"x.cpp:3: open", "x.cpp:5: open", "x.cpp:4: look"}));
}

}  // namespace
