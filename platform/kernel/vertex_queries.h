// Queries of the topology around a vertex.
#pragma once

class VERTEX;
class ENTITY_LIST;

// Adds the edges the vertex bounds to the list, in the order of
// VERTEX::edge(i) (each once).
void sg_q_edges_around_vertex(VERTEX* vertex, ENTITY_LIST* edges);
// Adds the coedges of the edges the vertex bounds to the list: for each edge
// in turn its own coedge, then its partners.
void sg_q_coedges_around_vertex(VERTEX* vertex, ENTITY_LIST* coedges);
