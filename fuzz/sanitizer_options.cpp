// The address sanitizer's defaults for the fuzzers (ASAN_OPTIONS still overrides them).
//
// By default the sanitizer holds 256 MB of freed blocks in quarantine before it hands their memory out
// again, so a harness that allocates its buffers afresh for every input touches new pages for each, and
// the page faults cost many times the input's own work (a hundredfold on the tile magnifier). A 16 MB
// quarantine still keeps every block an input frees out of use until long after the input has ended.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }
