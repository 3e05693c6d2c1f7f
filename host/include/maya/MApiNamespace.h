/*
 * Gives the Maya classes one home, a namespace whose last part is a version tag, while letting
 * code use their short global names. It works in three steps whose order matters: the macros spell
 * the namespace, the first list declares the classes inside it, and the second list pulls those
 * names out to global scope. A using-declaration can only name something already declared, so the
 * lists must stay in this order and agree name for name. The class headers include this one first,
 * then wrap their definitions in the same open and close macros, which makes them complete the
 * types declared here.
 */
#pragma once
// Forward declarations of every Maya class, as the devkit gives them. The classes live in a
// versioned namespace and are brought to global scope by using-declarations, so plug-in code
// names them as MPlug or MHWRender::MGeometry and forward-declares them by including this header,
// never by writing "class MPlug;" itself (that conflicts with the using-declaration).
//
// A stand-in header declares its classes between MAYA_NAMESPACE_OPEN and MAYA_NAMESPACE_CLOSE,
// with its Viewport 2.0 classes in a nested "namespace MHWRender { }", and each class has its
// forward declaration and its using-declaration in the lists below.

#define MAYA_NAMESPACE_NAME OpenMaya20230000
// The preprocessor rescans the result and replaces MAYA_NAMESPACE_NAME too, so
// MAYA_NAMESPACE::MPlug becomes Autodesk::Maya::OpenMaya20230000::MPlug. The tag is part of the
// linker names of the classes inside, so a plug-in and a library built with different tags do not
// link to each other.
#define MAYA_NAMESPACE Autodesk::Maya::MAYA_NAMESPACE_NAME
// Put includes before this macro: a header pulled in after it would have its contents declared
// inside the Maya namespace.
#define MAYA_NAMESPACE_OPEN namespace Autodesk { namespace Maya { namespace MAYA_NAMESPACE_NAME {
// Closes exactly the three braces that MAYA_NAMESPACE_OPEN opens, so the two must be used in
// pairs; any further namespace opened in between needs its own brace closed first.
#define MAYA_NAMESPACE_CLOSE } } }

// These declarations leave the types incomplete. That is enough for pointers, references and
// function declarations, but a by-value member, a base class or a method call needs the header of
// the class itself.
MAYA_NAMESPACE_OPEN

class M3dView;
// A forward declaration does not show the base class, so passing this as an MArgParser compiles
// only after including MArgDatabase.h.
class MArgDatabase;
class MArgList;
class MArgParser;
class MArrayDataBuilder;
// MArrayDataBuilder.h relies on this declaration to return the type by value from addLastArray. It
// cannot include MArrayDataHandle.h instead, because that header already includes
// MArrayDataBuilder.h.
class MArrayDataHandle;
class MBoundingBox;
class MColor;
class MColorArray;
class MCursor;
class MDGContext;
class MDGModifier;
class MDagModifier;
class MDagPath;
class MDagPathArray;
class MDataBlock;
class MDataHandle;
class MDoubleArray;
class MEvaluationNode;
class MEvent;
class MFloatArray;
class MFloatMatrix;
class MFloatPoint;
class MFloatPointArray;
class MFloatVector;
class MFloatVectorArray;
class MFn;
class MFnAttribute;
class MFnBase;
class MFnCompoundAttribute;
class MFnDagNode;
class MFnData;
class MFnDependencyNode;
class MFnDoubleArrayData;
class MFnEnumAttribute;
class MFnFloatArrayData;
class MFnGeometryData;
class MFnGeometryFilter;
class MFnIntArrayData;
class MFnMatrixAttribute;
class MFnMatrixData;
class MFnMesh;
class MFnMeshData;
class MFnMessageAttribute;
class MFnNumericAttribute;
class MFnNumericData;
class MFnPlugin;
class MFnPointArrayData;
class MFnSet;
class MFnStringData;
class MFnTypedAttribute;
class MGlobal;
class MImage;
class MIntArray;
class MItDependencyGraph;
class MItGeometry;
class MItMeshEdge;
class MItMeshPolygon;
class MItMeshVertex;
// MBoundingBox::transformUsing takes this by reference and gets by with the declaration; a caller
// that builds the matrix needs MMatrix.h.
class MMatrix;
class MMeshIntersector;
class MMeshIsectAccelParams;
class MMessage;
// Default arguments such as MObject::kNullObj in MDagModifier.h look inside the class, so they
// need MObject.h and not just this line.
class MObject;
class MObjectArray;
class MObjectHandle;
class MPlug;
class MPlugArray;
class MPoint;
class MPointArray;
class MPointOnMesh;
class MPxCommand;
class MPxContext;
class MPxContextCommand;
class MPxDeformerNode;
class MPxGeometryFilter;
class MPxNode;
class MPxSurfaceShape;
class MPxToolCommand;
class MQtUtil;
class MQuaternion;
class MSelectionList;
class MSelectionMask;
class MSpace;
class MStatus;
class MString;
class MStringArray;
class MSyntax;
class MTransformationMatrix;
class MTypeId;
class MUintArray;
class MUserEventMessage;
class MVector;
class MVectorArray;

