// The document's asset element: contributor, dates, unit and up axis.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "writer/StreamWriter.h"

namespace Wendric {

// Record of the asset element, written once right after the root opens.
class Asset {
public:
    // Up axis codes; any other value stands for Z.
    enum UpAxisType : int32_t { X_UP = 1, Y_UP = 2, Z_UP = 3 };

    // An empty record over the writer; set the unit before writing.
    explicit Asset(StreamWriter& streamWriter) : mSW(&streamWriter) {}

    // The contributor fields, then keywords, revision, subject and title; empty ones are not written.
    void setAuthor(const std::string& text) { mAuthor = text; }
    void setAuthoringTool(const std::string& text) { mAuthoringTool = text; }
    void setComments(const std::string& text) { mComments = text; }
    void setCopyright(const std::string& text) { mCopyright = text; }
    void setSourceData(const std::string& text) { mSourceData = text; }
    void setKeywords(const std::string& text) { mKeywords = text; }
    void setRevision(const std::string& text) { mRevision = text; }
    void setSubject(const std::string& text) { mSubject = text; }
    void setTitle(const std::string& text) { mTitle = text; }
    // Unit name (e.g. "meter") and the length of one unit in meters.
    void setUnit(const std::string& name, double meter) {
        mUnitName = name;
        mUnitMeter = meter;
    }
    void setUpAxisType(int32_t upAxis) { mUpAxis = upAxis; }

    // Writes the asset element; reads the clock once per call.
    void add() const;

    // "YYYY-MM-DDThh:mm:ss" of a local calendar time.
    static std::string formatTimestamp(const std::tm& time);
    // Replaces the machine clock (seconds since the epoch) so documents can be compared byte for byte;
    // nullptr restores the machine clock.
    static void setClock(std::time_t (*clock)());

private:
    StreamWriter* mSW;
    std::string mAuthor;
    std::string mAuthoringTool;
    std::string mComments;
    std::string mCopyright;
    std::string mSourceData;
    std::string mKeywords;
    std::string mRevision;
    std::string mSubject;
    std::string mTitle;
    std::string mUnitName;
    double mUnitMeter = 0.0;
    int32_t mUpAxis = 0;
};

}  // namespace Wendric
