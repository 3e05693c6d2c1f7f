/*
 * Checks the registered attributes of the corrective shape node against a table of expected names,
 * types, defaults, limits, parents and effects on the output geometry. Loading the plugin creates
 * the attributes, the fixture then looks up the node type in the host registry, and the single
 * test walks the table before checking what it cannot express: the layer name's default string,
 * tweak storage, and the order of children, top-level attributes and affects. Scenes refer to
 * these attributes by name, so a change that breaks a row here can also break saved layers.
 */
#include <gtest/gtest.h>

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxGeometryFilter.h>

#include <cmath>
#include <string>
#include <vector>

#include "../AttributeChecks.h"
#include "HostTesting.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "plugin/Registry.h"

using tovrik::CorrectiveShape;

namespace {

// Selects which check a row gets: numeric rows compare type, default and limits, typed rows only
// the data type, and compounds only that they are compounds.
enum class Kind { Numeric, Typed, Compound };
using attrcheck::kNone;

// The persistent layer format of tvCorrectiveShape, in creation order.
struct Row
{
    // An address and not a copy: the table is built before the plugin is loaded, and the attribute
    // objects are filled in by the load. A copied object would still be null when the test reads
    // it.
    const MObject* attr;
    const char* longName;
    const char* shortName;
    Kind kind;
    int type;  // MFnNumericData::Type or MFnData::Type; unused for compounds
    double defaultValue;
    double min, max;
    // Separate flags, since an array need not use a data builder: perGeo is an array without one.
    bool array, builder;
    const MObject* parent;
    // Whether a change of this attribute must dirty the output geometry. Both answers are tested,
    // so a needless dependency fails just as a missing one does.
    bool affectsOutput;
};

// Children stand before their compound, since a compound can only be given children that exist
// already: perGeo follows its three members and layer comes last. The compounds have no affects of
// their own here; their children carry them.
const Row kRows[] = {
    {&CorrectiveShape::aBindPoints, "bindPoints", "bip", Kind::Typed, MFnData::kFloatArray, kNone, kNone, kNone, true, true, nullptr, false},
    {&CorrectiveShape::aReferencePoints, "referencePoints", "refp", Kind::Typed, MFnData::kFloatArray, kNone, kNone, kNone, true, true, nullptr, false},
    {&CorrectiveShape::aBaseTime, "baseTime", "bt", Kind::Numeric, MFnNumericData::kDouble, 0.0, kNone, kNone, false, false, &CorrectiveShape::aLayer, false},
    {&CorrectiveShape::aLayerName, "layerName", "ln", Kind::Typed, MFnData::kString, kNone, kNone, kNone, false, false, &CorrectiveShape::aLayer, false},
    {&CorrectiveShape::aVisibility, "visibility", "vis", Kind::Numeric, MFnNumericData::kBoolean, 1.0, kNone, kNone, false, false, &CorrectiveShape::aLayer, true},
    {&CorrectiveShape::aSelected, "selected", "sel", Kind::Numeric, MFnNumericData::kBoolean, 0.0, kNone, kNone, false, false, &CorrectiveShape::aLayer, false},
    {&CorrectiveShape::aIntensity, "intensity", "it", Kind::Numeric, MFnNumericData::kFloat, 1.0, 0.0, 1.0, false, false, &CorrectiveShape::aLayer, true},
    {&CorrectiveShape::aIterations, "iterations", "itr", Kind::Numeric, MFnNumericData::kInt, 0.0, 0.0, kNone, false, false, &CorrectiveShape::aLayer, true},
    {&CorrectiveShape::aTangentSpace, "tangentSpace", "ts", Kind::Numeric, MFnNumericData::kBoolean, 0.0, kNone, kNone, false, false, &CorrectiveShape::aLayer, true},
    {&CorrectiveShape::aBasePoints, "basePoints", "bp", Kind::Typed, MFnData::kFloatArray, kNone, kNone, kNone, false, false, &CorrectiveShape::aPerGeometry, true},
    {&CorrectiveShape::aOffsetPoints, "offsetPoints", "op", Kind::Typed, MFnData::kFloatArray, kNone, kNone, kNone, false, false, &CorrectiveShape::aPerGeometry, true},
    {&CorrectiveShape::aTweakLocation, "tweakLocation", "tl", Kind::Numeric, MFnNumericData::k3Float, kNone, kNone, kNone, true, true, &CorrectiveShape::aPerGeometry, true},
    {&CorrectiveShape::aPerGeometry, "perGeo", "pg", Kind::Compound, 0, kNone, kNone, kNone, true, false, &CorrectiveShape::aLayer, false},
    {&CorrectiveShape::aLayer, "layer", "lay", Kind::Compound, 0, kNone, kNone, kNone, true, true, nullptr, false},
};

// Names come back in child order, so comparing the vectors checks the order as well as the set.
std::vector<std::string> childNames(const MObject& compound)
{
    MFnCompoundAttribute fn(compound);
    std::vector<std::string> names;
    for (unsigned int i = 0; i < fn.numChildren(); ++i) names.push_back(MFnAttribute(fn.child(i)).name().asChar());
    return names;
}

} // namespace

