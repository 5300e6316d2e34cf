/* pexmoor: the peak response of a two-mass system to a half-sine base pulse,
 * as a C interface over the physics and the design logic.
 *
 * Plain C, callable from C, C++ and any language that loads a shared library
 * (Python's ctypes, Julia, MATLAB, a spreadsheet's DLL calls). The numbers are
 * those of the programs pexmoor and pexmoor-sweep, bit for bit.
 *
 * Every function that can fail returns a status, PEXMOOR_OK or one of the
 * errors below, and writes a message into the caller's buffer (cut short to
 * fit, always ended by a NUL; the buffer may be NULL with a size of 0).
 * Nothing is printed, nothing exits, nothing is kept between calls: every
 * function may be called from several threads at once. Arrays and buffers
 * are the caller's; their sizes are checked, and one too small is an error,
 * never an overflow.
 *
 * Units are pexmoor's: with PEXMOOR_METRIC kg, N/m, m and m/sec^2; with
 * PEXMOOR_ENGLISH lbm, lbf/in, in and G. Times are in seconds. */
#ifndef PEXMOOR_H
#define PEXMOOR_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(PEXMOOR_BUILDING_LIBRARY)
#define PEXMOOR_API __declspec(dllexport)
#else
#define PEXMOOR_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define PEXMOOR_API __attribute__((visibility("default")))
#else
#define PEXMOOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes. */
#define PEXMOOR_OK 0
#define PEXMOOR_ERROR_VALUE 1     /* a value, an option's text or a question that is not right */
#define PEXMOOR_ERROR_SIZE 2      /* an array or a buffer too small for what it must hold */
#define PEXMOOR_ERROR_ARGUMENT 3  /* a null pointer, or a count out of range */
#define PEXMOOR_ERROR_CANCELLED 4 /* the progress callback asked to stop */
#define PEXMOOR_ERROR_MEMORY 5    /* memory ran out */

/* Unit systems, as pexmoor's first answer. */
#define PEXMOOR_ENGLISH 1
#define PEXMOOR_METRIC 2

/* The status of a case, as the sweep's table has it. */
#define PEXMOOR_STATUS_OK 0         /* "ok" */
#define PEXMOOR_STATUS_REFUSED 1    /* "refused": a record too long for the step count */
#define PEXMOOR_STATUS_NO_STEPS 2   /* "no steps": a duration of 0 or below, for one */
#define PEXMOOR_STATUS_NOT_FINITE 3 /* "not finite": a not-a-number or an infinity in the results */

/* The quantities of the peaks, in the table's order. */
#define PEXMOOR_DISP1 0 /* relative displacement of mass 1 */
#define PEXMOOR_DISP2 1 /* relative displacement of mass 2 */
#define PEXMOOR_DEFL 2  /* the spring between the masses: mass 2 minus mass 1 */
#define PEXMOOR_ACC1 3  /* acceleration of mass 1 */
#define PEXMOOR_ACC2 4  /* acceleration of mass 2 */
#define PEXMOOR_QUANTITIES 5

/* The project's version, "1.0.0": the one the programs print. */
PEXMOOR_API const char* pexmoor_version(void);

/* The text of a case status ("ok", "refused", "no steps", "not finite"), or
 * "" for a number that is none. */
PEXMOOR_API const char* pexmoor_status_text(int status);

/* An amplitude in G as pexmoor takes it: unchanged in English units (G is
 * their unit), times 9.80665 (one multiplication) in metric units. */
PEXMOOR_API double pexmoor_amp_from_g(double g, int units);

/* One case, as pexmoor's dialogue takes it. `chain` 1: the chain form, mass 1
 * on the base through spring k1 and mass 2 on mass 1 through spring k2 (the
 * matrix fields are then ignored on input); 0: the symmetric matrices m11,
 * m12, m22, k11, k12, k22. The amplitude is in G (English) or m/sec^2
 * (metric): pexmoor_amp_from_g converts G. */
