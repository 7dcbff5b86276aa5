/*
 * Fans the parser's events out to the client handlers that took the current technique.
 * offerTechnique() stores one answer per handler in mAnswers, at the handler's index in mHandlers;
 * the three event methods read those answers, and endTechnique() clears them.
 */
#include "loader/ExtraDataDispatcher.h"

namespace Morrask {

bool ExtraDataDispatcher::elementBegin(const char* name, const char** attributes) {
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        if (mAnswers[i]) {
            // The handler's own answer is dropped, so one that returns false still gets the next
            // events.
            mHandlers[i]->elementBegin(name, attributes);
        }
    }
    return true;
}

bool ExtraDataDispatcher::elementEnd(const char* name) {
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        if (mAnswers[i]) {
            mHandlers[i]->elementEnd(name);
        }
    }
    return true;
}

bool ExtraDataDispatcher::textData(const char* text, uint64_t length) {
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        if (mAnswers[i]) {
            mHandlers[i]->textData(text, length);
        }
    }
    return true;
}

void ExtraDataDispatcher::offerTechnique(const char* profile, uint32_t elementHash, const Daskel::UniqueId& uniqueId,
                                         Daskel::Object* object) {
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        mAnswers[i] = mHandlers[i]->parseElement(profile != nullptr ? profile : "", elementHash, uniqueId, object);
    }
}

void ExtraDataDispatcher::endTechnique() {
    // The size stays, because the event methods index mAnswers by handler.
    mAnswers.assign(mAnswers.size(), false);
}

}  // namespace Morrask
