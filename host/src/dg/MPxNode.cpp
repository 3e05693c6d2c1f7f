#include <maya/MPxNode.h>

MPxNode::MPxNode() = default;
MPxNode::~MPxNode() = default;
