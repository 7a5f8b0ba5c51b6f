// The ways a run's points are evaluated (workers.cpp chooses among them)
// and what they share.
#ifndef STUDIES_RUN_POINTS_H
#define STUDIES_RUN_POINTS_H

#include <vector>

#include "studies/study.h"

namespace studies {

// The slice of points a run covers, [first, last).
struct PointRange {
    long first = 0, last = 0;
    long size() const { return last - first; }
    bool holds(long index) const { return index >= first && index < last; }
};

// Puts a point's outputs into its row of the table.
void storePoint(PointTable *table, long index, const std::vector<Value> &values);

bool stopRequested(const RunOptions &options);

// How many consecutive points a worker takes at once: a point that
// publishes is its own chunk; plain points go in chunks small enough to
// keep every worker busy to the end.
long chunkSize(long points, int jobs, bool hooked);

// The points evaluated by `jobs` started worker programs (options.workers).
Status runSpawned(Study &study, PointRange range, int jobs, const PointFn &point, const RunOptions &options,
                  PointTable *table);

}  // namespace studies

#endif
