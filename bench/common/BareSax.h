// A bare libxml2 SAX1 pass: handlers that only count, the floor the loads and parses are
// compared with.
#pragma once

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdint>
#include <cstring>

namespace baresax {

struct Counts {
    uint64_t elements = 0;
    uint64_t characters = 0;
};

inline void start(void* user, const xmlChar*, const xmlChar**) {
    ++static_cast<Counts*>(user)->elements;
}
inline void end(void*, const xmlChar*) {}
inline void characters(void* user, const xmlChar*, int length) {
    static_cast<Counts*>(user)->characters += static_cast<uint64_t>(length);
}

// One pass over the file with these handlers and `user` as their data; false when it
// cannot be opened or is not well-formed.
inline bool parseFile(const char* path, void* user, startElementSAXFunc onStart = &start,
                      endElementSAXFunc onEnd = &end, charactersSAXFunc onCharacters = &characters) {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = onStart;
    handler.endElement = onEnd;
    handler.characters = onCharacters;
    xmlParserCtxtPtr context = xmlCreateURLParserCtxt(path, XML_PARSE_NONET);
    if (context == nullptr) {
        return false;
    }
    xmlFree(context->sax);
    context->sax = &handler;
    context->userData = user;
    xmlParseDocument(context);
    context->sax = nullptr;
    const bool wellFormed = context->wellFormed != 0;
    if (context->myDoc != nullptr) {
        xmlFreeDoc(context->myDoc);
    }
    xmlFreeParserCtxt(context);
    return wellFormed;
}

}  // namespace baresax
