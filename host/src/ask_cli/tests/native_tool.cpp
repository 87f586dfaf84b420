// A native program standing in for a tool's binary: reads its whole input, then says what it is.
#include <iostream>
#include <iterator>
#include <string>

int main() {
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::cout << "native:" << input;
  return 0;
}
