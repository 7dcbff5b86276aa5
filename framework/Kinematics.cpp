/*
 * Copies joints deeply, so that no two joints own the same primitive.
 */
#include "framework/Kinematics.h"

namespace Daskel {

Joint::Joint(const Joint& other) : ObjectTemplate(other), originalId(other.originalId), name(other.name) {
    jointPrimitives.cloneElements(other.jointPrimitives);
}

}  // namespace Daskel
