/* The worked case of the README through the C interface: a 50 lbm box on
 * isolators of 2000 lbf/in on a 200 lbm shelf, on supports of 5000 lbf/in;
 * an 11 ms, 30 G half-sine; 5 % damping in both modes. Prints its peaks. */
#include <stdio.h>

#include "pexmoor.h"

int main(void)
{
    static const char* const names[PEXMOOR_QUANTITIES] = {"disp1", "disp2", "defl", "acc1", "acc2"};
    pexmoor_case c = {0};
    pexmoor_peaks_out peaks;
    char message[256];
    int q;

    c.units = PEXMOOR_ENGLISH;
    c.chain = 1;
    c.m1 = 200;  /* lbm */
    c.k1 = 5000; /* lbf/in */
    c.m2 = 50;
    c.k2 = 2000;
    c.zeta1 = 0.05;
    c.zeta2 = 0.05;
    c.dur = 0.011;                                   /* sec */
    c.amp = pexmoor_amp_from_g(30, PEXMOOR_ENGLISH); /* G */

    if (pexmoor_peaks(&c, &peaks, message, sizeof message) != PEXMOOR_OK) {
        fprintf(stderr, "pexmoor: %s\n", message);
        return 1;
    }
    printf("pexmoor %s: fn1 %.4f Hz, fn2 %.4f Hz, dt %.5e sec, %d steps, status %s\n", pexmoor_version(), peaks.fn[0],
           peaks.fn[1], peaks.dt, (int)peaks.nt, pexmoor_status_text(peaks.status));
    printf("quantity  largest      at (sec)     smallest     at (sec)\n");
    for (q = 0; q < PEXMOOR_QUANTITIES; ++q) {
        printf("%-8s  %11.4e  %11.5e  %11.4e  %11.5e\n", names[q], peaks.max[q], peaks.max_t[q], peaks.min[q],
               peaks.min_t[q]);
    }
    printf("gain of mass 1 %.4f, of mass 2 %.4f\n", peaks.gain[0], peaks.gain[1]);
    return 0;
}
