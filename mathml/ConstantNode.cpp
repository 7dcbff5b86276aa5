/*
 * Keeps a formula constant as one double with a tag for its type; the numeric getters convert that
 * double and ignore the tag. Text becomes a number through readNumber, and toInt32 does the
 * narrowing to signed integers. The bare text is stored apart from the value and shows in toString
 * only while the tag is VALUE_NONE.
 */
#include "mathml/ConstantNode.h"

#include "base/ConstantInit.h"
#include "base/Exception.h"
#include "mathml/FormulaNodeVisitor.h"

#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>

ORVANE_STRING_CONSTINIT const std::string ConstantNode::INVALID_TEXT = "INVALID";
ORVANE_STRING_CONSTINIT const std::string ConstantNode::FALSE_TEXT = "false";
ORVANE_STRING_CONSTINIT const std::string ConstantNode::TRUE_TEXT = "true";

namespace FormulaText {

namespace {

template <typename T>
T readNumber(const std::string& text) {
    // The classic locale keeps the point as the decimal sign whatever the global locale is.
    // Reading an integer from 3.7 stops at the point and gives 3.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value = 0;
    // A failed read leaves 0, an out-of-range one the nearest limit.
    in >> value;
    return value;
}

}  // namespace

int32_t parseIntFromText(const std::string& text) { return readNumber<int32_t>(text); }

double parseDoubleFromText(const std::string& text) { return readNumber<double>(text); }

// The checks come before the cast, which is undefined for a NaN or a value out of range. The lower
// bound is one past the minimum because -2147483648.5 still truncates to -2147483648.
int32_t toInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483649.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace FormulaText

bool ConstantNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitConstant(*this); }

// The flags go unused, as a constant has no children to clone or share. The caller owns the
// result.
ConstantNode* ConstantNode::clone(int32_t /*flags*/) const {
    auto copy = std::make_unique<ConstantNode>(mText);
    copy->mValueType = mValueType;
    copy->mValue = mValue;
    return copy.release();
}

void ConstantNode::setValue(bool value) {
    mValueType = VALUE_BOOL;
    mValue = value ? 1.0 : 0.0;
}

void ConstantNode::setValue(int value) {
    mValueType = VALUE_INT;
    mValue = value;
}

void ConstantNode::setValue(double value) {
    mValueType = VALUE_DOUBLE;
    mValue = value;
}

void ConstantNode::setValue(const std::string& text, int valueType) {
    switch (valueType) {
    case VALUE_BOOL:
        // Only a leading f or F reads as false: "0", "no" and "" read as true.
        setValue(!(!text.empty() && (text[0] == 'f' || text[0] == 'F')));
        break;
    case VALUE_INT:
        setValue(static_cast<int>(FormulaText::parseIntFromText(text)));
        break;
    case VALUE_DOUBLE:
        setValue(FormulaText::parseDoubleFromText(text));
        break;
    default:
        break;
    }
}

int32_t ConstantNode::getIntValue() const { return FormulaText::toInt32(mValue); }

// Without a handler a negative value saturates as a signed one first, so -3000000000.0 gives
// 2147483648.
uint32_t ConstantNode::getUnsignedValue() const {
    if (mValue < 0.0 && mErrorHandler != nullptr) {
        const Orvane::Exception error(2, "could not convert to unsigned cause value is negative!");
        mErrorHandler->handleError(error);
        return 0;
    }
    if (mValue >= 0.0) {
        if (mValue >= 4294967295.0) {
            return std::numeric_limits<uint32_t>::max();
        }
        return static_cast<uint32_t>(mValue);
    }
    // Negative (the same bits as the signed value) or NaN (0).
    return static_cast<uint32_t>(FormulaText::toInt32(mValue));
}

std::string ConstantNode::toString() const {
    if (mValueType == VALUE_NONE && !mText.empty()) {
        return mText;
    }
    switch (mValueType) {
    case VALUE_BOOL:
        return mValue == 0.0 ? FALSE_TEXT : TRUE_TEXT;
    case VALUE_INT:
        return std::to_string(getIntValue());
    case VALUE_DOUBLE: {
        // The stream's default of six significant digits applies: 1234567.0 gives 1.23457e+06, so
        // the text need not read back as the same value.
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << mValue;
        return out.str();
    }
    default:
        return INVALID_TEXT;
    }
}
