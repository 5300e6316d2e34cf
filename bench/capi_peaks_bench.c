/* The arithmetic of one case through the C interface, without any binding:
 * pexmoor_peaks on the README's worked case, called in batches; prints the
 * fastest batch's microseconds per call. bench/python_bench.py sets the
 * Python package's peaks() beside it. A duration of 0 (DUR 0) makes a case
 * of no steps: the cost of a call with next to no arithmetic.
 * Usage: capi_peaks_bench [CALLS [BATCHES [DUR]]] */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "pexmoor.h"

static double seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? atoi(argv[1]) : 200;
    const int batches = argc > 2 ? atoi(argv[2]) : 7;
    pexmoor_case c = {0};
    pexmoor_peaks_out out;
    char message[256];
    double best = 1e300;
    int b, k;

    c.units = PEXMOOR_ENGLISH;
    c.chain = 1;
    c.m1 = 200;
    c.k1 = 5000;
    c.m2 = 50;
    c.k2 = 2000;
    c.zeta1 = c.zeta2 = 0.05;
    c.dur = argc > 3 ? atof(argv[3]) : 0.011;
    c.amp = 30;
    for (b = 0; b < batches; ++b) {
        const double start = seconds();
        double took;
        for (k = 0; k < calls; ++k) {
            if (pexmoor_peaks(&c, &out, message, sizeof message) != PEXMOOR_OK) {
                fprintf(stderr, "capi_peaks_bench: %s\n", message);
                return 1;
            }
        }
        took = (seconds() - start) / calls;
        if (took < best) best = took;
    }
    printf("%.3f\n", best * 1e6);
    return 0;
}
