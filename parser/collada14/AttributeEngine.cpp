#include "parser/collada14/AttributeEngine.h"

#include "base/URI.h"
#include "parser/runtime/AttributeLists.h"
#include "parser/runtime/ElementHash.h"
#include "parser/runtime/TextConverters.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr uint32_t kXmlnsHash = elementHash("xmlns");
constexpr uint32_t kSchemaInstanceHash = elementHash("http://www.w3.org/2001/XMLSchema-instance");

// Decimal digits after blanks (and a sign for signed types), no overflow check; the
// first non-digit ends the number. Fails on an empty or blank value and on a
// non-digit before any digit; a lone sign gives 0.
template <typename T>
T parseInteger(const char* text, bool isSigned, bool& failed) {
    failed = false;
    const char* p = text;
    while (*p != '\0' && isParserWhitespace(*p)) {
        ++p;
    }
    if (*p == '\0') {
        failed = true;
        return 0;
    }
    bool negative = false;
    bool signSeen = false;
    if (isSigned && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        signSeen = true;
        ++p;
    }
    if (*p == '\0' && signSeen) {
        return 0;
    }
    if (*p < '0' || *p > '9') {
        failed = true;
        return 0;
    }
    // Unsigned arithmetic wraps where a signed overflow would be undefined.
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = static_cast<U>(value * 10u + static_cast<U>(*p - '0'));
    }
    return static_cast<T>(negative ? static_cast<U>(U{0} - value) : value);
}

bool isBlankText(const char* text) {
    for (; *text != '\0'; ++text) {
        if (!isParserWhitespace(*text)) {
            return false;
        }
    }
    return true;
}

bool isNamespaceDeclaration(const char* name, bool prefixIsLastSegment) {
    if (elementHash(name) == kXmlnsHash) {
        return true;
    }
    const char* colon = std::strrchr(name, ':');
    if (colon == nullptr || colon[1] == '\0') {
        return false;
    }
    const char* start = name;
    if (prefixIsLastSegment) {
        for (const char* p = colon; p != name; --p) {
            if (p[-1] == ':') {
                start = p;
                break;
            }
        }
    }
    return elementHash(start, static_cast<std::size_t>(colon - start)) == kXmlnsHash;
}

template <typename T>
T& at(void* record, uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<unsigned char*>(record) + offset);
}

// Converts one value into its field; false when the conversion failed (and sets
// `stop` when a list parser's report asked to stop). Inlined into the walk over an
// element's attributes, which takes it for each.
__attribute__((always_inline)) inline bool convert(SchemaParserDispatcher& parser, const AttributeTable& table,
                                                   const AttributeField& field, const char* value, void* record,
                                                   bool& stop) {
    bool failed = false;
    switch (field.kind) {
    case AttributeKind::String:
        at<const char*>(record, field.offset) = value;
        return true;
    case AttributeKind::Uri:
        return assignUri(at<Orvane::URI>(record, field.offset), value);
    case AttributeKind::Uint64:
        at<uint64_t>(record, field.offset) = parseInteger<uint64_t>(value, false, failed);
        return !failed;
    case AttributeKind::Uint32:
        at<uint32_t>(record, field.offset) = parseInteger<uint32_t>(value, false, failed);
        return !failed;
    case AttributeKind::Int64:
        at<int64_t>(record, field.offset) = parseInteger<int64_t>(value, true, failed);
        return !failed;
    case AttributeKind::Int32:
        at<int32_t>(record, field.offset) = parseInteger<int32_t>(value, true, failed);
        return !failed;
    case AttributeKind::Uint8:
        at<uint8_t>(record, field.offset) = parseInteger<uint8_t>(value, false, failed);
        return !failed;
    case AttributeKind::Int16:
        at<int16_t>(record, field.offset) = toInt16(value, failed);
        return !failed;
    case AttributeKind::Float:
        at<float>(record, field.offset) = toFloat(value, failed);
        return !failed;
    case AttributeKind::Bool:
        at<bool>(record, field.offset) = toBool(value, failed);
        return !failed;
    case AttributeKind::Enum: {
        const uint32_t found = lookupEnumHash(field.enumTable, field.enumRows, elementHash(value));
        at<uint32_t>(record, field.offset) = found;
        return found != field.enumRows;
    }
    case AttributeKind::FloatList:
        stop = !attributeToFloatList(parser, value, at<ParserArray<float>>(record, field.offset), table.elementHash,
                                     field.nameHash);
        return true;
    case AttributeKind::BoolList:
        stop = !attributeToBoolList(parser, value, at<ParserArray<bool>>(record, field.offset), table.elementHash,
                                    field.nameHash);
        return true;
    case AttributeKind::IntList:
        stop = !attributeToIntList(parser, value, at<ParserArray<int64_t>>(record, field.offset), table.elementHash,
                                   field.nameHash);
        return true;
    case AttributeKind::StringList:
        // A failed list (a report answered stop) is reported once more as the whole value.
        if (!attributeToStringList(parser, value, at<ParserArray<ParserString>>(record, field.offset),
                                   parser.validate ? field.itemCheck : nullptr, table.elementHash, field.nameHash)) {
            at<ParserArray<ParserString>>(record, field.offset) = {};
            return false;
        }
        return true;
    }
    return false;
}

