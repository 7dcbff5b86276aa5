/*
 * Hands the file name and writer to the loader, if both parties exist.
 */
#include "framework/Root.h"

namespace Daskel {

bool Root::loadDocument(const std::string& fileName) {
    if (mLoader == nullptr || mWriter == nullptr) {
        return false;
    }
    return mLoader->loadDocument(fileName, mWriter);
}

}  // namespace Daskel
