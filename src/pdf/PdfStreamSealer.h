#pragma once
// TPdfStreamSealer: seals finished streams (TPdfStream::Seal, which deflates
// their data) on worker threads, or on the calling thread when it has none.
// Each stream is deflated on its own with the same settings whichever thread
// does it, so the file written afterwards has the same bytes as one written
// by a single thread.
//
// The caller hands over a stream and must neither write to it nor write it
// out until Wait() has returned. The streams are not owned and must outlive
// the sealing of them; the destructor waits for every stream handed over.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tabrix {

class TPdfStream;

class TPdfStreamSealer {
 public:
  // kDefaultThreads: one per processor the process may run on (its affinity
  // mask) but one, at most kMaxThreads; so none for a process confined to
  // one processor, where a worker could only take turns with the thread
  // that makes the streams and would add its start, its hand-overs and its
  // end to every document. No threads: every stream is sealed on the
  // calling thread as it is handed over.
  explicit TPdfStreamSealer(unsigned threads = kDefaultThreads);
  ~TPdfStreamSealer();
  TPdfStreamSealer(const TPdfStreamSealer&) = delete;
  TPdfStreamSealer& operator=(const TPdfStreamSealer&) = delete;

  static constexpr unsigned kMaxThreads = 4;
  static constexpr unsigned kDefaultThreads = ~0u;

  // Queues `stream` (nil ignored). Blocks while kQueuedPerThread streams per
  // thread wait already, so a producer faster than the deflating cannot pile
  // up raw data without bound.
  void SealLater(TPdfStream* stream);
  // Seals every one of `streams` and returns when they and all queued
  // streams are sealed; rethrows as Wait().
  void SealAll(const std::vector<TPdfStream*>& streams);
  // Returns once every stream handed over is sealed. A failure of one (out
  // of memory) is raised here, the first one only, once.
  void Wait();

  // Workers asked for, or, once the first stream came, those that started;
  // 0 when the calling thread seals.
  unsigned ThreadCount() const { return FThreadCount; }

 private:
  static constexpr std::size_t kQueuedPerThread = 2;

  void Enqueue(TPdfStream* stream, bool bounded);
  void StartThreads();
  void Work();

  unsigned FThreadCount;
  bool FStarted = false;
  std::mutex FLock;
  std::condition_variable FWorkReady;
  std::condition_variable FProgress;
  std::deque<TPdfStream*> FQueue;
  std::size_t FBusy = 0;
  bool FStopping = false;
  std::exception_ptr FFailure;
  std::vector<std::thread> FThreads;
};

}  // namespace tabrix
