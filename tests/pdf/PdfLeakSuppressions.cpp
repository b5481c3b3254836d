// fontconfig keeps its configuration for the life of the process (the
// platform's font engine never finalises it), which LeakSanitizer reports at
// exit. Only that library's own allocations are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
