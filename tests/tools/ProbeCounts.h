#pragma once
// What the probe tells of a scene read: how many distinct nodes hang below its children (a node
// used several times counts once), its route records and its PROTO declarations.

class SnScene;

struct ProbeCounts {
    int nodes = 0;
    int routes = 0;
    int protos = 0;
};

ProbeCounts CountScene(SnScene* scene);
