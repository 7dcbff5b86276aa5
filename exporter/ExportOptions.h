// The user's choices for one export, with the options file that keeps them
// between exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Interface;

namespace Tavrin {

// Export options; held by value in every ExportSession.
class ExportOptions {
public:
    // Name of the options file inside the host's plug-in configuration folder.
    static const char* const INI_FILE_NAME;

    // The defaults, with the host interface that gives the configuration
    // folder and the scene's animation range (not owned, may be null).
    explicit ExportOptions(Interface* maxInterface);
    ExportOptions(const ExportOptions&) = default;
    ExportOptions& operator=(const ExportOptions&) = default;
    virtual ~ExportOptions();

    // Takes every field of `other`, the two folder texts included.
    void copy(const ExportOptions& other);

    // Reads the options file, or the one at its former place when there is
    // none; a missing or unreadable file keeps the values held, and so does
    // anything but a regular file. What is there but cannot be read is named
    // in the host's log, once.
    void loadIni();
    // Writes the options file whole; a file that cannot be created or written
    // is named in the host's log, once.
    void saveIni() const;
    // The native path of the options file, inside the plug-in configuration
    // folder ("" without a host interface).
    std::string iniPath() const;
    // Where earlier versions kept it: beside a folder given without its
    // trailing separator, else the same as iniPath.
    std::string formerIniPath() const;

    // Makes the animation range one the export can use within the scene's
    // range [sceneStart, sceneEnd] (ticks): a start after the end is swapped
    // with it, and bounds outside the scene's range are limited to it, a
    // range that misses the scene's altogether becoming the scene's (the
    // stored default end, the largest tick, means the scene's end and is
    // limited without a word). The text says what was corrected; "" when
    // nothing was.
    std::string correctAnimationRange(int sceneStart, int sceneEnd);

    // Applies the key=value lines of an options file's contents. Gives one
    // text for each value that is no whole number (for a time, also one
    // outside 32 bits), naming it and what it was read as.
    std::vector<std::string> readIni(const std::string& contents);
    // The options file's contents: the section line, then one line per key, CR LF.
    std::string iniText() const;

    // The host interface the options were made with.
    Interface* getMaxInterface() const { return mMaxInterface; }

    bool exportNormals() const { return mNormals; }
    bool triangulate() const { return mTriangulate; }
    bool includeXRefs() const { return mIncludeXRefs; }
    bool exportTangents() const { return mTangents; }
    bool exportAnimations() const { return mAnimations; }
    bool sampleAnimation() const { return mSampleAnimation; }
    bool createClip() const { return mCreateClip; }
    bool bakeMatrices() const { return mBakeMatrices; }
    bool relativePaths() const { return mRelativePaths; }
    bool copyImages() const { return mCopyImages; }
    const std::string& imageFolder() const { return mImageFolder; }
    bool checkIfAnimationIsAnimated() const { return mCheckIfAnimationIsAnimated; }
    // Animation start in ticks.
    int animationStart() const { return mAnimationStart; }
    // Animation end in ticks (inclusive).
    int animationEnd() const { return mAnimationEnd; }
    // One past the animation end, computed in 64 bits: the end may be the
    // largest 32-bit value.
    std::int64_t animationEndExclusive() const { return std::int64_t{mAnimationEnd} + 1; }
    const std::string& xrefFolder() const { return mXRefFolder; }
    bool exportUserDefinedProperties() const { return mUserDefinedProperties; }

    void setExportNormals(bool value) { mNormals = value; }
    void setTriangulate(bool value) { mTriangulate = value; }
    void setIncludeXRefs(bool value) { mIncludeXRefs = value; }
    void setExportTangents(bool value) { mTangents = value; }
    void setExportAnimations(bool value) { mAnimations = value; }
    void setSampleAnimation(bool value) { mSampleAnimation = value; }
    void setCreateClip(bool value) { mCreateClip = value; }
    void setBakeMatrices(bool value) { mBakeMatrices = value; }
    void setRelativePaths(bool value) { mRelativePaths = value; }
    void setCopyImages(bool value) { mCopyImages = value; }
    void setImageFolder(const std::string& folder) { mImageFolder = folder; }
    void setCheckIfAnimationIsAnimated(bool value) { mCheckIfAnimationIsAnimated = value; }
    void setAnimationStart(int ticks) { mAnimationStart = ticks; }
    void setAnimationEnd(int ticks) { mAnimationEnd = ticks; }
    void setXRefFolder(const std::string& folder) { mXRefFolder = folder; }
    void setExportUserDefinedProperties(bool value) { mUserDefinedProperties = value; }

private:
    void tellUnreadable(const std::string& path, int error) const;

    Interface* mMaxInterface;
    bool mNormals = true;
    bool mTriangulate = true;
    bool mIncludeXRefs = false;
    bool mTangents = false;
    bool mAnimations = true;
    bool mSampleAnimation = false;
    bool mCreateClip = false;
    bool mBakeMatrices = false;
    bool mRelativePaths = false;
    bool mCopyImages = true;
    std::string mImageFolder = "images";
    bool mCheckIfAnimationIsAnimated = false;
    int mAnimationStart = 0;
    int mAnimationEnd = 2147483647;
    // Empty: XRef documents go beside the document that refers to them.
    std::string mXRefFolder;
    bool mUserDefinedProperties = false;
};

}  // namespace Tavrin
