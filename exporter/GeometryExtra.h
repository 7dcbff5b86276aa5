// The creation parameters of a host primitive, written as the extra of its geometry.
#pragma once

#include <string>

#include "exporter/Extra.h"
#include "host/sdk/Interface.h"
#include "writer/LibraryBase.h"

namespace Tavrin {

class ExportSession;

// The parameter list of one recognised primitive class.
struct PrimitiveTable {
    const char* element;
    Class_ID classId;
    // True: the object's ParamID-based block; false: its legacy block.
    bool paramIdBlock;
    const ExtraParameter* rows;
    int rowCount;
};

// The primitive table of a class; null for a class that is not recognised.
const PrimitiveTable* findPrimitiveTable(Class_ID classId);

// The primitive parameters of one object under the profile "Vellanor3dsMax",
// written as the geometry's extra; animated ones also reach the animations.
class GeometryExtra : public Extra, public Wendric::BaseExtraTechnique {
public:
    GeometryExtra(Wendric::StreamWriter& streamWriter, ExportSession& session, Object* object,
                  const std::string& elementId);
    ~GeometryExtra() override;

    // Writes the extra element of a recognised primitive with a parameter
    // list; nothing for any other object.
    void writePrimitiveParameters();

private:
    Wendric::StreamWriter& mSW;
    Object* mObject;
    std::string mElementId;
};

}  // namespace Tavrin
