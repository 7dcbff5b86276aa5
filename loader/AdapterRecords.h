// The conversions of the parsers' attribute data into the version-independent records,
// shared by the adapters of both COLLADA versions: the generated structs of the two
// versions name their members alike, and a member only one version has is copied
// when it is there.
#pragma once

#include "loader/LoaderRecords.h"

#include <type_traits>

namespace Morrask::records {

// Attribute data arrives as the generated struct of the element type; while a type
// has no struct its callback receives an untyped pointer and the record keeps its
// defaults.
template <typename P>
constexpr bool hasData = !std::is_same_v<P, const void*>;

// The pattern used throughout: a null pointer leaves the record at its defaults, and the constexpr
// test keeps the member access from being compiled for an untyped pointer, where it would be an
// error.
template <typename P>
SidAttributes sidRecord(P a) {
    SidAttributes r;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            r.sid = a->sid;
        }
    }
    return r;
}

// Null both when the element type has no struct and when there is no data. The text is not copied,
// so the result is good only as long as the parser's attribute data.
template <typename P>
const char* idOf(P a) {
    if constexpr (hasData<P>) {
        return a != nullptr ? a->id : nullptr;
    }
    return nullptr;
}

// The counterpart of idOf for the name, with the same null cases and the same lifetime.
template <typename P>
const char* nameOf(P a) {
    if constexpr (hasData<P>) {
        return a != nullptr ? a->name : nullptr;
    }
    return nullptr;
}

// The record refers to the parser's URI instead of copying it, so it must not be used after the
// attribute data is gone.
template <typename P>
InstanceAttributes instanceRecord(P a) {
    if constexpr (hasData<P>) {
        // Held by reference: the parser's attribute must be a URI itself, not something made into one.
        static_assert(std::is_same_v<std::remove_cvref_t<decltype(a->url)>, Orvane::URI>);
        if (a != nullptr) {
            // Bit 0 of the parser's flags says whether url was given. Without it the reference
            // goes to noUri(), so it is always bound to something, and the record's own flag tells
            // the two cases apart.
            const bool hasUrl = (a->presentAttributes & 0x1u) != 0;
            return InstanceAttributes{hasUrl ? InstanceAttributes::URL_PRESENT : 0u, hasUrl ? a->url : noUri(), a->sid,
                                      a->name};
        }
    }
    return InstanceAttributes{};
}

// The count is taken over only when the parser marks it as present, so a missing count stays
// distinct from a count of 0. The record sets its own flag and does not rely on the parser's bit
// layout.
template <typename P>
PrimitiveAttributes primitiveRecord(P a) {
    PrimitiveAttributes r;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            if ((a->presentAttributes & 0x1u) != 0) {
                r.count = a->count;
                r.presentAttributes |= PrimitiveAttributes::COUNT_PRESENT;
            }
            r.name = a->name;
            r.material = a->material;
        }
    }
    return r;
}

// Needs no test of its own: idOf and nameOf already answer null for a missing struct or pointer.
template <typename P>
SourceAttributes sourceRecord(P a) {
    return SourceAttributes{idOf(a), nameOf(a)};
}

// Both members are copied without a presence test, so the record says nothing on whether they were
// written in the document.
template <typename P>
InputAttributes inputRecord(P a) {
    InputAttributes r;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            r.semantic = a->semantic;
            r.source = a->source;
        }
    }
    return r;
}


// The profile is the only member taken over; with no data the record keeps its default.
template <typename P>
TechniqueAttributes techniqueRecord(P a) {
    TechniqueAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.profile = a->profile;
        }
    }
    return record;
}

// Without data the unit is still named, while data replaces both the length and the name.
template <typename P>
UnitAttributes unitRecord(P a) {
    UnitAttributes record;
    // Set before the data is looked at, so it holds for a type without a struct and for a null
    // pointer alike.
    record.name = "meter";
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.meter = a->meter;
            record.name = a->name;
        }
    }
    return record;
}

// The type travels as the bare number of the generated enum, so whoever reads the record depends
// on the ordinals of that enum.
template <typename P>
NodeAttributes nodeRecord(P a) {
    NodeAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.id = a->id;
            record.name = a->name;
            record.sid = a->sid;
            record.type = static_cast<uint32_t>(a->type);
        }
    }
    return record;
}

