/*
 * Compares the attributes that the loaded plugin registers for four node types with a hand-written
 * table. The fixture loads the plugin before the test body, which then looks up each type by name
 * in the host registry and walks the table and the registered attributes in parallel. The order of
 * the table is therefore part of what is tested, both for creation and for the affects relations.
 * Facts that do not fit a table column, such as enum field names, are checked once after the loop.
 */
#include <gtest/gtest.h>

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxGeometryFilter.h>

#include <string>
#include <vector>

#include "../AttributeChecks.h"
#include "HostTesting.h"
#include "Nodes/EyelidDeformer/EyelidDeformer.h"
#include "Nodes/PointSolver/PointSolver.h"
#include "Nodes/StickyLips/StickyLips.h"
#include "Nodes/uvDeltaTransfer/uvDeltaTransfer.h"
#include "plugin/Registry.h"

using namespace tovrik;

namespace {

// Selects which check the test's switch runs for a row, and with it which of the row's value
// columns are read.
enum class Kind { Numeric, Typed, Matrix, Enum };
using attrcheck::kNone;

// Expected state of one attribute. The rows are aggregate-initialized by position, so reordering
// the fields silently shifts neighbouring bools and doubles in the table.
struct Row
{
    // Held as a pointer to the node class's static MObject and dereferenced only in the test body,
    // after the plugin has been loaded.
    const MObject* attr;
    const char* longName;
    const char* shortName;
    Kind kind;
    // Read for Numeric and Typed rows only; Matrix and Enum rows put 0 here.
    int type;  // MFnNumericData::Type or MFnData::Type
    // Read for Numeric and Enum rows. Float defaults with no exact binary form are written as
    // double(0.02f), because a float widened to double is about 0.0199999996 and differs from the
    // double literal 0.02. An Enum row gives the field index, cast to short for the comparison.
    double defaultValue;
    double min, max;
    bool array, keyable, storable, writable;
};

// Everything expected of one node type. The deformers inherit their output from MPxGeometryFilter,
// so it has no row of its own, while tvPointSolver's output is also its last row.
struct NodeCase
{
    const char* typeName;
    unsigned int id;
    MPxNode::Type kind;
    // The count must match the registered attributes exactly, so adding an attribute to a node
    // also needs a row here, at the position where it is created.
    std::vector<Row> rows;           // the node's own attributes, in creation order
    const MObject* output;           // what they affect
    // May name inherited attributes that have no row, as tvEyelidDeformer does with envelope.
    std::vector<const MObject*> affects;  // in declaration order
};

std::vector<NodeCase> nodeCases()
{
    const int kFloat = MFnNumericData::kFloat, kInt = MFnNumericData::kInt;
    return {
        {"tvEyelidDeformer",
         0x126245,
         MPxNode::kDeformerNode,
         {{&EyelidDeformer::aEyeTransform, "eyeTransform", "et", Kind::Matrix, 0, kNone, kNone, kNone, false, false, true, true},
          {&EyelidDeformer::aEyeMesh, "eyeMesh", "em", Kind::Typed, MFnData::kMesh, kNone, kNone, kNone, false, false, true, true},
          {&EyelidDeformer::aHitDistances, "hitDistances", "hd", Kind::Typed, MFnData::kFloatArray, kNone, kNone, kNone, false, false, true, true}},
         &MPxGeometryFilter::outputGeom,
         {&MPxGeometryFilter::envelope, &EyelidDeformer::aEyeTransform, &EyelidDeformer::aEyeMesh,
          &EyelidDeformer::aHitDistances}},
        {"tvStickyLips",
         0x126246,
         MPxNode::kDeformerNode,
         {{&StickyLips::aUpperLipPolys, "upperPolys", "upperPolys", Kind::Typed, MFnData::kIntArray, kNone, kNone, kNone, false, false, true, true},
          {&StickyLips::aLowerLipPolys, "lowerPolys", "lowerPolys", Kind::Typed, MFnData::kIntArray, kNone, kNone, kNone, false, false, true, true},
          {&StickyLips::aStickyDistance, "stickyDistance", "stickyDistance", Kind::Numeric, kFloat, double(0.02f), kNone, kNone, false, false, true, true},
          {&StickyLips::aDamping, "damping", "damping", Kind::Numeric, kFloat, double(0.3f), kNone, kNone, false, false, true, true},
          {&StickyLips::aMaxDistance, "maxDistance", "maxDistance", Kind::Numeric, kFloat, double(0.2f), kNone, kNone, false, false, true, true},
          {&StickyLips::aOuterSmooth, "outerSmooth", "outerSmooth", Kind::Numeric, kInt, 1.0, kNone, kNone, false, false, true, true},
          {&StickyLips::aSmooth, "smooth", "smooth", Kind::Numeric, kInt, 1.0, kNone, kNone, false, false, true, true}},
         &MPxGeometryFilter::outputGeom,
         {&StickyLips::aUpperLipPolys, &StickyLips::aLowerLipPolys, &StickyLips::aStickyDistance,
          &StickyLips::aDamping, &StickyLips::aMaxDistance, &StickyLips::aOuterSmooth, &StickyLips::aSmooth}},
        {"tvPointSolver",
         0x126242,
         MPxNode::kDependNode,
         {{&PointSolver::aInputMesh, "inMesh", "im", Kind::Typed, MFnData::kMesh, kNone, kNone, kNone, false, false, true, true},
          {&PointSolver::aInputVertexIds, "inVertexIds", "ivi", Kind::Typed, MFnData::kIntArray, kNone, kNone, kNone, false, false, true, true},
          {&PointSolver::aFeatures, "features", "ft", Kind::Typed, MFnData::kPointArray, kNone, kNone, kNone, true, false, true, true},
          {&PointSolver::aRbfFunction, "rbfFunction", "rbf", Kind::Enum, 0, 0.0, kNone, kNone, false, false, true, true},
          {&PointSolver::aRegularization, "regularization", "reg", Kind::Numeric, kFloat, 0.0, kNone, kNone, false, false, true, true},
          {&PointSolver::aRadius, "radius", "rad", Kind::Numeric, kFloat, 1.0, kNone, kNone, false, false, true, true},
          {&PointSolver::aOutput, "output", "out", Kind::Numeric, kFloat, 0.0, kNone, kNone, true, false, false, false}},
         &PointSolver::aOutput,
         {&PointSolver::aInputMesh, &PointSolver::aInputVertexIds, &PointSolver::aFeatures, &PointSolver::aRbfFunction,
          &PointSolver::aRegularization, &PointSolver::aRadius}},
        {"tvUvDeltaTransfer",
         0x126244,
         MPxNode::kDeformerNode,
         {{&uvDeltaTransfer::aSourceMesh, "sourceMesh", "sm", Kind::Typed, MFnData::kMesh, kNone, kNone, kNone, false, false, true, true},
          {&uvDeltaTransfer::aSourceMeshBind, "sourceMeshBind", "smb", Kind::Typed, MFnData::kMesh, kNone, kNone, kNone, false, false, true, true},
          {&uvDeltaTransfer::aAverageIterations, "averageIterations", "ai", Kind::Numeric, kInt, 0.0, 0.0, 100.0, false, true, true, true},
          {&uvDeltaTransfer::aUvSet, "uvSet", "uvs", Kind::Typed, MFnData::kString, kNone, kNone, kNone, false, false, true, true},
          {&uvDeltaTransfer::aErrorThreshold, "errorThreshold", "eth", Kind::Numeric, kFloat, double(0.1f), 0.0, 1.0, false, true, true, true}},
         &MPxGeometryFilter::outputGeom,
         {&uvDeltaTransfer::aSourceMesh, &uvDeltaTransfer::aSourceMeshBind, &uvDeltaTransfer::aAverageIterations,
          &uvDeltaTransfer::aUvSet, &uvDeltaTransfer::aErrorThreshold}},
    };
}

} // namespace

