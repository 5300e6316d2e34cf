#!/usr/bin/python3
"""The sweep benchmark's study in numpy, as a numpy user would write it:
the modes, the time grid and the closed-form response of pexmoor's method,
vectorised over cases and steps in chunks, and the peaks of the five
quantities of every case. Prints the cases, the steps, the CPU seconds and
the largest acceleration of mass 2 over the study (to check against the
sweep's table).

    sweep_numpy.py [K2_COUNT]   (350 stiffnesses by default: 1750 cases)
"""
import os
import sys
import time

# One core, as the sweep is measured with --threads 1.
for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(variable, "1")

import numpy as np  # noqa: E402 (after the thread settings)

# A chunk of cases of about the same length (sorted by their steps), times a
# block of steps: 32 x 1024 doubles, 256 KiB an array, which the cache holds.
CASES_PER_CHUNK = 32
STEPS_PER_CHUNK = 1024


def study(k2_count):
    """The benchmark's study: 40 kg on 400,000 N/m under 12 kg on k2, 5 %
    damping, a 20 G half-sine of 2 to 50 ms; the last option fastest."""
    k2 = np.geomspace(20000.0, 200000.0, k2_count)
    dur = np.array([0.002, 0.005, 0.011, 0.020, 0.050])
    k2, dur = [a.ravel() for a in np.meshgrid(k2, dur, indexing="ij")]
    n = k2.size
    m1, k1, m2 = np.full(n, 40.0), np.full(n, 400000.0), np.full(n, 12.0)
    zeta = np.full((2, n), 0.05)
    amp = np.full(n, 20.0 * 9.80665)
    return m1, k1, m2, k2, zeta, dur, amp


def modes(m11, m22, k11, k12, k22):
    """Natural frequencies and mass-normalised shapes of a diagonal mass
    matrix, per case; P[r, j] is mass r in mode j."""
    a2 = m22 * m11
    a1 = k12 * 0.0 - (k11 * m22 + k22 * m11)
    a0 = k11 * k22 - k12 * k12
    root = np.sqrt(a1 * a1 - (a0 * a2) * 4.0)
    eig = np.stack([(-a1 - root) / (a2 + a2), (root - a1) / (a2 + a2)])
    omegan = np.sqrt(eig)
    q0 = -(k12 / (k11 - eig * m11))  # first component, the second is 1
    scale = 1.0 / np.sqrt(q0 * q0 * m11 + m22)
    P = np.stack([q0 * scale, scale])  # P[r][j]
    return omegan, P


