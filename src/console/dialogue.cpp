#include <cstring>

#include "console/run.h"
#include "core/system.h"
#include "record/formats.h"

namespace pexmoor {

namespace {
// The prompt leaves before the program waits for the answer: a program that
// drives the dialogue through pipes sees each prompt before it answers.
void answer(RunState& s, std::int32_t& value)
{
    flushChannel(s.console);
    readInteger(s.input, value);
}

void answer(RunState& s, Real& value)
{
    flushChannel(s.console);
    readDouble(s.input, value.value);
}
}  // namespace

void readInputs(RunState& s)
{
    put(s.console, "\n Select units \n");
    put(s.console, "\n 1=English  2=metric \n");
    answer(s, s.unitSystem);

    s.gravityFactor = gravityFactorOf(s.unitSystem);
    const UnitTexts& texts = unitTexts(s.unitSystem);
    std::strcpy(s.massLabel, texts.massLabel);
    std::strcpy(s.displacementLabel, texts.displacementLabel);
    std::strcpy(s.accelerationLabel, texts.accelerationLabel);

    put(s.console, "\n Assume symmetric mass and stiffness matrices. ");
    put(s.console, "\n\n Enter m11 %s\n", s.massLabel);
    answer(s, s.M.v[0][0]);
    put(s.console, "\n\n Enter m12 %s\n", s.massLabel);
    answer(s, s.M.v[0][1]);
    put(s.console, "\n\n Enter m22 %s\n", s.massLabel);
    answer(s, s.M.v[1][1]);
    s.M.v[1][0] = s.M.v[0][1];

    // English masses are typed in lbm and kept in lbf sec^2/in.
    for (Real* m : {&s.M.v[0][0], &s.M.v[0][1], &s.M.v[1][0], &s.M.v[1][1]}) *m = storedMass(*m, s.unitSystem);

    put(s.console, "\n\n Enter k11 \n");
    answer(s, s.K.v[0][0]);
    put(s.console, "\n\n Enter k12 \n");
    answer(s, s.K.v[0][1]);
    put(s.console, "\n\n Enter k22 \n");
    answer(s, s.K.v[1][1]);
    s.K.v[1][0] = s.K.v[0][1];

    for (std::int32_t mode = 1; mode <= 2; ++mode) {
        put(s.console, "\n\n Enter modal damping ratio %ld \n", mode);
        answer(s, s.damp[mode - 1]);
    }
    put(s.console, "\n");

    put(s.console, "\n\n Enter the half-sine duration (sec) \n");
    answer(s, s.dur);
    put(s.console, "\n\n Enter the half-sine amplitude %s \n", s.accelerationLabel);
    answer(s, s.amp);
    // English amplitude is typed in G and kept in in/sec^2.
    s.amp = storedAmplitude(s.amp, s.unitSystem);
}

void echoMatrices(RunState& s) { reportMatrices(reportChannels(s), s.ndof, s.M, s.K); }

}  // namespace pexmoor
