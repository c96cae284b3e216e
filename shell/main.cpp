#include <cstdio>

#include "shell/console.h"

int main(int argc, char **argv) {
  ttyopen();
  return talk(argc, argv, stdin);
}
