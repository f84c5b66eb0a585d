// The updater program `Update`.
#include "updater/untUpdateMain.h"

int main(int argc, char** argv) { return UpdaterMain(argc, argv); }