typedef struct pexmoor_case {
    int32_t units; /* PEXMOOR_ENGLISH or PEXMOOR_METRIC */
    int32_t chain;
    double m1, k1, m2, k2;
    double m11, m12, m22, k11, k12, k22;
    double zeta1, zeta2; /* damping ratio of mode 1 and of mode 2 */
    double dur;          /* half-sine duration, sec */
    double amp;          /* half-sine amplitude */
} pexmoor_case;

/* The option of a study by its name, as the sweep's command line gives it
 * without the dashes ("m1", "k2", "zeta", "zeta1", "dur", "amp", "m11", ...),
 * and its text: a value, a list a,b,c, a range from:to:count or
 * from:to:count:log; "ms" on a duration, "g" on an amplitude. In place of
 * "amp", a drop: "drop" (a height with its unit, "76cm", "30in") with
 * "rebound" (the coefficient of restitution, "0.5"; 0 when not given), or
 * "dv" (the velocity change, "3.9m/s", "150in/s"): each duration's half-sine
 * then has that velocity change, amp = pi dv / (2 dur), in each case's amp. */
typedef struct pexmoor_option {
    const char* name;
    const char* text;
} pexmoor_option;

/* The values of one option's text, as the sweep takes them: durations in
 * seconds, amplitudes in the unit of `units` (values in G converted). Writes
 * their number to *count; PEXMOOR_ERROR_SIZE when `capacity` is below it
 * (values may then be NULL). */
PEXMOOR_API int pexmoor_values(const char* name, const char* text, int units, double* values, size_t capacity,
                               size_t* count, char* message, size_t message_size);

/* The cases of a study, in the sweep's case order (the options in the order
 * given, the last varied one changing fastest): the options must make a
 * complete model, damping and pulse, as the sweep's command line must.
 * Writes their number to *count; PEXMOOR_ERROR_SIZE when `capacity` is below
 * it (cases may then be NULL). */
PEXMOOR_API int pexmoor_study_cases(const pexmoor_option* options, size_t option_count, int units, pexmoor_case* cases,
                                    size_t capacity, size_t* count, char* message, size_t message_size);

/* The modes, as pexmoor reports them, in the units it computes in (English
 * masses in lbf sec^2/in). */
typedef struct pexmoor_modes_out {
    double eig[2];       /* (rad/sec)^2 */
    double omegan[2];    /* rad/sec */
    double fn[2];        /* Hz */
    double shape[2][2];  /* mass-normalised shapes: shape[i][j] is mass i + 1 in mode j + 1 */
    double factor[2];    /* participation factors */
    double effective[2]; /* effective modal masses */
    double total;        /* total modal mass */
} pexmoor_modes_out;

PEXMOOR_API int pexmoor_modes(const pexmoor_case* c, pexmoor_modes_out* out, char* message, size_t message_size);

/* The time grid of the response: step dt and nt steps, 0 when the record is
 * refused (too_long 1: more steps than a signed 32-bit count holds) or empty. */
typedef struct pexmoor_time_grid_out {
    double dt;
    int32_t nt;
    int32_t too_long;
} pexmoor_time_grid_out;

PEXMOOR_API int pexmoor_time_grid(const pexmoor_case* c, pexmoor_time_grid_out* out, char* message,
                                  size_t message_size);

/* Steps first .. first + count - 1 of the response (0 <= first, first + count
 * <= nt), as pexmoor's files have them: t[k] the time of step first + k;
 * disp[2k], disp[2k + 1] the displacement of mass 1 and mass 2 relative to
 * the base; acc[2k], acc[2k + 1] their accelerations (G or m/sec^2). Each
 * array holds `capacity` steps (t) or twice that (disp, acc); any of them may
 * be NULL when not wanted. */
PEXMOOR_API int pexmoor_response(const pexmoor_case* c, int32_t first, int32_t count, double* t, double* disp,
                                 double* acc, size_t capacity, char* message, size_t message_size);

/* The peaks of a case, the columns of the sweep's table: the case (with the
 * matrices of the chain form filled in), the frequencies, the grid, the
 * status, the largest and smallest value of each quantity with its time, and
 * the gain of each mass, its largest |acceleration| over |amp|. The peaks
 * are not-a-numbers unless the status is PEXMOOR_STATUS_OK. */
