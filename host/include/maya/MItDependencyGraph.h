/*
 * Declares an iterator that carries the whole state of its walk. The constructors take the root
 * and the options, m_pending holds entries still to come, and m_current the entry the walk stands
 * on. Callers loop while isDone is false, read the current item or plug, then call next.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <vector>

MAYA_NAMESPACE_OPEN

// Walks the dependency graph from a root node or plug, upstream or downstream.
class MItDependencyGraph
{
public:
    enum Direction
    {
        kDownstream,
        kUpstream
    };
    enum Traversal
    {
        kDepthFirst,
        kBreadthFirst
    };
    enum Level
    {
        kNodeLevel,
        kPlugLevel
    };

    // The root is a non-const reference, so a temporary cannot be passed. Asking for a status
    // means spelling out the four options before it.
    MItDependencyGraph(MObject& rootNode, MFn::Type filter = MFn::kInvalid, Direction direction = kDownstream,
                       Traversal traversal = kDepthFirst, Level level = kNodeLevel, MStatus* ReturnStatus = NULL);
    // The default level differs from the node constructor's: a plug root walks at plug level
    // unless told otherwise.
    MItDependencyGraph(MPlug& rootPlug, MFn::Type filter = MFn::kInvalid, Direction direction = kDownstream,
                       Traversal traversal = kDepthFirst, Level level = kPlugLevel, MStatus* ReturnStatus = NULL);
    virtual ~MItDependencyGraph();

    bool isDone(MStatus* ReturnStatus = NULL);
    MStatus next();
    MStatus prune();
    MStatus reset();
    MObject currentItem(MStatus* ReturnStatus = NULL);
    MObject currentNode(MStatus* ReturnStatus = NULL) const;
    MPlug thisPlug(MStatus* ReturnStatus = NULL);
    MPlug previousPlug(MStatus* ReturnStatus = NULL);
    MObject rootNode(MStatus* ReturnStatus = NULL);
    MPlug rootPlug(MStatus* ReturnStatus = NULL);
    MFn::Type currentFilter(MStatus* ReturnStatus = NULL);
    Direction currentDirection(MStatus* ReturnStatus = NULL);
    Level currentLevel(MStatus* ReturnStatus = NULL);

private:
    struct Entry
    {
        MObject node;
        MPlug plug;      // the plug the walk arrived through (plug level), null at the root
        MPlug previous;  // the plug on the other side of that connection
    };
    void start();
    void advance(bool expandCurrent);
    // Being const, this cannot alter m_pending or m_visited as members; its results leave through
    // out.
    void expand(const Entry& e, std::vector<Entry>& out) const;
    bool accepts(const MObject& node) const;

    MObject m_rootNode;
    MPlug m_rootPlug;
    bool m_fromPlug = false;
    // This and the next three fields have no default initialiser, so every constructor has to set
    // them.
    MFn::Type m_filter;
    Direction m_direction;
    Traversal m_traversal;
    Level m_level;
    std::vector<Entry> m_pending;  // stack (depth first) or queue (breadth first)
    // Holds nodes rather than plugs, so it cannot tell two plugs of one node apart.
    std::vector<MObject> m_visited;
    Entry m_current;
    bool m_done = true;
    bool m_pruned = false;
};

MAYA_NAMESPACE_CLOSE
