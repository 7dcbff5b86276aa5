// A program a test runs, with its own arguments (no shell between), in a folder, its
// output and its errors into one file: fork and exec here, CreateProcessW on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <cwchar>

#include "base/WindowsApi.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace VellanorTesting {

#ifdef _WIN32
// CreateProcessW, tried again a few times when it fails for another reason than a
// program or folder that is not there: under load Wine now and then fails to start a
// program (ERROR_INTERNAL_ERROR) that starts at the next try.
inline BOOL createProcess(const wchar_t* application, wchar_t* line, DWORD flags, void* environment,
                          const wchar_t* directory, STARTUPINFOW* startup, PROCESS_INFORMATION* info)
{
    for (DWORD pause = 50;; pause *= 2) {
        if (CreateProcessW(application, line, nullptr, nullptr, TRUE, flags, environment, directory, startup, info))
            return TRUE;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ||
            error == ERROR_BAD_EXE_FORMAT || pause > 1600)
            return FALSE;
        Sleep(pause);
        SetLastError(error);
    }
}
#endif

class ChildProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts `program`; `environment` is added to this process's own.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder, const std::filesystem::path& output,
                 const Environment& environment = {})
    {
#ifdef _WIN32
        std::wstring line = quoted(program.wstring());
        for (const std::string& argument : arguments)
            line += L" " + quoted(std::filesystem::u8path(argument).wstring());
        std::wstring block;
        if (!environment.empty()) {
            wchar_t* own = GetEnvironmentStringsW();
            for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1) {
                bool replaced = false;
                for (const auto& [name, value] : environment)
                    replaced = replaced || _wcsnicmp(entry, (std::filesystem::u8path(name).wstring() + L"=").c_str(),
                                                     name.size() + 1) == 0;
                if (!replaced)
                    block.append(entry).push_back(L'\0');
            }
            FreeEnvironmentStringsW(own);
            for (const auto& [name, value] : environment)
                block.append(std::filesystem::u8path(name + "=" + value).wstring()).push_back(L'\0');
            block.push_back(L'\0');
        }
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE log = CreateFileW(std::filesystem::absolute(output).wstring().c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
        if (log == INVALID_HANDLE_VALUE)
            return;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = log;
        startup.hStdError = log;
        PROCESS_INFORMATION info{};
        const std::wstring application = std::filesystem::absolute(program).make_preferred().wstring();
        const std::wstring directory = std::filesystem::absolute(folder).make_preferred().wstring();
        if (createProcess(application.c_str(), line.data(), CREATE_UNICODE_ENVIRONMENT,
                          block.empty() ? nullptr : block.data(), directory.c_str(), &startup, &info)) {
            CloseHandle(info.hThread);
            mProcess = info.hProcess;
        }
        CloseHandle(log);
#else
        std::vector<std::string> texts{program.string()};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            bool replaced = false;
            for (const auto& [name, value] : environment)
                replaced = replaced || std::string(*entry).rfind(name + "=", 0) == 0;
            if (!replaced)
                variables.emplace_back(*entry);
        }
        for (const auto& [name, value] : environment)
            variables.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string directory = folder.string();
        const std::string log = output.string();
        mProcess = fork();
        if (mProcess == 0) {
            // Only calls that are safe between fork and exec.
            const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file < 0 || chdir(directory.c_str()) != 0 || dup2(file, 1) < 0 || dup2(file, 2) < 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
#endif
    }
    ~ChildProcess() { wait(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for its end: its exit status, or -1 when it did not start or was ended by a
    // signal.
    int wait()
    {
#ifdef _WIN32
        if (mProcess) {
            WaitForSingleObject(mProcess, INFINITE);
            DWORD code = 0;
            mStatus = GetExitCodeProcess(mProcess, &code) ? int(code) : -1;
            CloseHandle(mProcess);
            mProcess = nullptr;
        }
#else
        if (mProcess > 0) {
            int status = 0;
            const bool waited = waitpid(mProcess, &status, 0) == mProcess;
            mStatus = waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            mProcess = -1;
        }
#endif
        return mStatus;
    }

private:
#ifdef _WIN32
    // As CommandLineToArgvW reads it back: quotes around, backslashes doubled before a quote.
    static std::wstring quoted(const std::wstring& argument)
    {
        std::wstring out = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : argument) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
            backslashes = 0;
            out.push_back(c);
        }
        out.append(2 * backslashes, L'\\');
        return out + L"\"";
    }

    HANDLE mProcess = nullptr;
#else
    pid_t mProcess = -1;
#endif
    int mStatus = -1;
};

// Runs a program to its end: its exit status.
inline int runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, const std::filesystem::path& output,
                      const ChildProcess::Environment& environment = {})
{
    return ChildProcess(program, arguments, folder, output, environment).wait();
}

}  // namespace VellanorTesting
