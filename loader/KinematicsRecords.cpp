/*
 * Copies and frees the kinematics records that own heap data. The destructors of a parameter value
 * and of a bind holder go through release functions that reset the pointers, so calling one
 * earlier does not free anything twice. A link takes the chain of attachments beyond it apart in a
 * loop.
 */
#include "loader/KinematicsRecords.h"

namespace Morrask {

// Copies what the pointers point to, because each value deletes its own in its destructor.
KinematicsParamValue::KinematicsParamValue(const KinematicsParamValue& other)
    : kind(other.kind), floatValue(other.floatValue), intValue(other.intValue), boolValue(other.boolValue),
      address(other.address != nullptr ? new SidAddress(*other.address) : nullptr),
      reference(other.reference != nullptr ? new std::string(*other.reference) : nullptr), sid(other.sid) {}

KinematicsParamValue::~KinematicsParamValue() {
    destroyVariantValue(*this);
}

void destroyVariantValue(KinematicsParamValue& value) {
    delete value.address;
    value.address = nullptr;
    delete value.reference;
    value.reference = nullptr;
    value.kind = KinematicsParamValue::NONE;
}

KinematicsInstanceData::KinematicsInstanceData(const KinematicsInstanceData& other)
    : IntermediateInstance(other.url, other.uniqueId), parameters(8) {
    parameters.max_load_factor(1.0f);
    for (const auto& [sid, value] : other.parameters) {
        // Dereferenced without a test, so the map must hold no null value; addParamValue keeps
        // null out.
        parameters.emplace(sid, std::make_unique<KinematicsParamValue>(*value));
    }
}

void addParamValue(KinematicsInstanceData& instance, std::unique_ptr<KinematicsParamValue> value) {
    if (value) {
        // Copied so that the key does not depend on the value being moved.
        const std::string sid = value->sid;
        instance.parameters.emplace(sid, std::move(value));
    }
}

BindValueHolder::~BindValueHolder() {
    releaseBindValue(*this);
}

void releaseBindValue(BindValueHolder& holder) {
    delete holder.parameterName;
    holder.parameterName = nullptr;
    holder.kind = BindValueHolder::NONE;
}

void setBindValueText(BindValueHolder& holder, const std::string& text) {
    releaseBindValue(holder);
    holder.parameterName = new std::string(text);
    // Set last: if the allocation throws, the holder stays at none.
    holder.kind = BindValueHolder::PARAMETER_NAME;
}

// Runs while an exception unwinds too (out of memory among them), so it takes nothing
// from the allocator: the way back up is kept in the attachments being taken apart.
KinematicsLinkData::~KinematicsLinkData() {
    KinematicsAttachmentData* up = nullptr;
    std::vector<std::unique_ptr<KinematicsAttachmentData>>* children = &attachments;
    // With A holding B and B holding C, this descends to B, drops the leaf C, then climbs to drop
    // B and A. Whatever is popped has an empty link, so its own destructor ends at once.
    while (true) {
        if (!children->empty()) {
            KinematicsAttachmentData* next = children->back().get();
            if (next == nullptr || next->link.attachments.empty()) {
                children->pop_back();
                continue;
            }
            next->teardownUp = up;
            up = next;
            children = &next->link.attachments;
            continue;
        }
        if (up == nullptr) {
            break;
        }
        KinematicsAttachmentData* done = up;
        up = done->teardownUp;
        children = up != nullptr ? &up->link.attachments : &attachments;
        // The last one there: its link holds nothing any more.
        children->pop_back();
    }
}

}  // namespace Morrask
