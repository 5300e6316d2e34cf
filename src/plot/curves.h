#pragma once
// The five curves of the picture and the peak table.

namespace pexmoor::plot {

enum Curve {
    kDisplacement1,  // rel_disp.out, mass 1
    kDisplacement2,  // rel_disp.out, mass 2
    kDeflection,     // spring between the masses: displacement of mass 2 minus that of mass 1
    kAcceleration1,  // accel.out, mass 1
    kAcceleration2,  // accel.out, mass 2
    kCurveCount
};

}  // namespace pexmoor::plot
