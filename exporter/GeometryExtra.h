// The creation parameters of a host primitive, written as the extra of its geometry.
#pragma once

#include <string>

#include "host/sdk/Interface.h"
#include "writer/LibraryBase.h"

namespace Tavrin {

class ExportSession;

// One row of a primitive's parameter table: the parameter's index (legacy
// blocks) or ParamID, and its element name. The value type is asked of the block.
struct PrimitiveParameter {
    int number;
    const char* name;
};

// The parameter list of one recognised primitive class.
struct PrimitiveTable {
    const char* element;
    Class_ID classId;
    // True: the object's ParamID-based block; false: its legacy block.
    bool paramIdBlock;
    const PrimitiveParameter* rows;
    int rowCount;
};

// The primitive table of a class; null for a class that is not recognised.
const PrimitiveTable* findPrimitiveTable(Class_ID classId);

// The primitive parameters of one object under the profile "Vellanor3dsMax".
class GeometryExtra : public Wendric::BaseExtraTechnique {
public:
    static const std::string PROFILE;

    GeometryExtra(Wendric::StreamWriter& streamWriter, ExportSession& session, Object* object,
                  const std::string& elementId);
    ~GeometryExtra() override;

    // Writes the extra element of a recognised primitive with a parameter
    // list; nothing for any other object.
    void writePrimitiveParameters();

private:
    void writeLegacyRows(const PrimitiveTable& table, IParamBlock& block);
    void writeParamIdRows(const PrimitiveTable& table, IParamBlock2& block);
    // Files one value; an animated one carries its name as sid.
    template <typename Value>
    void addValue(const PrimitiveTable& table, const PrimitiveParameter& row, Value value, bool animated);

    Wendric::StreamWriter& mSW;
    ExportSession& mSession;
    Object* mObject;
    std::string mElementId;
};

}  // namespace Tavrin
