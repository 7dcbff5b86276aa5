// bare_sax FILE: one libxml2 SAX pass over a file with handlers that only count, as the
// loader benchmark's bare run does; the floor a whole-process load is compared with.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Counts {
    uint64_t elements = 0;
    uint64_t characters = 0;
};

void start(void* user, const xmlChar*, const xmlChar**) {
    ++static_cast<Counts*>(user)->elements;
}
void end(void*, const xmlChar*) {}
void characters(void* user, const xmlChar*, int length) {
    static_cast<Counts*>(user)->characters += static_cast<uint64_t>(length);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = &start;
    handler.endElement = &end;
    handler.characters = &characters;
    Counts counts;
    xmlParserCtxtPtr context = xmlCreateURLParserCtxt(argv[1], XML_PARSE_NONET);
    if (context == nullptr) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    xmlFree(context->sax);
    context->sax = &handler;
    context->userData = &counts;
    xmlParseDocument(context);
    context->sax = nullptr;
    const bool wellFormed = context->wellFormed != 0;
    if (context->myDoc != nullptr) {
        xmlFreeDoc(context->myDoc);
    }
    xmlFreeParserCtxt(context);
    std::printf("elements %llu characters %llu\n", static_cast<unsigned long long>(counts.elements),
                static_cast<unsigned long long>(counts.characters));
    return wellFormed ? 0 : 1;
}