def main():
    k2_count = int(sys.argv[1]) if len(sys.argv) > 1 else 350
    start = time.process_time()
    m1, k1, m2, k2, zeta, dur, amp = study(k2_count)
    m11, m22, k11, k12, k22 = m1, m2, k1 + k2, -k2, k2
    omegan, P = modes(m11, m22, k11, k12, k22)

    # The time grid: 100 steps per period of mode 2, over ten periods of
    # mode 1 or 1.2 pulse durations.
    dt = (1.0 / (omegan[1] / (2 * np.pi))) * 0.01
    dt = np.where(dur * 0.02 >= dt, dt, dur * 0.01)
    T1 = 2 * np.pi / omegan[0]
    nt = np.where(T1 >= dur, T1 * 10.0 / dt, dur * 1.2 / dt).astype(np.int64)
    last = np.minimum(np.floor(dur / dt).astype(np.int64), nt - 1)  # last step inside the pulse

    # Each mode's constants, shape (2, cases).
    omegap = np.pi / dur
    famp = (m22 * P[1] + m11 * P[0]) * amp
    decay = zeta * omegan
    omegansq = omegan * omegan
    omegad = np.sqrt(1.0 - zeta * zeta) * omegan
    fC = 2.0 * (decay * omegap)
    fS = omegap * omegap - omegansq
    g = famp / (fS * fS + fC * fC)
    tC = 2.0 * (decay * omegad)
    tS = omegap * omegap - (1.0 - 2.0 * zeta * zeta) * omegansq

    def pulse(t, c):
        """q and q' of both modes inside the pulse; t is (steps, cases)."""
        sp, cp = np.sin(t * omegap[c]), np.cos(t * omegap[c])
        q, qd = [], []
        for j in range(2):
            e = np.exp(-(t * decay[j, c]))
            sd, cd = np.sin(t * omegad[j, c]), np.cos(t * omegad[j, c])
            uf = (sp * fS[j, c] + cp * fC[j, c]) * g[j, c]
            h = g[j, c] * e * omegap[c]
            ut = -((sd * tS[j, c] + cd * tC[j, c]) * (h / omegad[j, c]))
            vf = (cp * fS[j, c] - sp * fC[j, c]) * g[j, c] * omegap[c]
            vt = -(ut * decay[j, c]) - (cd * tS[j, c] - sd * tC[j, c]) * h
            q.append(ut + uf)
            qd.append(vt + vf)
        return q, qd

    def free(t, c, qc, vc):
        tau = t - dur[c]
        q, qd = [], []
        for j in range(2):
            e = np.exp(-(tau * decay[j, c]))
            sd, cd = np.sin(tau * omegad[j, c]), np.cos(tau * omegad[j, c])
            b = (vc[j] + decay[j, c] * qc[j]) / omegad[j, c]
            q.append((b * sd + qc[j] * cd) * e)
            qd.append((b * cd - qc[j] * sd) * omegad[j, c] * e - q[j] * decay[j, c])
        return q, qd

    def quantities(q, qd, c):
        a = [(-(q[j] * omegansq[j, c]) - 2.0 * (qd[j] * decay[j, c])) for j in range(2)]
        d1 = q[1] * P[0, 1, c] + q[0] * P[0, 0, c]
        d2 = q[1] * P[1, 1, c] + q[0] * P[1, 0, c]
        a1 = a[0] * P[0, 0, c] + a[1] * P[0, 1, c]
        a2 = a[0] * P[1, 0, c] + a[1] * P[1, 1, c]
        return np.stack([d1, d2, d2 - d1, a1, a2])  # (5, steps, cases)

    n = dur.size
    largest = np.full((5, n), -np.inf)
    smallest = np.full((5, n), np.inf)
    order = np.lexsort((last, nt))  # cases of about the same length side by side
    for first in range(0, n, CASES_PER_CHUNK):
        c = order[first:first + CASES_PER_CHUNK]
        # The state carried out of the pulse, from its last step.
        qc, vc = pulse((last[c] * dt[c])[None, :], c)
        steps, inside_to, outside_from = int(nt[c].max()), int(last[c].max()), int(last[c].min()) + 1
        for s0 in range(0, steps, STEPS_PER_CHUNK):
            s1 = min(s0 + STEPS_PER_CHUNK, steps)
            i = np.arange(s0, s1)[:, None]
            t = i * dt[c]
            # Rows inside every pulse, past every pulse, and between: each
            # part computed only where some case needs it.
            a, b = min(max(outside_from, s0), s1), min(max(inside_to + 1, s0), s1)
            parts = []
            if a > s0:
                parts.append(quantities(*pulse(t[: a - s0], c), c))
            if b > a:
                rows = slice(a - s0, b - s0)
                parts.append(np.where(i[rows] <= last[c], quantities(*pulse(t[rows], c), c),
                                      quantities(*free(t[rows], c, qc, vc), c)))
            if s1 > b:
                parts.append(quantities(*free(t[b - s0:], c, qc, vc), c))
            values = parts[0] if len(parts) == 1 else np.concatenate(parts, axis=1)
            if s1 > int(nt[c].min()):
                valid = i < nt[c]
                largest[:, c] = np.maximum(largest[:, c], np.where(valid, values, -np.inf).max(axis=1))
                smallest[:, c] = np.minimum(smallest[:, c], np.where(valid, values, np.inf).min(axis=1))
            else:
                largest[:, c] = np.maximum(largest[:, c], values.max(axis=1))
                smallest[:, c] = np.minimum(smallest[:, c], values.min(axis=1))
    seconds = time.process_time() - start
    print("numpy: %d cases, %d steps, %.3f s CPU, largest acc2 %.6e" % (n, int(nt.sum()), seconds, largest[4].max()))


if __name__ == "__main__":
    main()
