#ifndef BRELLNX_PLATFORM_KEYBOARD_H_
#define BRELLNX_PLATFORM_KEYBOARD_H_

#include <memory>

namespace brellnx {

// The operator's keyboard, as a break uses it. Abstract so that a test can stand in for it.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // True when neither standard input nor standard output is redirected, so that someone is
  // there to press a key.
  virtual bool attended() = 0;
  // Drops the keys typed ahead.
  virtual void discardTypeAhead() = 0;
  // Waits for one key, which is not shown; the terminal's settings are restored afterwards.
  virtual void waitForKey() = 0;
};

std::unique_ptr<Keyboard> openKeyboard();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_KEYBOARD_H_
