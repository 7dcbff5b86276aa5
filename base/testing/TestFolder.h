// A test's own folder, and the native names the module's file calls know it by. On the
// stand-in every drive letter stands for the folder, so "C:\out\a.dae" is <folder>/out/a.dae;
// on Windows the folder is a real one and keeps its own name, so the same file is
// "<folder's native name>\out\a.dae". Tests that name files through `native` and read
// them through `local` run alike on both.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "base/StringUtils.h"

#ifndef _WIN32
#include "host/win/FileSystemMap.h"
#endif

namespace VellanorTesting {

class TestFolder {
public:
    // Makes `folder` anew (empty) and, on the stand-in, maps every drive letter to it until
    // the object ends.
    explicit TestFolder(std::filesystem::path folder) : mFolder(std::move(folder))
    {
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
#ifdef _WIN32
        std::u8string name = std::filesystem::absolute(mFolder).make_preferred().u8string();
        mRoot.assign(name.begin(), name.end());
        while (!mRoot.empty() && mRoot.back() == '\\')
            mRoot.pop_back();
#else
        mSavedDriveRoot = WinStandIn::driveRoot();
        WinStandIn::setDriveRoot(mFolder.string());
        mRoot = "C:";
#endif
    }
    ~TestFolder()
    {
#ifndef _WIN32
        WinStandIn::setDriveRoot(mSavedDriveRoot);
#endif
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The folder as this machine names it.
    const std::filesystem::path& folder() const { return mFolder; }
    // The folder's native name, without a separator after it: "C:" on the stand-in.
    const std::string& root() const { return mRoot; }
    // The native name (UTF-8) of `relative`, a name with backslashes inside the folder.
    std::string native(std::string_view relative) const { return mRoot + "\\" + std::string(relative); }
    std::u16string wide(std::string_view relative) const
    {
        return Orvane::StringUtils::utf8ToWide(native(relative));
    }
    // The file of this machine behind a native name inside the folder (UTF-8).
    std::filesystem::path local(std::string_view nativeName) const
    {
#ifdef _WIN32
        return std::filesystem::path(std::u8string(nativeName.begin(), nativeName.end()));
#else
        return WinStandIn::toLocalPath(nativeName);
#endif
    }
    std::filesystem::path local(std::u16string_view nativeName) const
    {
        return local(Orvane::StringUtils::wideToUtf8(std::u16string(nativeName)));
    }

private:
    std::filesystem::path mFolder;
    std::string mRoot;
#ifndef _WIN32
    std::string mSavedDriveRoot;
#endif
};

}  // namespace VellanorTesting
