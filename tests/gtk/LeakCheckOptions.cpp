// The leak checker's options for the real-display test program, built in so
// that the program behaves the same under ctest and when run by hand.
//
// By default the runtime watches __tls_get_addr and scans every dynamic
// thread-local block it sees handed out as a root at exit. To learn a
// block's extent it guesses from the address: a block starting 16 bytes
// past a 4096-byte boundary is taken for one that follows an old C
// library's header, whose two words it reads as the block's start and size.
// Our C library takes these blocks from malloc, so those two words are the
// sanitizer's own chunk header, the range is nonsense and the scan at exit
// faults ("Tracer caught signal 11" after a "DTLS" line with such a range).
// This program meets it: the spelling library, loaded at run time, has a
// 16-byte thread-local block, and whether its chunk lands on such an
// address depends only on how many small allocations came before it.
//
// Without the watch nothing is lost: the blocks are heap chunks, reachable
// through the thread's vector of blocks from the thread descriptor, which
// the scan of static thread-local storage covers. Objects held only by such
// a block are still found, and a leak of our own still fails the test.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
