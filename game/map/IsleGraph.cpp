#include "game/map/IsleGraph.h"

#include "functional/framework/Trace.h"

void IsleGraph::releaseNode(IsleNode* node)
{
    // A worklist rather than recursion: a long chain of isles must not exhaust the stack.
    std::vector<IsleNode*> pending {node};
    while (!pending.empty()) {
        IsleNode* current = pending.back();
        pending.pop_back();
        if (!current || --current->referenceCount > 0)
            continue;
        for (IsleNode* neighbour : current->neighbours)
            pending.push_back(neighbour);
        delete current;
    }
}

void IsleGraph::clear()
{
    traced("IsleGraph::clear", [&] {
        for (IsleNode* node : nodes) {
            if (!node)
                continue;
            while (!node->neighbours.empty()) {
                IsleNode* neighbour = node->neighbours.front();
                node->neighbours.pop_front();
                releaseNode(neighbour);
            }
        }
        for (IsleNode* node : nodes)
            releaseNode(node);
        nodes.clear();
        indexTable.reset();
    });
}
