// The terminal backend's one wait: a poll on the terminal, the signal
// pipe and, where asked, standard input or output, until the next
// deadline, and what it brings in: the terminal's bytes through the key
// decoder, Ctrl-C and the signals. Queued frames are written as the
// terminal finds room. Idle, it does not wake.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/console.h"
#include "platform/terminal/frame_queue.h"
#include "platform/terminal/key_decoder.h"

class TerminalWait {
 public:
  TerminalWait(Charset charset, int escapeMs, FrameQueue& frames)
      : decoder_(charset, escapeMs), frames_(frames) {}

  struct Ready {
    bool stdinReady = false;
    bool stdoutReady = false;
    // The terminal has been out of our hands (a resize, a continue after
    // a stop): what it shows must be painted afresh.
    bool repaint = false;
  };
  // Waits up to `timeoutMs` (-1: no limit) for a key byte, a signal, room
  // for queued frames or, when asked, standard input or output. Ctrl-C, a
  // hangup and a terminating signal end the program (ProgramExit).
  Ready Wait(int timeoutMs, bool watchStdin, bool watchStdout);

  bool HasKey() const { return !keys_.empty(); }
  KeyStroke TakeKey();
  // The terminal's last read took all it had: no key waits unread.
  bool Drained() const { return drained_; }

 private:
  int Timeout(int timeoutMs) const;
  void ReadTerminal();
  bool ActOnSignals();
  void ExpireHeldBytes();
  void TakeDecodedKeys();

  KeyDecoder decoder_;
  FrameQueue& frames_;
  std::deque<KeyStroke> keys_;
  bool drained_ = true;
};