class RigAttributesTest : public hosttest::HostTest
{
protected:
    // The base fixture is set up before the plugin is loaded into it. A fatal failure here makes
    // GoogleTest skip the test body, so no table pointer is followed after a failed load.
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
    }
};

TEST_F(RigAttributesTest, AttributesAsDeclared)
{
    for (const NodeCase& node : nodeCases())
    {
        SCOPED_TRACE(node.typeName);
        const auto type = hostimpl::Registry::get().nodeType(node.typeName);
        // The lookup result is dereferenced from here on, so a missing type has to end the test.
        ASSERT_TRUE(type);
        EXPECT_EQ(type->id.id(), node.id);
        EXPECT_EQ(type->type, node.kind);

        // Fatal because the loop below uses the row index on the registered list too; a shorter
        // list would be read past its end.
        ASSERT_EQ(type->attributes.size(), node.rows.size());
        for (size_t i = 0; i < node.rows.size(); ++i)
        {
            const Row& row = node.rows[i];
            SCOPED_TRACE(row.longName);
            const MObject& attr = *row.attr;
            attrcheck::expectNamed(attr, row.longName, row.shortName, row.array);
            // Compares object identity, not names: two attributes created in swapped order fail
            // here even if each is correct by itself.
            EXPECT_TRUE(type->attributes[i] == attr);  // creation order
            MFnAttribute fn(attr);
            EXPECT_EQ(fn.isKeyable(), row.keyable);
            EXPECT_EQ(fn.isStorable(), row.storable);
            EXPECT_EQ(fn.isWritable(), row.writable);
            EXPECT_TRUE(fn.isReadable());

            switch (row.kind)
            {
            case Kind::Numeric:
                attrcheck::expectNumeric(attr, row.type, row.defaultValue, row.min, row.max);
                break;
            case Kind::Typed:
                attrcheck::expectTyped(attr, row.type);
                break;
            case Kind::Matrix:
                EXPECT_TRUE(attr.hasFn(MFn::kMatrixAttribute));
                break;
            case Kind::Enum:
            {
                ASSERT_TRUE(attr.hasFn(MFn::kEnumAttribute));
                // Starts at a value that no row expects, so a getDefault that reported success
                // without writing would still fail the comparison.
                short value = -1;
                ASSERT_TRUE(MFnEnumAttribute(attr).getDefault(value));
                EXPECT_EQ(value, short(row.defaultValue));
                break;
            }
            }
        }

        // Rebuilds the table's affects list in registered order. Each registered pair appends the
        // table pointer whose attribute it matches, so comparing the pointers afterwards checks
        // order and completeness together. If damping were registered before stickyDistance, the
        // two pointers would come out swapped; a relation registered twice would appear twice.
        // Either makes the vectors differ.
        std::vector<const MObject*> declared;
        for (const auto& pair : type->affects)
        {
            // Every registered relation must lead to the one expected output.
            EXPECT_TRUE(pair.second == *node.output);
            for (const MObject* a : node.affects)
                if (pair.first == *a) declared.push_back(a);
        }
        EXPECT_EQ(declared, node.affects);
    }

    EXPECT_TRUE(MFnAttribute(PointSolver::aOutput).usesArrayDataBuilder());
    const char* fields[] = {"Gaussian", "ThinPlate", "MultiQuadraticBiharmonic", "InverseMultiQuadraticBiharmonic",
                            "BeckertWendlandC2Basis"};
    MFnEnumAttribute rbfFn(PointSolver::aRbfFunction);
    // The field index is the stored enum value, so the order of names matters: the table's default
    // of 0 means Gaussian, and inserting a name in the middle would change what the later values
    // select.
    for (short i = 0; i < 5; ++i) EXPECT_EQ(std::string(rbfFn.fieldName(i).asChar()), fields[i]);

    // The UV set defaults to an empty string.
    MObject defaultSet;
    // The Typed branch of the loop does not look at defaults, so this one is read here, as a data
    // object that MFnStringData unpacks.
    ASSERT_TRUE(MFnTypedAttribute(uvDeltaTransfer::aUvSet).getDefault(defaultSet));
    EXPECT_EQ(std::string(MFnStringData(defaultSet).string().asChar()), "");
}
