// Content the schema does not describe (technique content of extras, foreign
// elements) goes to the client's handlers that accepted the technique.
#pragma once

#include "framework/Object.h"
#include "framework/UniqueId.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <vector>

namespace Morrask {

// Implemented by the client; registered with the document loader.
class IExtraDataCallbackHandler {
public:
    virtual ~IExtraDataCallbackHandler() = default;
    virtual bool elementBegin(const char* name, const char** attributes) = 0;
    virtual bool elementEnd(const char* name) = 0;
    virtual bool textData(const char* text, uint64_t length) = 0;
    // Offered at each technique of an extra: true when the handler wants its content.
    // `elementHash` is the element hash of the element that holds the extra.
    virtual bool parseElement(const char* profile, const uint32_t& elementHash, const Daskel::UniqueId& uniqueId,
                              Daskel::Object* object) = 0;
};

using ExtraDataHandlerList = std::vector<IExtraDataCallbackHandler*>;

// The schema parser's receiver of undispatched subtrees; never stops the parse.
class ExtraDataDispatcher : public UnknownElementHandler {
public:
    explicit ExtraDataDispatcher(const ExtraDataHandlerList& handlers)
        : mHandlers(handlers), mAnswers(handlers.size(), false) {}

    bool elementBegin(const char* name, const char** attributes) override;
    bool elementEnd(const char* name) override;
    bool textData(const char* text, uint64_t length) override;

    // Offers a technique to every handler and keeps each answer.
    void offerTechnique(const char* profile, uint32_t elementHash, const Daskel::UniqueId& uniqueId,
                        Daskel::Object* object);
    // The technique ended: nothing reaches a handler until the next offer.
    void endTechnique();

private:
    ExtraDataHandlerList mHandlers;
    std::vector<bool> mAnswers;
};

}  // namespace Morrask