namespace MHWRender {
// These names belong to the MHWRender nested in the versioned namespace. The global MHWRender
// further down is a different namespace that holds only aliases, so a class defined there would
// clash with its alias instead of completing the type declared here.
class MDrawContext;
class MDrawRegistry;
class MFrameContext;
class MGeometry;
class MGeometryRequirements;
class MIndexBuffer;
class MPxGeometryOverride;
class MRenderItem;
class MRenderItemList;
class MRenderer;
class MShaderInstance;
class MShaderManager;
class MUIDrawManager;
class MVertexBuffer;
class MVertexBufferArray;
class MVertexBufferDescriptor;
class MVertexBufferDescriptorList;
} // namespace MHWRender

// From here on the names are reached from outside. A class added above without a matching
// using-declaration below can still be named through MAYA_NAMESPACE, but not by its short name.
MAYA_NAMESPACE_CLOSE

using MAYA_NAMESPACE::M3dView;
using MAYA_NAMESPACE::MArgDatabase;
using MAYA_NAMESPACE::MArgList;
using MAYA_NAMESPACE::MArgParser;
using MAYA_NAMESPACE::MArrayDataBuilder;
using MAYA_NAMESPACE::MArrayDataHandle;
using MAYA_NAMESPACE::MBoundingBox;
using MAYA_NAMESPACE::MColor;
using MAYA_NAMESPACE::MColorArray;
using MAYA_NAMESPACE::MCursor;
using MAYA_NAMESPACE::MDGContext;
using MAYA_NAMESPACE::MDGModifier;
using MAYA_NAMESPACE::MDagModifier;
using MAYA_NAMESPACE::MDagPath;
using MAYA_NAMESPACE::MDagPathArray;
using MAYA_NAMESPACE::MDataBlock;
using MAYA_NAMESPACE::MDataHandle;
using MAYA_NAMESPACE::MDoubleArray;
using MAYA_NAMESPACE::MEvaluationNode;
using MAYA_NAMESPACE::MEvent;
using MAYA_NAMESPACE::MFloatArray;
using MAYA_NAMESPACE::MFloatMatrix;
using MAYA_NAMESPACE::MFloatPoint;
using MAYA_NAMESPACE::MFloatPointArray;
using MAYA_NAMESPACE::MFloatVector;
using MAYA_NAMESPACE::MFloatVectorArray;
using MAYA_NAMESPACE::MFn;
using MAYA_NAMESPACE::MFnAttribute;
using MAYA_NAMESPACE::MFnBase;
using MAYA_NAMESPACE::MFnCompoundAttribute;
using MAYA_NAMESPACE::MFnDagNode;
using MAYA_NAMESPACE::MFnData;
using MAYA_NAMESPACE::MFnDependencyNode;
using MAYA_NAMESPACE::MFnDoubleArrayData;
using MAYA_NAMESPACE::MFnEnumAttribute;
using MAYA_NAMESPACE::MFnFloatArrayData;
using MAYA_NAMESPACE::MFnGeometryData;
using MAYA_NAMESPACE::MFnGeometryFilter;
using MAYA_NAMESPACE::MFnIntArrayData;
using MAYA_NAMESPACE::MFnMatrixAttribute;
using MAYA_NAMESPACE::MFnMatrixData;
using MAYA_NAMESPACE::MFnMesh;
using MAYA_NAMESPACE::MFnMeshData;
using MAYA_NAMESPACE::MFnMessageAttribute;
using MAYA_NAMESPACE::MFnNumericAttribute;
using MAYA_NAMESPACE::MFnNumericData;
using MAYA_NAMESPACE::MFnPlugin;
using MAYA_NAMESPACE::MFnPointArrayData;
using MAYA_NAMESPACE::MFnSet;
using MAYA_NAMESPACE::MFnStringData;
using MAYA_NAMESPACE::MFnTypedAttribute;
using MAYA_NAMESPACE::MGlobal;
using MAYA_NAMESPACE::MImage;
using MAYA_NAMESPACE::MIntArray;
using MAYA_NAMESPACE::MItDependencyGraph;
using MAYA_NAMESPACE::MItGeometry;
using MAYA_NAMESPACE::MItMeshEdge;
using MAYA_NAMESPACE::MItMeshPolygon;
using MAYA_NAMESPACE::MItMeshVertex;
using MAYA_NAMESPACE::MMatrix;
using MAYA_NAMESPACE::MMeshIntersector;
using MAYA_NAMESPACE::MMeshIsectAccelParams;
using MAYA_NAMESPACE::MMessage;
using MAYA_NAMESPACE::MObject;
using MAYA_NAMESPACE::MObjectArray;
using MAYA_NAMESPACE::MObjectHandle;
using MAYA_NAMESPACE::MPlug;
using MAYA_NAMESPACE::MPlugArray;
using MAYA_NAMESPACE::MPoint;
using MAYA_NAMESPACE::MPointArray;
using MAYA_NAMESPACE::MPointOnMesh;
using MAYA_NAMESPACE::MPxCommand;
using MAYA_NAMESPACE::MPxContext;
using MAYA_NAMESPACE::MPxContextCommand;
using MAYA_NAMESPACE::MPxDeformerNode;
using MAYA_NAMESPACE::MPxGeometryFilter;
using MAYA_NAMESPACE::MPxNode;
using MAYA_NAMESPACE::MPxSurfaceShape;
using MAYA_NAMESPACE::MPxToolCommand;
using MAYA_NAMESPACE::MQtUtil;
using MAYA_NAMESPACE::MQuaternion;
using MAYA_NAMESPACE::MSelectionList;
using MAYA_NAMESPACE::MSelectionMask;
using MAYA_NAMESPACE::MSpace;
using MAYA_NAMESPACE::MStatus;
using MAYA_NAMESPACE::MString;
using MAYA_NAMESPACE::MStringArray;
using MAYA_NAMESPACE::MSyntax;
using MAYA_NAMESPACE::MTransformationMatrix;
using MAYA_NAMESPACE::MTypeId;
using MAYA_NAMESPACE::MUintArray;
using MAYA_NAMESPACE::MUserEventMessage;
using MAYA_NAMESPACE::MVector;
using MAYA_NAMESPACE::MVectorArray;

