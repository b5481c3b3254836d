#pragma once
// Windows for window-system tests: a recording class whose procedure logs
// the messages a test watches, by window name, and hands each message to an
// optional per-window handler before DefWindowProc.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/WinUser.h"

namespace tabrix::test {

// A handler answers true when it handled the message (its result in `result`).
using TWindowHandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;

std::string MessageName(UINT message);

class TWindowKit {
 public:
  TWindowKit();
  ~TWindowKit();
  TWindowKit(const TWindowKit&) = delete;
  TWindowKit& operator=(const TWindowKit&) = delete;

  // Makes a window of the recording class ("KitDbl" asks for double clicks).
  HWND Make(const std::string& name, DWORD style, int x, int y, int width, int height, HWND parent = HWND(),
            DWORD exStyle = 0, bool doubleClicks = false);
  void Handle(HWND window, TWindowHandler handler) { FHandlers[window.Id] = std::move(handler); }

  // Only these messages are logged from now on (the log starts empty).
  void Watch(std::set<UINT> messages) {
    FWatched = std::move(messages);
    Log.clear();
  }

  std::vector<std::string> Log;

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  std::string Describe(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;
  std::map<std::uint32_t, std::string> FNames;
  std::map<std::uint32_t, TWindowHandler> FHandlers;
  std::set<UINT> FWatched;
  std::vector<HWND> FMade;
  static TWindowKit* FCurrent;
};

}  // namespace tabrix::test