// The two versions number their presence bits differently: with a proxy member, url is bit 1,
// without one it is bit 0. A flag value of 1 thus means "proxy given" in one struct and "url
// given" in the other, which is why the branch is chosen by the struct's members.
template <typename P>
InstanceNodeAttributes instanceNodeRecord(P a) {
    InstanceNodeAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            if constexpr (requires { a->proxy; }) {
                // proxy (bit 0) comes before url (bit 1), and the record keeps both bits.
                record.presentAttributes = a->presentAttributes & (InstanceNodeAttributes::PROXY_PRESENT |
                                                                    InstanceNodeAttributes::URL_PRESENT);
                // Tested with the record's own constants, which works as long as their values
                // equal the parser's bits in this version.
                if ((a->presentAttributes & InstanceNodeAttributes::PROXY_PRESENT) != 0) {
                    record.proxy = a->proxy;
                }
                if ((a->presentAttributes & InstanceNodeAttributes::URL_PRESENT) != 0) {
                    record.url = a->url;
                }
            } else if ((a->presentAttributes & 0x1u) != 0) {
                // Here the parser's bit 0 becomes the record's URL_PRESENT, a different bit;
                // copying the flags as they are would report a proxy.
                record.url = a->url;
                record.presentAttributes |= InstanceNodeAttributes::URL_PRESENT;
            }
            record.sid = a->sid;
            record.name = a->name;
        }
    }
    return record;
}

// Only target has a presence flag. Symbol, sid and name are copied as the parser left them.
template <typename P>
InstanceMaterialAttributes instanceMaterialRecord(P a) {
    InstanceMaterialAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            if ((a->presentAttributes & 0x1u) != 0) {
                record.target = a->target;
                record.presentAttributes |= InstanceMaterialAttributes::TARGET_PRESENT;
            }
            record.symbol = a->symbol;
            record.sid = a->sid;
            record.name = a->name;
        }
    }
    return record;
}

// The flag keeps an input_set of 0 apart from one that was not given; the two names are copied
// either way.
template <typename P>
BindVertexInputAttributes bindVertexInputRecord(P a) {
    BindVertexInputAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            if ((a->presentAttributes & 0x1u) != 0) {
                record.input_set = a->input_set;
                record.presentAttributes |= BindVertexInputAttributes::INPUT_SET_PRESENT;
            }
            record.semantic = a->semantic;
            record.input_semantic = a->input_semantic;
        }
    }
    return record;
}

// Without data `closed` keeps the default of the record.
template <typename P>
SplineAttributes splineRecord(P a) {
    SplineAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.closed = a->closed;
        }
    }
    return record;
}

// The count goes with its presence flag, so a reader can tell a declared count of 0 from none.
template <typename P>
FloatArrayAttributes floatArrayRecord(P a) {
    FloatArrayAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            if ((a->presentAttributes & 0x1u) != 0) {
                record.count = a->count;
                record.presentAttributes |= FloatArrayAttributes::COUNT_PRESENT;
            }
            record.id = a->id;
            record.name = a->name;
            // The test on digits stands for magnitude as well: a struct that has the one must have
            // the other, or this does not compile. Where neither exists the record's defaults
            // remain.
            if constexpr (requires { a->digits; }) {
                record.digits = static_cast<int16_t>(a->digits);
                record.magnitude = a->magnitude;
            }
        }
    }
    return record;
}

// Count, stride and offset are copied in any case, so for the count the flag alone tells whether
// the document gave it. The source is different: it is read only when its bit, the second one, is
// set.
template <typename P>
AccessorAttributes accessorRecord(P a) {
    AccessorAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.count = a->count;
            record.stride = a->stride;
            record.offset = a->offset;
            if ((a->presentAttributes & 0x1u) != 0) {
                record.presentAttributes |= AccessorAttributes::COUNT_PRESENT;
            }
            if ((a->presentAttributes & 0x2u) != 0) {
                record.source = a->source;
                record.presentAttributes |= AccessorAttributes::SOURCE_PRESENT;
            }
        }
    }
    return record;
}

// All four members are copied as they are, without presence flags.
template <typename P>
ParamAttributes paramRecord(P a) {
    ParamAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.name = a->name;
            record.sid = a->sid;
            record.semantic = a->semantic;
            record.type = a->type;
        }
    }
    return record;
}

