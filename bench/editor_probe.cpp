// bench_editor_probe EDITOR DOCUMENT [DOWNS [PAGEDOWNS [BURSTDOWNS
// [BURSTPAGEDOWNS]]]]: measures a desktop editor as a person meets it, on
// the X display named by DISPLAY (a private Xvfb, bench/run-editor). It
// starts `EDITOR DOCUMENT`, waits for the editor's window to be painted and
// settled, then presses Down DOWNS times (100) and PageDown PAGEDOWNS times
// (15) through the X test extension with no delay, each key waited for until
// the screen settles. Then, in bursts, each from the top of the document
// (Control+Home), Down BURSTDOWNS times (200) and PageDown BURSTPAGEDOWNS
// times (15), all keys of a burst pressed at once as a person holding or
// hammering a key sends them, the screen waited for only after the last (0
// leaves a burst out). Prints one line of `name=value` figures:
//   start_s       wall time from the start to the first painted window
//                 (its title names the document and its pixels changed)
//   start_cpu_s   the editor's processor time until its window settled
//   open_mib      peak memory (VmHWM) once the window is settled
//   down_ms, pagedown_ms  the editor's processor time per key (user +
//                 system of the whole process: its threads' schedstat, in
//                 nanoseconds)
//   down_wall_ms, pagedown_wall_ms  mean wall time from a press to the last
//                 change of its screen
//   unchanged     keys after which the screen did not change (at the end of
//                 the document: such keys cost less and make the figure low)
//   burst_down_ms, burst_pagedown_ms  the editor's processor time per key
//                 of a burst
//   burst_down_wall_ms, burst_pagedown_wall_ms  wall time from the first
//                 press of a burst to the last change of its screen
//   peak_mib      peak memory at the end
//
// The screen is settled when the window's pixels have not changed for a
// while and every thread of the editor sleeps (its state in /proc): a
// window still being loaded into can show unchanged pixels while the editor
// works.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The process's state letter and its processor time (user + system, all
// threads) in seconds.
struct TProcStat {
  char State = '?';
  double Cpu = 0;
};

TProcStat ReadStat(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  TProcStat s;
  // The command name is in parentheses and may hold spaces: fields are
  // counted from the last ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return s;
  std::istringstream fields(line.substr(close + 2));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  if (f.size() < 13) return s;
  s.State = f[0][0];
  // utime and stime are fields 14 and 15 of the line, 12 and 13 after the
  // state.
  s.Cpu = (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return s;
}

TProcStat ReadStat(pid_t pid) { return ReadStat("/proc/" + std::to_string(pid) + "/stat"); }

// The processor time of each thread of the process in seconds, by thread
// id (its schedstat, exact where the stat's clock ticks are 10 ms).
std::map<std::string, double> ReadTaskCpu(pid_t pid) {
  std::map<std::string, double> cpu;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return cpu;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
    unsigned long long ns = 0;
    if (in >> ns) cpu[entry->d_name] = static_cast<double>(ns) / 1e9;
  }
  closedir(dir);
  return cpu;
}

// The processor seconds the process spent since `before` (ReadTaskCpu):
// threads started since count whole; a thread that ended since counts
// nothing (GLib's pool threads end once idle a while; they do next to
// nothing).
double CpuSince(pid_t pid, const std::map<std::string, double>& before) {
  double spent = 0;
  for (const auto& [task, seconds] : ReadTaskCpu(pid)) {
    const auto it = before.find(task);
    spent += seconds - (it == before.end() ? 0 : it->second);
  }
  return spent;
}

// Whether no thread of the process runs or waits for the disk: a main
// thread waiting for its workers sleeps while they load.
bool Asleep(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return false;
  bool asleep = true;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const char state = ReadStat(tasks + "/" + entry->d_name + "/stat").State;
    if (state == 'R' || state == 'D') asleep = false;
  }
  closedir(dir);
  return asleep;
}