typedef struct pexmoor_peaks_out {
    pexmoor_case inputs;
    double fn[2]; /* Hz */
    double dt;    /* sec */
    int32_t nt;
    int32_t status; /* PEXMOOR_STATUS_... */
    double max[PEXMOOR_QUANTITIES], max_t[PEXMOOR_QUANTITIES];
    double min[PEXMOOR_QUANTITIES], min_t[PEXMOOR_QUANTITIES];
    double gain[2];
} pexmoor_peaks_out;

PEXMOOR_API int pexmoor_peaks(const pexmoor_case* c, pexmoor_peaks_out* out, char* message, size_t message_size);

/* The kinds of shock response spectrum. */
#define PEXMOOR_SRS_ACC 0  /* maximax absolute acceleration, G in both unit systems */
#define PEXMOOR_SRS_PV 1   /* pseudo-velocity, in/sec or m/sec */
#define PEXMOOR_SRS_DISP 2 /* relative displacement, in or mm */

/* The shock response spectra of a case, the columns of pexmoor-sweep --srs:
 * at the frequencies from `from` Hz, each 2^(1/per_octave) times the one
 * before, up to the last at or below `to` (0.01 <= from <= to <= 100000,
 * per_octave 1 to 96), of a one-mass oscillator of the given Q (above 0.5; damping ratio
 * 1/(2Q)) on the base pulse (base), on mass 1 (mass1) and on mass 2 (mass2),
 * each the largest over the oscillator's whole motion, its residual
 * included. The masses' input is their motion over the record, taken as
 * ended after it, at *input_end sec (may be NULL). *count is set to the
 * number of frequencies; each array holds `capacity` values. A case with no
 * record, or with values that are not finite, is PEXMOOR_ERROR_VALUE. */
PEXMOOR_API int pexmoor_srs(const pexmoor_case* c, double from, double to, int per_octave, double q, int kind,
                            double* freq, double* base, double* mass1, double* mass2, size_t capacity, size_t* count,
                            double* input_end, char* message, size_t message_size);

/* Called on the calling thread while the work goes on, with the cases done
 * and their total, at least every tenth of a second; a nonzero return
 * cancels the work. */
typedef int (*pexmoor_progress)(uint64_t done, uint64_t total, void* user);

/* The peaks of `count` cases into out[0 .. count - 1] (capacity: the entries
 * `out` holds), on `threads` threads (0: one for each CPU the process may
 * use; never more than there are cases). `progress` may be NULL.
 * PEXMOOR_ERROR_CANCELLED when the progress callback stopped it, within a
 * second also inside one long case: the entries are then not all filled in.
 * A message about a case numbers it from 1, as the sweep's table does. */
PEXMOOR_API int pexmoor_sweep(const pexmoor_case* cases, size_t count, pexmoor_peaks_out* out, size_t capacity,
                              unsigned threads, pexmoor_progress progress, void* user, char* message,
                              size_t message_size);

/* A design question: limits "Q=VALUE" on the largest magnitude of a quantity
 * (Q one of disp1, disp2, defl, acc1, acc2; the value with g for an
 * acceleration, mm, m or in for a displacement); the option whose values are
 * all to be survived at once (its worst), or NULL; the quantity whose
 * smallest peak picks the best design (or a spectrum limited, "srs2", whose
 * largest margin below its curve does), or NULL. */
typedef struct pexmoor_question {
    const char* const* limits;
    size_t limit_count;
    const char* worst;
    const char* best;
} pexmoor_question;

/* The design answer to the question over the study, as pexmoor-sweep's
 * --json writes it, into json[0 .. json_size - 1] with its NUL. Its list
 * "notes" holds the notes on likely slips that pexmoor_notes gives. Writes the
 * length of the text (without the NUL) to *json_length; PEXMOOR_ERROR_SIZE
 * when json_size is not above it (the answer is then computed again by a
 * call with room: pexmoor_answer gives it at once). */