// Offset is bit 0 and set is bit 1. The flag for set matters because an input of set 0 and an
// input without a set are not the same thing.
template <typename P>
OffsetInputAttributes offsetInputRecord(P a) {
    OffsetInputAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            if ((a->presentAttributes & 0x1u) != 0) {
                record.offset = a->offset;
                record.presentAttributes |= OffsetInputAttributes::OFFSET_PRESENT;
            }
            if ((a->presentAttributes & 0x2u) != 0) {
                record.set = a->set;
                record.presentAttributes |= OffsetInputAttributes::SET_PRESENT;
            }
            record.semantic = a->semantic;
            record.source = a->source;
        }
    }
    return record;
}

// Takes the two strings instead of a struct, so it needs no type test. Being no template, it has
// to be inline to be defined in a header that several sources include.
inline IdNameAttributes idNameRecord(const char* id, const char* name) {
    IdNameAttributes record;
    record.id = id;
    record.name = name;
    return record;
}

// Treats the count like floatArrayRecord does, but has no members that depend on the version.
template <typename P>
NameArrayAttributes nameArrayRecord(P a) {
    NameArrayAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            if ((a->presentAttributes & 0x1u) != 0) {
                record.count = a->count;
                record.presentAttributes |= NameArrayAttributes::COUNT_PRESENT;
            }
            record.id = a->id;
            record.name = a->name;
        }
    }
    return record;
}

// Source and target are handed on unparsed; splitting the target into node, sid and member is left
// to the reader of the record.
template <typename P>
ChannelAttributes channelRecord(P a) {
    ChannelAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.source = a->source;
            record.target = a->target;
        }
    }
    return record;
}

// Hands on the name as written; whether it means a sampler or an image is not decided here.
template <typename P>
EffectTextureAttributes textureRecord(P a) {
    EffectTextureAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.texture = a->texture;
            record.texcoord = a->texcoord;
        }
    }
    return record;
}

// Id and sid are copied independently, so either can be there without the other.
template <typename P>
EffectTechniqueAttributes effectTechniqueRecord(P a) {
    EffectTechniqueAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.id = a->id;
            record.sid = a->sid;
        }
    }
    return record;
}

// The source is the only thing to take, so no data and no source attribute share one path and
// leave the record untouched.
template <typename P>
SkinAttributes skinRecord(P a) {
    SkinAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr && (a->presentAttributes & 0x1u) != 0) {
            record.source = a->source;
            // Assigned and not combined, which is enough while the record has this single flag to
            // set.
            record.presentAttributes = SkinAttributes::SOURCE_PRESENT;
        }
    }
    return record;
}

// The method's ordinal is the same in both versions.
template <typename P>
MorphAttributes morphRecord(P a) {
    MorphAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            // Copied even when the source is missing, since its value does not depend on the
            // presence bit tested next.
            record.method = a->method;
            if ((a->presentAttributes & 0x1u) != 0) {
                record.source = a->source;
                record.presentAttributes = MorphAttributes::SOURCE_PRESENT;
            }
        }
    }
    return record;
}

// A 1.5 image has id, sid and name only; the rest keeps the record's empty values.
template <typename P>
ImageAttributes imageRecord(P a) {
    ImageAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.id = a->id;
            record.name = a->name;
            // Tested apart from format, as the members come from different versions and one does
            // not imply the other.
            if constexpr (requires { a->sid; }) {
                record.sid = a->sid;
            }
            // Format stands for the whole group: a struct that has it must also have height, width
            // and depth.
            if constexpr (requires { a->format; }) {
                // Keeps the two lowest bits at their places, so the record's flags have to be laid
                // out as the parser's are. Any higher bit is dropped.
                record.presentAttributes = a->presentAttributes & 0x3u;
                record.format = a->format;
                record.height = a->height;
                record.width = a->width;
                record.depth = a->depth;
            }
        }
    }
    return record;
}

// Only 1.5 samplers carry the behaviours; otherwise both stay absent.
template <typename P>
SamplerAttributes samplerRecord(P a) {
    SamplerAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.id = a->id;
            // Finding pre_behavior is taken to mean post_behavior is there too; the two are read
            // together or not at all.
            if constexpr (requires { a->pre_behavior; }) {
                record.preBehavior = a->pre_behavior;
                record.postBehavior = a->post_behavior;
            }
        }
    }
    return record;
}

// The target is copied as the parser gives it; without data the record keeps its default.
template <typename P>
BindJointAxisAttributes bindJointAxisRecord(P a) {
    BindJointAxisAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.target = a->target;
        }
    }
    return record;
}

}  // namespace Morrask::records
