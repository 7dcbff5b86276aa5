#include "base/Exception.h"

#include <utility>

namespace Orvane {

Exception::Exception(int type, std::string message) : mType(type), mMessage(std::move(message)) {}

// Out of line so the vtable has one home.
Exception::~Exception() = default;

}  // namespace Orvane