PEXMOOR_API int pexmoor_design(const pexmoor_option* options, size_t option_count, int units,
                               const pexmoor_question* question, unsigned threads, pexmoor_progress progress,
                               void* user, char* json, size_t json_size, size_t* json_length, char* message,
                               size_t message_size);

/* The design answer, of any size, in a text the library allocates: *json
 * (ended by a NUL; free it with pexmoor_free) and its length. The options
 * hold the study and the question alike, named as pexmoor-sweep's command
 * line names them without the dashes: "limit" (repeatable, "acc2=14g"),
 * "worst" ("dur"), "best" ("acc2"), "refine-steps" ("1000000"), "band"
 * (repeatable, "k2=20%" or "dur=6ms:20ms"), "band-samples" ("9"). The
 * progress is called while the grid's cases and the cases that refine the
 * answer are computed, with the cases computed and known so far. */
PEXMOOR_API int pexmoor_answer(const pexmoor_option* options, size_t option_count, int units, unsigned threads,
                               pexmoor_progress progress, void* user, char** json, size_t* json_length, char* message,
                               size_t message_size);

/* A limit on a shock response spectrum: the spectrum of the base pulse
 * (at 0, "srs0"), of mass 1's absolute acceleration (1, "srs1") or of mass
 * 2's (2, "srs2") must stay under the curve through `count` breakpoints
 * (2 or more): freq[k] in Hz, strictly increasing, and g[k] in G, each
 * finite and above 0, joined by straight lines on log-log axes and judged
 * from the first frequency to the last only. */
typedef struct pexmoor_srs_limit {
    int at;
    const double* freq;
    const double* g;
    size_t count;
} pexmoor_srs_limit;

/* pexmoor_answer with limits on spectra besides: the options as there, and
 * "srs-freq" ("10:2000"), "per-octave" ("12"), "srs-q" ("10") for the
 * spectra and "srs-margin" ("6dB") to lower every curve. Each case's
 * spectra are those of pexmoor_srs; the answer's rows, ends and best give
 * each spectrum's margin in dB ("srs2_margin_db", the smallest of the curve
 * less the margin less the spectrum, in dB) and its frequency ("srs2_hz"). */
PEXMOOR_API int pexmoor_answer_srs(const pexmoor_option* options, size_t option_count, const pexmoor_srs_limit* limits,
                                   size_t limit_count, int units, unsigned threads, pexmoor_progress progress,
                                   void* user, char** json, size_t* json_length, char* message, size_t message_size);

/* The notes on likely slips in the options' values that pexmoor-sweep
 * prints ("--dur 11 is 11 s; 11ms is 11 milliseconds", "--limit acc2=10 is
 * 10 m/sec^2 = 1.02 G; acc2=10g is 10 G"), one a line with its line end, in
 * a text the library allocates (free it with pexmoor_free), and their count.
 * They never change what is computed; pexmoor-sweep --strict refuses them,
 * and a caller may do the same. The options as for pexmoor_answer; a wrong
 * option is an error, as there. */
PEXMOOR_API int pexmoor_notes(const pexmoor_option* options, size_t option_count, int units, char** notes,
                              size_t* count, char* message, size_t message_size);

/* A peak for a person, as pexmoor-sweep's text answer gives it: the largest
 * magnitude of quantity 0 to 4 (disp1, disp2, defl, acc1, acc2) in the
 * table's units (m or in, m/sec^2 or G), from its written %10.4e digits, in
 * G and mm (metric) or G and in (English), to four significant digits. The
 * rounded number goes to *shown (may be NULL), its text with the unit
 * ("13.42 G") to text[0 .. text_size - 1] with its NUL (may be NULL). */
PEXMOOR_API int pexmoor_readable(int quantity, double value, int units, double* shown, char* text, size_t text_size,
                                 char* message, size_t message_size);

/* Frees a text the library allocated; NULL is allowed. */
PEXMOOR_API void pexmoor_free(void* p);

#ifdef __cplusplus
}
#endif

#endif /* PEXMOOR_H */