bool isList(AttributeKind kind) {
    return kind == AttributeKind::FloatList || kind == AttributeKind::BoolList || kind == AttributeKind::IntList ||
           kind == AttributeKind::StringList;
}

// Calls `use` with the ParserArray of a list field (its item type by the field's kind).
template <typename Use>
auto withList(const AttributeField& field, void* record, Use use) {
    switch (field.kind) {
    case AttributeKind::FloatList:
        return use(at<ParserArray<float>>(record, field.offset));
    case AttributeKind::BoolList:
        return use(at<ParserArray<bool>>(record, field.offset));
    case AttributeKind::IntList:
        return use(at<ParserArray<int64_t>>(record, field.offset));
    default:
        return use(at<ParserArray<ParserString>>(record, field.offset));
    }
}

// The block of a list field, or null.
const void* listData(const AttributeField& field, void* record) {
    if (!isList(field.kind)) {
        return nullptr;
    }
    return withList(field, record, [](auto& list) { return static_cast<const void*>(list.data); });
}

bool listHasData(const AttributeField& field, void* record) {
    return listData(field, record) != nullptr;
}

void setBit(void* record, int8_t bit) {
    if (bit >= 0) {
        at<uint32_t>(record, 0) |= uint32_t{1} << bit;
    }
}

void clearBit(void* record, int8_t bit) {
    if (bit >= 0) {
        at<uint32_t>(record, 0) &= ~(uint32_t{1} << bit);
    }
}

bool bitSet(void* record, int8_t bit) {
    return bit >= 0 && (at<uint32_t>(record, 0) & (uint32_t{1} << bit)) != 0;
}

// A second attribute that hashes like a list field already holding a block (two
// names with one hash): the earlier list gives way when its block is the top one,
// so every block stays paired with one release. False: keep the earlier list.
bool dropEarlierList(SchemaParserDispatcher& parser, const AttributeField& field, void* record) {
    if (parser.attributeStack.top() != listData(field, record)) {
        return false;
    }
    parser.attributeStack.deallocate();
    withList(field, record, [](auto& list) { list = {}; });
    clearBit(record, field.bit);
    return true;
}

