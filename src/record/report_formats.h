#pragma once
// How quelby.out writes the modal analysis, for the programs that render
// the same numbers or read them back: the headings of its sections and the
// width and precision of each number (the reports write "%12.4lf  " for the
// matrices, " fn1 = %14.4f Hz" for the frequencies, "%12.4f   " for the
// shapes, the participation factors and the effective masses).
namespace pexmoor {

inline constexpr int kMatrixWidth = 12, kMatrixPrecision = 4;        // mass and stiffness matrices
inline constexpr int kFrequencyWidth = 14, kFrequencyPrecision = 4;  // eig, omegan, fn
inline constexpr int kModeWidth = 12, kModePrecision = 4;            // shapes, factors, effective masses

// The headings as they stand in quelby.out, spelling included.
inline constexpr const char* kMassMatrixHeading = " Mass matrix ";
inline constexpr const char* kStiffnessMatrixHeading = " Stiffness matrix ";
inline constexpr const char* kNormalizedShapesHeading = " Normalized Eigenvectors (column format)";
inline constexpr const char* kShapeColumnsLine = "      1             2  ";
inline constexpr const char* kParticipationHeading = " Particpation Factors ";
inline constexpr const char* kEffectiveMassHeading = " Effective Modal Mass ";
inline constexpr const char* kTotalModalMassLabel = " Total Modal Mass = ";
inline constexpr const char* kOmeganLabel[2] = {" omegan1 = ", " omegan2 = "};
inline constexpr const char* kFnLabel[2] = {" fn1 = ", " fn2 = "};

}  // namespace pexmoor
