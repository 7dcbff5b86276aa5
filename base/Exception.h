// The one exception type of the base libraries.
#pragma once

#include <string>

namespace Orvane {

// Failure with a numeric type and a message. Types in use: 1 output file
// cannot be opened (stream writer), 2 negative value read as unsigned
// (formula constants), 3 invalid UTF-8, 4 wide text not convertible to UTF-8.
// Thrown and caught by value.
class Exception {
public:
    // Builds the exception from its type and message.
    Exception(int type, std::string message);
    Exception(const Exception&) = default;
    Exception(Exception&&) = default;
    Exception& operator=(const Exception&) = default;
    Exception& operator=(Exception&&) = default;
    virtual ~Exception();

    // What failed (see the type list above).
    int getType() const { return mType; }
    // The text of the failure.
    const std::string& getMessage() const { return mMessage; }

private:
    int mType;
    std::string mMessage;
};

}  // namespace Orvane
