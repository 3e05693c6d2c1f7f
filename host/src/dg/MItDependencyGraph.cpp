/*
 * Walks a dependency graph outward from a root node or plug, handing out a node at most once and
 * just those that pass a type filter. start makes the root the current item; next calls advance,
 * which gets the neighbours from expand, keeps them in m_pending and takes the next unvisited one.
 * m_pending is popped from its back in both traversal orders, and the end where new entries go in
 * decides between depth first and breadth first. A caller loops on isDone, reads the current item,
 * may call prune, then calls next.
 */
#include <maya/MItDependencyGraph.h>

#include <algorithm>

#include "dg/Dg.h"

using hostimpl::NodeImpl;
using hostimpl::PlugKey;

using hostimpl::nodePtr;

MItDependencyGraph::MItDependencyGraph(MObject& rootNode, MFn::Type filter, Direction direction, Traversal traversal,
                                       Level level, MStatus* st)
    : m_rootNode(rootNode), m_filter(filter), m_direction(direction), m_traversal(traversal), m_level(level)
{
    if (st) *st = nodePtr(rootNode) ? MS::kSuccess : MS::kInvalidParameter;
    start();
}

MItDependencyGraph::MItDependencyGraph(MPlug& rootPlug, MFn::Type filter, Direction direction, Traversal traversal,
                                       Level level, MStatus* st)
    : m_rootNode(rootPlug.node()), m_rootPlug(rootPlug), m_fromPlug(true), m_filter(filter), m_direction(direction),
      m_traversal(traversal), m_level(level)
{
    if (st) *st = nodePtr(m_rootNode) ? MS::kSuccess : MS::kInvalidParameter;
    start();
}

MItDependencyGraph::~MItDependencyGraph() = default;

bool MItDependencyGraph::accepts(const MObject& node) const
{
    return m_filter == MFn::kInvalid || node.hasFn(m_filter);
}

// The items one step from e: through the node's connections (node level) or, at plug level,
// through the connections of the plugs that the arriving plug affects.
void MItDependencyGraph::expand(const Entry& e, std::vector<Entry>& out) const
{
    NodeImpl* n = nodePtr(e.node);
    if (!n) return;
    const bool down = m_direction == kDownstream;
    std::vector<PlugKey> from;
    // A root given as a node has no arriving plug, so even at plug level the first step takes all
    // the node's connections.
    const bool plugLevel = m_level == kPlugLevel && (!e.plug.isNull() || m_fromPlug);
    if (plugLevel)
    {
        PlugKey k = hostimpl::keyOf(e.plug.isNull() ? m_rootPlug : e.plug);
        from.push_back(k);
        // The root plug is walked from itself; later plugs from what they affect (downstream)
        // or what affects them (upstream).
        if (!e.plug.isNull())
        {
            from.clear();
            for (const auto& p : n->type->affects)
            {
                hostimpl::AttrImpl* src = down ? p.first : p.second;
                hostimpl::AttrImpl* dst = down ? p.second : p.first;
                bool rel = false;
                // The two loops let a compound and its children count as related in either
                // direction: arriving at translateX matches a source translate, and arriving at
                // translate matches a source translateX.
                for (hostimpl::AttrImpl* x = k.attr; x; x = x->parent) rel |= x == src;
                for (hostimpl::AttrImpl* x = src; x; x = x->parent) rel |= x == k.attr;
                // The affected attribute gets -1 on its levels, as the affects list holds
                // attributes and no element indices.
                if (rel) from.push_back(PlugKey{dst, std::vector<int>(dst->chain().size(), -1)});
            }
        }
    }
    auto matches = [&](const PlugKey& connEnd) {
        if (!plugLevel) return true;
        // Either key may be the wider one, so a connection on a compound matches a plug below it
        // and the reverse.
        for (const auto& f : from)
            if (hostimpl::isPrefixOf(f, connEnd) || hostimpl::isPrefixOf(connEnd, f)) return true;
        return false;
    };
    const auto& conns = down ? n->out : n->in;
    for (const auto& c : conns)
    {
        const PlugKey& mine = down ? c->src : c->dst;
        if (!matches(mine)) continue;
        auto other = down ? c->dstNode.lock() : c->srcNode.lock();
        if (!other || !other->inScene) continue;
        Entry x;
        x.node = other->object();
        x.plug = hostimpl::makePlug(*other, down ? c->dst : c->src);
        x.previous = hostimpl::makePlug(*n, mine);
        out.push_back(x);
    }
}

