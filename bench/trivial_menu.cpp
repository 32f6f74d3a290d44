// The floor of the start-up: a trivial program with the same C++ runtime
// as the program, which writes the bytes it is given (the menu's, as the
// program sends them) to the terminal in the program's raw mode, and
// waits for a key.
#include <termios.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string bytes(argv[1]);
  struct termios modes {};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    (void)tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
  }
  if (write(STDOUT_FILENO, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    return 1;
  }
  char key = 0;
  return read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}
