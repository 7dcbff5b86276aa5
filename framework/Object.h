// Abstract base of every identified framework object.
#pragma once

#include "framework/UniqueId.h"

namespace Daskel {

// An identified framework object; owners delete objects through the virtual destructor.
class Object {
public:
    virtual ~Object() = default;

    // The class id of the object's class.
    virtual ClassId getClassId() const = 0;
    // The unique id stored in the object.
    virtual const UniqueId& getUniqueId() const = 0;

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

// Base of every framework class with a class id; derived classes keep the id of their base.
template <ClassId CLASS_ID>
class ObjectTemplate : public Object {
public:
    // The class id this template instance stands for.
    static constexpr ClassId ID = CLASS_ID;

    explicit ObjectTemplate(const UniqueId& uniqueId) : uniqueId(uniqueId) {}
    ObjectTemplate(const ObjectTemplate&) = default;
    ObjectTemplate& operator=(const ObjectTemplate&) = default;

    // The template argument, not the class id inside the unique id.
    ClassId getClassId() const override { return CLASS_ID; }
    // The stored unique id.
    const UniqueId& getUniqueId() const override { return uniqueId; }

    // Set by the constructor; copies carry the same id. The loader may give a copy an id of its own.
    UniqueId uniqueId;
};

}  // namespace Daskel
