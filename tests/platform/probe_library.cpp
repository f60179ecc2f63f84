// A library the loader tests bind: built twice under one file name, each copy
// saying which it is, so a test sees which folder a library came from.
extern "C" __attribute__((visibility("default"))) int velmonProbeCopy() { return VELMON_PROBE_COPY; }