// The stored number as a double for the bound tests; NaN for other kinds.
double storedNumber(const AttributeField& field, void* record) {
    switch (field.kind) {
    case AttributeKind::Uint64:
        return static_cast<double>(at<uint64_t>(record, field.offset));
    case AttributeKind::Uint32:
        return at<uint32_t>(record, field.offset);
    case AttributeKind::Int64:
        return static_cast<double>(at<int64_t>(record, field.offset));
    case AttributeKind::Int32:
        return at<int32_t>(record, field.offset);
    case AttributeKind::Int16:
        return at<int16_t>(record, field.offset);
    case AttributeKind::Uint8:
        return at<uint8_t>(record, field.offset);
    case AttributeKind::Float:
        return at<float>(record, field.offset);
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// The list length and the numeric bounds of a stored value; 23 when they hold. A NaN
// passes every bound.
ParseErrorType facetResult(const AttributeField& field, void* record) {
    if (field.listMinLength != 0) {
        const std::size_t size = withList(field, record, [](auto& list) { return list.size; });
        return size < field.listMinLength ? ERROR_VALIDATION_MIN_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
    }
    if (field.listLength != 0) {
        const std::size_t size = withList(field, record, [](auto& list) { return list.size; });
        return size < field.listLength   ? ERROR_VALIDATION_MIN_LENGTH
               : size > field.listLength ? ERROR_VALIDATION_MAX_LENGTH
                                         : SIMPLE_TYPE_VALIDATION_OK;
    }
    const double v = storedNumber(field, record);
    if (v > field.maxInclusive) {
        return ERROR_VALIDATION_MAX_INCLUSIVE;
    }
    if (v < field.minInclusive) {
        return ERROR_VALIDATION_MIN_INCLUSIVE;
    }
    if (v >= field.maxExclusive) {
        return ERROR_VALIDATION_MAX_EXCLUSIVE;
    }
    return SIMPLE_TYPE_VALIDATION_OK;
}

bool hasFacets(const AttributeField& field) {
    return field.listLength != 0 || field.listMinLength != 0 || field.minInclusive != -kUnbounded ||
           field.maxInclusive != kUnbounded || field.maxExclusive != kUnbounded;
}

const AttributeField* fieldOf(const AttributeTable& table, uint32_t hash) {
    for (uint32_t i = 0; i < table.count; ++i) {
        if (table.fields[i].nameHash == hash) {
            return &table.fields[i];
        }
    }
    return nullptr;
}

// True for a prefixed name whose prefix is bound to the schema-instance namespace, by a
// declaration on the element itself or in an enclosing scope. Other tools write
// xsi:schemaLocation (under any prefix); the schema allows such attributes everywhere.
bool isSchemaInstanceAttribute(const SchemaParserDispatcher& parser, const char** attributes, const char* name) {
    if (std::strchr(name, ':') == nullptr) {
        return false;
    }
    const SplitElementHash split = splitElementHash(name);
    if (split.prefixHash == 0 || split.prefixHash == kXmlnsHash) {
        return false;
    }
    for (const char** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
        const SplitElementHash declared = splitElementHash(pair[0]);
        if (declared.prefixHash == kXmlnsHash && declared.localHash == split.prefixHash) {
            return elementHash(pair[1] != nullptr ? pair[1] : "") == kSchemaInstanceHash;
        }
    }
    if (parser.namespaceScopes.empty()) {
        return false;
    }
    const auto& prefixes = parser.namespaceScopes.back().prefixNamespaces;
    const auto it = prefixes.find(split.prefixHash);
    return it != prefixes.end() && it->second == kSchemaInstanceHash;
}

bool skipped(const SchemaParserDispatcher& parser, const char** attributes, const AttributeTable& table,
             const char* name) {
    return (table.skipNamespaceDeclarations && isNamespaceDeclaration(name, table.prefixIsLastSegment)) ||
           isSchemaInstanceAttribute(parser, attributes, name);
}

// The block of the undeclared attributes, taken at once at its full size before any list
// block, so that it never has to grow under another block. False: no room.
bool reserveUnknown(SchemaParserDispatcher& parser, const char** attributes, const AttributeTable& table,
                    ParserArray<const char*>& unknown) {
    std::size_t count = 0;
    for (const char** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
        if (!skipped(parser, attributes, table, pair[0]) && fieldOf(table, elementHash(pair[0])) == nullptr) {
            count += 2;
        }
    }
    if (count == 0) {
        return true;
    }
    void* block = parser.attributeStack.allocate(count * sizeof(const char*));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    unknown.data = static_cast<const char**>(block);
    unknown.size = 0;
    return true;
}

const char* afterBlanks(const char* text) {
    while (*text != '\0' && isParserWhitespace(*text)) {
        ++text;
    }
    return text;
}

}  // namespace

bool parseAttributeTable(SchemaParserDispatcher& parser, const char** attributes, const AttributeTable& table,
                         void* record) {
    ParserArray<const char*>* unknown =
        table.unknownOffset >= 0 ? &at<ParserArray<const char*>>(record, static_cast<uint32_t>(table.unknownOffset))
                                 : nullptr;
    if (unknown != nullptr && !reserveUnknown(parser, attributes, table, *unknown)) {
        return false;
    }
    for (const char** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
        const char* name = pair[0];
        const char* value = pair[1] != nullptr ? pair[1] : "";
        // One pass gives the hash and tells whether the name has a colon: only such a name
        // is skipped, but on the root.
        uint32_t hash = 0;
        bool colon = false;
        for (const char* p = name; *p != '\0'; ++p) {
            colon = colon || *p == ':';
            hash = elementHashStep(hash, *p);
        }
        if ((colon || table.skipNamespaceDeclarations) && skipped(parser, attributes, table, name)) {
            continue;
        }
        const AttributeField* field = fieldOf(table, hash);
        if (field == nullptr && unknown != nullptr) {
            unknown->data[unknown->size++] = name;
            unknown->data[unknown->size++] = value;
            continue;
        }
        if (field == nullptr) {
            if (parser.reportError(ERROR_UNKNOWN_ATTRIBUTE, table.elementHash, name, value)) {
                return false;
            }
            continue;
        }
        if (isList(field->kind) && listHasData(*field, record) && !dropEarlierList(parser, *field, record)) {
            continue;
        }
        bool stop = false;
        const bool converted = convert(parser, table, *field, value, record, stop);
        if (parser.isStackExhausted() || (stop && field->listLength == 0)) {
            return false;
        }
        // A fixed-length list whose item report was answered with stop is reported once
        // more as a whole; only a second stop ends the walk.
        if (stop && parser.reportAttributeError(ERROR_ATTRIBUTE_PARSING_FAILED, table.elementHash, hash, value)) {
            return false;
        }
        if (!converted) {
            const char* text = table.uriReportsRest && field->kind == AttributeKind::Uri ? afterBlanks(value) : value;
            if (parser.reportAttributeError(ERROR_ATTRIBUTE_PARSING_FAILED, table.elementHash, hash, text)) {
                return false;
            }
        } else if (field->check != nullptr && parser.validate) {
            // The value stays stored whatever the check answers.
            const ParseErrorType result = field->check(value, std::strlen(value));
            if (result != SIMPLE_TYPE_VALIDATION_OK &&
                parser.reportAttributeError(result, table.elementHash, hash, value)) {
                return false;
            }
        }
        if (parser.validate && hasFacets(*field)) {
            const ParseErrorType result = facetResult(*field, record);
            if (result != SIMPLE_TYPE_VALIDATION_OK &&
                parser.reportAttributeError(result, table.elementHash, hash, value)) {
                return false;
            }
        }
        // A list item that did not convert leaves the list empty and its bit clear, except
        // on a fixed-length list. The bit follows the value stored last (names that hash
        // alike reach one field).
        if (field->listLength != 0 ? !stop
                                   : converted && (!isList(field->kind) || listHasData(*field, record) ||
                                                   isBlankText(value))) {
            setBit(record, field->bit);
        } else {
            clearBit(record, field->bit);
        }
    }
    if (!table.hasDefaultsOrRequired) {
        return true;
    }
    for (uint32_t i = 0; i < table.count; ++i) {
        const AttributeField& field = table.fields[i];
        if (isList(field.kind) && field.listDefault != nullptr && !bitSet(record, field.bit)) {
            // A default text is parsed without naming element or attribute.
            AttributeField quiet = field;
            quiet.nameHash = 0;
            bool stop = false;
            convert(parser, AttributeTable{0, nullptr, 0, false, false}, quiet, field.listDefault, record, stop);
            if (stop) {
                return false;
            }
            if (listHasData(field, record)) {
                setBit(record, field.bit);
            }
        }
    }
    for (uint32_t i = 0; i < table.count; ++i) {
        const AttributeField& field = table.fields[i];
        if (!field.required) {
            continue;
        }
        bool absent;
        if (field.kind == AttributeKind::String) {
            absent = at<const char*>(record, field.offset) == nullptr;
        } else if (field.kind == AttributeKind::Enum) {
            absent = at<uint32_t>(record, field.offset) == field.enumRows + 1;
        } else {
            absent = !bitSet(record, field.bit);
        }
        if (absent && parser.reportAttributeError(ERROR_REQUIRED_ATTRIBUTE_MISSING, table.elementHash, field.nameHash,
                                                  nullptr)) {
            return false;
        }
    }
    return true;
}

void releaseAttributeLists(SchemaParserDispatcher& parser, const AttributeTable& table, void* record) {
    for (uint32_t i = table.count; i-- > 0;) {
        if (isList(table.fields[i].kind) && listHasData(table.fields[i], record)) {
            parser.attributeStack.deallocate();
        }
    }
    if (table.unknownOffset >= 0 &&
        at<ParserArray<const char*>>(record, static_cast<uint32_t>(table.unknownOffset)).data != nullptr) {
        parser.attributeStack.deallocate();
    }
}

bool collectAttributePairs(SchemaParserDispatcher& parser, const char** attributes, ParserArray<const char*>& pairs) {
    pairs = {};
    for (const char** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
        void* block = pairs.data == nullptr ? parser.attributeStack.allocate(2 * sizeof(const char*))
                                            : parser.attributeStack.growTop(2 * sizeof(const char*));
        if (block == nullptr) {
            // A grown block that could not move stays on the stack for the release.
            return parser.failStackExhausted();
        }
        pairs.data = static_cast<const char**>(block);
        pairs.data[pairs.size++] = pair[0];
        pairs.data[pairs.size++] = pair[1] != nullptr ? pair[1] : "";
    }
    return true;
}
