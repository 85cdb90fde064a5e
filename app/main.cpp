// The player: see Player.h; the options are listed in the README.
#include "Player.h"

int main(int argc, char** argv) {
    return player::Main(argc, argv);
}
