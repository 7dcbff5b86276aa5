// The Biped controllers' export interfaces: what an exporter asks of a bone
// driven by Biped before it reads the bone's transforms.
#pragma once

#include "host/sdk/Animatable.h"

inline const Class_ID BIPSLAVE_CONTROL_CLASS_ID(0x9154, 0);
inline const Class_ID BIPBODY_CONTROL_CLASS_ID(0x9156, 0);
inline const Class_ID FOOTPRINT_CLASS_ID(0x3011, 0);

inline bool isBipedControllerClass(Class_ID id)
{
    return id == BIPSLAVE_CONTROL_CLASS_ID || id == BIPBODY_CONTROL_CLASS_ID || id == FOOTPRINT_CLASS_ID;
}

// Interface I_BIPINTERFACE of a Biped controller.
class IBipedExport {
public:
    virtual ~IBipedExport() = default;
    // With FALSE the bone keeps its non-uniform scale in its transforms.
    virtual void RemoveNonUniformScale(BOOL onOff) = 0;
};

// Interface I_BIPFOOTSTEP of a Biped controller.
class IBipedFootsteps {
public:
    virtual ~IBipedFootsteps() = default;
    // Sets the pose the exporter reads over `range`.
    virtual void ExportPose(Interval range, int flags, int mode, int bias, int fixed, int reserved) = 0;
};