void MItDependencyGraph::start()
{
    m_pending.clear();
    m_visited.clear();
    m_done = !nodePtr(m_rootNode);
    m_pruned = false;
    if (m_done) return;
    m_current = Entry{m_rootNode, MPlug(), MPlug()};
    // Marking the root visited keeps a cycle from returning it as a later item.
    m_visited.push_back(m_rootNode);
    // The root is the first item when it passes the filter.
    if (!accepts(m_rootNode)) advance(true);
}

void MItDependencyGraph::advance(bool expandCurrent)
{
    for (;;)
    {
        if (expandCurrent)
        {
            std::vector<Entry> next;
            expand(m_current, next);
            // With A and B found and X pending, depth first gives X, B, A and pops A next; breadth
            // first gives B, A, X and pops X next.
            if (m_traversal == kDepthFirst)
                m_pending.insert(m_pending.end(), next.rbegin(), next.rend());
            else
                m_pending.insert(m_pending.begin(), next.rbegin(), next.rend());
        }
        expandCurrent = true;
        bool found = false;
        while (!m_pending.empty())
        {
            Entry e = m_pending.back();
            m_pending.pop_back();
            // Nodes are marked when popped, not when queued, so a node reached along two paths can
            // be pending twice, and the second entry is dropped here.
            if (std::find(m_visited.begin(), m_visited.end(), e.node) != m_visited.end()) continue;
            m_visited.push_back(e.node);
            m_current = e;
            found = true;
            break;
        }
        if (!found)
        {
            m_done = true;
            return;
        }
        // A node that fails the filter is still expanded on the next pass, so the filter hides
        // items without cutting off what lies behind them.
        if (accepts(m_current.node)) return;
    }
}

bool MItDependencyGraph::isDone(MStatus* st)
{
    if (st) *st = MS::kSuccess;
    return m_done;
}

MStatus MItDependencyGraph::next()
{
    if (m_done) return MS::kFailure;
    advance(!m_pruned);
    m_pruned = false;
    return MS::kSuccess;
}

MStatus MItDependencyGraph::prune()
{
    // Takes effect at the following next, which leaves the current item unexpanded and clears the
    // flag; entries already pending are still visited.
    m_pruned = true;
    return MS::kSuccess;
}

MStatus MItDependencyGraph::reset()
{
    start();
    return MS::kSuccess;
}

MObject MItDependencyGraph::currentItem(MStatus* st) { return currentNode(st); }

MObject MItDependencyGraph::currentNode(MStatus* st) const
{
    if (st) *st = m_done ? MS::kFailure : MS::kSuccess;
    return m_done ? MObject() : m_current.node;
}

MPlug MItDependencyGraph::thisPlug(MStatus* st)
{
    if (st) *st = m_done ? MS::kFailure : MS::kSuccess;
    if (m_done) return MPlug();
    // The root item has no arriving plug and reports the root plug, which is null when the walk
    // began from a node.
    return m_current.plug.isNull() ? m_rootPlug : m_current.plug;
}

MPlug MItDependencyGraph::previousPlug(MStatus* st)
{
    if (st) *st = m_done ? MS::kFailure : MS::kSuccess;
    return m_current.previous;
}

MObject MItDependencyGraph::rootNode(MStatus* st)
{
    if (st) *st = MS::kSuccess;
    return m_rootNode;
}

MPlug MItDependencyGraph::rootPlug(MStatus* st)
{
    if (st) *st = MS::kSuccess;
    return m_rootPlug;
}

MFn::Type MItDependencyGraph::currentFilter(MStatus* st)
{
    if (st) *st = MS::kSuccess;
    return m_filter;
}

MItDependencyGraph::Direction MItDependencyGraph::currentDirection(MStatus* st)
{
    if (st) *st = MS::kSuccess;
    return m_direction;
}

MItDependencyGraph::Level MItDependencyGraph::currentLevel(MStatus* st)
{
    if (st) *st = MS::kSuccess;
    return m_level;
}
