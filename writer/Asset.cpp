/*
 * Writes the asset element in one pass: an optional contributor block, the dates and optional
 * texts, then unit and up axis. The setters only store values; add() turns them into elements. The
 * timestamp comes from a clock that all Asset objects share, so a replacement has to be in place
 * before add() runs.
 */
#include "writer/Asset.h"

#include "writer/NumberFormat.h"
#include "writer/Pelto.h"

namespace Wendric {

namespace {

std::time_t (*gClock)() = nullptr;

// Keeps the last two digits, with a leading zero where needed: 7 gives "07", 123 gives "23".
void appendTwoDigits(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string Asset::formatTimestamp(const std::tm& time) {
    char year[12];
    // Widened before 1900 is added so that the sum cannot overflow an int; tm_year 124 gives 2024.
    writeInt64Digits(static_cast<int64_t>(time.tm_year) + 1900, year);
    std::string text = year;
    text += '-';
    appendTwoDigits(text, time.tm_mon + 1);
    text += '-';
    appendTwoDigits(text, time.tm_mday);
    text += 'T';
    appendTwoDigits(text, time.tm_hour);
    text += ':';
    appendTwoDigits(text, time.tm_min);
    text += ':';
    appendTwoDigits(text, time.tm_sec);
    return text;
}

void Asset::setClock(std::time_t (*clock)()) { gClock = clock; }

void Asset::add() const {
    const OpenElementHandle asset = mSW->openElement(Pelto::PEL_ELEMENT_ASSET);

    // The contributor element is opened only if at least one of its five children will be written,
    // so it never stands empty.
    if (!mAuthor.empty() || !mAuthoringTool.empty() || !mComments.empty() || !mCopyright.empty() ||
        !mSourceData.empty()) {
        const OpenElementHandle contributor = mSW->openElement(Pelto::PEL_ELEMENT_CONTRIBUTOR);
        if (!mAuthor.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_AUTHOR, mAuthor);
        if (!mAuthoringTool.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_AUTHORING_TOOL, mAuthoringTool);
        if (!mComments.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_COMMENTS, mComments);
        if (!mCopyright.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_COPYRIGHT, mCopyright);
        if (!mSourceData.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_SOURCE_DATA, mSourceData);
        mSW->closeElements(contributor);
    }

    // One reading serves both dates, so created and modified are identical.
    const std::time_t now = gClock != nullptr ? gClock() : std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The Windows call takes the result first, the POSIX one the time first.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    const std::string timestamp = formatTimestamp(local);

    mSW->appendTextElement(Pelto::PEL_ELEMENT_CREATED, timestamp);
    if (!mKeywords.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_KEYWORDS, mKeywords);
    mSW->appendTextElement(Pelto::PEL_ELEMENT_MODIFIED, timestamp);
    if (!mRevision.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_REVISION, mRevision);
    if (!mSubject.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_SUBJECT, mSubject);
    if (!mTitle.empty()) mSW->appendTextElement(Pelto::PEL_ELEMENT_TITLE, mTitle);

    mSW->openElement(Pelto::PEL_ELEMENT_UNIT);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, mUnitName);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_METER, mUnitMeter);
    mSW->closeElement();

    // An unset axis is 0, matches neither test below and so is written as Z.
    const std::string* upAxis = &Pelto::PEL_UP_AXIS_Z_UP;
    if (mUpAxis == X_UP) upAxis = &Pelto::PEL_UP_AXIS_X_UP;
    if (mUpAxis == Y_UP) upAxis = &Pelto::PEL_UP_AXIS_Y_UP;
    mSW->appendTextElement(Pelto::PEL_ELEMENT_UP_AXIS, *upAxis);

    mSW->closeElements(asset);
}

}  // namespace Wendric
