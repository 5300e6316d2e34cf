/*
 * Three modal phases each pass the stored matrices to the core, keep its result in the run record
 * and report it. They must run in this order, since the mode shapes need the frequencies and the
 * participation needs the shapes.
 */
#include "console/run.h"
#include "core/modes.h"
#include "record/reports.h"

namespace pexmoor {

System systemOf(const RunState& s)
{
    System system;
    system.M = s.M;
    system.K = s.K;
    system.damp[0] = s.damp[0];
    system.damp[1] = s.damp[1];
    system.dur = s.dur;
    system.amp = s.amp;
    system.gravityFactor = s.gravityFactor;
    return system;
}

void computeEigenvalues(RunState& s)
{
    s.frequencies = naturalFrequencies(s.M, s.K);
    reportFrequencies(reportChannels(s), s.frequencies);
}

void computeModeShapes(RunState& s)
{
    s.shapes = modeShapes(s.M, s.K, s.frequencies);
    reportShapes(reportChannels(s), s.ndof, s.shapes);
}

void computeParticipation(RunState& s)
{
    s.participation = participation(s.M, s.shapes);
    reportParticipation(reportChannels(s), s.unitSystem, s.participation);
}

}  // namespace pexmoor