// VmHWM of the process in MiB.
double PeakMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// The largest viewable top-level window whose _NET_WM_PID is `pid`, of at
// least 100 by 100 pixels on the screen: the toolkit maps small windows of
// its own off the screen (for the clipboard) long before the first form.
Window FindWindow(Display* dpy, pid_t pid) {
  const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
  Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return 0;
  Window best = 0;
  long bestArea = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable || a.width < 100 || a.height < 100 ||
        a.x + a.width <= 0 || a.y + a.height <= 0)
      continue;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
        static_cast<long>(a.width) * a.height > bestArea) {
      best = children[i];
      bestArea = static_cast<long>(a.width) * a.height;
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return best;
}

class TProbe {
 public:
  TProbe(Display* dpy, pid_t pid) : FDisplay(dpy), FPid(pid) {}

  // Waits for the editor's window; false when the editor ended first or
  // none came within `limit`.
  bool WaitWindow(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (Exited()) return false;
      FWindow = FindWindow(FDisplay, FPid);
      if (FWindow) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Waits until the window's title names `name` (the editor names the
  // document once it is open) and its pixels differ from what they were
  // when the window came (the window of a form shown before the document is
  // read stays unpainted until it is); answers the time it saw both. A
  // window that named the document when it came was painted then. False
  // when the editor ended or `limit` passed.
  bool WaitPainted(const std::string& name, Clock::duration limit, Clock::time_point& painted) {
    const auto start = Clock::now();
    const bool named = TitleHolds(name);
    Grab();
    painted = Clock::now();
    if (named) return true;
    const std::vector<char> blank = FPixels;
    while (Clock::now() - start < limit) {
      if (Exited()) return false;
      if (TitleHolds(name)) {
        Grab();
        if (FPixels != blank) {
          painted = Clock::now();
          return true;
        }
      }
      std::this_thread::sleep_for(kPollPause);
    }
    return false;
  }

  // Polls the window until its pixels stayed the same for `quiet` while
  // every thread of the editor slept, after a first change when
  // `firstChange` is given: up to then (a key's drawing can reach the
  // screen late on a loaded machine) nothing counts as settled; with no
  // change by then the screen is taken as it is. The quiet time runs from
  // the last change or the last look that found the editor working,
  // whichever came later: an editor that has just finished loading sleeps a
  // moment before its first picture reaches the screen. Answers the time of
  // the last change (or of the start when nothing changed), and whether
  // anything changed in `changed`. False when the editor ended or `limit`
  // passed.
  bool Settle(Clock::duration quiet, Clock::duration limit, Clock::time_point& lastChange, bool& changed,
              Clock::duration firstChange = {}) {
    const auto start = Clock::now();
    changed = false;
    lastChange = start;
    auto lastActivity = start;
    std::vector<char> previous = FPixels;
    while (Clock::now() - start < limit) {
      if (Exited()) return false;
      Grab();
      const auto now = Clock::now();
      if (FPixels != previous) {
        changed = true;
        lastChange = lastActivity = now;
        previous = FPixels;
      } else if (!Asleep(FPid)) {
        lastActivity = now;
      } else if ((changed || now - start >= firstChange) && now - lastActivity >= quiet) {
        return true;
      }
      std::this_thread::sleep_for(kPollPause);
    }
    return false;
  }

  void Focus() {
    XWindowAttributes a;
    XGetWindowAttributes(FDisplay, FWindow, &a);
    XTestFakeMotionEvent(FDisplay, -1, a.x + a.width / 2, a.y + a.height / 2, CurrentTime);
    XSetInputFocus(FDisplay, FWindow, RevertToParent, CurrentTime);
    XSync(FDisplay, False);
  }

  void Press(KeySym key) {
    const KeyCode code = XKeysymToKeycode(FDisplay, key);
    XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
    // Once the server answers, it has handed the key to the editor, which
    // is then no longer asleep.
    XSync(FDisplay, False);
  }

  // Presses `key` `count` times without waiting between them: they reach
  // the editor as fast as the server hands them on.
  void PressMany(KeySym key, int count) {
    const KeyCode code = XKeysymToKeycode(FDisplay, key);
    for (int i = 0; i < count; ++i) {
      XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
      XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
    }
    XSync(FDisplay, False);
  }

  // Presses `key` with Control held.
  void PressWithControl(KeySym key) {
    const KeyCode control = XKeysymToKeycode(FDisplay, XK_Control_L);
    XTestFakeKeyEvent(FDisplay, control, True, CurrentTime);
    Press(key);
    XTestFakeKeyEvent(FDisplay, control, False, CurrentTime);
    XSync(FDisplay, False);
  }

  // Reaps the editor once it ended; its id is never signalled after that.
  bool Exited() {
    int status;
    if (!FExited && waitpid(FPid, &status, WNOHANG) == FPid) FExited = true;
    return FExited;
  }

 private:
  // Between two looks at the window: the editor's own requests wait behind
  // each copy of the window the server makes for the probe.
  static constexpr auto kPollPause = std::chrono::milliseconds(2);

  bool TitleHolds(const std::string& name) {
    const Atom title = XInternAtom(FDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(FDisplay, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    bool holds = false;
    if (XGetWindowProperty(FDisplay, FWindow, title, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      holds = std::string(reinterpret_cast<char*>(data), items).find(name) != std::string::npos;
    }
    if (data) XFree(data);
    return holds;
  }

  void Grab() {
    XWindowAttributes a;
    if (!XGetWindowAttributes(FDisplay, FWindow, &a)) return;
    XImage* image = XGetImage(FDisplay, FWindow, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return;
    FPixels.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
  }

  Display* FDisplay;
  pid_t FPid;
  Window FWindow = 0;
  bool FExited = false;
  std::vector<char> FPixels;
};

// Presses `key` `count` times, each waited for until the screen settles;
// answers the editor's processor seconds per key and the mean wall seconds
// from a press to the last change of its screen, and counts keys that
// changed nothing into `unchanged`.
bool MeasureKey(TProbe& probe, pid_t pid, KeySym key, int count, double& cpuPerKey, double& wallPerKey,
                int& unchanged) {
  const std::map<std::string, double> tasks0 = ReadTaskCpu(pid);
  double wall = 0;
  for (int i = 0; i < count; ++i) {
    const auto pressed = Clock::now();
    probe.Press(key);
    Clock::time_point last;
    bool changed = false;
    if (!probe.Settle(std::chrono::milliseconds(50), std::chrono::seconds(60), last, changed, std::chrono::seconds(1)))
      return false;
    if (changed) {
      wall += Seconds(last - pressed);
    } else {
      ++unchanged;
    }
  }
  // Work a key left for later (a timer, an idle task) is the key's too.
  Clock::time_point last;
  bool changed = false;
  if (!probe.Settle(std::chrono::milliseconds(500), std::chrono::seconds(60), last, changed)) return false;
  cpuPerKey = CpuSince(pid, tasks0) / count;
  wallPerKey = wall / count;
  return true;
}

// Goes to the top of the document, then presses `key` `count` times in one
// burst and waits for the screen to settle after the last; answers the
// editor's processor seconds per key and the wall seconds from the first
// press to the last change of the screen. False when the screen did not
// settle or did not change.
bool MeasureBurst(TProbe& probe, pid_t pid, KeySym key, int count, double& cpuPerKey, double& wall) {
  if (count <= 0) return true;
  probe.PressWithControl(XK_Home);
  Clock::time_point top;
  bool moved = false;
  if (!probe.Settle(std::chrono::milliseconds(300), std::chrono::seconds(60), top, moved)) return false;
  const std::map<std::string, double> tasks0 = ReadTaskCpu(pid);
  const auto pressed = Clock::now();
  probe.PressMany(key, count);
  Clock::time_point last;
  bool changed = false;
  if (!probe.Settle(std::chrono::milliseconds(500), std::chrono::seconds(120), last, changed, std::chrono::seconds(1)))
    return false;
  cpuPerKey = CpuSince(pid, tasks0) / count;
  wall = Seconds(last - pressed);
  return changed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 7) {
    std::fprintf(stderr,
                 "usage: bench_editor_probe EDITOR DOCUMENT [DOWNS [PAGEDOWNS [BURSTDOWNS [BURSTPAGEDOWNS]]]]\n");
    return 2;
  }
  const int downs = argc > 3 ? std::atoi(argv[3]) : 100;
  const int pageDowns = argc > 4 ? std::atoi(argv[4]) : 15;
  const int burstDowns = argc > 5 ? std::atoi(argv[5]) : 200;
  const int burstPageDowns = argc > 6 ? std::atoi(argv[6]) : 15;
  if (downs < 1 || pageDowns < 1 || burstDowns < 0 || burstPageDowns < 0) {
    std::fprintf(stderr, "bench_editor_probe: at least one key of each\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  int event, error, major, minor;
  if (!dpy || !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "bench_editor_probe: no display with the X test extension\n");
    return 1;
  }
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(argv[1], argv[1], argv[2], static_cast<char*>(nullptr));
    _exit(127);
  }
  TProbe probe(dpy, pid);
  int rc = 1;
  Clock::time_point painted;
  bool changed = false;
  if (!probe.WaitWindow(std::chrono::minutes(10))) {
    std::fprintf(stderr, "bench_editor_probe: the editor showed no window\n");
  } else if (!probe.WaitPainted(std::filesystem::path(argv[2]).filename().string(), std::chrono::minutes(10),
                                painted)) {
    std::fprintf(stderr, "bench_editor_probe: the editor's window showed no document\n");
  } else if (Clock::time_point last;
             !probe.Settle(std::chrono::milliseconds(300), std::chrono::minutes(10), last, changed)) {
    std::fprintf(stderr, "bench_editor_probe: the editor's window did not settle\n");
  } else {
    const double startCpu = ReadStat(pid).Cpu;
    const double openPeak = PeakMiB(pid);
    probe.Focus();
    double downCpu = 0, downWall = 0, pageCpu = 0, pageWall = 0;
    double burstDownCpu = 0, burstDownWall = 0, burstPageCpu = 0, burstPageWall = 0;
    int unchanged = 0;
    if (!MeasureKey(probe, pid, XK_Down, downs, downCpu, downWall, unchanged) ||
        !MeasureKey(probe, pid, XK_Page_Down, pageDowns, pageCpu, pageWall, unchanged)) {
      std::fprintf(stderr, "bench_editor_probe: a key's screen did not settle\n");
    } else if (!MeasureBurst(probe, pid, XK_Down, burstDowns, burstDownCpu, burstDownWall) ||
               !MeasureBurst(probe, pid, XK_Page_Down, burstPageDowns, burstPageCpu, burstPageWall)) {
      std::fprintf(stderr, "bench_editor_probe: a burst's screen did not settle or did not change\n");
    } else {
      std::printf(
          "start_s=%.3f start_cpu_s=%.3f open_mib=%.1f down_ms=%.3f down_wall_ms=%.3f pagedown_ms=%.3f "
          "pagedown_wall_ms=%.3f unchanged=%d burst_down_ms=%.3f burst_down_wall_ms=%.1f burst_pagedown_ms=%.3f "
          "burst_pagedown_wall_ms=%.1f peak_mib=%.1f\n",
          Seconds(painted - start), startCpu, openPeak, downCpu * 1000, downWall * 1000, pageCpu * 1000,
          pageWall * 1000, unchanged, burstDownCpu * 1000, burstDownWall * 1000, burstPageCpu * 1000,
          burstPageWall * 1000, PeakMiB(pid));
      rc = 0;
    }
  }
  if (!probe.Exited()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(dpy);
  return rc;
}
