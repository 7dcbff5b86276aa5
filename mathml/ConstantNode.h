// The leaf of a formula tree that holds a value (boolean, integer or double)
// or a bare text, with its conversions and text form.
#pragma once

#include "framework/FormulaNode.h"

#include <cstdint>
#include <string>

namespace Orvane {
class Exception;
}

// Told of a conversion a constant cannot make; the constant ignores the answer.
class FormulaErrorHandler {
public:
    virtual ~FormulaErrorHandler() = default;
    virtual bool handleError(const Orvane::Exception& exception) = 0;

protected:
    FormulaErrorHandler() = default;
    FormulaErrorHandler(const FormulaErrorHandler&) = default;
    FormulaErrorHandler& operator=(const FormulaErrorHandler&) = default;
};

class ConstantNode : public FormulaNode {
public:
    enum ValueType : int32_t {
        // No value: the node is a bare text.
        VALUE_NONE = 0,
        VALUE_BOOL = 1,
        VALUE_INT = 2,
        VALUE_DOUBLE = 3,
    };

    static const std::string INVALID_TEXT;
    static const std::string FALSE_TEXT;
    static const std::string TRUE_TEXT;

    ConstantNode() = default;
    // A bare text without value.
    explicit ConstantNode(std::string text) : mText(std::move(text)) {}
    // Keeps a literal text from converting to the boolean constructor.
    explicit ConstantNode(const char* text) : mText(text) {}
    explicit ConstantNode(bool value) { setValue(value); }
    explicit ConstantNode(int value) { setValue(value); }
    explicit ConstantNode(double value) { setValue(value); }
    ConstantNode(const ConstantNode&) = delete;
    ConstantNode& operator=(const ConstantNode&) = delete;
    ~ConstantNode() override = default;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return CONSTANT; }
    // Same value type, value and text; no error handler.
    ConstantNode* clone(int32_t flags) const override;

    // The value setters leave the text alone.
    virtual void setValue(bool value);
    virtual void setValue(int value);
    virtual void setValue(double value);
    // Reads `text` as a value of `valueType` (boolean, integer or double); any
    // other value type changes nothing. The node's text stays as it is.
    virtual void setValue(const std::string& text, int valueType);
    virtual ValueType getValueType() const { return mValueType; }
    // The stored double, whatever the value type.
    virtual double getDoubleValue() const { return mValue; }
    // Truncated toward zero; out of range it saturates, and a NaN gives 0.
    virtual int32_t getIntValue() const;
    // A negative value is reported to the error handler, when there is one,
    // and gives 0; without one it wraps (-1.0 gives 4294967295). Values above
    // the range give 4294967295, a NaN gives 0.
    virtual uint32_t getUnsignedValue() const;
    // False only for 0.0 and -0.0.
    virtual bool getBoolValue() const { return mValue != 0.0; }
    virtual const std::string& getText() const { return mText; }
    // The value type and the value stay.
    virtual void setText(const std::string& text) { mText = text; }
    // The bare text, or the value as text; "INVALID" for neither.
    virtual std::string toString() const;
    virtual FormulaErrorHandler* getErrorHandler() const { return mErrorHandler; }
    // Not owned; none is allowed.
    virtual void setErrorHandler(FormulaErrorHandler* handler) { mErrorHandler = handler; }

private:
    ValueType mValueType = VALUE_NONE;
    double mValue = 0.0;
    std::string mText;
    FormulaErrorHandler* mErrorHandler = nullptr;
};

namespace FormulaText {

// One integer or double from the start of `text`, read as a classic-locale
// input stream reads it: leading white space skipped, whatever follows the
// number ignored; 0 when the text does not begin with a number, the nearest
// representable value when the number is out of range.
int32_t parseIntFromText(const std::string& text);
double parseDoubleFromText(const std::string& text);

// `value` truncated toward zero, saturated to the 32-bit range; a NaN gives 0.
int32_t toInt32(double value);

}  // namespace FormulaText