namespace MHWRender {
using MAYA_NAMESPACE::MHWRender::MDrawContext;
using MAYA_NAMESPACE::MHWRender::MDrawRegistry;
using MAYA_NAMESPACE::MHWRender::MFrameContext;
using MAYA_NAMESPACE::MHWRender::MGeometry;
using MAYA_NAMESPACE::MHWRender::MGeometryRequirements;
using MAYA_NAMESPACE::MHWRender::MIndexBuffer;
using MAYA_NAMESPACE::MHWRender::MPxGeometryOverride;
using MAYA_NAMESPACE::MHWRender::MRenderItem;
using MAYA_NAMESPACE::MHWRender::MRenderItemList;
using MAYA_NAMESPACE::MHWRender::MRenderer;
using MAYA_NAMESPACE::MHWRender::MShaderInstance;
using MAYA_NAMESPACE::MHWRender::MShaderManager;
using MAYA_NAMESPACE::MHWRender::MUIDrawManager;
using MAYA_NAMESPACE::MHWRender::MVertexBuffer;
using MAYA_NAMESPACE::MHWRender::MVertexBufferArray;
using MAYA_NAMESPACE::MHWRender::MVertexBufferDescriptor;
using MAYA_NAMESPACE::MHWRender::MVertexBufferDescriptorList;
} // namespace MHWRender
