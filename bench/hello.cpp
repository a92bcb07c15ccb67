// The yardstick for start-up time and memory: the smallest C++ program that prints a line,
// built with the same compiler and flags as the game.
#include <iostream>

int main() {
  std::cout << "Hello, world!\n";
  return 0;
}