class CorrectiveShapeAttributesTest : public hosttest::HostTest
{
protected:
    // The load must come first, as it registers the node type and creates the static attributes.
    // The type pointer is asserted here because the test dereferences it without another check.
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        m_type = hostimpl::Registry::get().nodeType("tvCorrectiveShape");
        ASSERT_TRUE(m_type);
    }
    std::shared_ptr<hostimpl::NodeTypeInfo> m_type;
};

TEST_F(CorrectiveShapeAttributesTest, LayerFormat)
{
    // Maya identifies a custom node type by this number in binary scenes, so it has to stay the
    // same for saved files to load.
    EXPECT_EQ(CorrectiveShape::id.id(), 0x126240u);
    EXPECT_EQ(m_type->type, MPxNode::kDeformerNode);

    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.longName);
        const MObject& attr = *row.attr;
        attrcheck::expectNamed(attr, row.longName, row.shortName, row.array);
        MFnAttribute fn(attr);
        EXPECT_EQ(fn.usesArrayDataBuilder(), row.builder);
        if (row.parent)
            EXPECT_TRUE(fn.parent() == *row.parent);
        else
            EXPECT_TRUE(fn.parent().isNull());

        switch (row.kind)
        {
        case Kind::Numeric:
            attrcheck::expectNumeric(attr, row.type, row.defaultValue, row.min, row.max);
            break;
        case Kind::Typed:
            attrcheck::expectTyped(attr, row.type);
            break;
        case Kind::Compound:
            EXPECT_TRUE(attr.hasFn(MFn::kCompoundAttribute));
            break;
        }

        // Searches the declared pairs for this attribute as the source and the deformer's output
        // geometry as the target. The name and selection of a layer must not be found, since they
        // do not alter the shape.
        bool affects = false;
        for (const auto& pair : m_type->affects)
            if (pair.first == attr && pair.second == MPxGeometryFilter::outputGeom) affects = true;
        EXPECT_EQ(affects, row.affectsOutput);
    }

    // The layer name's default string.
    MObject defaultName;
    // Checked apart from the table, whose default column holds only numbers.
    ASSERT_TRUE(MFnTypedAttribute(CorrectiveShape::aLayerName).getDefault(defaultName));
    EXPECT_EQ(std::string(MFnStringData(defaultName).string().asChar()), "layer");

    // Tweaks are stored sparsely by vertex, so the element index carries meaning and must survive
    // saving; a renumbered array would move the wrong vertices.
    MFnAttribute tweak(CorrectiveShape::aTweakLocation);
    EXPECT_TRUE(tweak.isStorable());
    EXPECT_TRUE(tweak.indexMatters());
    EXPECT_TRUE(MFnAttribute(CorrectiveShape::aLayer).isStorable());

    EXPECT_EQ(childNames(CorrectiveShape::aLayer),
              (std::vector<std::string>{"baseTime", "layerName", "visibility", "selected", "intensity", "iterations",
                                        "tangentSpace", "perGeo"}));
    EXPECT_EQ(childNames(CorrectiveShape::aPerGeometry),
              (std::vector<std::string>{"basePoints", "offsetPoints", "tweakLocation"}));

    // Only the two point arrays and the layers are the node's own top-level attributes, in order;
    // the affects are declared in this order.
    ASSERT_EQ(m_type->attributes.size(), 3u);
    EXPECT_TRUE(m_type->attributes[0] == CorrectiveShape::aBindPoints);
    EXPECT_TRUE(m_type->attributes[1] == CorrectiveShape::aReferencePoints);
    EXPECT_TRUE(m_type->attributes[2] == CorrectiveShape::aLayer);
    const MObject* affectsOrder[] = {&CorrectiveShape::aVisibility, &CorrectiveShape::aIntensity,
                                     &CorrectiveShape::aIterations, &CorrectiveShape::aTangentSpace,
                                     &CorrectiveShape::aBasePoints, &CorrectiveShape::aOffsetPoints,
                                     &CorrectiveShape::aTweakLocation};
    // Walks the pairs in declared order and keeps only sources from the list, so affects from
    // other attributes are ignored. An attribute declared twice would appear twice here and fail
    // the comparison, as would a swapped pair.
    std::vector<const MObject*> declared;
    for (const auto& pair : m_type->affects)
        for (const MObject* a : affectsOrder)
            if (pair.first == *a) declared.push_back(a);
    EXPECT_EQ(declared, std::vector<const MObject*>(std::begin(affectsOrder), std::end(affectsOrder)));
}
